/*
 * Catches what Qt logs while its application object is built. HoldStartMessages comes first: it
 * sets the program name and swaps the message handler, and HoldMessage then collects into g_held.
 * A fatal message makes it search that list for the platforms tried, print a cause for each and
 * exit. Otherwise PassOnStartMessages restores the earlier handler and replays the list in order.
 */
#include "ToolkitStart.h"

#include <QApplication>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// A copy of one message: the log context holds bare pointers that need not outlive the handler
// call, so their texts are copied here.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

QtMessageHandler g_previous = nullptr;
QList<HeldMessage> g_held;
QByteArray g_program;

// The platforms Qt tried, in order, as it named them on giving each up;
// failing that, the ones asked for.
QStringList TriedPlatforms()
{
    QStringList names;
    const QString marker = QStringLiteral("platform plugin \"");
    for (const HeldMessage& message : std::as_const(g_held)) {
        const qsizetype start = message.text.indexOf(marker);
        const qsizetype end = start < 0 ? -1 : message.text.indexOf(u'"', start + marker.size());
        // With no marker in the text, end is -1 and start is too, so the message is passed over.
        if (message.category == "qt.qpa.plugin" && end > start) {
            const QString name = message.text.mid(start + marker.size(), end - start - marker.size());
            if (!names.contains(name))
                names.append(name);
        }
    }
    if (names.isEmpty()) {
        const QStringList requested = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts);
        // Cuts off the options after a colon: "wayland;xcb:opt" gives wayland and xcb.
        for (const QString& entry : requested)
            names.append(entry.section(u':', 0, 0));
    }
    if (names.isEmpty())
        names.append(QStringLiteral("xcb"));
    return names;
}

bool QtSaidIsMissing(const QString& platform)
{
    // The closing quote is part of the text searched for, so a name does not match a longer one
    // that begins with it.
    const QString missing = QStringLiteral("Could not find the Qt platform plugin \"%1\"").arg(platform);
    for (const HeldMessage& message : std::as_const(g_held)) {
        if (message.category == "qt.qpa.plugin" && message.text.contains(missing))
            return true;
    }
    return false;
}

// Turns one platform into a phrase for the error line. For xcb and the wayland names it depends on
// the environment alone; other platforms are judged by the held messages and then by the first
// line of the fatal one.
QString Cause(const QString& platform, const QString& fatal)
{
    if (platform == u"xcb") {
        const QString display = qEnvironmentVariable("DISPLAY");
        if (display.isEmpty())
            return QStringLiteral("cannot connect to an X display: DISPLAY is not set");
        return QStringLiteral("cannot connect to the X display '%1'").arg(display);
    }
    if (platform.startsWith(u"wayland")) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return QStringLiteral("cannot connect to the Wayland display '%1'").arg(display);
    }
    if (QtSaidIsMissing(platform))
        return QStringLiteral("there is no display platform '%1'").arg(platform);
    // A platform's own fatal message says more than Qt's general one.
    const QString detail = fatal.section(u'\n', 0, 0).trimmed();
    // Qt's general message would add nothing to the phrase, so it is dropped like an empty one.
    if (detail.isEmpty() || detail.contains(u"no Qt platform plugin could be initialized"))
        return QStringLiteral("the display platform '%1' cannot start").arg(platform);
    return QStringLiteral("the display platform '%1' cannot start: %2").arg(platform, detail);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        QStringList causes;
        for (const QString& platform : TriedPlatforms())
            causes.append(Cause(platform, text));
        std::fprintf(stderr, "%s: %s\n", g_program.constData(), qPrintable(causes.join(QStringLiteral("; "))));
        // _Exit need not flush open streams, so the line is flushed first.
        std::fflush(stderr);
        // Nothing has been written and nothing needs undoing; abort() would leave a core file.
        std::_Exit(1);
    }
    g_held.append({type, context.category, context.file, context.function, context.line, text});
}

} // namespace

void HoldStartMessages(const char* program)
{
    g_program = QByteArray(program);
    // "/usr/bin/app" becomes "app"; without a slash lastIndexOf gives -1, and the whole name
    // stays.
    g_program = g_program.mid(g_program.lastIndexOf('/') + 1);
    g_previous = qInstallMessageHandler(HoldMessage);
}

void PassOnStartMessages()
{
    // The earlier handler is back before the replay, so anything logged meanwhile goes to it and
    // not into g_held.
    qInstallMessageHandler(g_previous);
    const QList<HeldMessage> held = std::exchange(g_held, {});
    for (const HeldMessage& message : held) {
        // constData() of a null QByteArray points to an empty text, so a null category has to be
        // tested for to be passed on as null.
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
            message.category.isNull() ? nullptr : message.category.constData());
        if (g_previous)
            g_previous(message.type, context, message.text);
    }
}
