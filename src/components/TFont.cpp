/*
 * Keeps the values of a font and tells the handler in OnChange when they change. The single
 * setters go through Update, while Assign copies the five fields itself, so a font copied whole
 * gives one report instead of up to five.
 */
#include "TFont.h"

namespace {

constexpr TPropertyInfo Properties[] = {
    Text<&TFont::SetName>("Name"),
    Integer<&TFont::SetHeight>("Height"),
    Enumeration<&TFont::SetColor>("Color", Graphics::TColorInfo),
    SetOf<&TFont::SetStyle>("Style", Graphics::TFontStylesInfo),
    Enumeration<&TFont::SetCharset>("Charset", Graphics::TFontCharsetInfo),
};

} // namespace

const TClassInfo TFont::ClassInfo{"TFont", &TObject::ClassInfo, Properties};

template <class T> void TFont::Update(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    // The field is already stored, so a handler that reads the font back sees the new value.
    // SetHeight(-11) on a new font never gets here, as -11 is its height already.
    if (OnChange)
        OnChange();
}

void TFont::SetName(const String& name) { Update(m_name, name); }
void TFont::SetHeight(int height) { Update(m_height, height); }
void TFont::SetColor(TColor color) { Update(m_color, color); }
void TFont::SetStyle(TFontStyles style) { Update(m_style, style); }
void TFont::SetCharset(TFontCharset charset) { Update(m_charset, charset); }

bool TFont::SameAs(const TFont& other) const
{
    return m_name == other.m_name && m_height == other.m_height && m_color == other.m_color
        && m_style == other.m_style && m_charset == other.m_charset;
}

void TFont::Assign(const TFont& other)
{
    if (SameAs(other))
        return;
    m_name = other.m_name;
    m_height = other.m_height;
    m_color = other.m_color;
    m_style = other.m_style;
    m_charset = other.m_charset;
    if (OnChange)
        OnChange();
}
