/*
 * Checks the finished window from outside: its geometry, fonts and colours, its tab order and
 * keys, its exit and repeat buttons, and what gets through while the end message is open. init()
 * builds, shows and activates a new form for each data row and zeroes the global Score; cleanup()
 * destroys the form. Most input goes to the widget with the focus, so those tests depend on the
 * window being active and on the exit button having the focus at the start. Tests of blocking send
 * their input to the window handle instead, the way the window system delivers it.
 */
#include "ModalBox.h"
#include "TestMain.h"

#include "QtWidgets.h"

#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

// The captions a panel was painted with.
struct PaintLog : QObject {
    // The log is installed as an event filter on the panel's widget. As a QObject it drops out of
    // the filter list when it is destroyed, so a log local to a test may go before the form does.
    explicit PaintLog(TPanel* panel)
        : m_panel(panel)
    {
        qt::WidgetOf(*panel)->installEventFilter(this);
    }
    // The caption is read as each paint event arrives, which records what was current at that
    // moment and not merely what was set. Returning false passes the event on, so the panel still
    // paints itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(Q(m_panel->Caption()));
        return false;
    }
    QStringList painted;

private:
    TPanel* m_panel;
};

// The window as its description lays it out, and as the keyboard drives it.
class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // This and the next helper dereference the form, so they hold only between init() and
    // cleanup().
    QWidget* window() const { return qt::WidgetOf(*form); }
    QRadioButton* item(TRadioGroup* row, int i) const { return qt::ItemsOf(*row)[i]; }
    QWidget* focus() const { return QApplication::focusWidget(); }

    // Keys go to whichever widget has the focus now, so a test has to put the focus in place
    // first.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(focus(), k, modifiers); }
    // The key code is the Unicode value of the upper-case letter: "в" gives 0x412, the code the
    // later tests pass directly. Only the first character counts, so the text must not be empty.
    void letter(const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        // Cyrillic letters need the text form of the event; see QTest::keyClick's assertion on key codes.
        QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key(text.toUpper().front().unicode()), text, modifiers);
    }

