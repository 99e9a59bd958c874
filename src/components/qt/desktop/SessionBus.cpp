/*
 * Settles the session bus address in two steps that share only the environment variable
 * DBUS_SESSION_BUS_ADDRESS. The first runs without a display and writes a placeholder there when
 * it finds no bus. The second acts only on that placeholder, and replaces it with an address read
 * over the toolkit's own X connection. That read goes from user name and machine id to a
 * selection, from its owner to a property on the owner's window; a gap anywhere yields an empty
 * address and the placeholder stays.
 */
#include "SessionBus.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// libdbus cannot use this address, so it never falls back to launching a bus.
constexpr char NoBus[] = "disabled:";

QByteArray MachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        // The line's newline must go, as the id becomes the end of an atom's name.
        if (file.open(QIODevice::ReadOnly))
            return file.readLine().trimmed();
    }
    return {};
}

// xcb allocates replies with malloc() and leaves freeing them to the caller; a null reply is never
// passed to free().
template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The 1 asks for existing atoms only, so looking for a bus creates no names on the X server.
xcb_atom_t ExistingAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Where dbus-launch announces the bus it launched for a user and a display.
QByteArray AddressOnTheDisplay(xcb_connection_t* connection)
{
    const passwd* user = ::getpwuid(::getuid());
    const QByteArray machine = MachineId();
    if (!user || machine.isEmpty())
        return {};
    // User "guest" with machine id "12ab" gives "_DBUS_SESSION_BUS_SELECTION_guest_12ab".
    const xcb_atom_t selection
        = ExistingAtom(connection, "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine);
    const xcb_atom_t addressAtom = ExistingAtom(connection, "_DBUS_SESSION_BUS_ADDRESS");
    if (selection == XCB_ATOM_NONE || addressAtom == XCB_ATOM_NONE)
        return {};
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    // The length counts 32-bit units: 1024 allows 4096 bytes.
    const Owned<xcb_get_property_reply_t> address(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, owner->owner, addressAtom, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    // A property that is not there still gets a reply, with format 0.
    if (!address || address->format != 8)
        return {};
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(address.get())), xcb_get_property_value_length(address.get()))
        .trimmed();
}

} // namespace

void UseOnlyAnExistingSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus looks here by itself, as long as the socket is the user's.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat info { };
        const QByteArray path = runtime + "/bus";
        if (::stat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid())
            return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
}

void UseTheDisplaysSessionBus()
{
    // An unset variable differs from the placeholder too, so a bus found in the runtime folder is
    // kept.
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") != NoBus)
        return;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    const QByteArray address = AddressOnTheDisplay(x11->connection());
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}
