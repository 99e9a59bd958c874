#include "ToolkitStart.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace {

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

// One platform Qt tried: named as missing, or found and given up with the
// complaints heard while it was tried.
struct Attempt {
    QString platform;
    bool found;
    QString reason;
};

// The name in Qt's verdict on a platform plugin, if the text is that verdict.
QString Verdict(const HeldMessage& message, QLatin1StringView opening)
{
    if (message.category != "qt.qpa.plugin" || !message.text.startsWith(opening))
        return {};
    const qsizetype end = message.text.indexOf(u'"', opening.size());
    return end < 0 ? QString() : message.text.mid(opening.size(), end - opening.size());
}

bool IsComplaint(QtMsgType type) { return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg; }

// The platforms Qt gave a verdict on, in order; pending, the complaints
// heard after the last verdict.
QList<Attempt> Attempts(QString& pending)
{
    QList<Attempt> attempts;
    QString& reason = pending;
    for (const HeldMessage& message : std::as_const(g_held)) {
        if (QString name = Verdict(message, QLatin1StringView("Could not find the Qt platform plugin \""));
            !name.isEmpty()) {
            attempts.append({name, false, {}});
            reason.clear();
        } else if (name = Verdict(message, QLatin1StringView("Could not load the Qt platform plugin \""));
                   !name.isEmpty()) {
            attempts.append({name, true, std::exchange(reason, {})});
        } else if (IsComplaint(message.type)) {
            // Which complaint tells the cause varies by platform: all are told.
            const QString line = message.text.section(u'\n', 0, 0).trimmed();
            reason = reason.isEmpty() ? line : reason + QLatin1String(" / ") + line;
        }
    }
    return attempts;
}

// Why a platform's plugin, found, does not load (a library it needs is
// missing, for one): the dynamic loader's own answer, asked again.
QString LoaderReason(const QString& platform)
{
    QStringList folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& path : QCoreApplication::libraryPaths())
        folders.append(path + QLatin1String("/platforms"));
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QString path = dir.filePath(file);
            const QJsonArray keys = QPluginLoader(path)
                                        .metaData()
                                        .value(QLatin1String("MetaData"))
                                        .toObject()
                                        .value(QLatin1String("Keys"))
                                        .toArray();
            if (!keys.contains(platform))
                continue;
            if (void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY)) {
                ::dlclose(library);
                continue;
            }
            return QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(::dlerror()));
        }
    }
    return {};
}

// libwayland looks for the compositor's socket by its name in
// XDG_RUNTIME_DIR. Without one there it says so on a line of its own, and Qt
// only that it has no display: the line says what is missing.
QString WaylandReason(const QString& reason)
{
    if (!reason.startsWith(u"Failed to create wl_display"))
        return reason;
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (socket.isNull())
        socket = QStringLiteral("wayland-0");
    if (socket.startsWith(u'/'))
        return reason;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set, so the compositor's socket '%1' cannot be found")
            .arg(socket);
    if (!runtime.startsWith(u'/'))
        return QStringLiteral(
            "XDG_RUNTIME_DIR '%1' is not an absolute path, so the compositor's socket '%2' cannot be found")
            .arg(runtime, socket);
    return reason;
}

QString Cause(const Attempt& attempt)
{
    if (attempt.platform.isEmpty())
        return QStringLiteral("the display platform cannot start: %1").arg(attempt.reason);
    if (!attempt.found)
        return QStringLiteral("there is no display platform '%1'").arg(attempt.platform);
    QString reason = attempt.reason.isEmpty() ? LoaderReason(attempt.platform) : attempt.reason;
    if (attempt.platform.startsWith(u"wayland"))
        reason = WaylandReason(reason);
    if (reason.isEmpty())
        return QStringLiteral("the display platform '%1' cannot start").arg(attempt.platform);
    return QStringLiteral("the display platform '%1' cannot start: %2").arg(attempt.platform, reason);
}

// The platform being tried when Qt gave no verdict on it: the one the
// toolkit started, else the first one asked for that has none.
QString PlatformInTrial(const QList<Attempt>& attempts)
{
    if (!QGuiApplication::platformName().isEmpty())
        return QGuiApplication::platformName();
    for (const QString& entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0);
        if (std::none_of(attempts.begin(), attempts.end(), [&](const Attempt& a) { return a.platform == name; }))
            return name;
    }
    return {};
}

// The line quotes what the user sets: the names of platforms, displays and
// files, and the program's own. Control characters in them are shown as
// escapes, so that the line stays one line and sends the terminal nothing.
QByteArray Printable(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            shown += c;
        else if (c == u'\n')
            shown += u"\\n";
        else if (c == u'\t')
            shown += u"\\t";
        else if (c == u'\r')
            shown += u"\\r";
        else
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return shown.toLocal8Bit();
}

// Qt's fatal message once every platform is given up says nothing of its own.
bool SaysNothing(const QString& text) { return text.contains(u"no Qt platform plugin could be initialized"); }

[[noreturn]] void Fail(const QString& lastWord)
{
    QString pending;
    QList<Attempt> attempts = Attempts(pending);
    // A platform that ends the process itself, or starts without a screen,
    // gets no verdict from Qt: its own last word, or its complaints, are the reason.
    if (!SaysNothing(lastWord))
        attempts.append({PlatformInTrial(attempts), true, lastWord.isEmpty() ? pending : lastWord});
    QStringList causes;
    for (const Attempt& attempt : std::as_const(attempts))
        causes.append(Cause(attempt));
    if (causes.isEmpty())
        causes.append(QStringLiteral("no display platform can start"));
    std::fprintf(stderr, "%s: %s\n", Printable(QString::fromLocal8Bit(g_program)).constData(),
        Printable(causes.join(QStringLiteral("; "))).constData());
    std::fflush(stderr);
    // Nothing has been written and nothing needs undoing; abort() would leave a core file.
    std::_Exit(1);
}

// Qt's Wayland platform ends the process with _exit() right after saying
// that the compositor's connection broke: held, the message would be lost.
bool EndsTheProcess(const QString& text)
{
    return text.startsWith(u"The Wayland connection broke")
        || text.startsWith(u"The Wayland connection experienced a fatal error");
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg || EndsTheProcess(text))
        Fail(text.section(u'\n', 0, 0).trimmed());
    g_held.append({type, context.category, context.file, context.function, context.line, text});
}

} // namespace

void HoldStartMessages(const char* program)
{
    g_program = QByteArray(program);
    g_program = g_program.mid(g_program.lastIndexOf('/') + 1);
    g_previous = qInstallMessageHandler(HoldMessage);
}

void PassOnStartMessages()
{
    // A platform may start without a screen (a frame buffer that is not
    // there); Qt would abort once the first window is made.
    if (QGuiApplication::screens().isEmpty())
        Fail({});
    // Qt's Vulkan display platform starts, but puts on the screen only what
    // a window draws through Vulkan: the window would never be seen.
    if (QGuiApplication::platformName() == u"vkkhrdisplay")
        Fail(QStringLiteral("it shows only windows drawn through Vulkan, which this one is not"));
    qInstallMessageHandler(g_previous);
    const QList<HeldMessage> held = std::exchange(g_held, {});
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
            message.category.isNull() ? nullptr : message.category.constData());
        if (g_previous)
            g_previous(message.type, context, message.text);
    }
}
