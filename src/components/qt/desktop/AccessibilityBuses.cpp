#include "AccessibilityBuses.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Where the accessibility launcher names its bus: AT_SPI_BUS on the root
// window of the display's default screen, read as Qt's X platform reads it.
QByteArray AddressOnTheDisplay(xcb_connection_t* connection)
{
    char* host = nullptr;
    int displayNumber = 0, screenNumber = 0;
    if (!xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber))
        return {};
    std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem && screenNumber > 0; --screenNumber)
        xcb_screen_next(&screen);
    if (!screen.rem)
        return {};
    static constexpr char Name[] = "AT_SPI_BUS";
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof Name - 1, Name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const Owned<xcb_get_property_reply_t> address(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, screen.data->root, atom->atom, XCB_ATOM_STRING, 0, 128), nullptr),
        &std::free);
    if (!address)
        return {};
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(address.get())), xcb_get_property_value_length(address.get()));
}

// Qt's name for its connection to the accessibility bus.
const QString A11yConnection = QStringLiteral("a11y");

} // namespace

std::function<void()> ConnectionsToTheAccessibilityBuses()
{
    // Qt's order: an address given in the environment is the bus, and the
    // session bus is not asked.
    if (const QByteArray given = qgetenv("AT_SPI_BUS_ADDRESS"); !given.isEmpty())
        return [address = QString::fromLocal8Bit(given)] { QDBusConnection::connectToBus(address, A11yConnection); };
    // No bus to connect to (SessionBus.h).
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS").startsWith("disabled:"))
        return {};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* display = x11 ? x11->connection() : nullptr;
    return [display] {
        // Without a session bus Qt's bridge goes no further.
        if (!QDBusConnection::sessionBus().isConnected() || !display)
            return;
        if (const QByteArray address = AddressOnTheDisplay(display); !address.isEmpty())
            QDBusConnection::connectToBus(QString::fromLatin1(address), A11yConnection);
    };
}
