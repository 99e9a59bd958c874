/*
 * Asks Windows for the colours and the high contrast setting anew on each call. Nothing is kept
 * here, so a caller sees a changed theme the next time it asks.
 */
#include "Win32Screen.h"

#include "Win32Text.h"

namespace win32 {

TRgb SystemColor(TColor color)
{
    switch (color) {
    case Graphics::clWindow: return ToRgb(GetSysColor(COLOR_WINDOW));
    case Graphics::clWindowText: return ToRgb(GetSysColor(COLOR_WINDOWTEXT));
    case Graphics::clBtnFace: return ToRgb(GetSysColor(COLOR_BTNFACE));
    case Graphics::clBtnText: return ToRgb(GetSysColor(COLOR_BTNTEXT));
    default: return ToRgb(GetSysColor(COLOR_BTNFACE));
    }
}

bool HighContrastOn(const HIGHCONTRASTW& answer) { return (answer.dwFlags & HCF_HIGHCONTRASTON) != 0; }

HIGHCONTRASTW AskHighContrast()
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    // A failed query reads as off, since HighContrastOn looks at dwFlags alone.
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0))
        contrast.dwFlags = 0;
    return contrast;
}

} // namespace win32
