#include "TApplication.h"

#include "ModalAccessibility.h"
#include "SessionBus.h"
#include "TForm.h"
#include "ToolkitStart.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return "halfbottle";
    return std::string(path, static_cast<size_t>(length));
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether the toolkit will start on the X display: asked for it, or asked for
// nothing outside a Wayland session. Only then is its X library worth loading early.
bool StartsOnX11()
{
    if (!IsSet("DISPLAY"))
        return false;
    if (IsSet("QT_QPA_PLATFORM")) {
        const std::string asked = std::getenv("QT_QPA_PLATFORM");
        return asked == "xcb" || asked.starts_with("xcb:");
    }
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return !IsSet("WAYLAND_DISPLAY") && !(session && std::string(session) == "wayland");
}

// The toolkit's X library from the folder of the toolkit the program runs
// with, so that its X platform, when Qt loads it, finds it already there.
void LoadTheX11Library()
{
    Dl_info toolkit{};
    if (!::dladdr(reinterpret_cast<void*>(&QGuiApplication::platformName), &toolkit) || !toolkit.dli_fname)
        return;
    std::string path = toolkit.dli_fname;
    if (path.find("libQt6Gui.so") == std::string::npos)
        return;
    path.erase(path.rfind('/') + 1);
    // Bound lazily as Qt binds its plugins; never unloaded, as Qt keeps its platform.
    ::dlopen((path + "libQt6XcbQpa.so.6").c_str(), RTLD_LAZY);
}

// Fontconfig reads the environment as it initialises, and the X platform
// removes DESKTOP_STARTUP_ID from it meanwhile. Removing the last entry moves
// no other one under a reader's feet, so the entry is put last first.
void PutLast(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return;
    const std::string kept = value;
    ::unsetenv(name);
    ::setenv(name, kept.c_str(), 1);
}

} // namespace

TApplication::TApplication()
    : m_programPath(ProgramPath())
{
    m_argv[0] = m_programPath.data();
    UseOnlyAnExistingSessionBus();
    StartAhead();
    m_qt = StartToolkit(m_argc, m_argv);
    // From here on the program may change its environment again, and the
    // toolkit needs the fonts.
    JoinStartAhead();
    UseTheDisplaysSessionBus();
    BlockAssistiveInputBehindModalBoxes();
    m_title = TitleFromFileName(QString::fromStdString(m_programPath));
    QCoreApplication::setApplicationName(m_title);
    Application = this;
}

TApplication::~TApplication()
{
    JoinStartAhead();
    // Forms go before the toolkit they live in.
    qDeleteAll(findChildren<TForm*>(Qt::FindDirectChildrenOnly));
    if (Application == this)
        Application = nullptr;
}

QString TApplication::TitleFromFileName(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    name = name.left(name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

void TApplication::Initialize()
{
    // Naming the format spares loading the MIME database to guess it.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "XPM")));
}

// Work that needs neither the toolkit nor the display runs on a second thread
// while the toolkit connects to the display: loading the X library, when the
// toolkit will want it, and reading the font configuration. Fontconfig's
// initialisation is process-wide, so the toolkit's font database picks up the
// finished result instead of reading it again.
void TApplication::StartAhead()
{
    PutLast("DESKTOP_STARTUP_ID");
    const bool x11 = StartsOnX11();
    m_ahead = std::jthread([x11] {
        if (x11)
            LoadTheX11Library();
        FcInit();
        // Gives back what the configuration parser freed on this thread.
        ::malloc_trim(0);
    });
}

void TApplication::JoinStartAhead()
{
    if (m_ahead.joinable())
        m_ahead.join();
}

void TApplication::AddForm(TForm* form)
{
    if (!m_mainForm)
        m_mainForm = form;
}

void TApplication::StartFailed(const std::exception& error)
{
    std::fprintf(stderr, "%s\n", error.what());
    m_startFailed = true;
}

int TApplication::Run()
{
    if (m_startFailed || !m_mainForm)
        return 1;
    BlockAssistiveInputBehindModalBoxes();
    m_mainForm->Show();
    return QApplication::exec();
}
