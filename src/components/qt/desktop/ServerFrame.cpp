#include "ServerFrame.h"

#include "Desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <dlfcn.h>
#include <poll.h>
#include <sys/un.h>
#include <wayland-client-core.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

// The Wayland client library is opened only where the program starts on
// Wayland, where Qt loads it anyway. Linked, it would be loaded on every
// start, on X11 too, and each symbol the toolkit's libraries look up at start
// would pass it and its own dependency: about a million instructions more.
// The calls go through the functions opened; the core interfaces'
// descriptions are the program's own, made from the same protocol
// description and hidden from the other libraries, which keep the library's.
#define HALFBOTTLE_WAYLAND_CALLS(X)                                                                                    \
    X(wl_display_connect)                                                                                              \
    X(wl_display_disconnect)                                                                                           \
    X(wl_display_get_fd)                                                                                               \
    X(wl_display_flush)                                                                                                \
    X(wl_display_prepare_read)                                                                                         \
    X(wl_display_read_events)                                                                                          \
    X(wl_display_dispatch_pending)                                                                                     \
    X(wl_proxy_marshal_flags)                                                                                          \
    X(wl_proxy_add_listener)                                                                                           \
    X(wl_proxy_destroy)                                                                                                \
    X(wl_proxy_get_version)                                                                                            \
    X(wl_proxy_get_user_data)                                                                                          \
    X(wl_proxy_set_user_data)

namespace {

struct WaylandClient {
#define HALFBOTTLE_MEMBER(name) decltype(&::name) name = nullptr;
    HALFBOTTLE_WAYLAND_CALLS(HALFBOTTLE_MEMBER)
#undef HALFBOTTLE_MEMBER

    bool Open()
    {
        // Never closed: Qt's Wayland platform links the same library.
        void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
#define HALFBOTTLE_OPEN(name) name = reinterpret_cast<decltype(name)>(::dlsym(library, #name));
        HALFBOTTLE_WAYLAND_CALLS(HALFBOTTLE_OPEN)
#undef HALFBOTTLE_OPEN
        bool all = true;
#define HALFBOTTLE_FOUND(name) all = all && name;
        HALFBOTTLE_WAYLAND_CALLS(HALFBOTTLE_FOUND)
#undef HALFBOTTLE_FOUND
        return all;
    }
};

WaylandClient g_wayland;

} // namespace

#define wl_display_connect g_wayland.wl_display_connect
#define wl_display_disconnect g_wayland.wl_display_disconnect
#define wl_display_get_fd g_wayland.wl_display_get_fd
#define wl_display_flush g_wayland.wl_display_flush
#define wl_display_prepare_read g_wayland.wl_display_prepare_read
#define wl_display_read_events g_wayland.wl_display_read_events
#define wl_display_dispatch_pending g_wayland.wl_display_dispatch_pending
#define wl_proxy_marshal_flags g_wayland.wl_proxy_marshal_flags
#define wl_proxy_add_listener g_wayland.wl_proxy_add_listener
#define wl_proxy_destroy g_wayland.wl_proxy_destroy
#define wl_proxy_get_version g_wayland.wl_proxy_get_version
#define wl_proxy_get_user_data g_wayland.wl_proxy_get_user_data
#define wl_proxy_set_user_data g_wayland.wl_proxy_set_user_data

#include <wayland-client-protocol.h>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// A compositor answers a new window at once. One that has not within this
// is busy, and the window opens as it would without the answer.
constexpr int AnswerWithin = 1000; // ms

struct Answer {
    bool given = false;
    std::optional<QSize> frame;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

Answer& TheAnswer()
{
    static Answer answer;
    return answer;
}

void Give(std::optional<QSize> frame)
{
    Answer& answer = TheAnswer();
    if (answer.given)
        return;
    answer.given = true;
    answer.frame = frame;
    for (auto& [context, then] : std::exchange(answer.waiting, {})) {
        if (context)
            then();
    }
}

// A window that is never shown: its first configure carries the bounds.
struct Probe {
    wl_surface* surface = nullptr;
    xdg_surface* shell = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    QSize bounds;
    bool configured = false;
    bool framedByTheCompositor = false;

