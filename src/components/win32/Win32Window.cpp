#include "Win32Window.h"

#include "TApplication.h"
#include "Win32Accessibility.h"
#include "Win32State.h"

#include <algorithm>

namespace win32 {
namespace {

// What another process may send a window to change what it shows. Behind
// the box none of it takes effect, as nothing the user does there does; nor
// does a mark put on a rating of a row that is not open.
// A screen reader's first question is noted here too.
// Put in front of the window's procedure by hand. Not through the common
// controls' subclassing, which looks its chain up among the window's
// properties on every message: a round trip to the window system each.
LRESULT CALLBACK Guard(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& windows = Current().windows;
    const auto found = windows.find(hwnd);
    const WNDPROC next = found != windows.end() ? found->second.next
                                                : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    switch (message) {
    case WM_SETTEXT:
    case BM_SETCHECK:
    case BM_SETSTATE:
        if (InSendMessage() && (TApplication::InputBlocked() || (message == BM_SETCHECK && !IsWindowEnabled(hwnd))))
            return 0;
        break;
    case WM_GETOBJECT:
        AssistiveClientAsked();
        break;
    case WM_NCDESTROY:
        Forget(hwnd);
        windows.erase(hwnd);
        break;
    default:
        break;
    }
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
}

} // namespace

Window::Window() { Current().controls.push_back(this); }

Window::~Window() { std::erase(Current().controls, this); }

Window* WindowOf(HWND hwnd)
{
    const auto& windows = Current().windows;
    const auto found = windows.find(hwnd);
    return found != windows.end() ? found->second.window : nullptr;
}

Window* WindowOf(TNativeControl* native) { return dynamic_cast<Window*>(native); }

bool Exists(const Window* window)
{
    const auto& controls = Current().controls;
    return std::find(controls.begin(), controls.end(), window) != controls.end();
}

void Adopt(HWND hwnd, Window* window)
{
    Adopted& adopted = Current().windows[hwnd];
    adopted.window = window;
    adopted.next = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guard));
}

bool SetStyle(HWND hwnd, LONG_PTR mask, LONG_PTR bits)
{
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    if ((style & mask) == bits)
        return false;
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~mask) | bits);
    return true;
}

void ShowFocusCues(HWND window)
{
    SendMessageW(GetAncestor(window, GA_ROOT), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

} // namespace win32
