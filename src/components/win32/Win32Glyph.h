#pragma once

#include "Win32System.h"

namespace win32 {

// The stock close glyph, as the system draws it on a caption's close box,
// `size` pixels square with nothing around the cross, in the system's button
// text or, where that would not stand out from `button`'s own face, in the
// colour `button` sets its text in.
HICON CloseGlyph(int size, HWND button);

} // namespace win32
