#include "Desktop.h"

#include "IconThemeCache.h"

#include <QGuiApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>

// The toolkit's own styles look the close glyph up in the icon theme as
// "window-close" and draw their built-in picture when no theme has it. That
// search reads whole theme indexes, a quarter of the program's start: where
// the themes' own caches show it cannot succeed, the style is asked for the
// picture the search would end with, with the theme left out.
QIcon desktop::StockGlyph(Glyph, const QWidget* button)
{
    const QStyle* style = button->style();
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    const QByteArray styleClass = (proxy ? proxy->baseStyle() : style)->metaObject()->className();
    const bool builtInStyle = styleClass == "QFusionStyle" || styleClass == "QWindowsStyle";
    if (!builtInStyle || !QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty()
        || IconThemeCache::MayHold(QStringLiteral("window-close")))
        return VisibleOnItsButton(style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button), button);
    QGuiApplication::setDesktopSettingsAware(false);
    QIcon icon = style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button);
    QGuiApplication::setDesktopSettingsAware(true);
    return VisibleOnItsButton(icon, button);
}
