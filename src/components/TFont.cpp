#include "TFont.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// Forms name the classic bitmap sans serif, which free systems lack; this
// metric-compatible family with Cyrillic keeps the laid-out sizes.
void RegisterFontSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)registered;
}

} // namespace

TFont::TFont(QObject* parent)
    : QObject(parent)
{
}

template <class T> void TFont::Update(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit Changed();
}

void TFont::SetName(const QString& name) { Update(m_name, name); }
void TFont::SetHeight(int height) { Update(m_height, height); }
void TFont::SetColor(TColor color) { Update(m_color, color); }
void TFont::SetStyle(TFontStyles style) { Update(m_style, style); }
void TFont::SetCharset(TFontCharset charset) { Update(m_charset, charset); }

void TFont::Assign(const TFont& other)
{
    if (m_name == other.m_name && m_height == other.m_height && m_color == other.m_color && m_style == other.m_style
        && m_charset == other.m_charset)
        return;
    m_name = other.m_name;
    m_height = other.m_height;
    m_color = other.m_color;
    m_style = other.m_style;
    m_charset = other.m_charset;
    emit Changed();
}

QFont TFont::ToQFont() const
{
    RegisterFontSubstitutes();
    // Asking for the substitute directly spares a fallback search over every installed font.
    QFont font(QFont::substitute(m_name));
    font.setBold(m_style.testFlag(Graphics::fsBold));
    font.setItalic(m_style.testFlag(Graphics::fsItalic));
    font.setUnderline(m_style.testFlag(Graphics::fsUnderline));
    font.setStrikeOut(m_style.testFlag(Graphics::fsStrikeOut));
    if (m_height < 0) {
        font.setPixelSize(-m_height);
    } else if (m_height > 0) {
        // A cell height includes the internal leading: scale by this family's own proportions.
        QFont probe = font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        font.setPixelSize(std::max(1, int(std::lround(m_height * 100 / cell))));
    }
    return font;
}
