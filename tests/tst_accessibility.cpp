/*
 * Checks what QAccessible reports for the widgets and where keyboard focus lands when a control is
 * disabled. Some tests use a small form that init() loads from the text in Description; the others
 * use the program's own Form1, which ShowWithThreeRowsAnswered() creates and brings to the point
 * where one answer is left. State is changed through the controls' setters or through accessible
 * actions, then read back from the Qt widgets behind them. Tests that depend on focus wait for
 * window activation first.
 */
#include "ModalBox.h"
#include "TestMain.h"

#include "QtWidgets.h"

#include "FormLoader.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"
#include "Unit1.h"

#include <QAccessible>
#include <QRadioButton>
#include <QSignalSpy>

class TSpeakingForm : public TForm {
public:
    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }
};

const TClassInfo TSpeakingForm::ClassInfo{"TSpeakingForm", &TForm::ClassInfo, {}};

namespace {

// Low and High describe Row, while Other has no DescribedBy and serves as the contrast case.
// Status starts empty, so at first the form's description holds only the question. The tab order
// Row, Other, Next matters to the focus test.
const char* const Description = R"(object Form: TSpeakingForm
  Caption = 'Опрос'
  DescribedBy = ('Question')
  StatusControls = ('Status')
  object Question: TLabel
    Caption = 'Как дела?'
  end
  object Low: TLabel
    Caption = 'Плохо'
  end
  object High: TLabel
    Caption = 'Хорошо'
  end
  object Status: TPanel
    Caption = ''
  end
  object Row: TRadioGroup
    Items.Strings = ('1' '2' '3' '4' '5')
    DescribedBy = ('Low' 'High')
    TabOrder = 0
  end
  object Other: TRadioGroup
    Items.Strings = ('a' 'b')
    TabOrder = 1
  end
  object Next: TButton
    Caption = 'Дальше'
    TabOrder = 2
  end
end
)";

// Pass a live widget: the interface is used without a null check.
QString DescriptionOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
}

} // namespace

