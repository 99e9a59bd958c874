#include "TestMain.h"

#include "QtWidgets.h"

#include "TForm.h"
#include "TRadioGroup.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetrics>
#include <QRadioButton>
#include <QSignalSpy>

// The choice rules of a rating row: OnClick follows the change of choice,
// whoever makes it, and nothing else.
class TestRadioGroup : public QObject {
    Q_OBJECT

private:
    // The form is declared before the group because the group's initializer needs a constructed
    // form. The handler captures this, so a Row has to stay where it was built and is not to be
    // copied.
    struct Row {
        TForm form;
        TRadioGroup* group = new TRadioGroup(&form);
        QList<int> seenInHandler; // ItemIndex as each OnClick saw it

        Row()
        {
            group->SetParent(&form);
            group->SetBounds(8, 8, 225, 33);
            group->SetColumns(5);
            group->Items()->SetStrings({"1", "2", "3", "4", "5"});
            // Reading the index inside the handler shows that the new choice is already in place
            // when the event is raised.
            group->OnClick
                = [this](TObject* sender) { seenInHandler.append(static_cast<TRadioGroup*>(sender)->ItemIndex()); };
            form.Show();
        }

        QRadioButton* item(int i) const { return qt::ItemsOf(*group)[i]; }
        QList<bool> checks() const
        {
            QList<bool> result;
            for (const QRadioButton* button : qt::ItemsOf(*group))
                result.append(button->isChecked());
            return result;
        }
    };

    // Steps: "sN" sets ItemIndex to N, "cN" clicks item N with the mouse,
    // "aN" toggles item N as assistive technology does.
    static void Run(Row& row, const QString& steps)
    {
        // Skipping empty parts makes an empty string mean no steps. In "s-1" everything after the
        // first character is the number, so -1 reaches SetItemIndex and clears the choice.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            const int n = step.mid(1).toInt();
            switch (step[0].toLatin1()) {
            case 's': row.group->SetItemIndex(n); break;
            // With five columns in a width of 225 the point lies right of the one-digit caption
            // but still in the cell, so the whole cell has to take the click.
            case 'c': QTest::mouseClick(row.item(n), Qt::LeftButton, {}, QPoint(30, 7)); break;
            case 'a': {
                QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row.item(n));
                item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                // It runs after the tool's answer, on the event loop's next pass.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                break;
            }
            // QFAIL leaves Run but not the test that called it; the failure is recorded all the
            // same.
            default: QFAIL(qPrintable("bad step " + step));
            }
        }
    }

private slots:
    // How Qt's widgets hand a choice on and show the row's: the rules of
    // OnClick, in every build, are the layer's test's (tests/layer).
    void everyWayQtReportsAChoice_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("events"); // ItemIndex seen by each OnClick
        QTest::addColumn<int>("itemIndex");

        QTest::newRow("program sets an item") << "s2" << QList<int>{2} << 2;
        QTest::newRow("clearing unchecks the exclusive group") << "s2 s-1" << QList<int>{2} << -1;
        QTest::newRow("mouse chooses") << "c3" << QList<int>{3} << 3;
        QTest::newRow("mouse re-chooses the chosen item") << "c3 c3" << QList<int>{3} << 3;
        QTest::newRow("click beside the caption, in the cell") << "c0 c4" << QList<int>{0, 4} << 4;
        QTest::newRow("the cleared item counts again") << "c1 s-1 c1" << QList<int>{1, 1} << 1;
        QTest::newRow("assistive technology chooses") << "a4" << QList<int>{4} << 4;
        QTest::newRow("assistive technology re-chooses") << "a4 a4" << QList<int>{4} << 4;
    }

    void everyWayQtReportsAChoice()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, events);
        QFETCH(int, itemIndex);

        Row row;
        Run(row, steps);
        QCOMPARE(row.seenInHandler, events);
        QCOMPARE(row.group->ItemIndex(), itemIndex);
        QList<bool> expectedChecks(5, false);
        if (itemIndex >= 0)
            expectedChecks[itemIndex] = true;
        QCOMPARE(row.checks(), expectedChecks);
    }

    void disabledRowKeepsItsChoiceAndTakesNoInput()
    {
        Row row;
        row.group->SetItemIndex(1);
        row.group->SetEnabled(false);
        for (const QRadioButton* button : qt::ItemsOf(*row.group))
            QVERIFY(!button->isEnabled());
        Run(row, "c3");
        QCOMPARE(row.group->ItemIndex(), 1);
        QVERIFY(row.item(1)->isChecked());

        row.group->SetEnabled(true);
        Run(row, "c3");
        // The 1 comes from the program's choice before the row was disabled and the 3 from the
        // click after it was enabled again; the click in between left no event.
        QCOMPARE(row.seenInHandler, (QList<int>{1, 3}));
    }

    // Items fill the columns top to bottom, left to right, inside the frame
    // and below its text line, each in a cell of its own.
    void itemsAreLaidOutInColumns_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("perColumn");
        QTest::newRow("one row of five, as the form has it") << 5 << 33 << 1;
        QTest::newRow("one column") << 1 << 120 << 5;
        // Five items in two columns need three per column, rounded up: items 0 to 2 on the left, 3
        // and 4 on the right.
        QTest::newRow("two columns") << 2 << 80 << 3;
        // Columns beyond the fifth stay empty, so each item still heads its own.
        QTest::newRow("more columns than items") << 8 << 33 << 1;
    }

    void itemsAreLaidOutInColumns()
    {
        QFETCH(int, columns);
        QFETCH(int, height);
        QFETCH(int, perColumn);
        Row row;
        row.group->SetColumns(columns);
        row.group->SetBounds(8, 8, 225, height);
        const QRect inside = qt::WidgetOf(*row.group)->rect();
        const int textLine = QFontMetrics(qt::WidgetOf(*row.group)->font()).height();
        QList<QRect> cells;
        for (int i = 0; i < 5; ++i) {
            const QRect cell = row.item(i)->geometry();
            QVERIFY2(inside.contains(cell) && cell.top() >= textLine,
                qPrintable(QString("item %1 at %2,%3 %4x%5")
                               .arg(i)
                               .arg(cell.x())
                               .arg(cell.y())
                               .arg(cell.width())
                               .arg(cell.height())));
            for (const QRect& other : std::as_const(cells))
                QVERIFY(!other.intersects(cell));
            // Items go in index order, so cells.last() is the item just before this one. With
            // three per column, items 0 and 3 start a column; item 0 has nothing to be compared
            // with.
            if (i % perColumn == 0) {
                QVERIFY(cells.isEmpty() || cell.left() > cells.last().left()); // a new column, to the right
            } else {
                QCOMPARE(cell.left(), cells.last().left()); // the same column, lower down
                QVERIFY(cell.top() > cells.last().top());
            }
            cells.append(cell);
        }
        // Every item answers a click on its own cell.
        for (int i = 0; i < 5; ++i) {
            // The point is one pixel in from the bottom right corner, far from the indicator and
            // caption.
            QTest::mouseClick(row.item(i), Qt::LeftButton, {}, row.item(i)->rect().bottomRight() - QPoint(1, 1));
            QCOMPARE(row.group->ItemIndex(), i);
        }
    }
};

HALFBOTTLE_TEST_MAIN(TestRadioGroup)
#include "tst_radiogroup.moc"
