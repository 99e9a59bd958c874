/*
 * Checks how description text becomes a form, and which message, with line and column, comes back
 * for text that is refused. TTestForm supplies a form class with one published field and one
 * published handler, and its ClassInfo is how the loader gets at them by name. The tests load a
 * description into a fresh TTestForm and then read the components and their widgets or catch
 * form::LoadError. Since Label1 is a published field, a description that is to load must contain a
 * TLabel of that name, which is why texts about other things have one too.
 */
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

class TestFormLoader : public QObject {
    Q_OBJECT

private slots:
    void brokenDescriptionStops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");

        // Each text differs from a loadable form in one place.
        const QString head = "object Form: TTestForm\n  object Label1: TLabel\n";
        const QString tail = "  end\nend\n";

        QTest::newRow("syntax") << head + "    Left = \n" + tail << "4:3: expected a value after '=', found 'end'";
        QTest::newRow("unknown class") << head + "  end\n  object X: TFoo\n  end\nend\n"
                                       << "4:13: unknown class 'TFoo'";
        QTest::newRow("unknown property")
            << head + "    Captoin = 'x'\n" + tail << "3:5: unknown property 'Captoin' of TLabel 'Label1'";
        QTest::newRow("unknown part") << head + "    Font.Heigth = -11\n" + tail
                                      << "3:5: unknown property 'Font.Heigth' of TLabel 'Label1'";
        QTest::newRow("no parts") << head + "    Left.X = 1\n" + tail
                                  << "3:5: property 'Left' of TLabel 'Label1' has no parts";
        QTest::newRow("a whole sub-object")
            << head + "    Font = 1\n" + tail << "3:5: 'Font' of TLabel 'Label1' is set by its parts, as Font.Name";
        QTest::newRow("nothing but what the class publishes") << head + "    Name = 'x'\n" + tail
                                       << "3:5: unknown property 'Name' of TLabel 'Label1'";
        // A published field is filled from the component of that name. It is no property, so
        // assigning to it is refused even though the component follows.
        QTest::newRow("a field set on the form") << "object Form: TTestForm\n  Label1 = 1\n  object Label1: TLabel\n"
                + tail << "2:3: unknown property 'Label1' of TTestForm 'Form'";
        QTest::newRow("string for integer")
            << head + "    Left = '8'\n" + tail << "3:12: 'Left' of TLabel 'Label1' expects an integer, found a string";
        QTest::newRow("a quoted boolean") << head + "    Enabled = 'False'\n" + tail
                                          << "3:15: 'Enabled' of TLabel 'Label1' expects True or False, found a string";
        QTest::newRow("not a boolean") << head + "    WordWrap = Yes\n"
                + tail << "3:16: 'WordWrap' of TLabel 'Label1' expects True or False, found the identifier 'Yes'";
        // Unlike the booleans, the constants are matched with their case, so clred is not clRed.
        // The message lists the accepted names in full, so adding a colour changes this row.
        QTest::newRow("a colour in another case")
            << head + "    Font.Color = clred\n" + tail
            << "3:18: 'Font.Color' of TLabel 'Label1' expects one of clBlack, clMaroon, clGreen, clOlive, clNavy, "
               "clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, "
               "clWindow, clWindowText, clBtnFace, clBtnText, found the identifier 'clred'";
        QTest::newRow("not a character set") << head + "    Font.Charset = RUSSIAN\n" + tail
                                             << "3:20: 'Font.Charset' of TLabel 'Label1' expects one of ANSI_CHARSET, "
                                                "DEFAULT_CHARSET, RUSSIAN_CHARSET, found the identifier 'RUSSIAN'";
        // The column is that of the wrong element, not of the set: the bracket stands in column 18
        // and fsBlod in column 27.
        QTest::newRow("unknown style in a set")
            << head + "    Font.Style = [fsBold, fsBlod]\n" + tail
            << "3:27: 'Font.Style' of TLabel 'Label1' expects one of fsBold, fsItalic, "
               "fsUnderline, fsStrikeOut, found the identifier 'fsBlod'";
        QTest::newRow("identifier for a set")
            << head + "    Font.Style = fsBold\n" + tail
            << "3:18: 'Font.Style' of TLabel 'Label1' expects a set of TFontStyles, as "
               "[a, b], found the identifier 'fsBold'";
        QTest::newRow("a number in a string list")
            << head + "  end\n  object R: TRadioGroup\n    Items.Strings = ('1' 2)\n" + tail
            << "5:26: 'Items.Strings' of TRadioGroup 'R' expects a list of strings, found the integer 2 in it";
        QTest::newRow("unpublished handler") << head + "  end\n  object B: TButton\n    OnClick = Nope\n" + tail
                                             << "5:15: TTestForm has no handler 'Nope' for OnClick of TButton 'B'";
        QTest::newRow("handler as a string") << head + "  end\n  object B: TButton\n    OnClick = 'ButtonClick'\n"
                + tail << "5:15: OnClick of TButton 'B' expects the name of a handler, found a string";
        QTest::newRow("duplicate name") << head + "  end\n  object Label1: TButton\n  end\nend\n"
                                        << "4:10: duplicate name 'Label1', first used at 2:10";
        QTest::newRow("the form's own name again") << head + "  end\n  object Form: TButton\n  end\nend\n"
                                                   << "4:10: duplicate name 'Form', first used at 1:8";
        QTest::newRow("another form class")
            << "object Form: TForm2\nend\n"
            << "1:14: the description is of class 'TForm2', but the form is a TTestForm";
        QTest::newRow("a field without a component")
            << "object Form: TTestForm\nend\n"
            << "1:1: the field 'Label1' of TTestForm has no component in the description";
        QTest::newRow("a field of another class") << "object Form: TTestForm\n  object Label1: TButton\n"
                + tail << "2:10: 'Label1' is a TButton, but the field 'Label1' of TTestForm needs a TLabel";
        QTest::newRow("unknown reference") << head + "    FocusControl = Nope\n" + tail
                                           << "3:20: unknown component 'Nope' for 'FocusControl' of TLabel 'Label1'";
        QTest::newRow("a control inside a label")
            << head + "    object X: TButton\n    end\n" + tail << "3:5: TLabel 'Label1' cannot hold other controls";
        // The index comes before the items, so it can be judged only once the items are known, yet
        // the message points back to its line. Five items allow 0 to 4, or -1.
        QTest::newRow("item index beyond the items") << head
                + "  end\n  object R: TRadioGroup\n    ItemIndex = 5\n    Items.Strings = ('1' '2' '3' '4' '5')\n"
                + tail << "5:5: TRadioGroup 'R': ItemIndex 5 is out of range: the group has 5 items, so -1 to 4";
        // A name of 100000 characters is cut to its first 60 and an ellipsis, so the message stays
        // short however long the name is.
        QTest::newRow("a name too long to quote whole")
            << head + "    " + QString(100000, 'P') + " = 1\n" + tail
            << "3:5: unknown property '" + QString(60, 'P') + "…' of TLabel 'Label1'";
    }

    void brokenDescriptionStops()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        TTestForm form;
        try {
            form::LoadFormText(form, text.toUtf8(), "test.form");
            QFAIL("the description loaded");
        } catch (const form::LoadError& failure) {
            // The name given to LoadFormText goes before the place, so the rows leave it out. The
            // whole message is compared, so a change to its wording shows up here.
            QCOMPARE(QString::fromStdString(failure.what()), "test.form:" + error);
        }
    }

    // Every integer property holds what the components can reckon with: its
    // bounds load, one past them is refused where it is written.
    void integersWithinTheirRanges_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("property");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("range"); // empty when the value loads

        // Makes four rows for a property: one below the range, both its ends, and one above. For 0
        // to 32767 these are -1, 0, 32767 and 32768, and only the middle two load. As min - 1 and
        // max + 1 are worked out in qint64, the range may not touch that type's own limits.
        const auto bounds = [](const char* owner, const char* property, qint64 min, qint64 max) {
            const QString range = QStringLiteral("%1 to %2").arg(min).arg(max);
            QTest::addRow("%s %s %lld", owner, property, min - 1) << owner << property << min - 1 << range;
            QTest::addRow("%s %s %lld", owner, property, min) << owner << property << min << QString();
            QTest::addRow("%s %s %lld", owner, property, max) << owner << property << max << QString();
            QTest::addRow("%s %s %lld", owner, property, max + 1) << owner << property << max + 1 << range;
        };
        bounds("label", "Left", -32768, 32767);
        bounds("label", "Top", -32768, 32767);
        bounds("label", "Width", 0, 32767);
        bounds("label", "Height", 0, 32767);
        bounds("label", "TabOrder", 0, 32767);
        bounds("label", "Font.Height", -1000, 1000);
        bounds("form", "Left", -32768, 32767);
        bounds("form", "Width", 0, 32767);
        bounds("form", "Font.Height", -1000, 1000);
        bounds("form", "PixelsPerInch", 1, 1200);
        bounds("form", "TextHeight", 1, 1000);
        bounds("group", "Columns", 1, 16);
        // ItemIndex has rows of its own because its upper bound cannot load: 32767 is within the
        // property's range but beyond the five items of the test's group.
        QTest::addRow("group ItemIndex -2") << "group" << "ItemIndex" << qint64(-2) << "-1 to 32767";
        QTest::addRow("group ItemIndex -1") << "group" << "ItemIndex" << qint64(-1) << QString();
        QTest::addRow("group ItemIndex 32768") << "group" << "ItemIndex" << qint64(32768) << "-1 to 32767";

        // Values a wider reckoning would overflow with.
        const auto far = [](const char* owner, const char* property, qint64 value, const char* range) {
            QTest::addRow("%s %s %lld", owner, property, value) << owner << property << value << range;
        };
        far("label", "Font.Height", -2147483648LL, "-1000 to 1000");
        far("label", "Font.Height", 30000000, "-1000 to 1000");
        far("label", "Top", 2147483647, "-32768 to 32767");
        far("label", "Left", -2147483648LL, "-32768 to 32767");
        far("form", "Left", 2147483647, "-32768 to 32767");
        // The largest qint64: cut to 32 bits it would be -1, and the message would then give that
        // number instead of the one written.
        far("label", "Width", 9223372036854775807LL, "0 to 32767");
    }

    void integersWithinTheirRanges()
    {
        QFETCH(QString, owner);
        QFETCH(QString, property);
        QFETCH(qint64, value);
        QFETCH(QString, range);
        const QString assignment = property + " = " + QString::number(value);
        QString text = "object Form: TTestForm\n";
        QString where;
        if (owner == "form") {
            // The column expected is that of the value: two blanks, the property, three characters
            // for the equals sign and its blanks, and one because columns count from 1. For Left
            // that is 4 + 6 = 10. Lines inside a component have two blanks more, hence the 8
            // there.
            text += "  " + assignment + "\n  object Label1: TLabel\n  end\n";
            where = QStringLiteral("2:%1").arg(property.size() + 6);
        } else if (owner == "label") {
            text += "  object Label1: TLabel\n    Caption = 'Текст'\n    " + assignment + "\n  end\n";
            where = QStringLiteral("4:%1").arg(property.size() + 8);
        } else {
            text += "  object Label1: TLabel\n  end\n  object R: TRadioGroup\n"
                    "    Items.Strings = ('1' '2' '3' '4' '5')\n    " + assignment + "\n  end\n";
            where = QStringLiteral("6:%1").arg(property.size() + 8);
        }
        text += "end\n";
        const QString name = owner == "form" ? "TTestForm 'Form'" : owner == "label" ? "TLabel 'Label1'" : "TRadioGroup 'R'";
        TTestForm form;
        try {
            form::LoadFormText(form, text.toUtf8(), "test.form");
            QVERIFY2(range.isEmpty(), "a value out of its range loaded");
        } catch (const form::LoadError& failure) {
            // A row that ought to load but throws fails here too and shows the loader's message,
            // as its empty range leaves the expected text without an ending.
            QCOMPARE(QString::fromStdString(failure.what()),
                QStringLiteral("test.form:%1: %2 is out of range for '%3' of %4, which takes %5")
                    .arg(where)
                    .arg(value)
                    .arg(property, name, range));
        }
    }

    // Like the keywords, the booleans are read in any case; nothing else is.
    void booleansInAnyCase_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("wordWrap");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("fAlSe") << "fAlSe" << false;
    }

    void booleansInAnyCase()
    {
        QFETCH(QString, value);
        QFETCH(bool, wordWrap);
        // The property is assigned twice, first a starting value and then the one under test, with
        // both starting values tried. If the second line were ignored, one of the two rounds would
        // show it, and a default that happens to agree cannot hide it.
        for (const bool before : {false, true}) {
            TTestForm form;
            const QString text = QString("object Form: TTestForm\n  object Label1: TLabel\n    WordWrap = %1\n"
                                         "    WordWrap = %2\n  end\nend\n")
                                     .arg(before ? "True" : "False", value);
            form::LoadFormText(form, text.toUtf8(), "test.form");
            QCOMPARE(form.Label1->WordWrap(), wordWrap);
        }
    }

    // The limit holds for the file's bytes, a byte order mark among them: a
    // longer file is refused, never cut at the limit and read.
    void descriptionFileAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("loads");
        // The expected message further down spells the limit out as 1048576 bytes, so a change to
        // the constant has to be made there as well.
        const auto limit = qsizetype(form::maxSourceBytes);
        const QByteArray bom = "\xEF\xBB\xBF";
        QTest::newRow("at the limit") << QByteArray() << limit << true;
        QTest::newRow("one byte over") << QByteArray() << limit + 1 << false;
        QTest::newRow("far over") << QByteArray() << 2 * limit << false;
        // The mark's three bytes are part of the size, so this file has three blanks fewer than
        // the one without it, and both are exactly at the limit.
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
        QCOMPARE(Q(form.Name()), QString("Form"));
        QCOMPARE(Q(form.Caption()), QString("It's Пример"));
        QCOMPARE(qt::WidgetOf(form)->font().pixelSize(), 16);

        QVERIFY(form.Label1);
        QCOMPARE(Q(form.Label1->Caption()), QString("Текст"));
        QCOMPARE(qt::WidgetOf(*form.Label1)->pos(), QPoint(4, 16));
        // ParentFont is not written in the description: setting Font.Color and Font.Style on the
        // label is enough to turn it off. The label's font starts from the form's, so the empty
        // set only takes the bold away.
        QVERIFY(!form.Label1->ParentFont());
        QVERIFY(!qt::WidgetOf(*form.Label1)->font().bold());
        QCOMPARE(qt::WidgetOf(*form.Label1)->font().pixelSize(), 16); // the rest of the form's font stays
        QCOMPARE(qt::WidgetOf(*form.Label1)->palette().color(QPalette::WindowText), QColor(Qt::red));

        auto* row = Find<TRadioGroup>(form, "Row");
        QCOMPARE(static_cast<QLabel*>(qt::WidgetOf(*form.Label1))->buddy(), qt::WidgetOf(*row));
        QCOMPARE(row->ItemIndex(), 2); // set before its items, kept
        QVERIFY(qt::ItemsOf(*row)[2]->isChecked());
        QVERIFY(!row->Enabled());

        auto* button = Find<TButton>(form, "Button");
        // The click goes to the Qt button, so it covers the whole path from the widget to the
        // handler that the description names.
        QTest::mouseClick(qt::WidgetOf(*button), Qt::LeftButton);
        QCOMPARE(form.clicks, 1);
    }
};

HALFBOTTLE_TEST_MAIN(TestFormLoader)
#include "tst_formloader.moc"
