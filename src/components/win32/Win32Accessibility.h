// What screen readers learn of the controls beyond what the system's own
// proxies of the standard controls tell: a name where the control's text
// gives none, and a description.
//
// Nothing of it costs a start without a screen reader. A client asks a
// window with WM_GETOBJECT before it reads it; only then are the texts
// handed to the system, and from then on as they come.
#pragma once

#include "Win32System.h"

#include <map>
#include <string>
#include <utility>

struct IAccPropServices;

namespace win32 {

enum class Property { Name, Description };

// The texts handed to screen readers, kept with the widget set's state.
struct Annotations {
    Annotations() = default;
    Annotations(const Annotations&) = delete;
    Annotations& operator=(const Annotations&) = delete;
    ~Annotations();
    std::map<std::pair<HWND, Property>, std::wstring> texts;
    // Null until a client asks, and if the service cannot be had.
    IAccPropServices* service = nullptr;
    bool asked = false;
};

// What a screen reader reads of the window for that property instead of
// what the system's proxy tells; empty gives the proxy's back.
void Annotate(HWND hwnd, Property property, const std::wstring& text);

// To be called on each WM_GETOBJECT to any window of the program, before
// the system answers it.
void AssistiveClientAsked();

// To be called as the window goes (WM_NCDESTROY).
void Forget(HWND hwnd);

} // namespace win32
