#pragma once

#include "Graphics.h"

#include "Win32System.h"

// What the screen gives every control: the system's colours, its high
// contrast setting, the stock glyphs. DPI and fonts are the state's (Win32State.h).
namespace win32 {

TRgb SystemColor(TColor color);

// The system's high contrast setting, as SPI_GETHIGHCONTRAST answers now.
HIGHCONTRASTW AskHighContrast();
// Whether that answer says high contrast is on: HCF_AVAILABLE only says
// that it could be.
bool HighContrastOn(const HIGHCONTRASTW& answer);

// The stock close glyph, as the system draws it on a caption's close box,
// `size` pixels square on the button face.
HBITMAP CloseGlyph(int size);

} // namespace win32
