/*
 * Checks components as Qt shows them: colours under a test palette, font heights, the size an
 * AutoSize label takes, the program's title and the message box. Tests with a table take their
 * rows from the method of the same name ending in _data. Forms are built in code or loaded from
 * description text, and results are read from the widgets behind the controls. For the message
 * box, a ModalBox is first told how the dialog is to be closed, and what it saw is compared once
 * ShowMessage has returned.
 */
#include "ModalBox.h"
#include "TestMain.h"

#include "FormLoader.h"
#include "Graphics.h"
#include "ShowMessage.h"
#include "TApplication.h"
#include "TFont.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"

#include <QFontMetrics>
#include <QLabel>

#include <QScreen>

// The tests run in one application, so a palette or a window left behind by one of them would be
// met by the next.
class TestComponents : public QObject {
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
        // The hues are 0, 50, 100 and so on to 250, so a colour taken from Text instead of Base,
        // for example, is 50 degrees off and fails.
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
        // QColor's == compares the colour model as well as the channels. The role colours are made
        // in HSV, so they must come through the palette and the controls without being converted
        // to RGB.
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

    // An AutoSize label grows to show its whole caption: on one line unless
    // it wraps its words, within its width if it does.
    void autoSizeLabel_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("AutoSize by default") << "" << true << false;
        QTest::newRow("AutoSize on") << "AutoSize = True" << true << false;
        QTest::newRow("AutoSize off") << "AutoSize = False" << false << false;
        QTest::newRow("word-wrapped") << "WordWrap = True" << true << true;
    }

    void autoSizeLabel()
    {
        QFETCH(QString, properties);
        QFETCH(bool, grows);
        QFETCH(bool, wraps);
        const QString caption = "Зависит от содержимого";
        TForm form;
        // The label starts as 60 x 10, too small both ways for the caption in 16-pixel characters,
        // so a label that resizes can be told from one that does not. The row's property goes on a
        // line of its own, which stays blank for the default.
        form::LoadFormText(form,
            QString("object F: TForm\n  object L: TLabel\n    Left = 8\n    Top = 8\n    Width = 60\n"
                    "    Height = 10\n    Caption = '%1'\n    Font.Height = -16\n    %2\n  end\nend\n")
                .arg(caption, properties)
                .toUtf8(),
            "test.form");
        const auto* label = form.findChild<TLabel*>("L");
        const QWidget* widget = label->Widget();
        // Measured with the widget's own font, so the expected sizes fit whatever family the
        // machine supplies.
        const QFontMetrics metrics(widget->font());
        const int oneLine = metrics.height();
        const int wide = metrics.horizontalAdvance(caption);
        QCOMPARE(widget->pos(), QPoint(8, 8));
        if (!grows) {
            QCOMPARE(widget->size(), QSize(60, 10));
        } else if (wraps) {
            // Wrapping keeps the width of 60, and as the caption is wider than that it must give
            // at least two lines of height.
            QCOMPARE(widget->width(), 60);
            QVERIFY2(widget->height() >= 2 * oneLine, qPrintable(QString("%1 high").arg(widget->height())));
        } else {
            // Staying below two lines of height shows that the caption was not broken, which the
            // width alone would not prove.
            QVERIFY2(widget->width() >= wide && widget->height() >= oneLine && widget->height() < 2 * oneLine,
                qPrintable(QString("%1 x %2 for a line of %3 x %4")
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(wide)
                               .arg(oneLine)));
        }

        // A longer caption later grows it again.
        form.findChild<TLabel*>("L")->SetCaption(caption + " " + caption);
        // The width is checked for the one-line label alone, since a wrapped label grows in height
        // and a fixed one not at all.
        if (grows && !wraps)
            QVERIFY(widget->width() >= metrics.horizontalAdvance(caption + " " + caption));
    }

    void titleFromFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/halfbottle"
                               << "halfbottle";
        QTest::newRow("first letter kept, the rest lowered") << "/opt/HalfBottle"
                                                             << "Halfbottle";
        QTest::newRow("capitals") << "HALFBOTTLE"
                                  << "Halfbottle";
        QTest::newRow("cut at the first dot") << "/x/y/half.bottle.bin"
                                              << "half";
        // The folders have to be dropped before the dot is looked for: cutting "/a.b/c.d/prog" at
        // its first dot would leave "/a", and so "a" for a title.
        QTest::newRow("dots in folders do not count") << "/a.b/c.d/prog"
                                                      << "prog";
        QTest::newRow("Cyrillic") << "/tmp/ТЕСТ.exe"
                                  << "Тест";
    }

    void titleFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TApplication::TitleFromFileName(path), title);
    }

    // Holds only while the test's executable is named tst_components; a new name for it needs a
    // new title here.
    void titleIsTheProgramFilesName() { QCOMPARE(Application->Title(), QString("tst_components")); }

    void messageBox_data()
    {
        QTest::addColumn<ModalBox::Close>("how");
        QTest::newRow("OK") << ModalBox::Close::ClickOk;
        QTest::newRow("Enter") << ModalBox::Close::Enter;
        QTest::newRow("Escape") << ModalBox::Close::Escape;
        QTest::newRow("close box") << ModalBox::Close::CloseBox;
    }

    void messageBox()
    {
        QFETCH(ModalBox::Close, how);
        TForm form;
        form.SetBounds(10, 10, 300, 200);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.Widget()));

        // Made before the call, because the dialog opens and closes within ShowMessage and the
        // next line of the test runs only afterwards.
        ModalBox box(how);
        ShowMessage("Конец <b>теста</b>");
        const ModalBox::Seen& seen = box.seen();
        QVERIFY(seen.opened);
        QVERIFY(seen.closed);
        QCOMPARE(seen.title, Application->Title());
        QCOMPARE(seen.text, QString("Конец <b>теста</b>"));
        QVERIFY2(seen.shownAsPlainText, "markup in the text is shown as markup");
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY(!seen.hasIcon);
        QVERIFY(seen.okIsDefault);
        QVERIFY(seen.okIsEscape);
        // The box is to be centred on the screen, not on the form, whose own centre is at 160,110.
        // Halves may round either way, so a small offset is allowed: 1,1 adds up to 2 and passes,
        // 2,1 does not.
        const QPoint offCentre = seen.centre - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(
            offCentre.manhattanLength() <= 2, qPrintable(QString("%1,%2 off").arg(offCentre.x()).arg(offCentre.y())));
    }
};

HALFBOTTLE_TEST_MAIN(TestComponents)
#include "tst_components.moc"
