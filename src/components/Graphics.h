#pragma once

#include "Published.h"

#include <cstdint>
#include <initializer_list>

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

// The desktop's colours, as the widget set reads them from the platform.
struct TSystemColors {
    TRgb window{255, 255, 255}, windowText{0, 0, 0}, buttonFace{240, 240, 240}, buttonText{0, 0, 0};
    // What a control with no colour of its own stands on.
    TRgb face{240, 240, 240};
    // The desktop asks every program to draw in its colours alone (a high
    // contrast theme): none of the form's own colours is to show.
    bool only = false;
    friend bool operator==(const TSystemColors&, const TSystemColors&) = default;
};

// Text stands this far from its face (WCAG 2.1, 1.4.3).
constexpr double ReadableContrast = 4.5;
// What shows a control and its state (a ring, a mark, the focus) stands this
// far from the colours next to it (WCAG 2.1, 1.4.11).
constexpr double VisibleContrast = 3.0;

bool IsSystemColor(TColor color);
TRgb ColorToRgb(TColor color, const TSystemColors& system);

// The contrast ratio of two colours by their relative luminance, 1 to 21.
double Contrast(TRgb a, TRgb b);
// Dark colours are those whose window text is lighter than their window.
bool IsDark(TRgb windowText, TRgb window);
// What a text set in `color` is shown in on `face`. Under the light colours a
// form is made on (the desktop's text darker than its face and readable on
// it) a plain colour shows as set. Otherwise every text reads 4.5:1: a colour
// that does not becomes the least lighter shade of its hue that does, or
// where none does the least darker one; a colour goes a visible step past
// its hue's other colours of the palette, so that colours that differ on a
// light face still differ.
TRgb TextColorOn(TColor color, TRgb face, const TSystemColors& system);

// The colour on the way from `from` to `to` nearest `from` that stands
// `ratio` from every one of `around`; `to` if none does.
TRgb Standing(TRgb from, TRgb to, double ratio, std::initializer_list<TRgb> around);

enum class TIndicator {
    Ring, // a radio item's outline, one pixel wide
    Mark, // a chosen item's dot, on its disc
    Focus, // the frame around what holds the keyboard focus
};
// The colour an indicator is drawn in: the style's own where it stands out
// from every colour next to it, otherwise the nearest on the way to the text
// colour that does.
TRgb IndicatorColor(TIndicator indicator, TRgb own, TRgb text, std::initializer_list<TRgb> around);

} // namespace Graphics

using Graphics::TColor;
using Graphics::TFontCharset;
using Graphics::TFontStyles;
using Graphics::TRgb;
using Graphics::TSystemColors;
