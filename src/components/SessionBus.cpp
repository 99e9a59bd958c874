#include "SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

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
    // An address libdbus cannot use, so it never falls back to launching a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
