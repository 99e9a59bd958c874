/*
 * Plays whole test runs against the real form and follows the total, the panel text and which rows
 * accept input. run() clicks through a step string and notes Score after each step; everyTotal()
 * sets the rows from the program and covers the totals 1 to 20. Score is a global that outlives
 * each form, so init() zeroes it before each data row. Choosing in row 4 opens the end message,
 * which holds up the call until it is closed, so a ModalBox has to be ready beforehand to look
 * behind it and close it.
 */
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

    using Rows = QList<int>; // each row's ItemIndex
    using Flags = QList<bool>; // each row's Enabled

    // The order matters: steps and ratings address the rows by their position here, counted from
    // 0.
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

    // Steps: "k=r" clicks rating r (1 to 5) in row k; "R" presses the repeat button.
    void run_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("scores"); // Score after each step
        QTest::addColumn<QString>("behindBox"); // panel and rows while the end message is open
        QTest::addColumn<QString>("panel"); // panel at the end
        QTest::addColumn<Rows>("itemIndex");
        QTest::addColumn<Flags>("enabled");

        // Expected where no end message opens, since seenBehindBox is assigned only when one did.
        const QString none;
        const Flags finished{false, false, false, false};
        // After a repeat, row 1 alone takes input; each choice then opens the row below.
        const Flags ready{true, false, false, false};
        // Behind the end message the rows are still enabled. They are disabled only after it
        // closes, which is why this differs from the finished flags.
        const QString open4 = " | on on on on";

        QTest::newRow("all ones") << "1=1 2=1 3=1 4=1" << QList<int>{1, 2, 3, 4} << "Вы пессимист" + open4 << "4"
                                  << Rows{0, 0, 0, 0} << finished;
        QTest::newRow("all fives") << "1=5 2=5 3=5 4=5" << QList<int>{5, 10, 15, 20} << "Вы оптимист" + open4 << "20"
                                   << Rows{4, 4, 4, 4} << finished;
        // 1 + 1 + 2 + 5 = 9. The expected indexes are one less than the ratings: 0, 0, 1, 4.
        QTest::newRow("9 is the top of the first band")
            << "1=1 2=1 3=2 4=5" << QList<int>{1, 2, 4, 9} << "Вы пессимист" + open4 << "9" << Rows{0, 0, 1, 4}
            << finished;
        QTest::newRow("10 starts the second") << "1=1 2=1 3=3 4=5" << QList<int>{1, 2, 5, 10} << "Вы реалист" + open4
                                              << "10" << Rows{0, 0, 2, 4} << finished;
        QTest::newRow("15 is its top") << "1=5 2=5 3=4 4=1" << QList<int>{5, 10, 14, 15} << "Вы реалист" + open4 << "15"
                                       << Rows{4, 4, 3, 0} << finished;
        QTest::newRow("16 starts the third") << "1=5 2=5 3=5 4=1" << QList<int>{5, 10, 15, 16} << "Вы оптимист" + open4
                                             << "16" << Rows{4, 4, 4, 0} << finished;
        // The total goes 3, then 3 + 2 = 5. Changing row 2 from 2 to 4 gives 7, not 9, as the old
        // answer is taken out first; rows 3 and 4 add 3 each, for 10 and 13.
        QTest::newRow("a changed middle answer replaces the old one")
            << "1=3 2=2 2=4 3=3 4=3" << QList<int>{3, 5, 7, 10, 13} << "Вы реалист" + open4 << "13" << Rows{2, 3, 2, 2}
            << finished;
        // Rows 1 to 3 make 15. Changing row 1 from 5 to 1 gives 15 - 5 + 1 = 11, and row 4 adds 1
        // for 12.
        QTest::newRow("a changed first answer keeps the later ones")
            << "1=5 2=5 3=5 1=1 4=1" << QList<int>{5, 10, 15, 11, 12} << "Вы реалист" + open4 << "12"
            << Rows{0, 4, 4, 0} << finished;
        // The second click on a chosen item leaves the total alone. Row 2 has been answered, so
        // row 3 is open and row 4 still closed.
        QTest::newRow("the chosen item chosen again counts once")
            << "1=3 1=3 2=2 2=2" << QList<int>{3, 3, 5, 5} << none << "" << Rows{2, 1, -1, -1}
            << Flags{true, true, true, false};
        QTest::newRow("repeat in the middle of a run")
            << "1=3 2=4 3=1 R" << QList<int>{3, 7, 8, 0} << none << "" << Rows{-1, -1, -1, -1} << ready;
        QTest::newRow("repeat before any choice")
            << "R" << QList<int>{0} << none << "" << Rows{-1, -1, -1, -1} << ready;
        // The second half has to give the same totals as the first, so nothing of the first run
        // may remain after the repeat.
        QTest::newRow("repeat after a run, then the same answers")
            << "1=2 2=4 3=3 4=5 R 1=2 2=4 3=3 4=5" << QList<int>{2, 6, 9, 14, 0, 2, 6, 9, 14} << "Вы реалист" + open4
            << "14" << Rows{1, 3, 2, 4} << finished;
    }

    void run()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, scores);
        QFETCH(QString, behindBox);
        QFETCH(QString, panel);
        QFETCH(Rows, itemIndex);
        QFETCH(Flags, enabled);

        TForm1 form;
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(qt::WidgetOf(form)));
        const QList<TRadioGroup*> rows = RowsOf(form);

        QList<int> seenScores;
        QString seenBehindBox;
        for (const QString& step : steps.split(' ')) {
            // Each step gets its own box watcher, made before the click because a click in row 4
            // returns only when the message has been closed. The callback takes the state while
            // the message is open.
            ModalBox box(ModalBox::Close::ClickOk, [&form] { return State(form); });
            if (step == "R") {
                QTest::mouseClick(qt::WidgetOf(*form.Button1), Qt::LeftButton);
            } else {
                // Both digits count from 1 and the lists from 0: "3=4" is rows[2], item 3.
                QRadioButton* item = qt::ItemsOf(*rows[step[0].digitValue() - 1])[step[2].digitValue() - 1];
                QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
            }
            // For a step in row 4 this is the total after the message was closed, so closing it
            // must not change Score.
            seenScores.append(Score);
            if (box.seen().opened) {
                QVERIFY2(step.startsWith("4="), "only row 4 ends a run");
                QCOMPARE(box.seen().text, QString("Конец теста"));
                seenBehindBox = box.seen().during;
            }
        }

        QCOMPARE(seenScores, scores);
        QCOMPARE(seenBehindBox, behindBox);
        QCOMPARE(Q(form.Panel1->Caption()), panel);
        Rows seenIndex;
        Flags seenEnabled;
        for (const TRadioGroup* row : rows) {
            seenIndex.append(row->ItemIndex());
            seenEnabled.append(row->Enabled());
        }
        QCOMPARE(seenIndex, itemIndex);
        QCOMPARE(seenEnabled, enabled);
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