// What assistive technology reads, and where the focus goes when its control greys out.
class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<TSpeakingForm> form;

    template <class T> T* control(const char* name) const { return Find<T>(*form, name); }
    // The index is zero-based and unchecked, so item("Row", 4) is the choice captioned 5.
    QWidget* item(const char* row, int i) const { return qt::ItemsOf(*control<TRadioGroup>(row))[i]; }
    QWidget* next() const { return qt::WidgetOf(*control<TButton>("Next")); }

    // The program's window, active, with the first three rows answered 2.
    static bool ShowWithThreeRowsAnswered()
    {
        Application->CreateForm(Form1);
        Form1->Show();
        QApplication::setActiveWindow(qt::WidgetOf(*Form1));
        // Activation arrives through the event loop, so it has to be waited for. Failure is
        // returned as false so that the caller's QVERIFY can end the test itself.
        if (!QTest::qWaitForWindowActive(qt::WidgetOf(*Form1)))
            return false;
        for (TRadioGroup* row : {Form1->RadioGroup1, Form1->RadioGroup2, Form1->RadioGroup3})
            row->SetItemIndex(1);
        return true;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so changed captions and
    // disabled rows don't carry over.
    void init()
    {
        form = std::make_unique<TSpeakingForm>();
        form::LoadFormText(*form, Description, "test.form");
    }

    void windowIsAFrameDescribedByItsTextsAndStatus()
    {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(qt::WidgetOf(*form));
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Опрос"));
        QCOMPARE(window->text(QAccessible::Description), QString("Как дела?"));
        control<TPanel>("Status")->SetCaption("42");
        // The status comes before the question. A full stop is added to "42" but not to "Как
        // дела?", which already ends in punctuation.
        QCOMPARE(window->text(QAccessible::Description), QString("42. Как дела?"));
        control<TLabel>("Question")->SetCaption("Ну как");
        QCOMPARE(window->text(QAccessible::Description), QString("42. Ну как."));
        control<TPanel>("Status")->SetCaption("");
        // An empty status drops out together with its separator.
        QCOMPARE(window->text(QAccessible::Description), QString("Ну как."));
    }

    void headingsNameTheEndsOfTheScale_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("description");
        QTest::newRow("both ends") << QStringList{"Low", "High"} << "1 — Плохо, 5 — Хорошо";
        QTest::newRow("one") << QStringList{"Low"} << "1 — Плохо";
        // Headings spread evenly over the five items: three of them land on 1, 3 and 5, two on the
        // ends, and a single one on 1.
        QTest::newRow("ends and middle") << QStringList{"Low", "Question", "High"}
                                         << "1 — Плохо, 3 — Как дела?, 5 — Хорошо";
        QTest::newRow("none") << QStringList{} << "";
    }

    void headingsNameTheEndsOfTheScale()
    {
        QFETCH(QStringList, headings);
        QFETCH(QString, description);
        auto* row = control<TRadioGroup>("Row");
        std::vector<std::string> names;
        for (const QString& heading : headings)
            names.push_back(heading.toStdString());
        // This replaces the list loaded from Description, so the "none" row also checks that a
        // description can be cleared.
        row->SetDescribedBy(names);
        // A screen reader reads the item it is on, so every item says it too.
        QCOMPARE(DescriptionOf(qt::WidgetOf(*row)), description);
        for (QRadioButton* button : qt::ItemsOf(*row))
            QCOMPARE(DescriptionOf(button), description);
        QCOMPARE(DescriptionOf(qt::WidgetOf(*control<TRadioGroup>("Other"))), QString());
    }

    void describerChangesAreFollowed()
    {
        control<TLabel>("High")->SetCaption("Отлично");
        QCOMPARE(DescriptionOf(item("Row", 4)), QString("1 — Плохо, 5 — Отлично"));
    }

    // The rows of a finished run go grey under the focus, while the window
    // may be inactive behind the end message.
    void disabledControlPassesItsFocusOn_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active window") << true;
        QTest::newRow("inactive window") << false;
    }

    void disabledControlPassesItsFocusOn()
    {
        QFETCH(bool, active);
        QWidget* window = qt::WidgetOf(*form);
        control<TRadioGroup>("Row")->SetItemIndex(2);
        form->Show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        item("Row", 2)->setFocus();
        QWidget elsewhere;
        if (!active) {
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        }
        // QWidget::focusWidget() gives the focus a window remembers even while inactive.
        // QApplication::focusWidget() needs an active window, so it is compared only at the end.
        QCOMPARE(window->focusWidget(), item("Row", 2));

        // Other is disabled first, so when Row follows, the focus must skip the next control in
        // tab order and reach Next.
        control<TRadioGroup>("Other")->SetEnabled(false); // does not hold the focus
        QCOMPARE(window->focusWidget(), item("Row", 2));
        control<TRadioGroup>("Row")->SetEnabled(false);
        QCOMPARE(window->focusWidget(), next());
        if (!active) {
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        QCOMPARE(QApplication::focusWidget(), next());
    }

    // The program's own window: the end message carries the verdict behind it.
    void endMessageCarriesTheVerdict()
    {
        QVERIFY(ShowWithThreeRowsAnswered());
        // The box must exist before the last answer is given: the end message opens and closes
        // inside SetItemIndex, and the lambda reads its value while the message is up.
        ModalBox box(ModalBox::Close::Enter, [] { return QApplication::activeModalWidget()->accessibleDescription(); });
        Form1->RadioGroup4->SetItemIndex(4);
        QCOMPARE(box.seen().text, QString("Конец теста"));
        QCOMPARE(box.seen().during, QString("Вы реалист"));
        QCOMPARE(qt::WidgetOf(*Form1)->focusWidget(), qt::WidgetOf(*Form1->BitBtn1));
        // The window's own focus is already right here, but the application's may return only
        // after more events, hence the polling.
        QTRY_COMPARE(QApplication::focusWidget(), qt::WidgetOf(*Form1->BitBtn1));
        // The answers 2, 2, 2 and 5 add up to the 11 that leads the description.
        QCOMPARE(DescriptionOf(qt::WidgetOf(*Form1)), "11. " + Q(Form1->Label1->Caption()));
        QCOMPARE(DescriptionOf(qt::WidgetOf(*Form1->RadioGroup4)), QString("1 — Уверен, 5 — Не уверен"));
    }

    // A tool is answered before its action runs; what it asked after that
    // runs after it, under the end message's rules.
    void actionsRunAfterTheAnswerInTheirOrder()
    {
        QVERIFY(ShowWithThreeRowsAnswered());
        const auto act = [](QWidget* widget, const QString& action) {
            QAccessible::queryAccessibleInterface(widget)->actionInterface()->doAction(action);
        };
        QSignalSpy pressed(qobject_cast<QAbstractButton*>(qt::WidgetOf(*Form1->BitBtn1)), &QAbstractButton::pressed);
        ModalBox box(ModalBox::Close::Enter, [] { return Q(Form1->Panel1->Caption()); });
        act(qt::ItemsOf(*Form1->RadioGroup4)[4], QAccessibleActionInterface::toggleAction());
        // No events have been processed since doAction returned, so a message seen here would mean
        // the choice ran inside the call.
        QVERIFY2(!box.seen().opened, "the end message came up before the action was answered");
        // Asked while the choice waits to run, it comes when the box is up.
        act(qt::WidgetOf(*Form1->BitBtn1), QAccessibleActionInterface::pressAction());
        // Polling runs the event loop, which lets both queued actions proceed.
        QTRY_VERIFY(box.seen().closed);
        QCOMPARE(box.seen().during, QString("Вы реалист"));
        // The press came due while the modal message was up, so it must have no effect: the button
        // never emits pressed, and the finished run keeps its choice, its disabled row and its
        // total.
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(Form1->RadioGroup4->ItemIndex(), 4);
        QVERIFY(!Form1->RadioGroup4->Enabled());
        QCOMPARE(Q(Form1->Panel1->Caption()), QString("11"));
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
HALFBOTTLE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
