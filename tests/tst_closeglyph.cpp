/*
 * Writes small icon themes into a temporary directory, points QIcon at them and compares a close
 * button's icon, pixel for pixel, with the style's standard close icon. Each data row gets its own
 * numbered folder, where a builder writes the index, the pictures and usually a cache. A row then
 * sets the search paths and theme name before it asks IconThemeCache or builds the TBitBtn,
 * because both answers depend on that process-wide state. A failed check inside a builder ends
 * only the builder, so the tests look at QTest's failure flag before going on.
 */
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
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define HALFBOTTLE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test sits in a nested #if because a preprocessor without __has_feature could not parse the
// call, even after a defined() check in the same expression.
#define HALFBOTTLE_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef HALFBOTTLE_ADDRESS_SANITIZER
// The macro has a value in every build, so the memory limit further down can test it with a plain
// #if.
#define HALFBOTTLE_ADDRESS_SANITIZER 0
#endif

// The exit button's close glyph is the toolkit's: the desktop's icon theme
// where a theme holds one, the style's own picture where none does. These
// build small icon themes and compare the button with the toolkit's own
// lookup, picture for picture.
class TestCloseGlyph : public QObject {
    Q_OBJECT

    enum class Cache { None, Fresh, Stale };

    // Holds the folders of all rows and is deleted with the test object.
    QTemporaryDir m_root;
    // Part of both folder and theme names, so that no row meets a theme or cache left by an
    // earlier one.
    int m_case = 0;

    // In case 3, "icons/Desk3" becomes "<root>/3/icons/Desk3". The result changes with m_case, so
    // it must be asked for within the row that uses it.
    QString Path(const QString& relative) const { return m_root.filePath(QString::number(m_case) + '/' + relative); }

