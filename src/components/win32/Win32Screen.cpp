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
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0))
        contrast.dwFlags = 0;
    return contrast;
}

HBITMAP CloseGlyph(int size)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP glyph = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, glyph);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // The box's flat frame falls outside the bitmap: the cross alone is left.
    RECT box{-2, -2, size + 2, size + 2};
    DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return glyph;
}

} // namespace win32