    void Destroy()
    {
        if (decoration)
            zxdg_toplevel_decoration_v1_destroy(decoration);
        if (toplevel)
            xdg_toplevel_destroy(toplevel);
        if (shell)
            xdg_surface_destroy(shell);
        if (surface)
            wl_surface_destroy(surface);
    }
};

class Question : public QObject {
public:
    ~Question() override
    {
        if (!m_display)
            return;
        m_plain.Destroy();
        m_framed.Destroy();
        if (m_globalsKnown)
            wl_callback_destroy(m_globalsKnown);
        if (m_decorations)
            zxdg_decoration_manager_v1_destroy(m_decorations);
        if (m_shell)
            xdg_wm_base_destroy(m_shell);
        if (m_compositor)
            wl_compositor_destroy(m_compositor);
        if (m_registry)
            wl_registry_destroy(m_registry);
        wl_display_disconnect(m_display);
    }

    // Before the toolkit starts: the compositor answers meanwhile.
    bool Ask()
    {
        // An inherited socket is Qt's own and can be taken only once.
        if (qEnvironmentVariableIsSet("WAYLAND_SOCKET") || !g_wayland.Open())
            return false;
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return false;
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &RegistryListener, this);
        m_globalsKnown = wl_display_sync(m_display);
        wl_callback_add_listener(m_globalsKnown, &GlobalsKnownListener, this);
        wl_display_flush(m_display);
        return true;
    }

    // Once it has: what has come is read at once, so that the two windows
    // are made before the program's own; the rest as it comes.
    void Listen()
    {
        pollfd ready = {wl_display_get_fd(m_display), POLLIN, 0};
        if (::poll(&ready, 1, 0) == 1)
            Read();
        if (m_finished)
            return;
        auto* notifier = new QSocketNotifier(ready.fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &Question::Read);
        QTimer::singleShot(AnswerWithin, this, [this] { Finish(std::nullopt); });
    }

private:
    void Read()
    {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                return Finish(std::nullopt);
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            return Finish(std::nullopt);
        wl_display_flush(m_display);
        if (m_plain.configured && m_framed.configured)
            Finish(Frame());
        else if (m_cannotTell)
            Finish(std::nullopt);
    }

    void Finish(std::optional<QSize> frame)
    {
        if (m_finished)
            return;
        m_finished = true;
        for (auto* notifier : findChildren<QSocketNotifier*>())
            notifier->setEnabled(false);
        Give(frame);
        deleteLater();
    }

    // The bounds shrink by the frame. A compositor that says nothing of
    // them, or gives both windows the same, may not count its frame in
    // them: it does not tell.
    std::optional<QSize> Frame() const
    {
        if (!m_framed.framedByTheCompositor || m_plain.bounds.isEmpty() || m_framed.bounds.isEmpty())
            return std::nullopt;
        const QSize frame = m_plain.bounds - m_framed.bounds;
        if (frame.width() < 0 || frame.height() < 0 || frame.isNull())
            return std::nullopt;
        return frame;
    }

