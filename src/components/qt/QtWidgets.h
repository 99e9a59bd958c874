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
inline String FromQString(const QString& text) { return text.toStdString(); }
inline QColor ToQColor(TRgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// The control's widget: a form's is its window.
QWidget* WidgetOf(const TControl& control);
// The widgets of a radio group's items.
QList<QRadioButton*> ItemsOf(const TRadioGroup& group);
// The form whose window this is, if any.
TForm* FormOfWindow(const QWidget* window);

QFont ToQFont(const TFont& font);

} // namespace qt
