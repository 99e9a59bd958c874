#pragma once

#include "Graphics.h"

#include "Win32System.h"

// What the screen gives every control: the system's colours, its high
// contrast setting. DPI and fonts are the state's (Win32State.h).
namespace win32 {

TRgb SystemColor(TColor color);

// The system's high contrast setting, as SPI_GETHIGHCONTRAST answers now.
HIGHCONTRASTW AskHighContrast();
// Whether that answer says high contrast is on: HCF_AVAILABLE only says
// that it could be.
bool HighContrastOn(const HIGHCONTRASTW& answer);

} // namespace win32
