#include "Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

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

TRgb Shade(const Hsl& hsl, int lightness) { return FromHsl(hsl.hue, hsl.saturation, lightness / 255.0); }

// The shade of the hue nearest `lightness` on the way to white (lighter) or
// black that reads `contrast` on `face`, if one does. A shade that does not
// read is on the wrong side of the face or too near it, and lightness moves
// every channel one way: the shades that read lie all beyond one bound,
// found by halving.
std::optional<int> NearestReaching(const Hsl& hsl, int lightness, bool lighter, TRgb face, double contrast)
{
    int from = lightness, to = lighter ? 255 : 0;
    if (Contrast(Shade(hsl, to), face) < contrast)
        return std::nullopt;
    while (std::abs(to - from) > 1) {
        const int middle = (from + to) / 2;
        (Contrast(Shade(hsl, middle), face) >= contrast ? to : from) = middle;
    }
    return to;
}

// Where a colour of `lightness` that does not read on `face` moves to,
// lighter or darker. The palette has other colours of its hue (a dark one
// and the full colour; for a grey black, grey, light grey and white): the
// colour goes a step past each of those on the way that, as shown, would
// stand too near it, so that navy and blue, black and grey, green and lime
// stay apart. Those beyond the face's other side differ anyway.
std::optional<TRgb> Moved(const Hsl& hsl, int lightness, bool lighter, TRgb face, bool keepApart)
{
    double target = ReadableContrast;
    if (keepApart) {
        constexpr int Hues[] = {64, 128}, Greys[] = {0, 128, 192, 255};
        std::vector<double> near;
        for (const int level : hsl.saturation == 0 ? std::span<const int>(Greys) : std::span<const int>(Hues)) {
            if (lighter ? level <= lightness : level >= lightness)
                continue;
            std::optional<TRgb> other = Shade(hsl, level);
            if (Contrast(*other, face) < ReadableContrast)
                other = Moved(hsl, level, lighter, face, true);
            if (other && (Luminance(*other) > Luminance(face)) == lighter)
                near.push_back(Contrast(*other, face));
        }
        std::sort(near.begin(), near.end());
        for (const double contrast : near) {
            if (contrast < DistinctStep * target)
                target = std::max(target, DistinctStep * contrast);
        }
        // A face near the middle leaves too little room for a whole step
        // past them: the colour takes the widest gap there is.
        const double farthest = Contrast(Shade(hsl, lighter ? 255 : 0), face);
        if (target > farthest && farthest >= ReadableContrast) {
            const auto apart = [&](double contrast) {
                double least = farthest / ReadableContrast + 1;
                for (const double other : near)
                    least = std::min(least, std::max(contrast / other, other / contrast));
                return least;
            };
            std::vector<double> places{ReadableContrast, farthest};
            for (std::size_t i = 0; i + 1 < near.size(); ++i)
                places.push_back(std::sqrt(near[i] * near[i + 1]));
            target = *std::max_element(
                places.begin(), places.end(), [&](double a, double b) { return apart(a) < apart(b); });
        }
    }
    std::optional<int> reached = NearestReaching(hsl, lightness, lighter, face, target);
    if (!reached)
        reached = NearestReaching(hsl, lightness, lighter, face, ReadableContrast);
    if (!reached)
        return std::nullopt;
    return Shade(hsl, *reached);
}

} // namespace

const TEnumInfo TColorInfo{"TColor", ColorKeys};
const TEnumInfo TFontStylesInfo{"TFontStyles", StyleKeys};
const TEnumInfo TFontCharsetInfo{"TFontCharset", CharsetKeys};

bool IsSystemColor(TColor color) { return (static_cast<unsigned>(color) & 0xFF000000u) == 0xFF000000u; }

TRgb ColorToRgb(TColor color, const TSystemColors& system)
{
    if (IsSystemColor(color)) {
        switch (color) {
        case clWindow: return system.window;
        case clWindowText: return system.windowText;
        case clBtnFace: return system.buttonFace;
        case clBtnText: return system.buttonText;
        default: return system.face;
        }
    }
    const auto value = static_cast<unsigned>(color);
    return {std::uint8_t(value & 0xFF), std::uint8_t((value >> 8) & 0xFF), std::uint8_t((value >> 16) & 0xFF)};
}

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

TRgb TextColorOn(TColor color, TRgb face, const TSystemColors& system)
{
    const TRgb set = ColorToRgb(color, system);
    if (Contrast(set, face) >= ReadableContrast)
        return set;
    // Light colours show the form as it was made, with the desktop's own
    // pairs of system colours; but not where the desktop's text does not read
    // on its face (black on black), which no form was made on.
    if (!IsDark(system.windowText, system.face) && Contrast(system.windowText, system.face) >= ReadableContrast)
        return set;
    // Black and white are shades of every hue, and one of them reads 4.58:1
    // on any face: a colour always moves to a shade that reads. The desktop's
    // own colours keep to what reads.
    const Hsl hsl = ToHsl(set);
    for (const bool lighter : {true, false}) {
        if (const std::optional<TRgb> moved = Moved(hsl, hsl.lightness, lighter, face, !IsSystemColor(color)))
            return *moved;
    }
    return system.windowText;
}

TRgb Standing(TRgb from, TRgb to, double ratio, std::initializer_list<TRgb> around)
{
    const auto mix = [&](double t) {
        const auto channel = [t](std::uint8_t a, std::uint8_t b) { return std::uint8_t(std::lround(a + (b - a) * t)); };
        return TRgb{channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
    };
    for (int step = 0; step <= 20; ++step) {
        const TRgb colour = mix(step / 20.0);
        if (std::all_of(around.begin(), around.end(), [&](TRgb c) { return Contrast(colour, c) >= ratio; }))
            return colour;
    }
    return to;
}

TRgb IndicatorColor(TIndicator indicator, TRgb own, TRgb text, std::initializer_list<TRgb> around)
{
    // A line one pixel wide, a ring or a frame, runs between pixels and over
    // the style's shading of the face (a group's, a button's bevel), which
    // blend with it: its colour aims higher, as text does.
    return Standing(own, text, indicator == TIndicator::Mark ? VisibleContrast : ReadableContrast, around);
}

} // namespace Graphics
