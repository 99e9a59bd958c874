#include "TestMain.h"

#include "QtWidgets.h"

#include "FormLoader.h"
#include "FormParser.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TRadioGroup.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>

// A form class of the test's own: one field, one handler.
class TTestForm : public TForm {
public:
    // Null until a description is loaded; the loader fills it with the component named Label1,
    // through TestFields below.
    TLabel* Label1 = nullptr;
    int clicks = 0;

    void ButtonClick(TObject*) { ++clicks; }

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }
};

namespace {
// The string is the name that descriptions use and the member pointer is where it leads. The
// compiler does not tie the two together, so renaming the member means changing the string and the
// descriptions as well.
constexpr TFieldInfo TestFields[] = {Field<&TTestForm::Label1>("Label1", TLabel::ClassInfo)};
constexpr THandlerInfo TestHandlers[] = {Handler<&TTestForm::ButtonClick>("ButtonClick")};
} // namespace

// Descriptions name the class by the first string. The link to TForm's class info leads to what a
// plain form publishes, so Caption and Font load on a TTestForm too.
const TClassInfo TTestForm::ClassInfo{"TTestForm", &TForm::ClassInfo, {}, nullptr, TestFields, TestHandlers};

// What the Qt widget set does with a description: reads it from a file or
// the resources, and shows what it describes. The reader itself is tested
// with no toolkit, in tests/layer.
class TestFormLoader : public QObject {
    Q_OBJECT

private slots:
    // The widget set reads a file no further than the loader asks, and the
    // limit holds for the file's bytes, a byte order mark among them: a longer
    // file is refused, never cut at the limit and read.
    void descriptionFileAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("loads");
        const auto limit = qsizetype(form::MaxSourceBytes);
        const QByteArray bom = "\xEF\xBB\xBF";
        QTest::newRow("at the limit") << QByteArray() << limit << true;
        QTest::newRow("one byte over") << QByteArray() << limit + 1 << false;
        QTest::newRow("far over") << QByteArray() << 2 * limit << false;
        QTest::newRow("with a byte order mark, at the limit") << bom << limit << true;
        QTest::newRow("with a byte order mark, one byte over") << bom << limit + 1 << false;
    }

    void descriptionFileAtTheLimit()
    {
        QFETCH(QByteArray, start);
        QFETCH(qsizetype, size);
        QFETCH(bool, loads);
        // Blanks after the form: whatever part of them is cut off, the rest reads as the same form.
        QByteArray text = start + "object Form: TTestForm\n  object Label1: TLabel\n  end\nend\n";
        text += QByteArray(size - text.size(), ' ');
        QTemporaryFile file;
        QVERIFY(file.open());
        QCOMPARE(file.write(text), size);
        // Closing writes out what is buffered, so the loader, which is given the file by name,
        // finds all of it. The file stays until the QTemporaryFile is destroyed.
        file.close();
        TTestForm form;
        try {
            form::LoadForm(form, file.fileName().toStdString(), "big.form");
            QVERIFY2(loads, "a description over the limit loaded");
        } catch (const form::LoadError& failure) {
            QVERIFY2(!loads, failure.what());
            QCOMPARE(
                QString::fromStdString(failure.what()), "big.form:1:1: the description is longer than 1048576 bytes");
        }
    }

    void missingFileIsReported()
    {
        TTestForm form;
        try {
            form::LoadForm(form, ":/no/such.form", "resources/such.form");
            QFAIL("the description loaded");
        } catch (const form::LoadError& failure) {
            // Only the start is compared, and the rest of the message is left open. It carries the
            // name given for messages, not the resource path that was tried.
            QVERIFY(QString::fromStdString(failure.what()).startsWith("resources/such.form:1:1: cannot read"));
        }
    }

    void everyKindOfValueLoads()
    {
        TTestForm form;
        // In the caption a doubled quote stands for one, + joins the pieces across lines and #1055
        // is the code of П, giving It's Пример. $10 is hexadecimal, so Top is 16. Label1 refers to
        // Row before Row is declared, so references have to be settled after the components exist.
        form::LoadFormText(form, R"(object Form: TTestForm
  Caption = 'It''s ' +
    #1055'ример'
  Font.Height = -16
  Font.Style = [fsBold]
  object Label1: TLabel
    Left = 4
    Top = $10
    Caption = 'Текст'
    FocusControl = Row
    Font.Color = clRed
    Font.Style = []
  end
  object Row: TRadioGroup
    ItemIndex = 2
    Items.Strings = ('a' 'b' 'c')
    Enabled = False
  end
  object Button: TButton
    OnClick = ButtonClick
  end
end
)",
            "test.form");
        QCOMPARE(qt::WidgetOf(form)->windowTitle(), QString("It's Пример"));
        QCOMPARE(qt::WidgetOf(form)->font().pixelSize(), 16);

        QVERIFY(form.Label1);
        QCOMPARE(static_cast<QLabel*>(qt::WidgetOf(*form.Label1))->text(), QString("Текст"));
        QCOMPARE(qt::WidgetOf(*form.Label1)->pos(), QPoint(4, 16));
        QVERIFY(!qt::WidgetOf(*form.Label1)->font().bold());
        QCOMPARE(qt::WidgetOf(*form.Label1)->font().pixelSize(), 16); // the rest of the form's font stays
        QCOMPARE(qt::WidgetOf(*form.Label1)->palette().color(QPalette::WindowText), QColor(Qt::red));

        auto* row = Find<TRadioGroup>(form, "Row");
        QCOMPARE(static_cast<QLabel*>(qt::WidgetOf(*form.Label1))->buddy(), qt::WidgetOf(*row));
        QVERIFY(qt::ItemsOf(*row)[2]->isChecked()); // set before its items, kept
        QVERIFY(!qt::WidgetOf(*row)->isEnabled());

        auto* button = Find<TButton>(form, "Button");
        // The click goes to the Qt button, so it covers the whole path from the widget to the
        // handler that the description names.
        QTest::mouseClick(qt::WidgetOf(*button), Qt::LeftButton);
        QCOMPARE(form.clicks, 1);
    }
};

HALFBOTTLE_TEST_MAIN(TestFormLoader)
#include "tst_formloader.moc"
