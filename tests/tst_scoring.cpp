#include "ModalBox.h"
#include "TestMain.h"

#include "QtWidgets.h"

#include "Unit1.h"

#include <QPushButton>
#include <QRadioButton>

// The test run as the user takes it: choices clicked in the real rows,
// the end message answered, and what the window then shows.
class TestScoring : public QObject {
    Q_OBJECT

    static QList<TRadioGroup*> RowsOf(const TForm1& form)
    {
        return {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup4};
    }

    // Gives the panel text, then each row's state, for example "Вы реалист | on on on on".
    static QString State(const TForm1& form)
    {
        QStringList enabled;
        for (const TRadioGroup* row : RowsOf(form))
            enabled.append(row->Enabled() ? "on" : "off");
        return Q(form.Panel1->Caption()) + " | " + enabled.join(' ');
    }

private slots:
    void init() { Score = 0; }

    // A whole run clicked in the real rows, through to the end message: the
    // scoring table itself, in every build, is the layer's test's (tests/layer).
    void aRunByTheMouse()
    {
        TForm1 form;
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(qt::WidgetOf(form)));
        const QList<TRadioGroup*> rows = RowsOf(form);
        const QList<int> ratings{2, 4, 3, 5};
        QList<int> scores;
        QString behindBox;
        for (int row = 0; row < 4; ++row) {
            ModalBox box(ModalBox::Close::ClickOk, [&form] { return State(form); });
            QRadioButton* item = qt::ItemsOf(*rows[row])[ratings[row] - 1];
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
            scores.append(Score);
            QCOMPARE(box.seen().opened, row == 3);
            if (box.seen().opened) {
                QCOMPARE(box.seen().text, QString("Конец теста"));
                behindBox = box.seen().during;
            }
        }
        QCOMPARE(scores, (QList<int>{2, 6, 9, 14}));
        QCOMPARE(behindBox, QString("Вы реалист | on on on on"));
        QCOMPARE(Q(form.Panel1->Caption()), QString("14"));
        QTest::mouseClick(qt::WidgetOf(*form.Button1), Qt::LeftButton);
        QCOMPARE(Score, 0);
        QCOMPARE(Q(form.Panel1->Caption()), QString());
    }

    // Every total the rows can make, each with its verdict behind the end
    // message and its text on the panel after it. Below 4 only the last row
    // is chosen, by the program, as no click can: no verdict replaces what
    // the panel showed before.
    void everyTotal_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("ratings"); // 0: nothing chosen
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("panel");
        // The total also names the data row, so a failure shows which sum went wrong.
        const auto row = [](int total, const QList<int>& ratings, const char* verdict, const char* panel) {
            QTest::addRow("%d", total) << total << ratings << QString(verdict) << QString(panel);
        };
        // A rating of 0 leaves its row untouched. Four answered rows make at least 4, so totals 1
        // to 3 need rows left empty.
        row(1, {0, 0, 0, 1}, "kept", "1");
        row(2, {0, 0, 0, 2}, "kept", "2");
        row(3, {0, 0, 0, 3}, "kept", "3");
        row(4, {1, 1, 1, 1}, "Вы пессимист", "4");
        row(5, {2, 1, 1, 1}, "Вы пессимист", "5");
        row(6, {3, 1, 1, 1}, "Вы пессимист", "6");
        row(7, {4, 1, 1, 1}, "Вы пессимист", "7");
        row(8, {5, 1, 1, 1}, "Вы пессимист", "8");
        row(9, {5, 2, 1, 1}, "Вы пессимист", "9");
        row(10, {5, 3, 1, 1}, "Вы реалист", "10");
        row(11, {5, 4, 1, 1}, "Вы реалист", "11");
        row(12, {5, 5, 1, 1}, "Вы реалист", "12");
        row(13, {5, 5, 2, 1}, "Вы реалист", "13");
        row(14, {5, 5, 3, 1}, "Вы реалист", "14");
        row(15, {5, 5, 4, 1}, "Вы реалист", "15");
        row(16, {5, 5, 5, 1}, "Вы оптимист", "16");
        row(17, {5, 5, 5, 2}, "Вы оптимист", "17");
        row(18, {5, 5, 5, 3}, "Вы оптимист", "18");
        row(19, {5, 5, 5, 4}, "Вы оптимист", "19");
        row(20, {5, 5, 5, 5}, "Вы оптимист", "20");
    }

    void everyTotal()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, ratings);
        QFETCH(QString, verdict);
        QFETCH(QString, panel);
        TForm1 form;
        form.Show();
        // A known text in place of the empty caption makes it visible whether a verdict was
        // written over it.
        form.Panel1->SetCaption("kept");
        const QList<TRadioGroup*> rows = RowsOf(form);
        // Only the first three rows are set here; the fourth ends the run and needs the watcher
        // below.
        for (int row = 0; row < 3; ++row) {
            if (ratings[row] > 0)
                rows[row]->SetItemIndex(ratings[row] - 1);
        }
        ModalBox box(ModalBox::Close::Escape, [&form] { return Q(form.Panel1->Caption()); });
        // Returns after Escape has closed the message, so during holds the verdict and the panel
        // now shows the total.
        rows[3]->SetItemIndex(ratings[3] - 1);
        QVERIFY(box.seen().opened);
        QCOMPARE(box.seen().during, verdict);
        QCOMPARE(Score, total);
        QCOMPARE(Q(form.Panel1->Caption()), panel);
    }
};

HALFBOTTLE_TEST_MAIN(TestScoring)
#include "tst_scoring.moc"
