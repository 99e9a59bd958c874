#include "Graphics.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Graphics {

namespace {

constexpr double ReadableContrast = 4.5;
// Two shades of a hue whose contrast with each other is this far apart are
// told apart side by side.
constexpr double DistinctStep = 1.25;

bool IsSystemColor(TColor color) { return (static_cast<unsigned>(color) & 0xFF000000u) == 0xFF000000u; }

double Luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

} // namespace

QColor ToQColor(TColor color)
{
    const auto value = static_cast<unsigned>(color);
    if (IsSystemColor(color)) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case clWindow: return palette.color(QPalette::Base);
        case clWindowText: return palette.color(QPalette::WindowText);
        case clBtnFace: return palette.color(QPalette::Button);
        case clBtnText: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText).toRgb();
    const QColor window = palette.color(QPalette::Window).toRgb();
    // Luminance grows with every channel, so text no lighter in any channel
    // is no lighter at all. Deciding a light palette so keeps the power
    // function's library pages out of the program's memory at start.
    if (text.red() <= window.red() && text.green() <= window.green() && text.blue() <= window.blue())
        return false;
    return Luminance(text) > Luminance(window);
}

QColor TextColorOn(TColor color, const QColor& face)
{
    const QColor set = ToQColor(color);
    // The system colours come in the desktop's own pairs, and a light palette
    // shows the form as it was made.
    if (IsSystemColor(color) || !IsDark(QGuiApplication::palette()) || Contrast(set, face) >= ReadableContrast)
        return set;
    const QColor hsl = set.toHsl();
    const auto shade = [&](int lightness) {
        // As painted: eight bits a channel.
        return QColor(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness) / 255.0f).rgb());
    };
    // Lightness raises every channel: past the face each lighter shade reads
    // better, so the least that reaches a contrast is found by halving.
    const auto leastReaching = [&](double contrast) -> std::optional<int> {
        int low = hsl.lightness(), high = 255;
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
    if (hsl.lightness() < 128) {
        double lighter = Contrast(shade(128), face);
        if (hsl.hslSaturation() == 0)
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
