#include "TestMain.h"

#include "Graphics.h"
#include "TFont.h"
#include "TForm.h"
#include "TPanel.h"

#include <QFontMetrics>

// The colours and font heights a form description names, as Qt shows them.
class TestColoursFonts : public QObject {
    Q_OBJECT

private slots:
    // A palette where every role has its own colour, so that a system colour
    // taken from the wrong role shows.
    void systemColoursFollowThePalette_data()
    {
        QTest::addColumn<int>("color"); // TColor
        QTest::addColumn<int>("role"); // QPalette::ColorRole, or -1 for a plain colour
        QTest::addColumn<QColor>("plain");
        QTest::newRow("clBtnFace") << int(Graphics::clBtnFace) << int(QPalette::Button) << QColor();
        QTest::newRow("clBtnText") << int(Graphics::clBtnText) << int(QPalette::ButtonText) << QColor();
        QTest::newRow("clWindow") << int(Graphics::clWindow) << int(QPalette::Base) << QColor();
        QTest::newRow("clWindowText") << int(Graphics::clWindowText) << int(QPalette::WindowText) << QColor();
        QTest::newRow("clNavy is blue, stored BGR") << int(Graphics::clNavy) << -1 << QColor(0, 0, 0x80);
        QTest::newRow("clMaroon is red, stored BGR") << int(Graphics::clMaroon) << -1 << QColor(0x80, 0, 0);
        QTest::newRow("clOlive") << int(Graphics::clOlive) << -1 << QColor(0x80, 0x80, 0);
    }

    void systemColoursFollowThePalette()
    {
        QFETCH(int, color);
        QFETCH(int, role);
        QFETCH(QColor, plain);
        const QPalette before = QGuiApplication::palette();
        QPalette distinct;
        const QList<QPalette::ColorRole> roles{QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
            QPalette::Button, QPalette::ButtonText};
        for (int i = 0; i < roles.size(); ++i)
            distinct.setColor(roles[i], QColor::fromHsv(i * 50, 200, 200));
        QGuiApplication::setPalette(distinct);
        const QColor expected = role >= 0 ? distinct.color(QPalette::ColorRole(role)) : plain;
        const QColor seen = Graphics::ToQColor(TColor(color));
        // A form and a panel are filled with their colour, set now.
        TForm form;
        form.SetColor(TColor(color));
        TPanel panel(&form);
        panel.SetColor(TColor(color));
        const QColor formFace = form.Widget()->palette().color(QPalette::Window);
        const QColor panelFace = panel.Widget()->palette().color(QPalette::Window);
        QGuiApplication::setPalette(before);
        QCOMPARE(seen, expected);
        QCOMPARE(formFace, expected);
        QCOMPARE(panelFace, expected);
    }

    // Negative: the character height, the pixel size. Positive: the whole
    // cell, internal leading included, so the characters are smaller.
    void fontHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("-11") << -11;
        QTest::newRow("-16") << -16;
        QTest::newRow("-19") << -19;
        QTest::newRow("13") << 13;
        QTest::newRow("20") << 20;
        QTest::newRow("40") << 40;
    }

    void fontHeight()
    {
        QFETCH(int, height);
        TFont font;
        font.SetName("MS Sans Serif");
        font.SetHeight(height);
        const QFont shown = font.ToQFont();
        if (height < 0) {
            QCOMPARE(shown.pixelSize(), -height);
        } else {
            const int cell = QFontMetrics(shown).height();
            QVERIFY2(qAbs(cell - height) <= 1, qPrintable(QString("a cell of %1 pixels").arg(cell)));
            QVERIFY(shown.pixelSize() < height);
        }
    }
};

HALFBOTTLE_TEST_MAIN(TestColoursFonts)
#include "tst_coloursfonts.moc"
