#pragma once

#include <QColor>
#include <QObject>

class QPalette;

// Colours, font styles and character sets as the form description names them.
namespace Graphics {
Q_NAMESPACE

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
Q_ENUM_NS(TColor)

enum TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

// Qt picks glyphs by Unicode coverage, so a character set only records intent.
enum TFontCharset {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    RUSSIAN_CHARSET = 204,
};
Q_ENUM_NS(TFontCharset)

// System colours resolve against the application's palette at the time of the call.
QColor ToQColor(TColor color);

// The contrast ratio of two colours by their relative luminance, 1 to 21.
double Contrast(const QColor& a, const QColor& b);
// A dark palette is one whose window text is lighter than its window.
bool IsDark(const QPalette& palette);
// What a text set in `color` is shown in on `face`: the colour itself, except
// that a plain colour reading below 4.5:1 under a dark application palette
// becomes the least lighter shade of its hue that reads 4.5:1, where one does;
// a dark colour goes a visible step past its hue's lighter colours, so that
// colours that differ on a light face still differ.
QColor TextColorOn(TColor color, const QColor& face);

} // namespace Graphics

Q_DECLARE_OPERATORS_FOR_FLAGS(Graphics::TFontStyles)

using Graphics::TColor;
using Graphics::TFontCharset;
using Graphics::TFontStyles;