    // A plain picture in the size and format that Picture() gives for a 16-pixel icon. QImage's
    // comparison looks at both, so the two have to stay in step.
    static QImage Marker(const QColor& colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // Sets access and modification time to whole seconds from now. A time ahead makes one path
    // clearly newer than another without waiting for the clock to move on.
    static void Touch(const QString& path, int secondsAhead)
    {
        const timespec times[2] = {{time(nullptr) + secondsAhead, 0}, {time(nullptr) + secondsAhead, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    }

    // The cache a theme's install writes, with the desktop's own tool.
    static void WriteCache(const QString& folder)
    {
        const QString tool = QStandardPaths::findExecutable("gtk-update-icon-cache");
        QVERIFY2(!tool.isEmpty(), "gtk-update-icon-cache is missing (scripts/setup.sh installs it)");
        // A tool that cannot start or crashes gives a negative result, so it fails here just as a
        // non-zero exit does. With --force a second call on the same folder replaces the cache
        // already there.
        QCOMPARE(QProcess::execute(tool, {"--force", "--quiet", folder}), 0);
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
        // For a stale cache with "edit-copy.png" and "window-close.png", only edit-copy is saved
        // in this pass and window-close waits until the cache is written. For the other kinds the
        // held-back list is empty and every icon is saved now.
        for (const QString& icon : icons) {
            if (!later.contains(icon))
                QVERIFY(Marker(Qt::magenta).save(folder + "/16x16/actions/" + icon));
        }
        if (cache == Cache::None)
            return;
        WriteCache(folder);
        // WriteCache's own checks return only from WriteCache, so its failure has to be picked up
        // here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(folder + "/icon-theme.cache"));
        for (const QString& icon : later)
            QVERIFY(Marker(Qt::magenta).save(folder + "/16x16/actions/" + icon));
        // Saving the late icon may fall in the same second as the cache. Moving the folder ten
        // seconds ahead makes the cache older beyond doubt.
        if (cache == Cache::Stale)
            Touch(folder + "/16x16/actions", 10);
    }

    // A theme whose index describes each folder as given ("24x24/legacy Size=24
    // Type=Fixed"), with the glyph in the folders given as PNG (a picture of its
    // folder's size and colour) or as SVG, and a cache written after them all.
    void MakeSizedTheme(const QString& name, const QStringList& folders, const QStringList& pngs,
        const QStringList& svgs)
    {
        const QString folder = Path("icons/" + name);
        QByteArray index = "[Icon Theme]\nName=" + name.toUtf8() + "\nDirectories=";
        QByteArray groups;
        for (const QString& described : folders) {
            // "24x24/legacy Size=24 Type=Fixed" gives the entry "24x24/legacy," in Directories and
            // a group [24x24/legacy] with the lines Size=24 and Type=Fixed. Spaces separate the
            // parts, so a key or value cannot contain one.
            const QStringList parts = described.split(' ');
            index += parts.front().toUtf8() + ',';
            groups += "\n[" + parts.front().toUtf8() + "]\n";
            for (const QString& key : parts.mid(1))
                groups += key.toUtf8() + '\n';
        }
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/index.theme");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(index + '\n' + groups);
        file.close();
        int hue = 0;
        // A folder listed here need not be in the index: its picture is still written, which is
        // how a row gets a folder the index does not describe.
        for (const QString& png : pngs) {
            QVERIFY(QDir().mkpath(folder + '/' + png));
            // The number before the first 'x' is the side in pixels, so "24x24@2/legacy" also gets
            // a picture of 24 pixels, not 48.
            const int size = png.section('x', 0, 0).toInt();
            QImage image(size, size, QImage::Format_ARGB32);
            // Hues run 40, 80, 120 in the order of the list, so the colour shows which folder's
            // file was drawn, and the order of the list matters to a test that compares colours.
            image.fill(QColor::fromHsv(hue += 40, 255, 200));
            QVERIFY(image.save(folder + '/' + png + "/window-close.png"));
        }
        for (const QString& svg : svgs) {
            QVERIFY(QDir().mkpath(folder + '/' + svg));
            QFile picture(folder + '/' + svg + "/window-close.svg");
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                          "<rect width='16' height='16' fill='teal'/></svg>");
        }
        WriteCache(folder);
    }

    // Both sides of a comparison go through the same conversion, so a difference in pixel format
    // alone does not count as a different picture.
    static QImage Picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
    {
        return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    // When this fails QTest runs none of the tests, so they can rely on the directory being there.
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // QTest calls this before every data row, not once per function, so the first row works in
    // folder 1.
    void init() { ++m_case; }

    void followsTheToolkitsLookup_data()
    {
        QTest::addColumn<QString>("setup");
        // Serves twice: as the answer MayHold must give, and as whether the drawn glyph must be
        // the magenta marker.
        QTest::addColumn<bool>("fromTheme");
        QTest::newRow("a cached theme that holds it") << "cached" << true;
        QTest::newRow("a theme without a cache") << "uncached" << true;
        QTest::newRow("a cache older than the folder") << "stale" << true;
        // The late icon is window-new, so an outdated cache alone must not lead to the answer that
        // the glyph may be there.
        QTest::newRow("a cache older than the folder, which got another icon") << "stale, another" << false;
        QTest::newRow("a parent theme that holds it") << "parent" << true;
        QTest::newRow("a second folder of the theme, uncached") << "second folder" << true;
        // The theme has only window.png, which the lookup reaches by dropping "-close" from the
        // name.
        QTest::newRow("the shorter name") << "shorter" << true;
        QTest::newRow("a fallback folder") << "fallback folder" << true;
        QTest::newRow("a folder the theme got after its cache") << "new folder" << true;
        QTest::newRow("no theme holds it") << "none" << false;
        // No branch of the test matches this setup, so neither search path exists on disk.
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
            // The theme's own cache lists only edit-copy, so the glyph can be found only by
            // following Inherits to the second theme.
            MakeTheme("icons", theme, "Base" + QString::number(m_case), {"edit-copy.png"}, Cache::Fresh);
            MakeTheme("icons", "Base" + QString::number(m_case), "", {glyph}, Cache::Fresh);
        } else if (setup == "second folder") {
            MakeTheme("icons", theme, "", {"edit-copy.png"}, Cache::Fresh);
            // The same theme name under the second search path. The cache in the first path does
            // not list the glyph and says nothing of this folder.
            MakeTheme("more-icons", theme, "", {glyph}, Cache::None);
        } else if (setup == "shorter")
            MakeTheme("icons", theme, "", {"window.png"}, Cache::Fresh);
        else if (setup == "new folder") {
            MakeTheme("icons", theme, "", {"edit-copy.png"}, Cache::Fresh);
            // Named by the index, made after the cache: only the theme folder's time tells.
            const QString folder = Path("icons/" + theme);
            QFile index(folder + "/index.theme");
            QVERIFY(index.open(QIODevice::ReadWrite));
            const QByteArray text = index.readAll().replace("Directories=16x16/actions", "Directories=16x16/actions,22x22/actions");
            // The old text has to be read out before this, since the file is emptied and then
            // written anew with the second folder added.
            QVERIFY(index.resize(0));
            index.write(text + "\n[22x22/actions]\nSize=22\nContext=Actions\nType=Fixed\n");
            index.close();
            QVERIFY(QDir().mkpath(folder + "/22x22/actions"));
            QVERIFY(Marker(Qt::magenta).save(folder + "/22x22/actions/" + glyph));
            // Making 22x22 changes the theme folder's time, but perhaps within the second in which
            // the cache was written.
            Touch(folder, 10);
        } else if (setup == "fallback folder") {
            MakeTheme("icons", theme, "", {"edit-copy.png"}, Cache::Fresh);
            QVERIFY(QDir().mkpath(Path("pixmaps")));
            // Lies loose in a folder with no index or cache, and is reached only through the
            // fallback search paths set below.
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
        // The cast is unchecked and holds only as long as a TBitBtn is shown by a QPushButton.
        const QIcon ours = static_cast<QPushButton*>(qt::WidgetOf(button))->icon();
        const QIcon toolkits = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.availableSizes(), toolkits.availableSizes());
        for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
            QCOMPARE(Picture(ours, mode), Picture(toolkits, mode));
        // The comparisons above would also pass if both icons missed the theme in the same way.
        // The marker's colour settles where the picture came from.
        QCOMPARE(Picture(ours) == Marker(Qt::magenta), fromTheme);
    }

    // Where the theme's cache and index name the file the toolkit's lookup
    // draws the glyph from at the button's 16 pixels, the button reads that
    // file itself; wherever the toolkit might pick otherwise, it asks the
    // toolkit. Either way the glyph is the toolkit's, at every size, scale
    // and state.
    void drawnFromTheFileTheLookupPicks_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("pngs");
        QTest::addColumn<QStringList>("svgs");
        // The folder whose file PngFor must name, or empty where it must name none.
        QTest::addColumn<QString>("read");
        const QString fixed16 = "16x16/legacy Size=16 Type=Fixed", fixed24 = "24x24/legacy Size=24 Type=Fixed",
                      fixed48 = "48x48/legacy Size=48 Type=Fixed", fixed12 = "12x12/legacy Size=12 Type=Fixed",
                      fixed20 = "20x20/legacy Size=20 Type=Fixed";
        QTest::newRow("its own size among others") << QStringList{fixed16, fixed24, fixed48}
                                                   << QStringList{"16x16/legacy", "24x24/legacy", "48x48/legacy"}
                                                   << QStringList{} << "16x16/legacy";
        // For 16 pixels, 24 is 8 away and 48 is 32 away, so the 24-pixel file is expected.
        QTest::newRow("only larger sizes: the nearest, shrunk")
            << QStringList{fixed24, fixed48} << QStringList{"24x24/legacy", "48x48/legacy"} << QStringList{}
            << "24x24/legacy";
        QTest::newRow("only smaller: left to the toolkit")
            << QStringList{fixed12} << QStringList{"12x12/legacy"} << QStringList{} << "";
        // 12 and 20 are both 4 away from 16, so distance alone does not choose between them.
        QTest::newRow("two as near: left to the toolkit")
            << QStringList{fixed12, fixed20} << QStringList{"12x12/legacy", "20x20/legacy"} << QStringList{} << "";
        // The scalable folder covers 8 to 512 and so fits 16 itself, while the PNG is 8 away.
        QTest::newRow("a scalable picture beside: left to the toolkit")
            << QStringList{fixed24, "scalable/ui Size=16 MinSize=8 MaxSize=512 Type=Scalable"}
            << QStringList{"24x24/legacy"} << QStringList{"scalable/ui"} << "";
        QTest::newRow("a folder of a range of sizes: left to the toolkit")
            << QStringList{"24x24/legacy Size=24 Type=Threshold"} << QStringList{"24x24/legacy"} << QStringList{}
            << "";
        QTest::newRow("a folder for another scale: left to the toolkit")
            << QStringList{fixed24, "24x24@2/legacy Size=24 Scale=2 Type=Fixed"}
            << QStringList{"24x24/legacy", "24x24@2/legacy"} << QStringList{} << "";
        // The 16-pixel picture would fit exactly, but its folder is not in Directories, so the
        // 24-pixel file is still the one expected.
        QTest::newRow("a folder the index does not describe is passed over")
            << QStringList{fixed24} << QStringList{"24x24/legacy", "16x16/legacy"} << QStringList{} << "24x24/legacy";
        // The quotes reach the index as they stand, as Size="16", so the value is not a plain
        // number.
        QTest::newRow("a size written oddly: left to the toolkit")
            << QStringList{fixed24, "16x16/legacy Size=\"16\" Type=Fixed"}
            << QStringList{"24x24/legacy", "16x16/legacy"} << QStringList{} << "";
    }

    void drawnFromTheFileTheLookupPicks()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, pngs);
        QFETCH(QStringList, svgs);
        QFETCH(QString, read);
        const QString theme = "Sized" + QString::number(m_case);
        MakeSizedTheme(theme, folders, pngs, svgs);
        if (QTest::currentTestFailed())
            return;
        QIcon::setThemeSearchPaths({Path("icons")});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(theme);

