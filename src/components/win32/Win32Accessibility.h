// What screen readers learn of the controls beyond what the system's own
// proxies of the standard controls tell: a name where the control's text
// gives none, and a description.
//
// Nothing of it costs a start without a screen reader. A client asks a
// window with WM_GETOBJECT before it reads it; only then are the texts
// handed to the system, and from then on as they come.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

enum class Property { Name, Description };

// What a screen reader reads of the window for that property instead of
// what the system's proxy tells; empty gives the proxy's back.
void Annotate(HWND hwnd, Property property, const std::wstring& text);

// To be called on each WM_GETOBJECT to any window of the program, before
// the system answers it.
void AssistiveClientAsked();

// To be called as the window goes (WM_NCDESTROY).
void Forget(HWND hwnd);

} // namespace win32
