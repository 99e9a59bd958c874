/*
 * Checks how the application's title is derived from a program path and how ShowMessage presents
 * and closes its box. The ModalBox has to be constructed before ShowMessage is called: it is told
 * how to close the box, and its record is read once the call has returned. Each way of closing
 * runs the same checks on title, text, buttons and position.
 */
#include "ModalBox.h"
#include "TestMain.h"

#include "QtWidgets.h"

#include "ShowMessage.h"
#include "TApplication.h"
#include "TForm.h"

#include <QScreen>

// The message box, titled with the application's title, which comes from the
// program's file name.
class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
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
        // The folders go before the dot is looked for; cutting the whole path at its first dot
        // would leave "/a".
        QTest::newRow("dots in folders do not count") << "/a.b/c.d/prog"
                                                      << "prog";
        // Lowering has to work on letters, not on the bytes of the UTF-8 path.
        QTest::newRow("Cyrillic") << "/tmp/ТЕСТ.exe"
                                  << "Тест";
    }

    void titleFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(Q(TApplication::TitleFromFileName(path.toStdString())), title);
    }

    // This relies on the test program's own file name, so renaming the executable changes the
    // expected title.
    void titleIsTheProgramFilesName() { QCOMPARE(Q(Application->Title()), QString("tst_messagebox")); }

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
        // The form's centre lies near (160, 110), so a box centred on the form would miss the
        // screen's centre on an ordinary screen.
        form.SetBounds(10, 10, 300, 200);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(qt::WidgetOf(form)));

        ModalBox box(how);
        ShowMessage("Конец <b>теста</b>");
        const ModalBox::Seen& seen = box.seen();
        QVERIFY(seen.opened);
        QVERIFY(seen.closed);
        QCOMPARE(seen.title, Q(Application->Title()));
        QCOMPARE(seen.text, QString("Конец <b>теста</b>"));
        QVERIFY2(seen.shownAsPlainText, "markup in the text is shown as markup");
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY(!seen.hasIcon);
        QVERIFY(seen.okIsDefault);
        QVERIFY(seen.okIsEscape);
        // Two pixels are allowed for the rounding when odd sizes are halved.
        const QPoint offCentre = seen.centre - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(
            offCentre.manhattanLength() <= 2, qPrintable(QString("%1,%2 off").arg(offCentre.x()).arg(offCentre.y())));
    }
};

HALFBOTTLE_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
