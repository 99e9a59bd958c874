#include "TBitBtn.h"

#include "IconThemeCache.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

namespace {

// The toolkit's own styles look the close glyph up in the icon theme as
// "window-close" and draw their built-in picture when no theme has it. That
// search reads whole theme indexes, a quarter of the program's start: where
// the themes' own caches show it cannot succeed, the style is asked for the
// picture the search would end with, with the theme left out.
QIcon CloseGlyph(const QWidget* button)
{
    const QStyle* style = button->style();
    const QByteArray styleClass = style->metaObject()->className();
    const bool builtInStyle = styleClass == "QFusionStyle" || styleClass == "QWindowsStyle";
    if (!builtInStyle || !QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty()
        || IconThemeCache::MayHold(QStringLiteral("window-close")))
        return style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button);
    QGuiApplication::setDesktopSettingsAware(false);
    QIcon icon = style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button);
    QGuiApplication::setDesktopSettingsAware(true);
    return icon;
}

} // namespace

TBitBtn::TBitBtn(QObject* owner)
    : TButton(owner)
{
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    Button()->setIcon(kind == bkClose ? CloseGlyph(Button()) : QIcon());
}

void TBitBtn::Click()
{
    if (m_kind == bkClose)
        Button()->window()->close();
    else
        TButton::Click();
}
