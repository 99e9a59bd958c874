#include "ModalBox.h"
#include "TestMain.h"

#include "IntToStr.h"
#include "ShowMessage.h"
#include "TApplication.h"
#include "TForm.h"

#include <QScreen>

class TestComponents : public QObject {
    Q_OBJECT

private slots:
    void intToStr_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("one digit") << 4 << "4";
        QTest::newRow("two digits") << 20 << "20";
        QTest::newRow("negative") << -7 << "-7";
        QTest::newRow("largest") << INT_MAX << "2147483647";
        QTest::newRow("smallest") << INT_MIN << "-2147483648";
    }

    void intToStr()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(IntToStr(value), text);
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

        ModalBox box(how);
        ShowMessage("Конец <b>теста</b>");
        const ModalBox::Seen& seen = box.seen();
        QVERIFY(seen.opened);
        QVERIFY(seen.closed);
        QCOMPARE(seen.title, Application->Title());
        QCOMPARE(seen.text, QString("Конец <b>теста</b>"));
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY(!seen.hasIcon);
        QVERIFY(seen.okIsDefault);
        QVERIFY(seen.okIsEscape);
        const QPoint offCentre = seen.centre - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(
            offCentre.manhattanLength() <= 2, qPrintable(QString("%1,%2 off").arg(offCentre.x()).arg(offCentre.y())));
    }
};

HALFBOTTLE_TEST_MAIN(TestComponents)
#include "tst_components.moc"
