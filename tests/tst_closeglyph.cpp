#include "TestMain.h"

#include "QtWidgets.h"

#include "desktop/IconThemeCache.h"
#include "TBitBtn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

// The exit button's close glyph is the toolkit's: the desktop's icon theme
// where a theme holds one, the style's own picture where none does. These
// build small icon themes and compare the button with the toolkit's own
// lookup, picture for picture.
class TestCloseGlyph : public QObject {
    Q_OBJECT

    enum class Cache { None, Fresh, Stale };

    QTemporaryDir m_root;
    int m_case = 0;

    QString Path(const QString& relative) const { return m_root.filePath(QString::number(m_case) + '/' + relative); }

    static QImage Marker(const QColor& colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    static void Touch(const QString& path, int secondsAhead)
    {
        const timespec times[2] = {{time(nullptr) + secondsAhead, 0}, {time(nullptr) + secondsAhead, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    }

    // A theme folder under a search path: an index naming one folder of
    // 16-pixel actions, the given icons in it, and a cache as asked.
    void MakeTheme(
        const QString& searchPath, const QString& name, const QString& inherits, const QStringList& icons, Cache cache)
    {
        const QString folder = Path(searchPath + '/' + name);
        QVERIFY(QDir().mkpath(folder + "/16x16/actions"));
        QFile index(folder + "/index.theme");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=" + name.toUtf8() + "\n");
        if (!inherits.isEmpty())
            index.write("Inherits=" + inherits.toUtf8() + "\n");
        index.write("Directories=16x16/actions\n\n[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
        index.close();
        // A stale cache was written before the last icon arrived.
        const QStringList later = cache == Cache::Stale ? icons.mid(icons.size() - 1) : QStringList();
        for (const QString& icon : icons) {
            if (!later.contains(icon))
                QVERIFY(Marker(Qt::magenta).save(folder + "/16x16/actions/" + icon));
        }
        if (cache == Cache::None)
            return;
        const QString tool = QStandardPaths::findExecutable("gtk-update-icon-cache");
        QVERIFY2(!tool.isEmpty(), "gtk-update-icon-cache is missing (scripts/setup.sh installs it)");
        QCOMPARE(QProcess::execute(tool, {"--force", "--quiet", folder}), 0);
        QVERIFY(QFile::exists(folder + "/icon-theme.cache"));
        for (const QString& icon : later)
            QVERIFY(Marker(Qt::magenta).save(folder + "/16x16/actions/" + icon));
        if (cache == Cache::Stale)
            Touch(folder + "/16x16/actions", 10);
    }

    static QImage Picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
    {
        return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void init() { ++m_case; }

    void followsTheToolkitsLookup_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("fromTheme");
        QTest::newRow("a cached theme that holds it") << "cached" << true;
        QTest::newRow("a theme without a cache") << "uncached" << true;
        QTest::newRow("a cache older than the folder") << "stale" << true;
        QTest::newRow("a cache older than the folder, which got another icon") << "stale, another" << false;
        QTest::newRow("a parent theme that holds it") << "parent" << true;
        QTest::newRow("a second folder of the theme, uncached") << "second folder" << true;
        QTest::newRow("the shorter name") << "shorter" << true;
        QTest::newRow("a fallback folder") << "fallback folder" << true;
        QTest::newRow("no theme holds it") << "none" << false;
        QTest::newRow("no theme folder at all") << "missing" << false;
    }

    void followsTheToolkitsLookup()
    {
        QFETCH(QString, setup);
        QFETCH(bool, fromTheme);
        const QString theme = "Desk" + QString::number(m_case);
        const QString glyph = "window-close.png";
        if (setup == "cached")
            MakeTheme("icons", theme, "", {glyph}, Cache::Fresh);
        else if (setup == "uncached")
            MakeTheme("icons", theme, "", {glyph}, Cache::None);
        else if (setup == "stale")
            MakeTheme("icons", theme, "", {"edit-copy.png", glyph}, Cache::Stale);
        else if (setup == "stale, another")
            MakeTheme("icons", theme, "", {"edit-copy.png", "window-new.png"}, Cache::Stale);
        else if (setup == "parent") {
            MakeTheme("icons", theme, "Base" + QString::number(m_case), {"edit-copy.png"}, Cache::Fresh);
            MakeTheme("icons", "Base" + QString::number(m_case), "", {glyph}, Cache::Fresh);
        } else if (setup == "second folder") {
            MakeTheme("icons", theme, "", {"edit-copy.png"}, Cache::Fresh);
            MakeTheme("more-icons", theme, "", {glyph}, Cache::None);
        } else if (setup == "shorter")
            MakeTheme("icons", theme, "", {"window.png"}, Cache::Fresh);
        else if (setup == "fallback folder") {
            MakeTheme("icons", theme, "", {"edit-copy.png"}, Cache::Fresh);
            QVERIFY(QDir().mkpath(Path("pixmaps")));
            QVERIFY(Marker(Qt::magenta).save(Path("pixmaps/") + glyph));
        } else if (setup == "none")
            MakeTheme("icons", theme, "", {"edit-copy.png", "window-new.png"}, Cache::Fresh);
        if (QTest::currentTestFailed())
            return;
        QIcon::setThemeSearchPaths({Path("icons"), Path("more-icons")});
        QIcon::setFallbackSearchPaths({Path("pixmaps")});
        QIcon::setThemeName(theme);

        QCOMPARE(IconThemeCache::MayHold("window-close"), fromTheme);
        TBitBtn button;
        button.SetKind(TBitBtn::bkClose);
        const QIcon ours = static_cast<QPushButton*>(qt::WidgetOf(button))->icon();
        const QIcon toolkits = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.availableSizes(), toolkits.availableSizes());
        for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
            QCOMPARE(Picture(ours, mode), Picture(toolkits, mode));
        QCOMPARE(Picture(ours) == Marker(Qt::magenta), fromTheme);
    }
};

HALFBOTTLE_TEST_MAIN(TestCloseGlyph)
#include "tst_closeglyph.moc"
