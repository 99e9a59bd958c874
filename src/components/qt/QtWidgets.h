#pragma once

#include "Graphics.h"
#include "TObject.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QRadioButton;
class QWidget;
class TControl;
class TFont;
class TForm;
class TRadioGroup;

// The Qt widget set's view of the components: what it shows them with, for
// itself and for tests that look at the widgets.
namespace qt {

inline QString ToQString(const String& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
// Made here rather than by Qt's toStdString(), whose string code in the C++
// library would be mapped in for this alone.
inline String FromUtf8(const QByteArray& utf8) { return String(utf8.constData(), std::size_t(utf8.size())); }
inline String FromQString(const QString& text) { return FromUtf8(text.toUtf8()); }
inline QColor ToQColor(TRgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }
// As it shows: a colour left partly transparent is painted over the
// window's black (a palette with every alpha 0 shows black on black).
inline TRgb ToRgb(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto over = [alpha = rgb.alpha()](int channel) { return std::uint8_t(channel * alpha / 255); };
    return {over(rgb.red()), over(rgb.green()), over(rgb.blue())};
}

// The control's widget: a form's is its window.
QWidget* WidgetOf(const TControl& control);
// The widgets of a radio group's items.
QList<QRadioButton*> ItemsOf(const TRadioGroup& group);
// The form whose window this is, if any.
TForm* FormOfWindow(const QWidget* window);

QFont ToQFont(const TFont& font);

} // namespace qt