    void GlobalsKnown()
    {
        wl_callback_destroy(m_globalsKnown);
        m_globalsKnown = nullptr;
        if (!m_compositor || !m_shell || !m_decorations) {
            m_cannotTell = true;
            return;
        }
        xdg_wm_base_add_listener(m_shell, &ShellListener, nullptr);
        // The same application id as the program's windows, so that the
        // compositor's rules for them hold for these too.
        const QByteArray appId = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toUtf8();
        for (Probe* probe : {&m_plain, &m_framed}) {
            probe->surface = wl_compositor_create_surface(m_compositor);
            probe->shell = xdg_wm_base_get_xdg_surface(m_shell, probe->surface);
            xdg_surface_add_listener(probe->shell, &SurfaceListener, probe);
            probe->toplevel = xdg_surface_get_toplevel(probe->shell);
            xdg_toplevel_add_listener(probe->toplevel, &ToplevelListener, probe);
            xdg_toplevel_set_app_id(probe->toplevel, appId.constData());
        }
        m_framed.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(m_decorations, m_framed.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(m_framed.decoration, &DecorationListener, &m_framed);
        zxdg_toplevel_decoration_v1_set_mode(m_framed.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        // A commit with nothing drawn asks for the first configure and shows nothing.
        wl_surface_commit(m_plain.surface);
        wl_surface_commit(m_framed.surface);
    }

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<Question*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->m_compositor) {
            self->m_compositor
                = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !self->m_shell
            && version >= XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION) {
            self->m_shell = static_cast<xdg_wm_base*>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION));
        } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 && !self->m_decorations) {
            self->m_decorations = static_cast<zxdg_decoration_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
        }
    }
    static void GlobalRemoved(void*, wl_registry*, uint32_t) { }
    static constexpr wl_registry_listener RegistryListener = {Global, GlobalRemoved};

    static void OnGlobalsKnown(void* data, wl_callback*, uint32_t) { static_cast<Question*>(data)->GlobalsKnown(); }
    static constexpr wl_callback_listener GlobalsKnownListener = {OnGlobalsKnown};

    static constexpr xdg_wm_base_listener ShellListener
        = {[](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};

    static constexpr xdg_surface_listener SurfaceListener
        = {[](void* data, xdg_surface*, uint32_t) { static_cast<Probe*>(data)->configured = true; }};

    static constexpr xdg_toplevel_listener ToplevelListener = {
        .configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
        .close = [](void*, xdg_toplevel*) {},
        .configure_bounds = [](void* data, xdg_toplevel*, int32_t width,
                                int32_t height) { static_cast<Probe*>(data)->bounds = QSize(width, height); },
        .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
    };

    static constexpr zxdg_toplevel_decoration_v1_listener DecorationListener
        = {[](void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
              static_cast<Probe*>(data)->framedByTheCompositor = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
          }};

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_callback* m_globalsKnown = nullptr;
    wl_compositor* m_compositor = nullptr;
    xdg_wm_base* m_shell = nullptr;
    zxdg_decoration_manager_v1* m_decorations = nullptr;
    Probe m_plain;
    Probe m_framed;
    bool m_cannotTell = false;
    bool m_finished = false;
};

Question* g_question = nullptr;

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether the toolkit may start on Wayland: only then is a connection worth making.
bool MayStartOnWayland()
{
    // Where the compositor's socket cannot be found, the client library says
    // so on its own, and the toolkit's start will say it again: once is enough.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const bool absolute = display && display[0] == '/';
    if (!IsSet("XDG_RUNTIME_DIR") && !absolute)
        return false;
    // Nor where its path is too long for a socket's address.
    const std::string_view name = IsSet("WAYLAND_DISPLAY") ? display : "wayland-0";
    const std::size_t path = absolute ? name.size() : std::strlen(std::getenv("XDG_RUNTIME_DIR")) + 1 + name.size();
    if (path + 1 > sizeof(sockaddr_un::sun_path))
        return false;
    if (IsSet("QT_QPA_PLATFORM"))
        return std::string_view(std::getenv("QT_QPA_PLATFORM")).find("wayland") != std::string_view::npos;
    return IsSet("WAYLAND_DISPLAY");
}

} // namespace

void StartAskingForTheServerFrame()
{
    if (!MayStartOnWayland())
        return;
    g_question = new Question;
    if (!g_question->Ask()) {
        delete g_question;
        g_question = nullptr;
    }
}

void GoOnAskingForTheServerFrame()
{
    Question* question = std::exchange(g_question, nullptr);
    if (!question || !QGuiApplication::platformName().startsWith(u"wayland")) {
        delete question;
        return Give(std::nullopt);
    }
    question->setParent(QCoreApplication::instance());
    question->Listen();
}

bool desktop::ServerFrameAnswered() { return TheAnswer().given; }

std::optional<QSize> desktop::ServerFrame() { return TheAnswer().frame; }

void desktop::WhenServerFrameAnswered(QObject* context, std::function<void()> then)
{
    if (TheAnswer().given)
        return then();
    TheAnswer().waiting.emplace_back(context, std::move(then));
}
