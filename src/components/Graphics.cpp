#include "Graphics.h"

#include "WidgetSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace Graphics {

namespace {

constexpr TEnumInfo::Key ColorKeys[] = {{"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen},
    {"clOlive", clOlive}, {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow}, {"clBlue", clBlue},
    {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite}, {"clWindow", clWindow},
    {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace}, {"clBtnText", clBtnText}};
constexpr TEnumInfo::Key StyleKeys[]
    = {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
constexpr TEnumInfo::Key CharsetKeys[]
    = {{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"RUSSIAN_CHARSET", RUSSIAN_CHARSET}};

constexpr double ReadableContrast = 4.5;
// Two shades of a hue whose contrast with each other is this far apart are
// told apart side by side.
constexpr double DistinctStep = 1.25;

// x to the power 2.4 for x in [0, 1]: x squared times the fifth root of x
// squared, the root by Newton's method from above, where it falls steadily.
constexpr double Power24(double x)
{
    const double square = x * x;
    if (square == 0)
        return 0;
    double root = 1;
    for (;;) {
        const double fourth = root * root * root * root;
        const double next = (4 * root + square / fourth) / 5;
        if (next >= root)
            return square * root;
        root = next;
    }
}

// sRGB's channels in linear light, worked out when the program is built:
// the colour rules run while the window is made, and the start pays for no
// power function.
constexpr auto LinearChannels = [] {
    std::array<double, 256> linear{};
    for (int channel = 0; channel < 256; ++channel) {
        const double c = channel / 255.0;
        linear[std::size_t(channel)] = c <= 0.04045 ? c / 12.92 : Power24((c + 0.055) / 1.055);
    }
    return linear;
}();

double Luminance(TRgb color)
{
    return 0.2126 * LinearChannels[color.red] + 0.7152 * LinearChannels[color.green]
        + 0.0722 * LinearChannels[color.blue];
}

struct Hsl {
    double hue = 0, saturation = 0; // 0 to 1
    int lightness = 0; // 0 to 255
};

Hsl ToHsl(TRgb color)
{
    const double r = color.red / 255.0, g = color.green / 255.0, b = color.blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double lightness = (max + min) / 2;
    Hsl hsl;
    hsl.lightness = int(std::lround(lightness * 255));
    const double delta = max - min;
    if (delta <= 0)
        return hsl;
    hsl.saturation = lightness < 0.5 ? delta / (max + min) : delta / (2 - max - min);
    double hue = max == r ? (g - b) / delta + (g < b ? 6 : 0) : max == g ? (b - r) / delta + 2 : (r - g) / delta + 4;
    hsl.hue = hue / 6;
    return hsl;
}

TRgb FromHsl(double hue, double saturation, double lightness)
{
    const auto channel = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double r = lightness, g = lightness, b = lightness;
    if (saturation > 0) {
        const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        const double p = 2 * lightness - q;
        r = channel(p, q, hue + 1.0 / 3);
        g = channel(p, q, hue);
        b = channel(p, q, hue - 1.0 / 3);
    }
    const auto byte = [](double c) { return std::uint8_t(std::clamp(std::lround(c * 255), 0L, 255L)); };
    return {byte(r), byte(g), byte(b)};
}

} // namespace

const TEnumInfo TColorInfo{"TColor", ColorKeys};
const TEnumInfo TFontStylesInfo{"TFontStyles", StyleKeys};
const TEnumInfo TFontCharsetInfo{"TFontCharset", CharsetKeys};

bool IsSystemColor(TColor color) { return (static_cast<unsigned>(color) & 0xFF000000u) == 0xFF000000u; }

TRgb ColorToRgb(TColor color)
{
    if (IsSystemColor(color))
        return WidgetSet().SystemColor(color);
    const auto value = static_cast<unsigned>(color);
    return {std::uint8_t(value & 0xFF), std::uint8_t((value >> 8) & 0xFF), std::uint8_t((value >> 16) & 0xFF)};
}

TRgb DefaultFace() { return WidgetSet().DefaultFace(); }

bool SystemColorsOnly() { return WidgetSet().SystemColorsOnly(); }

double Contrast(TRgb a, TRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(TRgb text, TRgb window)
{
    // Luminance grows with every channel, so text no lighter in any channel
    // is no lighter at all. Deciding light colours so keeps the power
    // function's library pages out of the program's memory at start.
    if (text.red <= window.red && text.green <= window.green && text.blue <= window.blue)
        return false;
    return Luminance(text) > Luminance(window);
}

TRgb TextColorOn(TColor color, TRgb face)
{
    const TRgb set = ColorToRgb(color);
    // The system colours come in the desktop's own pairs, and light colours
    // show the form as it was made.
    if (IsSystemColor(color) || !IsDark(ColorToRgb(clWindowText), DefaultFace())
        || Contrast(set, face) >= ReadableContrast)
        return set;
    const Hsl hsl = ToHsl(set);
    const auto shade = [&](int lightness) { return FromHsl(hsl.hue, hsl.saturation, lightness / 255.0); };
    // Lightness raises every channel: past the face each lighter shade reads
    // better, so the least that reaches a contrast is found by halving.
    const auto leastReaching = [&](double contrast) -> std::optional<int> {
        int low = hsl.lightness, high = 255;
        if (Contrast(shade(high), face) < contrast)
            return std::nullopt;
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (Contrast(shade(middle), face) >= contrast ? high : low) = middle;
        }
        return high;
    };
    // A dark colour of the palette has lighter ones of its hue: the full
    // colour, and for a grey the light grey too. Lightened, it goes a step
    // past the lightest of them on this face, or past the least shade that
    // reads, so that navy and blue, black and grey, green and lime stay apart.
    double target = ReadableContrast;
    if (hsl.lightness < 128) {
        double lighter = Contrast(shade(128), face);
        if (hsl.saturation == 0)
            lighter = std::max(lighter, Contrast(shade(192), face));
        target = DistinctStep * std::max(ReadableContrast, lighter);
    }
    std::optional<int> lightness = leastReaching(target);
    if (!lightness)
        lightness = leastReaching(ReadableContrast);
    if (!lightness)
        return set; // a face this light takes no lighter text
    return shade(*lightness);
}

} // namespace Graphics
