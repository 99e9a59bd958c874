#pragma once

#include "Win32System.h"

#include <string>

class TNativeControl;

namespace win32 {

// What every native control of this widget set is besides its interface.
class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Places and fonts made again at the scale now in force.
    virtual void Rescale() { }
    // Moves the window to the place noted last.
    virtual void ApplyBounds() { }
    virtual HWND Handle() const = 0;
    virtual HWND PartHandle(int part) const { return part == 0 ? Handle() : nullptr; }
    // Where child controls go.
    virtual HWND ClientHandle() const { return Handle(); }
    // A notification from one of its windows.
    virtual void Command(HWND, WORD) { }
    // Colours for WM_CTLCOLOR*: a brush, or null for the system's.
    virtual HBRUSH Colours(HDC) { return nullptr; }
    virtual void Draw(const DRAWITEMSTRUCT&) { }
    virtual HFONT EffectiveFont() const = 0;
    // The text of the label that names it (its FocusControl), or empty.
    virtual void Labelled(const std::wstring&) { }
};

Window* WindowOf(HWND hwnd);
Window* WindowOf(TNativeControl* native);
// Whether the control still exists.
bool Exists(const Window* window);

// Every window this widget set makes: it knows its control, and is guarded.
void Adopt(HWND hwnd, Window* window);

// Sets the style's bits under the mask to these; whether they changed. Only
// a change goes to the window system.
bool SetStyle(HWND hwnd, LONG_PTR mask, LONG_PTR bits);

// The focus cues shown in the window from now on, as after a key: the
// dialog manager hides them until one is pressed, and a focus the program
// places for a keyboard user must be seen.
void ShowFocusCues(HWND window);

} // namespace win32
