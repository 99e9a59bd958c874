#include "Win32Glyph.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace win32 {
namespace {

TRgb Rgb(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

struct ButtonColours {
    TRgb face, text;
};

// A themed button's face is a picture, not a colour: its middle is what the
// glyph stands on.
ButtonColours Colours(HWND button)
{
    ButtonColours colours{Rgb(GetSysColor(COLOR_BTNFACE)), Rgb(GetSysColor(COLOR_BTNTEXT))};
    HTHEME theme = button ? OpenThemeData(button, L"Button") : nullptr;
    if (!theme)
        return colours;
    RECT client{};
    GetClientRect(button, &client);
    client.right = std::max<LONG>(client.right, 8);
    client.bottom = std::max<LONG>(client.bottom, 8);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, picture);
    if (SUCCEEDED(DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, &client, nullptr)))
        colours.face = Rgb(GetPixel(dc, client.right / 2, client.bottom / 2));
    COLORREF text = 0;
    if (SUCCEEDED(GetThemeColor(theme, BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &text)))
        colours.text = Rgb(text);
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    CloseThemeData(theme);
    return colours;
}

int Distance(TRgb a, TRgb b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

} // namespace

HICON CloseGlyph(int size, HWND button)
{
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // The box's flat frame falls outside the bitmap: the cross alone is left.
    RECT box{-2, -2, size + 2, size + 2};
    DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);

    // The system drew its text colour on its face; how far each pixel went
    // from the one to the other is how much of it the cross covers.
    const TRgb systemFace = Rgb(GetSysColor(COLOR_BTNFACE));
    const TRgb systemText = Rgb(GetSysColor(COLOR_BTNTEXT));
    const ButtonColours own = Colours(button);
    const TRgb ink = Graphics::Contrast(systemText, own.face) >= Graphics::VisibleContrast ? systemText : own.text;
    const int span = std::max(1, Distance(systemText, systemFace));
    auto* pixel = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < size * size; ++i) {
        const std::uint32_t drawn = pixel[i];
        const TRgb at{std::uint8_t(drawn >> 16), std::uint8_t(drawn >> 8), std::uint8_t(drawn)};
        const std::uint32_t alpha = std::uint32_t(std::min(255, Distance(at, systemFace) * 255 / span));
        pixel[i] = alpha << 24 | std::uint32_t(ink.red) << 16 | std::uint32_t(ink.green) << 8 | ink.blue;
    }

    // An icon carries its transparency to any button, themed or not.
    const std::vector<BYTE> opaque(std::size_t((size + 15) / 16 * 2 * size), 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, opaque.data());
    ICONINFO icon{TRUE, 0, 0, mask, colour};
    HICON glyph = CreateIconIndirect(&icon);
    DeleteObject(mask);
    DeleteObject(colour);
    return glyph;
}

} // namespace win32
