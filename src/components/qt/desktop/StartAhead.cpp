#include "StartAhead.h"

#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_mutex;
std::condition_variable_any g_wake;
bool g_configured = false;
bool g_handedOver = false;
std::function<void()> g_last;
// Last, so that it ends before what it waits on goes.
std::jthread g_ahead;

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

// The file of the loaded library that holds this address. dladdr() would
// also search the library's whole symbol table for the nearest name.
std::string LibraryHolding(const void* address)
{
    struct Search {
        std::uintptr_t address;
        std::string file;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* data) {
            auto* found = static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < library->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = library->dlpi_phdr[i];
                const std::uintptr_t start = library->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && found->address - start < segment.p_memsz) {
                    found->file = library->dlpi_name ? library->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.file;
}

// The toolkit's X platform from the folder of the toolkit the program runs
// with, so that when Qt loads it, it is there. The plugin itself rather than
// the X library under it: Qt's own load of the plugin then finds it loaded
// with everything it needs, instead of matching each of its libraries again
// against all those loaded. Where plugins may come from elsewhere, the
// library alone: the plugin Qt picks may be another one.
void LoadTheX11Library()
{
    std::string path = LibraryHolding(reinterpret_cast<const void*>(&QGuiApplication::platformName));
    if (path.find("libQt6Gui.so") == std::string::npos)
        return;
    path.erase(path.rfind('/') + 1);
    // Bound lazily as Qt binds its plugins; never unloaded, as Qt keeps its platform.
    if (!IsSet("QT_PLUGIN_PATH") && ::dlopen((path + "qt6/plugins/platforms/libqxcb.so").c_str(), RTLD_LAZY))
        return;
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

// Loading the X library, when the toolkit will want it, and reading the font
// configuration. Fontconfig's initialisation is process-wide, so the
// toolkit's font database picks up the finished result instead of reading it again.
void StartAhead()
{
    PutLast("DESKTOP_STARTUP_ID");
    const bool x11 = StartsOnX11();
    // One heap for both threads: in a second arena what the configuration
    // parser frees would stay apart from what the toolkit allocates next.
    ::mallopt(M_ARENA_MAX, 1);
    g_ahead = std::jthread([x11](std::stop_token stop) {
        if (x11)
            LoadTheX11Library();
        FcInit();
        std::unique_lock lock(g_mutex);
        g_configured = true;
        g_wake.notify_all();
        if (g_wake.wait(lock, stop, [] { return g_handedOver; }) && g_last) {
            const std::function<void()> last = std::move(g_last);
            lock.unlock();
            last();
        }
    });
}

void FinishStartAhead()
{
    if (!g_ahead.joinable())
        return;
    std::unique_lock lock(g_mutex);
    g_wake.wait(lock, [] { return g_configured; });
}

void ThenEndAhead(std::function<void()> last)
{
    if (!g_ahead.joinable())
        return;
    {
        const std::lock_guard lock(g_mutex);
        g_last = std::move(last);
        g_handedOver = true;
    }
    g_wake.notify_all();
}

void EndAhead()
{
    // A last task handed over still runs: the stop ends only a thread that has none.
    if (!g_ahead.joinable())
        return;
    g_ahead.request_stop();
    g_ahead.join();
}
