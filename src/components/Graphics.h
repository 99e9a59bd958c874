#pragma once

#include "Published.h"

#include <cstdint>

// Colours, font styles and character sets as the form description names them.
namespace Graphics {

// Plain colours are 0x00BBGGRR; system colours carry 0xFF in the top byte and
// the palette entry they follow in the low byte.
enum TColor : int {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clWindow = -16777211, // 0xFF000005
    clWindowText = -16777208, // 0xFF000008
    clBtnFace = -16777201, // 0xFF00000F
    clBtnText = -16777198, // 0xFF000012
};
extern const TEnumInfo TColorInfo;

enum TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
// A set of TFontStyle bits.
enum TFontStyles : int {};
constexpr TFontStyles operator|(TFontStyles a, TFontStyle b) { return TFontStyles(int(a) | int(b)); }
constexpr TFontStyles operator|(TFontStyle a, TFontStyle b) { return TFontStyles(int(a) | int(b)); }
constexpr bool HasStyle(TFontStyles styles, TFontStyle style) { return (int(styles) & int(style)) != 0; }
extern const TEnumInfo TFontStylesInfo;

// Glyphs are picked by Unicode coverage, so a character set only records intent.
enum TFontCharset {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    RUSSIAN_CHARSET = 204,
};
extern const TEnumInfo TFontCharsetInfo;

// A colour as painted: eight bits a channel.
struct TRgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

bool IsSystemColor(TColor color);
// System colours resolve against the desktop's colours at the time of the call.
TRgb ColorToRgb(TColor color);
// Whether the desktop's colours are to replace every colour the form sets.
bool SystemColorsOnly();
// What a control with no colour of its own stands on.
TRgb DefaultFace();

// The contrast ratio of two colours by their relative luminance, 1 to 21.
double Contrast(TRgb a, TRgb b);
// Dark colours are those whose window text is lighter than their window.
bool IsDark(TRgb windowText, TRgb window);
// What a text set in `color` is shown in on `face`: the colour itself, except
// that a plain colour reading below 4.5:1 under the desktop's dark colours
// becomes the least lighter shade of its hue that reads 4.5:1, where one does;
// a dark colour goes a visible step past its hue's lighter colours, so that
// colours that differ on a light face still differ.
TRgb TextColorOn(TColor color, TRgb face);

} // namespace Graphics

using Graphics::TColor;
using Graphics::TFontCharset;
using Graphics::TFontStyles;
using Graphics::TRgb;
