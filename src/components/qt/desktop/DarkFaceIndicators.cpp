#include "Desktop.h"

#include "Graphics.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdint>

namespace {

// WCAG 2.1, 1.4.11: what identifies a control and its state stands 3:1
// from what is around it. A ring one pixel wide is blended into the face
// where it runs between pixels, so its colour aims higher.
constexpr double Visible = 3.0;
constexpr double VisibleThin = 4.5;

TRgb Rgb(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return {std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())};
}

double Contrast(const QColor& a, const QColor& b) { return Graphics::Contrast(Rgb(a), Rgb(b)); }

// A dark palette's text is lighter than its face.
bool IsDark(const QColor& text, const QColor& face) { return Graphics::IsDark(Rgb(text), Rgb(face)); }

// The colour on the way from `from` to `to` nearest `from` that stands
// `ratio` from every one of `against`; `to` if none does.
QColor Standing(const QColor& from, const QColor& to, double ratio, std::initializer_list<QColor> against)
{
    const auto mix = [&](double t) {
        return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
            float(from.greenF() + (to.greenF() - from.greenF()) * t),
            float(from.blueF() + (to.blueF() - from.blueF()) * t));
    };
    const auto stands = [&](const QColor& colour) {
        return std::all_of(against.begin(), against.end(), [&](const QColor& c) { return Contrast(colour, c) >= ratio; });
    };
    for (int step = 0; step <= 20; ++step) {
        if (const QColor colour = mix(step / 20.0); stands(colour))
            return colour;
    }
    return to;
}

// Fusion, the style Qt takes on these desktops, draws a radio item's disc in
// the palette's base colour, its ring a shade darker than the face and its dot
// in a dimmed text colour: on a dark face disc and ring all but vanish (1.2:1)
// and a greyed row's dot with them. On a dark palette the ring and the dot are
// drawn again to stand 3:1 from what is around them; a light one is left as
// the style draws it.
class IndicatorStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorRadioButton)
            return;
        const QPalette& palette = option->palette;
        // The face behind: the window's, or the buttons' where the form fills with that.
        const QColor face = palette.color(QPalette::Window);
        const QColor buttonFace = palette.color(QPalette::Button);
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        if (!IsDark(text, face))
            return;
        const QColor disc = palette.color(QPalette::Base);
        const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // A greyed row needs no ring (its state is inactive), only its dot.
        if (option->state & State_Enabled) {
            painter->setPen(Standing(palette.color(QPalette::Mid), text, VisibleThin, {face, buttonFace, disc}));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(circle);
        }
        if (option->state & State_On) {
            const QColor dot = palette.color(QPalette::WindowText);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Standing(dot, text, Visible, {disc}));
            const qreal radius = circle.width() / 2 / 2.32;
            painter->drawEllipse(circle.center(), radius, radius);
        }
        painter->restore();
    }
};

} // namespace

void desktop::KeepIndicatorsVisibleOnDarkFaces() { QApplication::setStyle(new IndicatorStyle); }

QIcon desktop::VisibleOnItsButton(const QIcon& glyph, const QWidget* button)
{
    const QColor face = button->palette().color(QPalette::Button);
    const QColor text = button->palette().color(QPalette::ButtonText);
    if (glyph.isNull() || !IsDark(text, face))
        return glyph;
    const auto strongest = [&](const QImage& image) {
        double best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() >= 128)
                    best = std::max(best, Contrast(pixel, face));
            }
        }
        return best;
    };
    constexpr int Size = 16; // as the button shows it
    if (strongest(glyph.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32)) >= Visible)
        return glyph;
    QIcon recoloured;
    for (const int size : {Size, 2 * Size}) {
        QImage image = glyph.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor pixel = text;
                pixel.setAlpha(image.pixelColor(x, y).alpha());
                image.setPixelColor(x, y, pixel);
            }
        }
        recoloured.addPixmap(QPixmap::fromImage(image));
    }
    return recoloured;
}
