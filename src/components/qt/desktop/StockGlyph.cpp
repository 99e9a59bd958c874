#include "Desktop.h"

#include "IconThemeCache.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// The theme's close glyph at the size the button shows it, read from the file
// the toolkit's theme lookup would draw it from. The toolkit reads a theme's
// pictures by trying every image plugin on the file first, loading each: a
// thirtieth of a window's start. Read as the PNG it is, the picture is the
// same; every other size and scale comes from the style's own icon.
class ThemeFileGlyph : public QIconEngine {
public:
    ThemeFileGlyph(const QPixmap& shown, int size, const QWidget* button)
        : m_shown(shown)
        , m_size(size)
        , m_button(button)
        , m_theme(QIcon::themeName())
        , m_searchPaths(QIcon::themeSearchPaths())
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (!Served(size))
            return Styled().pixmap(size, mode, state);
        // Each state as the toolkit makes it of a theme's picture.
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, m_shown, &option);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale <= 1)
            return pixmap(size, mode, state);
        const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
        return Styled().pixmap(logical, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (Served(size))
            return m_shown.size();
        return Styled().actualSize(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (painter->device()->devicePixelRatio() <= 1 && Served(rect.size()))
            painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
        else
            Styled().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Styled().availableSizes(mode, state);
    }

    QString iconName() override { return QStringLiteral("window-close"); }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ThemeFileGlyph"); }
    QIconEngine* clone() const override { return new ThemeFileGlyph(*this); }

private:
    // The size the file was read for, while the desktop keeps the theme it came from.
    bool Served(const QSize& size) const
    {
        return size == QSize(m_size, m_size) && QIcon::themeName() == m_theme
            && QIcon::themeSearchPaths() == m_searchPaths;
    }

    const QIcon& Styled()
    {
        if (m_styled.isNull()) {
            const QStyle* style = m_button ? m_button->style() : QApplication::style();
            m_styled = style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, m_button);
        }
        return m_styled;
    }

    QPixmap m_shown;
    int m_size;
    QPointer<const QWidget> m_button;
    QString m_theme;
    QStringList m_searchPaths;
    QIcon m_styled;
};

// The picture the toolkit makes of a theme file at `size`: the file as it
// is, or shrunk to fit, smoothly.
QIcon FromThemeFile(const QString& file, int size, const QWidget* button)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap picture = QPixmap::fromImage(reader.read());
    if (picture.isNull())
        return QIcon();
    QSize fitted = picture.size();
    if (fitted.width() > size || fitted.height() > size) {
        fitted.scale(size, size, Qt::KeepAspectRatio);
        picture = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QIcon(new ThemeFileGlyph(picture, size, button));
}

} // namespace

// The toolkit's own styles look the close glyph up in the icon theme as
// "window-close" and draw their built-in picture when no theme has it. That
// search reads whole theme indexes, a quarter of the program's start: where
// the themes' own caches show it cannot succeed, the style is asked for the
// picture the search would end with, with the theme left out. Where the
// caches name the file the search would find, it is read straight away.
QIcon desktop::StockGlyph(Glyph, const QWidget* button)
{
    const QStyle* style = button->style();
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    const QByteArray styleClass = (proxy ? proxy->baseStyle() : style)->metaObject()->className();
    const bool builtInStyle = styleClass == "QFusionStyle" || styleClass == "QWindowsStyle";
    if (!builtInStyle || !QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty())
        return VisibleOnItsButton(style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button), button);
    const int size = style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, button);
    if (const std::optional<QString> file = IconThemeCache::PngFor(QStringLiteral("window-close"), size)) {
        if (QIcon icon = FromThemeFile(*file, size, button); !icon.isNull())
            return VisibleOnItsButton(icon, button);
    }
    if (IconThemeCache::MayHold(QStringLiteral("window-close")))
        return VisibleOnItsButton(style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button), button);
    QGuiApplication::setDesktopSettingsAware(false);
    QIcon icon = style->standardIcon(QStyle::SP_DialogCloseButton, nullptr, button);
    QGuiApplication::setDesktopSettingsAware(true);
    return VisibleOnItsButton(icon, button);
}