        const std::optional<QString> file = IconThemeCache::PngFor("window-close", 16);
        // No file becomes a null string, which compares equal to the empty one, so one check
        // serves both kinds of row.
        QCOMPARE(file.value_or(QString()),
            read.isEmpty() ? QString() : Path("icons/" + theme + '/' + read + "/window-close.png"));
        TBitBtn button;
        button.SetKind(TBitBtn::bkClose);
        const QIcon ours = static_cast<QPushButton*>(qt::WidgetOf(button))->icon();
        const QIcon toolkits = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
        QCOMPARE(ours.availableSizes(), toolkits.availableSizes());
        for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
            QCOMPARE(Picture(ours, mode), Picture(toolkits, mode));
        // The file was chosen for 16 pixels, yet the icon must also match elsewhere: 16 at scale
        // 1.5 asks for 24 device pixels, 32 at scale 2 for 64.
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            for (const int size : {16, 32}) {
                const QImage a = ours.pixmap(QSize(size, size), scale).toImage();
                const QImage b = toolkits.pixmap(QSize(size, size), scale).toImage();
                QCOMPARE(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
            }
        }
    }

    // The desktop switching to another theme while the window is open: the
    // glyph read from the first theme's file gives way to the new theme's.
    void followsAThemeChangedLater()
    {
        const QString first = "First" + QString::number(m_case), second = "Second" + QString::number(m_case);
        MakeSizedTheme(first, {"24x24/legacy Size=24 Type=Fixed"}, {"24x24/legacy"}, {});
        // The 24-pixel folder comes first in the list of pictures, so it takes hue 40 and the
        // 16-pixel one takes 80. The first theme's only picture also has hue 40; with the list the
        // other way round, both themes would draw the same colour and the check that they differ
        // would fail.
        MakeSizedTheme(second, {"16x16/legacy Size=16 Type=Fixed", "24x24/legacy Size=24 Type=Fixed"},
            {"24x24/legacy", "16x16/legacy"}, {});
        if (QTest::currentTestFailed())
            return;
        QIcon::setThemeSearchPaths({Path("icons")});
        QIcon::setThemeName(first);
        // Makes sure the first theme is one whose file can be named, so that the switch is tried
        // on a glyph of that kind.
        QVERIFY(IconThemeCache::PngFor("window-close", 16));
        TBitBtn button;
        button.SetKind(TBitBtn::bkClose);
        // The same QIcon is drawn before and after the switch and the button is not set again, so
        // the icon itself has to notice the new theme.
        const QIcon ours = static_cast<QPushButton*>(qt::WidgetOf(button))->icon();
        const QImage before = Picture(ours);
        QIcon::setThemeName(second);
        const QImage after = Picture(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
        // Without a visible difference between the themes, the next check would pass even for an
        // icon that had not changed.
        QVERIFY(before != after);
        QCOMPARE(Picture(ours), after);
    }

    // A theme index that never ends, or is larger than any theme's, is not
    // read (the toolkit passes over it too): the lookup is left to the toolkit.
    void anEndlessIndexIsLeftToTheToolkit_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("cached");
        for (const bool cached : {true, false}) {
            // Where the cache lists the glyph its file is looked for in the
            // index; where it lists none, the theme's parents are.
            const char* which = cached ? "the glyph cached" : "no glyph cached";
            QTest::addRow("a device that never ends, %s", which) << "/dev/zero" << cached;
            QTest::addRow("a file of 64 MiB, %s", which) << "huge" << cached;
        }
    }

    void anEndlessIndexIsLeftToTheToolkit()
    {
        QFETCH(QString, index);
        QFETCH(bool, cached);
        const QString theme = "Endless" + QString::number(m_case);
        // The theme starts with a proper index, and its cache is written with that in place. The
        // index is swapped only afterwards.
        MakeSizedTheme(theme, {"24x24/legacy Size=24 Type=Fixed"}, {"24x24/legacy"}, {});
        const QString folder = Path("icons/" + theme);
        if (!cached) {
            // Swaps the glyph for another icon and writes the cache again, so that the cache is
            // valid but does not list window-close.
            QVERIFY(QFile::remove(folder + "/24x24/legacy/window-close.png"));
            QVERIFY(Marker(Qt::magenta).save(folder + "/24x24/legacy/edit-copy.png"));
            WriteCache(folder);
        }
        if (QTest::currentTestFailed())
            return;
        // The old index has to go first, because a link cannot be made over an existing file. The
        // swap also changes the theme folder's time, which would leave the cache outdated and the
        // case untested, hence the cache's later time below.
        QVERIFY(QFile::remove(folder + "/index.theme"));
        if (index == "huge") {
            QFile huge(folder + "/index.theme");
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // 64 << 20 is 67,108,864 bytes.
            QVERIFY(huge.resize(qint64(64) << 20)); // sparse: takes no disk
        } else {
            // Makes index.theme a symbolic link to the device, so opening the index opens the
            // endless stream.
            QVERIFY(QFile::link(index, folder + "/index.theme"));
        }
        // The cache as if written after the new index.
        Touch(folder + "/icon-theme.cache", 10);
        QIcon::setThemeSearchPaths({Path("icons")});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(theme);

        // Asked in a child held to a few seconds and, where the sanitizers do
        // not reserve the address space, to 2 GiB: a reading without end fails there.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must not return into QTest, or it would run the remaining tests a second time.
        // It leaves by _exit, which runs no destructors, so the temporary directory stays for the
        // parent.
        if (child == 0) {
#if !HALFBOTTLE_ADDRESS_SANITIZER
            // 2 << 30 is 2,147,483,648 bytes, one more than a 32-bit int holds, hence the cast
            // before the shift.
            const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            ::alarm(5);
            // Both halves are needed: no file is named, and the glyph is not ruled out either.
            // That holds even where the cache does not list it, since an unread index leaves the
            // parents unknown. Exit code 3 marks a wrong answer.
            const bool leftToTheToolkit = !IconThemeCache::PngFor("window-close", 16) && IconThemeCache::MayHold("window-close");
            ::_exit(leftToTheToolkit ? 0 : 3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Death by a signal means the child did not finish, as when the alarm goes off after five
        // seconds. A wrong answer shows in the exit code instead.
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The button is built in this process, which has no limits, only after the child has shown
        // that the lookup comes to an end.
        TBitBtn button;
        button.SetKind(TBitBtn::bkClose);
        const QIcon ours = static_cast<QPushButton*>(qt::WidgetOf(button))->icon();
        QCOMPARE(Picture(ours), Picture(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton)));
    }

    // A cache written before one of its folders changed is not the toolkit's
    // guide, nor the button's.
    void aStaleCacheNamesNoFile()
    {
        const QString theme = "Stale" + QString::number(m_case);
        MakeSizedTheme(theme, {"24x24/legacy Size=24 Type=Fixed"}, {"24x24/legacy"}, {});
        if (QTest::currentTestFailed())
            return;
        // Only the folder with the picture is newer than the cache; the theme folder's time is
        // left alone. Without this line the theme is like the first one in
        // followsAThemeChangedLater, for which PngFor does name a file.
        Touch(Path("icons/" + theme + "/24x24/legacy"), 10);
        QIcon::setThemeSearchPaths({Path("icons")});
        QIcon::setThemeName(theme);
        QVERIFY(!IconThemeCache::PngFor("window-close", 16));
    }
};

HALFBOTTLE_TEST_MAIN(TestCloseGlyph)
#include "tst_closeglyph.moc"
