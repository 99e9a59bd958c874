/*
 * Checks the placement arithmetic with plain rectangles, then one real window on the primary
 * screen. The table gives the window, the available area and the expected top left corner; sizes
 * are absent from the result because PlaceInside returns a point.
 */
#include "TestMain.h"

#include "QtWidgets.h"

#include "TForm.h"

#include <QScreen>

// Where a window opens: its own place when that fits, else moved, never
// resized, so that as much of it as possible is on the screen.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void placeInside_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        const QRect screen(0, 0, 640, 512);
        QTest::newRow("fits") << QRect(100, 50, 500, 414) << screen << QPoint(100, 50);
        QTest::newRow("fits exactly") << QRect(140, 98, 500, 414) << screen << QPoint(140, 98);
        // The right edge would be 251 + 500 = 751, past 640, so x becomes 640 - 500 = 140;
        // likewise y becomes 512 - 414 = 98.
        QTest::newRow("off right and bottom") << QRect(251, 146, 500, 414) << screen << QPoint(140, 98);
        QTest::newRow("off left and top") << QRect(-30, -10, 500, 414) << screen << QPoint(0, 0);
        // A width of 700 cannot fit in 640, so the left edge wins; 146 + 300 = 446 fits, so y
        // stays.
        QTest::newRow("wider than the area") << QRect(251, 146, 700, 300) << screen << QPoint(0, 146);
        QTest::newRow("larger than the area") << QRect(251, 146, 1000, 828) << screen << QPoint(0, 0);
        const QRect belowPanel(0, 30, 1280, 994);
        QTest::newRow("under a panel") << QRect(251, 10, 500, 414) << belowPanel << QPoint(251, 30);
        // The area ends at 1280 + 640 = 1920, which gives x = 1920 - 500 = 1420.
        QTest::newRow("second screen") << QRect(1500, 146, 500, 414) << QRect(1280, 0, 640, 480) << QPoint(1420, 66);
    }

    void placeInside()
    {
        QFETCH(QRect, outer);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        const auto rect = [](const QRect& r) { return TRect{r.x(), r.y(), r.width(), r.height()}; };
        const TPoint seen = TForm::PlaceInside(rect(outer), rect(available));
        QCOMPARE(QPoint(seen.x, seen.y), placed);
    }

    void showMovesOntoTheScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        TForm form;
        form.SetBounds(available.right() - 100, available.bottom() - 100, 300, 200);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(qt::WidgetOf(form)));
        // QRect's right() is the last column inside it, so a 300 wide window flush with it starts
        // at right() - 299.
        QCOMPARE(qt::WidgetOf(form)->frameGeometry(), QRect(available.right() - 299, available.bottom() - 199, 300, 200));
    }
};

HALFBOTTLE_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
