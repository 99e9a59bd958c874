#pragma once

#include "Graphics.h"
#include "TFont.h"
#include "WidgetSet.h"
#include "Win32Accessibility.h"

#include "Win32System.h"

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace win32 {

class Window;

// The class of the forms' windows.
inline constexpr wchar_t FormClass[] = L"HalfbottleForm";

// The form gives places, sizes and font heights in pixels of its own
// PixelsPerInch; the system counts in the screen's, read once at start.
// Everything crossing into the system is scaled here, and what comes back
// (text extents, the window's place, the work area) is scaled back.
struct Scale {
    int screen = 96;
    int form = 96;
    int Out(int value) const { return MulDiv(value, screen, form); }
    int In(int value) const { return MulDiv(value, form, screen); }
    // Measured extents come back rounded up, so that a text scaled out again is not clipped.
    int InCeil(int value) const
    {
        return value <= 0 ? In(value) : int((long long)value * form / screen + ((long long)value * form % screen != 0));
    }
    TRect Out(const TRect& r) const { return {Out(r.left), Out(r.top), Out(r.width), Out(r.height)}; }
    TRect In(const TRect& r) const { return {In(r.left), In(r.top), In(r.width), In(r.height)}; }
};

// Each window of the widget set: its control, and the procedure the guard
// was put in front of. Kept here, as a window's own data would cost a round
// trip to the window system to set.
struct Adopted {
    Window* window;
    WNDPROC next;
};

// Everything the widget set keeps between calls. The widget set makes it
// first and releases it last, after every window of it is gone; nothing of
// it is left to the process's exit, which would tear it down in an order of
// its own.
class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Where controls wait until the component places them on a form: a child
    // window needs a parent from the start.
    HWND Parking();
    // A font by its description, made once for every control that shares it.
    HFONT FontFor(const TFont& font);
    // Where texts are measured: a DC of the screen's kind held while the
    // widget set lives, instead of asking the window system for a window's each time.
    HDC MeasuringDC() const { return m_measuring; }

    Scale scale;
    HICON icon = nullptr;
    // The form made last: its controls, made while it loads, are made on it.
    HWND newestForm = nullptr;
    std::vector<HWND> forms;
    bool formClassRegistered = false;
    // Every control there is, to lay out again when the screen's DPI changes.
    std::vector<Window*> controls;
    // A form being loaded sets each place several times over, and each move
    // costs a round trip to the window system: places are only noted until
    // the form is first shown, then each window is moved once.
    bool held = true;
    std::unordered_map<HWND, Adopted> windows;
    // The hook that centres the box and describes it, while one is opening.
    HHOOK centring = nullptr;
    std::wstring boxDescription;
    Annotations annotations;
    // Where the high contrast setting is read: the system, or a test that
    // holds one (Wine answers off and cannot be switched on).
    HIGHCONTRASTW (*highContrast)();

private:
    HWND m_parking = nullptr;
    HDC m_measuring = nullptr;
    using FontKey = std::tuple<String, int, int, int>;
    std::map<FontKey, HFONT> m_fonts;
    std::map<String, std::wstring> m_families;
};

// The running widget set's state; there is one while the widget set lives.
State& Current();

} // namespace win32
