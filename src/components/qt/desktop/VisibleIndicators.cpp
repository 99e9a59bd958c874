#include "Desktop.h"

#include "Graphics.h"
#include "QtWidgets.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

QColor Shown(TRgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

bool IsDark(const QColor& text, const QColor& face) { return Graphics::IsDark(qt::ToRgb(text), qt::ToRgb(face)); }

// Fusion, the style Qt takes on these desktops, draws what shows a control's
// state in colours it derives with no regard to contrast: a radio item's ring
// a shade darker than the face (2:1 on a light one, 1.2:1 on a dark one), its
// dot in a dimmed text colour, the keyboard focus a darkened highlight
// (2.4:1 on a dark face where the palette gives no highlight of its own) and
// around an item's text all but transparent. Each is drawn again here in the
// colour the layer's rule gives for it.
class IndicatorStyle : public QProxyStyle {
public:
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect && qobject_cast<const QRadioButton*>(widget)) {
            // Fusion's own shows only after a key moved the focus.
            if (option->state & State_KeyboardFocusChange)
                DrawItemFocus(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_IndicatorRadioButton)
            DrawRadioIndicator(option, painter);
        else if (element == PE_PanelButtonCommand && (option->state & State_HasFocus))
            DrawButtonFocus(option, painter);
    }

private:
    static TRgb Rgb(const QPalette& palette, QPalette::ColorRole role) { return qt::ToRgb(palette.color(role)); }
    static TRgb Text(const QPalette& palette)
    {
        return qt::ToRgb(palette.color(QPalette::Active, QPalette::WindowText));
    }
    // The keyboard focus in Fusion's colour, a darkened highlight.
    static TRgb OwnFocus(const QPalette& palette) { return qt::ToRgb(palette.color(QPalette::Highlight).darker(125)); }

    static void DrawRadioIndicator(const QStyleOption* option, QPainter* painter)
    {
        const QPalette& palette = option->palette;
        // The face behind: the window's, or the buttons' where the form fills with that.
        const TRgb face = Rgb(palette, QPalette::Window), buttonFace = Rgb(palette, QPalette::Button);
        const TRgb disc = Rgb(palette, QPalette::Base);
        const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // A greyed row needs no ring (its state is inactive), only its dot.
        if (option->state & State_Enabled) {
            const TRgb own = qt::ToRgb(palette.color(QPalette::Window).darker(140));
            painter->setPen(Shown(
                Graphics::IndicatorColor(Graphics::TIndicator::Ring, own, Text(palette), {face, buttonFace, disc})));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(circle);
        }
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Shown(Graphics::IndicatorColor(
                Graphics::TIndicator::Mark, Rgb(palette, QPalette::WindowText), Text(palette), {disc})));
            const qreal radius = circle.width() / 2 / 2.32;
            painter->drawEllipse(circle.center(), radius, radius);
        }
        painter->restore();
    }

    // A frame one pixel wide around the item's text, on whole pixels.
    static void DrawItemFocus(const QStyleOption* option, QPainter* painter)
    {
        const QPalette& palette = option->palette;
        const TRgb colour = Graphics::IndicatorColor(Graphics::TIndicator::Focus, OwnFocus(palette), Text(palette),
            {Rgb(palette, QPalette::Window), Rgb(palette, QPalette::Button)});
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Shown(colour), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // Fusion outlines a focused button in its focus colour, with a tinted
    // line within. Where that colour does not stand out from the face outside
    // and the button's face inside, both are drawn again as one frame two
    // pixels wide in the colour that does.
    static void DrawButtonFocus(const QStyleOption* option, QPainter* painter)
    {
        const QPalette& palette = option->palette;
        const TRgb own = OwnFocus(palette);
        const TRgb colour = Graphics::IndicatorColor(Graphics::TIndicator::Focus, own, Text(palette),
            {Rgb(palette, QPalette::Window), Rgb(palette, QPalette::Button),
                qt::ToRgb(palette.color(QPalette::Button).lighter(120))});
        if (colour == own)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(Shown(colour), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 2, 2);
        painter->restore();
    }
};

} // namespace

void desktop::KeepIndicatorsVisible() { QApplication::setStyle(new IndicatorStyle); }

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
                    best = std::max(best, Graphics::Contrast(qt::ToRgb(pixel), qt::ToRgb(face)));
            }
        }
        return best;
    };
    constexpr int Size = 16; // as the button shows it
    if (strongest(glyph.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32)) >= Graphics::VisibleContrast)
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
