/*
 * Lets the Qt tests write expectations in Qt's types: converts strings and colours, looks colours
 * up by name, finds controls and loads forms from literals. ToQColor resolves system colours
 * through the running widget set, so that must exist first.
 */
#pragma once

#include "FormLoader.h"
#include "Graphics.h"
#include "QtWidgets.h"
#include "TForm.h"
#include "WidgetSet.h"

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>

#include <string>

// The layer's values as the Qt tests compare them.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline TRgb Rgb(const QColor& color)
{
    // The colour may be held in another model, such as HSV, so it is turned into RGB before its
    // parts are read.
    const QColor rgb = color.toRgb();
    return {std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())};
}
inline QColor ToQColor(TColor color) { return qt::ToQColor(Graphics::ColorToRgb(color, WidgetSet().SystemColors())); }
inline double Contrast(const QColor& a, const QColor& b) { return Graphics::Contrast(Rgb(a), Rgb(b)); }
inline bool IsDark(const QPalette& palette)
{
    return Graphics::IsDark(Rgb(palette.color(QPalette::WindowText)), Rgb(palette.color(QPalette::Window)));
}
inline TColor ColorNamed(const QString& name)
{
    const TEnumInfo::Key* key = Graphics::TColorInfo.Find(name.toStdString());
    // An unknown name gives clBlack, so the result alone does not show that the name was missing.
    return key ? TColor(key->value) : Graphics::clBlack;
}
inline QString ColorName(TColor color)
{
    // The first key with the value wins where several names share one; a colour without a name
    // gives a null QString.
    for (const TEnumInfo::Key& key : Graphics::TColorInfo.keys) {
        if (key.value == color)
            return QString::fromUtf8(key.name.data(), qsizetype(key.name.size()));
    }
    return {};
}
// The form's control of this name and class, or null.
template <class T> T* Find(TForm& form, const char* name) { return As<T>(form.FindComponent(name)); }

namespace form {
inline void LoadFormText(TForm& form, const QByteArray& utf8Text, const char* displayName)
{
    // The size is passed along, so null bytes inside the text reach the loader; the overload below
    // stops at the first one.
    LoadFormText(form, std::string_view(utf8Text.constData(), std::size_t(utf8Text.size())), std::string(displayName));
}
inline void LoadFormText(TForm& form, const char* utf8Text, const char* displayName)
{
    // The explicit string_view and string select the loader's own overload; passing the arguments
    // on unchanged would call this function again.
    LoadFormText(form, std::string_view(utf8Text), std::string(displayName));
}
} // namespace form
