#pragma once

#include "Graphics.h"
#include "TObject.h"

// A control's font as the form description sets it: family, pixel height,
// colour and style. Height follows the classic sign rule: negative is the
// character height without internal leading, positive the whole cell.
class TFont : public TObject {
public:
    TFont() = default;

    const String& Name() const { return m_name; }
    void SetName(const String& name);
    int Height() const { return m_height; }
    void SetHeight(int height);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return m_charset; }
    void SetCharset(TFontCharset charset);

    // Copies every value and reports one change, or none if nothing differs.
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    // Called after each change.
    std::function<void()> OnChange;

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

private:
    template <class T> void Update(T& field, const T& value);

    String m_name = "MS Sans Serif";
    int m_height = -11;
    TColor m_color = Graphics::clWindowText;
    TFontStyles m_style{};
    TFontCharset m_charset = Graphics::DEFAULT_CHARSET;
};