private slots:
    // Qt reports a focus widget only while a window of the program is active, so the tests that
    // use focus() need this wait. Score has to be cleared because it is not part of the form.
    void init()
    {
        Score = 0;
        form = std::make_unique<TForm1>();
        form->Show();
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    // Leaving by the exit button hides the window but leaves the form object alive, which is what
    // lets the tests ask afterwards whether it is visible.
    void cleanup() { form.reset(); }

    void windowValues()
    {
        QCOMPARE(window()->windowTitle(), QString("Проверь себя!"));
        QCOMPARE(window()->frameGeometry(), QRect(251, 146, 500, 414));
        QCOMPARE(form->Left(), 251);
        QCOMPARE(form->Width(), 500);
        // The window's background is the system's button colour, not its usual window colour.
        QCOMPARE(window()->palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Button));
        QCOMPARE(QFontInfo(window()->font()).family(), QString("Liberation Sans"));
        QCOMPARE(window()->font().pixelSize(), 11);
        QVERIFY(!window()->windowIcon().isNull());
    }

    // Written out here, not read from the description as the other tests do:
    // an edit of it that moves, renames or recolours a control shows here.
    void controlValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("style"); // b, i, u
        QTest::addColumn<QColor>("color");

        const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        const QColor red(0xFF, 0, 0);
        QTest::newRow("Label1") << "Label1" << QRect(48, 16, 369, 48)
                                << "Перед вами бутылка какого-нибудь напитка. Как вы считаете бутылка..." << 19 << "biu"
                                << QColor(0, 0, 0xFF);
        QTest::newRow("Label2") << "Label2" << QRect(240, 96, 71, 20) << "Уверен" << 16 << "bi"
                                << QColor(0xFF, 0, 0xFF);
        QTest::newRow("Label3") << "Label3" << QRect(376, 96, 96, 20) << "Не уверен" << 16 << "bi"
                                << QColor(0, 0, 0x80);
        QTest::newRow("Label4") << "Label4" << QRect(0, 144, 174, 20) << "Наполовину пустая" << 16 << "bi" << red;
        QTest::newRow("Label5") << "Label5" << QRect(0, 192, 178, 20) << "Наполовину полная" << 16 << "bi" << red;
        QTest::newRow("Label6") << "Label6" << QRect(0, 240, 224, 20) << "Зависит от содержимого" << 16 << "bi" << red;
        QTest::newRow("Label7") << "Label7" << QRect(0, 288, 117, 20) << "Без разницы" << 16 << "bi" << red;
        QTest::newRow("Panel1") << "Panel1" << QRect(16, 328, 185, 41) << "" << 16 << "bi" << QColor(0, 0, 0xFF);
        // The rows stand 48 pixels apart, with tops at 136, 184, 232 and 280, each 8 above the
        // label it belongs to.
        for (int k = 0; k < 4; ++k) {
            QTest::addRow("RadioGroup%d", k + 1)
                << QString("RadioGroup%1").arg(k + 1) << QRect(248, 136 + 48 * k, 225, 33) << "" << 11 << "" << text;
        }
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(360, 344, 75, 25) << "&Выход" << 11 << "" << text;
        QTest::newRow("Button1") << "Button1" << QRect(240, 336, 75, 25) << "Поторить" << 11 << "" << text;
    }

    void controlValues()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(QString, style);
        QFETCH(QColor, color);

        const auto* control = Find<TControl>(*form, qPrintable(name));
        QVERIFY(control);
        const QWidget* widget = qt::WidgetOf(*control);
        // The parent's origin has to coincide with the window's; then the positions in the table
        // can be compared with geometry(), which is relative to the parent.
        QCOMPARE(widget->parentWidget()->mapTo(window(), QPoint(0, 0)), QPoint(0, 0));
        if (name == "Label1") {
            // The substitute font is wider: the label grows downwards to keep every word.
            QCOMPARE(widget->geometry().topLeft(), geometry.topLeft());
            QCOMPARE(widget->width(), geometry.width());
            QVERIFY(widget->height() >= geometry.height());
        } else {
            QCOMPARE(widget->geometry(), geometry);
        }
        // The text is checked for widgets that are a QLabel or a QPushButton; others go straight
        // on to the font checks.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
            // A wrapped label's height depends on its width, so it is asked for the height at its
            // present width; an unwrapped one states its full size.
            const QSize needed
                = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
            QVERIFY2(needed.width() <= widget->width() && needed.height() <= widget->height(), "text is cut off");
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            QCOMPARE(button->text(), text);
        }
        const QFont font = widget->font();
        // QFontInfo names the font really used, where QFont would give just the one asked for.
        QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(font.bold(), style.contains('b'));
        QCOMPARE(font.italic(), style.contains('i'));
        QCOMPARE(font.underline(), style.contains('u'));
        QCOMPARE(widget->palette().color(QPalette::Active, QPalette::WindowText), color);
    }

    // The panel as it is painted: a raised bevel, lit from the top left, and
    // its text in the middle. A click on it leaves the focus where it was.
    void panelIsRaisedAndCentresItsText()
    {
        form->Panel1->SetCaption("14");
        QWidget* panel = qt::WidgetOf(*form->Panel1);
        // On a scaled screen the grab has more pixels than the widget has logical units. Scaling
        // it back lets the coordinates below hold at any factor.
        const QImage picture = panel->grab().toImage().scaled(panel->size());
        const int w = picture.width(), h = picture.height();
        const auto lightness = [&](QPoint at) { return QColor(picture.pixel(at)).lightness(); };
        // The middle of each edge is sampled: top against bottom here, left against right next. A
        // sunken or flat panel would fail.
        QVERIFY(lightness({w / 2, 0}) > lightness({w / 2, h - 1}));
        QVERIFY(lightness({0, h / 2}) > lightness({w - 1, h / 2}));
        // Grows to the bounding box of the text. The outer two pixels are left out so the bevel
        // cannot count as text, and the colour limits drop pale pixels at the edges of the
        // letters.
        QRect ink;
        for (int y = 2; y < h - 2; ++y) {
            for (int x = 2; x < w - 2; ++x) {
                const QColor c(picture.pixel(x, y));
                if (c.blue() > 128 && c.red() < 128 && c.green() < 128) // the panel's blue text
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!ink.isEmpty());
        const QPoint offCentre = ink.center() - QRect(0, 0, w, h).center();
        QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
            qPrintable(QString("text at %1,%2 from the centre").arg(offCentre.x()).arg(offCentre.y())));

        // The comparison before the click makes sure that the one after it means something: the
        // exit button has the focus from the start.
        QCOMPARE(focus(), qt::WidgetOf(*form->BitBtn1));
        QTest::mouseClick(qt::WidgetOf(*form->Panel1), Qt::LeftButton);
        QCOMPARE(focus(), qt::WidgetOf(*form->BitBtn1));
        QVERIFY(!static_cast<const QPushButton*>(qt::WidgetOf(*form->BitBtn1))->icon().isNull());
    }

    void rowsStartEmptyWithOnlyTheFirstOpen()
    {
        const QList<TRadioGroup*> rows{form->RadioGroup1, form->RadioGroup2, form->RadioGroup3, form->RadioGroup4};
        for (TRadioGroup* row : rows) {
            QCOMPARE(row->ItemIndex(), -1);
            QCOMPARE(row->Items()->Strings(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
            // The cells start at 8, 51, 94, 137 and 180; the last ends at 223, inside the row's
            // width of 225.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(qt::ItemsOf(*row)[i]->geometry(), QRect(8 + 43 * i, 14, 43, 15));
        }
        QCOMPARE(rows[0]->Enabled(), true);
        QCOMPARE(rows[1]->Enabled(), false);
        QCOMPARE(rows[2]->Enabled(), false);
        QCOMPARE(rows[3]->Enabled(), false);
    }

    void tabOrder()
    {
        QCOMPARE(focus(), qt::WidgetOf(*form->BitBtn1));
        key(Qt::Key_Tab);
        QCOMPARE(focus(), qt::WidgetOf(*form->Button1));
        key(Qt::Key_Tab);
        QCOMPARE(focus(), item(form->RadioGroup1, 0)); // reachable with nothing chosen...
        QCOMPARE(form->RadioGroup1->ItemIndex(), -1); // ...and not chosen by landing on it
        key(Qt::Key_Tab);
        QCOMPARE(focus(), qt::WidgetOf(*form->BitBtn1)); // the disabled rows are skipped

        // Each choice made by the program runs the row's handler, which enables the next row:
        // after these two, rows 1 to 3 take the focus and row 4 does not.
        form->RadioGroup1->SetItemIndex(2);
        form->RadioGroup2->SetItemIndex(4);
        // The focus is on the exit button now, so the round starts at the repeat button. A row
        // with a choice is entered at the chosen item and one without at its first.
        const QList<QWidget*> expected{qt::WidgetOf(*form->Button1), item(form->RadioGroup1, 2), item(form->RadioGroup2, 4),
            item(form->RadioGroup3, 0), qt::WidgetOf(*form->BitBtn1)};
        for (QWidget* next : expected) {
            key(Qt::Key_Tab);
            QCOMPARE(focus(), next);
        }
        key(Qt::Key_Backtab);
        QCOMPARE(focus(), item(form->RadioGroup3, 0));
    }

    // An item that assistive technology puts the focus on is the row's tab
    // stop from then on: Tab and Shift+Tab leave the row from it.
    void focusedItemIsTheRowsTabStop_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("fresh row") << "";
        QTest::newRow("after a choice and the repeat") << "choose repeat";
        QTest::newRow("after a choice") << "choose";
    }

    void focusedItemIsTheRowsTabStop()
    {
        QFETCH(QString, before);
        // Item 3 becomes the chosen one, while the loop below focuses item 1. Tab therefore has to
        // leave from the focused item even when another is chosen.
        if (before.contains("choose"))
            QTest::mouseClick(item(form->RadioGroup1, 3), Qt::LeftButton, {}, QPoint(6, 7));
        if (before.contains("repeat"))
            QTest::mouseClick(qt::WidgetOf(*form->Button1), Qt::LeftButton);
        // The focus is put back on item 1 for each direction, as the key before has moved it away.
        for (const bool forward : {false, true}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item(form->RadioGroup1, 1));
            accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
            // The focus may arrive after the action has returned, so this waits for it.
            QTRY_COMPARE(focus(), item(form->RadioGroup1, 1));
            key(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            // After a choice row 2 is enabled and comes next. In a fresh or repeated run it is
            // disabled, and the exit button follows. Going back leads to the repeat button in
            // either case.
            QWidget* next = forward ? (form->RadioGroup2->Enabled() ? static_cast<QWidget*>(item(form->RadioGroup2, 0))
                                                                    : qt::WidgetOf(*form->BitBtn1))
                                    : qt::WidgetOf(*form->Button1);
            QCOMPARE(focus(), next);
        }
    }

    void keyboardChooses_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("chosen"); // ItemIndex after each key
        QTest::newRow("Space chooses the focused item") << QList<int>{Qt::Key_Space} << QList<int>{0};
        QTest::newRow("Right and Down go on") << QList<int>{Qt::Key_Right, Qt::Key_Down} << QList<int>{1, 2};
        QTest::newRow("Left from the first wraps to the last") << QList<int>{Qt::Key_Left} << QList<int>{4};
        // Up from item 0 goes round to 4, Right from 4 back to 0, and Up once more to 4.
        QTest::newRow("Right from the last wraps to the first")
            << QList<int>{Qt::Key_Up, Qt::Key_Right, Qt::Key_Up} << QList<int>{4, 0, 4};
    }

    void keyboardChooses()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, chosen);
        QList<int> clicks;
        const TNotifyEvent handler = form->RadioGroup1->OnClick;
        // The wrapper notes the event and passes it on, so that the score and the next row are
        // still handled. It captures locals by reference, so the original is put back below,
        // before they go out of scope.
        form->RadioGroup1->OnClick = [&](TObject* sender) {
            clicks.append(form->RadioGroup1->ItemIndex());
            handler(sender);
        };
        // From the exit button the first Tab reaches the repeat button and the second the first
        // item of row 1.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(focus(), item(form->RadioGroup1, 0));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            key(Qt::Key(keys[i]));
            QCOMPARE(form->RadioGroup1->ItemIndex(), chosen[i]);
            QCOMPARE(focus(), item(form->RadioGroup1, chosen[i]));
            // One event per key: neither the move of the focus nor the change of the buttons may
            // raise another.
            QCOMPARE(clicks.size(), i + 1);
        }
        form->RadioGroup1->OnClick = handler;
        QVERIFY(form->RadioGroup2->Enabled()); // the handler ran
        // The last index plus one is the rating. Earlier choices in the same row must have been
        // replaced, not added.
        QCOMPARE(Score, chosen.last() + 1);
    }

    void exitByKeyboard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter on the exit button at start") << "enter";
        QTest::newRow("Space on the exit button at start") << "space";
        QTest::newRow("Alt+В from a rating item") << "alt";
        QTest::newRow("В alone on a button") << "letter";
        QTest::newRow("в alone on a rating item") << "item-letter";
    }

    void exitByKeyboard()
    {
        QFETCH(QString, how);
        if (how == "enter") {
            key(Qt::Key_Return);
        } else if (how == "space") {
            key(Qt::Key_Space);
        } else if (how == "alt") {
            // Row 1 has a choice here, so the accelerator is tried from a chosen item; the last
            // case tries the bare letter from an unchosen one.
            form->RadioGroup1->SetItemIndex(1);
            item(form->RadioGroup1, 1)->setFocus();
            letter("в", Qt::AltModifier);
        } else if (how == "letter") {
            qt::WidgetOf(*form->Button1)->setFocus();
            letter("В", Qt::ShiftModifier);
            QVERIFY(window()->isVisible()); // Shift is not "alone"
            letter("в");
        } else {
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            letter("в");
        }
        // The press is let go after a delay, so the window may close some time after the key.
        QTRY_VERIFY(!window()->isVisible());
    }

    // An accelerator presses its button at once and lets it go a moment
    // later: a letter that matched would show as a press.
    void otherLettersDoNothing()
    {
        auto* exit = static_cast<QPushButton*>(qt::WidgetOf(*form->BitBtn1));
        // Counting presses catches a wrong letter at once, without waiting to see whether the
        // window closes.
        QSignalSpy pressed(exit, &QAbstractButton::pressed);
        letter("ы");
        letter("x");
        letter("Ы", Qt::AltModifier);
        QCOMPARE(pressed.size(), 0);
        // The letter that does match, after them, ends the program; nothing else pressed the button.
        letter("в");
        QTRY_VERIFY(!window()->isVisible());
        QCOMPARE(pressed.size(), 1);
    }

    void enterPressesTheFocusedButton()
    {
        auto* exit = static_cast<QPushButton*>(qt::WidgetOf(*form->BitBtn1));
        QSignalSpy exitPressed(exit, &QAbstractButton::pressed);
        form->RadioGroup1->SetItemIndex(3);
        item(form->RadioGroup1, 3)->setFocus();
        key(Qt::Key_Return); // no default button: Enter on an item does nothing
        qt::WidgetOf(*form->Button1)->setFocus();
        key(Qt::Key_Enter);
        // An index of -1 shows that Enter on the repeat button cleared the choice made above.
        QCOMPARE(form->RadioGroup1->ItemIndex(), -1);
        // Enter on the exit button, last, is the one that ends the program.
        exit->setFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(!window()->isVisible());
        // One press in all means that Enter on the item and on the repeat button left the exit
        // button alone.
        QCOMPARE(exitPressed.size(), 1);
    }

    void endMessageBlocksTheWindow()
    {
        PaintLog panelPaints(form->Panel1);
        // A click or an accelerator that got through would show as a press at once.
        QSignalSpy exitPressed(static_cast<QPushButton*>(qt::WidgetOf(*form->BitBtn1)), &QAbstractButton::pressed);
        QSignalSpy repeatPressed(static_cast<QPushButton*>(qt::WidgetOf(*form->Button1)), &QAbstractButton::pressed);

        // The same click as below, without a box, does reach the window.
        form->RadioGroup1->SetItemIndex(2);
        const QWidget* repeat = qt::WidgetOf(*form->Button1);
        QTest::mouseClick(
            window()->windowHandle(), Qt::LeftButton, {}, repeat->mapTo(window(), repeat->rect().center()));
        // The cleared choice shows that the click at this position through the window handle
        // reaches the repeat button, so a count of zero later comes from the blocking and not from
        // a bad position.
        QCOMPARE(form->RadioGroup1->ItemIndex(), -1);
        repeatPressed.clear();

        // Runs while the message is open and returns five values: presses on both buttons, whether
        // the window is visible, row 4's index, whether the verdict was painted, and the panel's
        // text. In the expected "0 1 2 1 Вы реалист" the 2 is the index of rating 3.
        ModalBox box(ModalBox::Close::Enter, [&] {
            // Input to the window behind the box must go nowhere. Only input
            // through the window system is blocked, as the user's is.
            QWindow* behind = window()->windowHandle();
            for (const TControl* button :
                {static_cast<TControl*>(form->Button1), static_cast<TControl*>(form->BitBtn1)}) {
                const QWidget* widget = qt::WidgetOf(*button);
                QTest::mouseClick(behind, Qt::LeftButton, {}, widget->mapTo(window(), widget->rect().center()));
            }
            QTest::sendKeyEvent(QTest::Click, behind, Qt::Key(0x412), QStringLiteral("в"), Qt::AltModifier);
            return QString("%1 %2 %3 %4 %5")
                .arg(exitPressed.size() + repeatPressed.size())
                .arg(window()->isVisible())
                .arg(form->RadioGroup4->ItemIndex())
                .arg(panelPaints.painted.contains("Вы реалист")) // painted behind the box
                .arg(Q(form->Panel1->Caption()));
        });
        // Three rows at rating 3 make 9; the fourth brings 12, which gives the middle verdict. The
        // last call returns only after the message has closed.
        for (TRadioGroup* row : {form->RadioGroup1, form->RadioGroup2, form->RadioGroup3})
            row->SetItemIndex(2);
        form->RadioGroup4->SetItemIndex(2);
        QVERIFY(box.seen().opened);
        QCOMPARE(box.seen().during, QString("0 1 2 1 Вы реалист"));
        QCOMPARE(Q(form->Panel1->Caption()), QString("12"));
        // The same accelerator, once the box is gone, is the first to reach the exit button.
        QTest::sendKeyEvent(
            QTest::Click, window()->windowHandle(), Qt::Key(0x412), QStringLiteral("в"), Qt::AltModifier);
        QTRY_VERIFY(!window()->isVisible());
        QCOMPARE(exitPressed.size(), 1);
        // Input sent while the message was open must have been dropped and not merely delayed: the
        // repeat button has no press and the exit button just the one sent after the message had
        // closed.
        QCOMPARE(repeatPressed.size(), 0);
    }

    // An accelerator, or assistive technology's press, holds its button down
    // and clicks it a moment later, from a timer: the end message may open
    // in between, and the click must then reach nothing behind it.
    void pressedJustBeforeTheEndMessage_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::newRow("the exit button by its accelerator") << "accelerator";
        QTest::newRow("the exit button by assistive technology") << "exit";
        QTest::newRow("the repeat button by assistive technology") << "repeat";
        QTest::newRow("an item of row 1 by assistive technology") << "item";
    }

    void pressedJustBeforeTheEndMessage()
    {
        QFETCH(QString, pressed);
        // Answers rows 1 to 3 beforehand, so that one more choice, made while the button is held
        // down, opens the message.
        for (TRadioGroup* row : {form->RadioGroup1, form->RadioGroup2, form->RadioGroup3})
            row->SetItemIndex(2);
        QAbstractButton* button = nullptr;
        if (pressed == "accelerator") {
            button = static_cast<QAbstractButton*>(qt::WidgetOf(*form->BitBtn1));
            QTest::sendKeyEvent(
                QTest::Click, window()->windowHandle(), Qt::Key(0x412), QStringLiteral("в"), Qt::AltModifier);
        } else {
            button = pressed == "exit" ? static_cast<QAbstractButton*>(qt::WidgetOf(*form->BitBtn1))
                : pressed == "repeat"  ? static_cast<QAbstractButton*>(qt::WidgetOf(*form->Button1))
                                       : item(form->RadioGroup1, 0);
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            QCoreApplication::processEvents(); // the tool has its answer; the press runs
        }
        // This is the condition the whole test rests on. Had the click already happened, nothing
        // would be pending when the message opens.
        QVERIFY(button->isDown()); // and is yet to click

        // Puts the window's visibility, each row's state with its index, and the panel text in one
        // string, so a stray click of any of the three buttons changes it: exit turns the leading
        // 1 to 0, repeat makes the indexes -1, and the item makes row 1's index 0.
        const auto state = [this] {
            QString text = QString::number(window()->isVisible());
            for (TRadioGroup* row : {form->RadioGroup1, form->RadioGroup2, form->RadioGroup3, form->RadioGroup4})
                text += QStringLiteral(" %1%2").arg(row->Enabled() ? "on" : "off").arg(row->ItemIndex());
            return text + u' ' + Q(form->Panel1->Caption());
        };
        ModalBox box(ModalBox::Close::Enter, [&] {
            // The wait runs an event loop, so the button's timer can fire while the message is
            // still open.
            QTest::qWait(300); // long past the click
            return state();
        });
        form->RadioGroup4->SetItemIndex(2);
        QVERIFY(box.seen().opened);
        QCOMPARE(box.seen().during, QString("1 on2 on2 on2 on2 Вы реалист"));
        // Taken again after closing, to show that the pending click did not come through late. The
        // usual end state remains: rows off, choices kept, and the total 12.
        QCOMPARE(state(), QString("1 off2 off2 off2 off2 12"));
    }

    void enlargingKeepsControlsShrinkingScrolls()
    {
        auto* scroll = window()->findChild<QScrollArea*>();
        // The place is taken in window coordinates, which would change if enlarging moved or
        // centred the content.
        const QPoint exitAt = qt::WidgetOf(*form->BitBtn1)->mapTo(window(), QPoint());
        window()->resize(800, 600);
        QTRY_COMPARE(window()->size(), QSize(800, 600));
        QCOMPARE(qt::WidgetOf(*form->BitBtn1)->mapTo(window(), QPoint()), exitAt);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        window()->resize(300, 200);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        // pos() is relative to the scrolled content, so it stays the same while the button, at 360
        // across and 344 down, lies outside a 300 by 200 window.
        QCOMPARE(qt::WidgetOf(*form->BitBtn1)->pos(), QPoint(360, 344)); // still there, scrolled to
    }

    // Run once plain and once with QT_SCALE_FACTOR=2: the layout is in logical pixels.
    void scalesWithTheScreen()
    {
        const qreal factor
            = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
        QCOMPARE(window()->devicePixelRatioF(), factor);
        const QPixmap picture = window()->grab();
        // The grab is in device pixels: at factor 2 a window of 500 by 414 gives a picture of 1000
        // by 828, while the logical sizes below stay the same.
        QCOMPARE(picture.size(), window()->size() * factor);
        QCOMPARE(window()->frameGeometry().size(), QSize(500, 414));
        QCOMPARE(qt::WidgetOf(*form->RadioGroup1)->geometry(), QRect(248, 136, 225, 33));
    }
};

HALFBOTTLE_TEST_MAIN(TestWindow)
#include "tst_window.moc"
