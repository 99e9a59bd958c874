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

// The control's widget: a form's is its window.
QWidget* WidgetOf(const TControl& control);
// The widgets of a radio group's items.
QList<QRadioButton*> ItemsOf(const TRadioGroup& group);
// The form whose window this is, if any.
TForm* FormOfWindow(const QWidget* window);

QFont ToQFont(const TFont& font);

} // namespace qt
