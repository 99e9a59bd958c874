/*
 * Loads small form descriptions into a TTestForm and compares the outcome, as a line of text or as
 * the state of the components, with what is written here. Text goes in two ways: Loading hands a
 * string straight to the loader, while the tests of resources call LoadForm, which asks the
 * running widget set for the text by name. TTestForm publishes one field and one handler, so a
 * description loads only if it has a TLabel named Label1. Each load gets a form of its own, but
 * the widget set and its resources are shared, so a test that adds a resource takes it out again.
 */
#include "Check.h"
#include "RecordingWidgetSet.h"

#include "FormLoader.h"
#include "FormParser.h"
#include "TApplication.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TRadioGroup.h"

#include <cstdint>
#include <string>

// A form description read into components: what loads, and the first fault
// of one that does not, with where it is. The recording widget set stands
// for the platform.

using namespace recording;

// A form class of the test's own: one field, one handler.
class TTestForm : public TForm {
public:
    // Filled by the loader from the component of the same name. It stays null until then, which is
    // why the tests check it before they follow it.
    TLabel* Label1 = nullptr;
    // Counts the runs of the handler, so a test can tell that a click reached this form and how
    // often.
    int clicks = 0;

    void ButtonClick(TObject*) { ++clicks; }

    // The loader's view of the class: its name, which the description's first line must give, and
    // its published members.
    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }
};

namespace {
// The name is what a description writes, and the class is what the component must be. A TButton
// named Label1 is refused because this entry asks for a TLabel.
constexpr TFieldInfo TestFields[] = {Field<&TTestForm::Label1>("Label1", TLabel::ClassInfo)};
// OnClick = ButtonClick finds its method through this entry. A name that is not in the table, such
// as Nope, is an error at the place of the value.
constexpr THandlerInfo TestHandlers[] = {Handler<&TTestForm::ButtonClick>("ButtonClick")};

// What loading the text says: "loaded", or the error.
std::string Loading(TTestForm& form, const std::string& text)
{
    // Only a LoadError is turned into text. Another exception passes through, so it can't be
    // mistaken for an expected message.
    try {
        // The last argument is the name that errors begin with, hence the "test.form:" in the
        // expected texts.
        form::LoadFormText(form, text, "test.form");
        return "loaded";
    } catch (const form::LoadError& failure) {
        return failure.what();
    }
}

} // namespace

// Defined after the two tables because it takes them, and they in turn need the complete class for
// their member pointers.
const TClassInfo TTestForm::ClassInfo{"TTestForm", &TForm::ClassInfo, {}, nullptr, TestFields, TestHandlers};

// Expected errors are written as line:column: message. The head takes two lines, so a property put
// right after it stands at 3:5, behind four blanks.
TEST(brokenDescriptionStops)
{
    // Each text differs from a loadable form in one place.
    const std::string head = "object Form: TTestForm\n  object Label1: TLabel\n";
    // Closes two objects: the one opened last and the form. A case that opens a further object
    // first closes Label1 itself and leaves this tail to close the new one.
    const std::string tail = "  end\nend\n";
    const std::pair<std::string, std::string> cases[] = {
        {head + "    Left = \n" + tail, "4:3: expected a value after '=', found 'end'"},
        {head + "  end\n  object X: TFoo\n  end\nend\n", "4:13: unknown class 'TFoo'"},
        {head + "    Captoin = 'x'\n" + tail, "3:5: unknown property 'Captoin' of TLabel 'Label1'"},
        {head + "    Font.Heigth = -11\n" + tail, "3:5: unknown property 'Font.Heigth' of TLabel 'Label1'"},
        {head + "    Left.X = 1\n" + tail, "3:5: property 'Left' of TLabel 'Label1' has no parts"},
        {head + "    Font = 1\n" + tail, "3:5: 'Font' of TLabel 'Label1' is set by its parts, as Font.Name"},
        // Nothing but what the class publishes.
        {head + "    Name = 'x'\n" + tail, "3:5: unknown property 'Name' of TLabel 'Label1'"},
        {"object Form: TTestForm\n  Label1 = 1\n  object Label1: TLabel\n" + tail,
            "2:3: unknown property 'Label1' of TTestForm 'Form'"},
        {head + "    Left = '8'\n" + tail, "3:12: 'Left' of TLabel 'Label1' expects an integer, found a string"},
        {head + "    Enabled = 'False'\n" + tail,
            "3:15: 'Enabled' of TLabel 'Label1' expects True or False, found a string"},
        {head + "    WordWrap = Yes\n" + tail,
            "3:16: 'WordWrap' of TLabel 'Label1' expects True or False, found the identifier 'Yes'"},
        {head + "    Font.Color = clred\n" + tail,
            "3:18: 'Font.Color' of TLabel 'Label1' expects one of clBlack, clMaroon, clGreen, clOlive, clNavy, "
            "clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, "
            "clWindow, clWindowText, clBtnFace, clBtnText, found the identifier 'clred'"},
        {head + "    Font.Charset = RUSSIAN\n" + tail,
            "3:20: 'Font.Charset' of TLabel 'Label1' expects one of ANSI_CHARSET, "
            "DEFAULT_CHARSET, RUSSIAN_CHARSET, found the identifier 'RUSSIAN'"},
        {head + "    Font.Style = [fsBold, fsBlod]\n" + tail,
            "3:27: 'Font.Style' of TLabel 'Label1' expects one of fsBold, fsItalic, "
            "fsUnderline, fsStrikeOut, found the identifier 'fsBlod'"},
        {head + "    Font.Style = fsBold\n" + tail,
            "3:18: 'Font.Style' of TLabel 'Label1' expects a set of TFontStyles, as "
            "[a, b], found the identifier 'fsBold'"},
        {head + "  end\n  object R: TRadioGroup\n    Items.Strings = ('1' 2)\n" + tail,
            "5:26: 'Items.Strings' of TRadioGroup 'R' expects a list of strings, found the integer 2 in it"},
        {head + "  end\n  object B: TButton\n    OnClick = Nope\n" + tail,
            "5:15: TTestForm has no handler 'Nope' for OnClick of TButton 'B'"},
        {head + "  end\n  object B: TButton\n    OnClick = 'ButtonClick'\n" + tail,
            "5:15: OnClick of TButton 'B' expects the name of a handler, found a string"},
        {head + "  end\n  object Label1: TButton\n  end\nend\n", "4:10: duplicate name 'Label1', first used at 2:10"},
        // The form's own name again.
        {head + "  end\n  object Form: TButton\n  end\nend\n", "4:10: duplicate name 'Form', first used at 1:8"},
        {"object Form: TForm2\nend\n", "1:14: the description is of class 'TForm2', but the form is a TTestForm"},
        {"object Form: TTestForm\nend\n", "1:1: the field 'Label1' of TTestForm has no component in the description"},
        {"object Form: TTestForm\n  object Label1: TButton\n" + tail,
            "2:10: 'Label1' is a TButton, but the field 'Label1' of TTestForm needs a TLabel"},
        {head + "    FocusControl = Nope\n" + tail,
            "3:20: unknown component 'Nope' for 'FocusControl' of TLabel 'Label1'"},
        {head + "    object X: TButton\n    end\n" + tail, "3:5: TLabel 'Label1' cannot hold other controls"},
        {head + "  end\n  object R: TRadioGroup\n    ItemIndex = 5\n    Items.Strings = ('1' '2' '3' '4' '5')\n" + tail,
            "5:5: TRadioGroup 'R': ItemIndex 5 is out of range: the group has 5 items, so -1 to 4"},
        // A name too long to quote whole.
        {head + "    " + std::string(100000, 'P') + " = 1\n" + tail,
            "3:5: unknown property '" + std::string(60, 'P') + "…' of TLabel 'Label1'"},
        // Names that a list gives, checked once the form has loaded.
        {head + "  end\n  object Row: TRadioGroup\n    DescribedBy = ('Nobody')\n" + tail,
            "5:5: TRadioGroup 'Row': DescribedBy names no control 'Nobody'"},
        {"object Form: TTestForm\n  StatusControls = ('Nobody')\n  object Label1: TLabel\n" + tail,
            "2:3: TTestForm 'Form': StatusControls names no control 'Nobody'"},
        {head + "    DescribedBy = ('" + std::string(1000, 'N') + "')\n" + tail,
            "3:5: TLabel 'Label1': DescribedBy names no control '" + std::string(60, 'N') + "…'"},
        {"object Form: TTestForm\n  StatusControls = ('Label1' '" + std::string(1000, 'N')
                + "')\n  object Label1: TLabel\n" + tail,
            "2:3: TTestForm 'Form': StatusControls names no control '" + std::string(60, 'N') + "…'"},
    };
    for (const auto& [text, error] : cases) {
        // A new form for each text, so components made before a failure can't turn up as
        // duplicates in the next case.
        TTestForm form;
        CHECK_EQ(Loading(form, text), "test.form:" + error);
    }
}

// Every integer property holds what the components can reckon with: its
// bounds load, one past them is refused where it is written.
TEST(integersWithinTheirRanges)
{
    struct Case {
        // The owner is "form", "label" or "group" and picks the description the property is
        // written into below.
        std::string owner, property;
        // Kept in 64 bits so that values past the 32-bit range reach the description unchanged.
        std::int64_t value;
        std::string range; // empty when the value loads
    };
    std::vector<Case> cases;
    // Makes four cases from one range. For Columns, 1 to 16, they are 0 (refused), 1 (loads), 16
    // (loads) and 17 (refused), and both refusals must quote "1 to 16".
    const auto bounds = [&](const char* owner, const char* property, std::int64_t min, std::int64_t max) {
        const std::string range = std::to_string(min) + " to " + std::to_string(max);
        cases.push_back({owner, property, min - 1, range});
        cases.push_back({owner, property, min, ""});
        cases.push_back({owner, property, max, ""});
        cases.push_back({owner, property, max + 1, range});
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
    // Not made with bounds, because the upper end can't load here: 32767 is within the property's
    // range, but the group below has five items, and an index past 4 is refused for that reason
    // instead.
    cases.push_back({"group", "ItemIndex", -2, "-1 to 32767"});
    cases.push_back({"group", "ItemIndex", -1, ""});
    cases.push_back({"group", "ItemIndex", 32768, "-1 to 32767"});
    // Values a wider reckoning would overflow with.
    cases.push_back({"label", "Font.Height", -2147483648LL, "-1000 to 1000"});
    cases.push_back({"label", "Font.Height", 30000000, "-1000 to 1000"});
    cases.push_back({"label", "Top", 2147483647, "-32768 to 32767"});
    cases.push_back({"label", "Left", -2147483648LL, "-32768 to 32767"});
    cases.push_back({"form", "Left", 2147483647, "-32768 to 32767"});
    // The largest 64-bit integer still parses as a number, so the refusal has to come from the
    // range check and not from the syntax.
    cases.push_back({"label", "Width", 9223372036854775807LL, "0 to 32767"});

    for (const Case& c : cases) {
        const std::string assignment = c.property + " = " + std::to_string(c.value);
        // Used to work out where the value starts: the indent, the name and " = " come before it.
        // For Left on the form that is 2 + 4 + 3 characters, so the value is at column 10, which
        // is the length plus 6. Inside a child object the indent is two wider, so it is the length
        // plus 8.
        const int column = int(c.property.size());
        std::string text = "object Form: TTestForm\n";
        std::string where;
        if (c.owner == "form") {
            text += "  " + assignment + "\n  object Label1: TLabel\n  end\n";
            where = "2:" + std::to_string(column + 6);
        } else if (c.owner == "label") {
            text += "  object Label1: TLabel\n    Caption = 'Текст'\n    " + assignment + "\n  end\n";
            where = "4:" + std::to_string(column + 8);
        } else {
            text += "  object Label1: TLabel\n  end\n  object R: TRadioGroup\n"
                    "    Items.Strings = ('1' '2' '3' '4' '5')\n    "
                + assignment + "\n  end\n";
            where = "6:" + std::to_string(column + 8);
        }
        text += "end\n";
        const std::string name = c.owner == "form" ? "TTestForm 'Form'"
            : c.owner == "label"                   ? "TLabel 'Label1'"
                                                   : "TRadioGroup 'R'";
        TTestForm form;
        // An empty range means the value must load. Otherwise the whole message is compared: Left
        // = -32769 on the label must give "test.form:4:12: -32769 is out of range for 'Left' of
        // TLabel 'Label1', which takes -32768 to 32767".
        CHECK_EQ(Loading(form, text),
            c.range.empty() ? std::string("loaded")
                            : "test.form:" + where + ": " + std::to_string(c.value) + " is out of range for '"
                    + c.property + "' of " + name + ", which takes " + c.range);
    }
}

// Like the keywords, the booleans are read in any case; nothing else is.
TEST(booleansInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"True", true},
        {"false", false},
        {"TRUE", true},
        {"fAlSe", false},
    };
    for (const auto& [value, wordWrap] : cases) {
        // The property is set twice, first to each boolean in turn. One of the two rounds starts
        // from the opposite value, so a spelling that was accepted but ignored would show,
        // whatever the default is.
        for (const bool before : {false, true}) {
            TTestForm form;
            const std::string text = std::string("object Form: TTestForm\n  object Label1: TLabel\n    WordWrap = ")
                + (before ? "True" : "False") + "\n    WordWrap = " + value + "\n  end\nend\n";
            CHECK_EQ(Loading(form, text), std::string("loaded"));
            // Both sides begin with the spelling under test, so a mismatch says which one it was.
            // A missing label counts as not wrapping instead of being followed.
            CHECK_EQ(value + std::string(form.Label1 && form.Label1->WordWrap() ? ": wraps" : ": does not wrap"),
                value + std::string(wordWrap ? ": wraps" : ": does not wrap"));
        }
    }
}

// The limit holds for the description's bytes, a byte order mark among them:
// a longer one is refused, never cut at the limit and read. The widget set
// reads no more than it is asked for.
TEST(descriptionAtTheLimit)
{
    struct Case {
        const char* name;
        std::string start;
        // The size of the whole text in bytes, with the start included.
        std::size_t size;
        bool loads;
    };
    const std::size_t limit = form::MaxSourceBytes;
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"at the limit", "", limit, true},
        {"one byte over", "", limit + 1, false},
        {"far over", "", 2 * limit, false},
        {"with a byte order mark, at the limit", bom, limit, true},
        {"with a byte order mark, one byte over", bom, limit + 1, false},
    };
    for (const Case& c : cases) {
        // Blanks after the form: whatever part of them is cut off, the rest reads as the same form.
        std::string text = c.start + "object Form: TTestForm\n  object Label1: TLabel\n  end\nend\n";
        // The text already holds the mark, so its three bytes use up part of the size. The
        // subtraction is unsigned and needs a size larger than the text written so far.
        text += std::string(c.size - text.size(), ' ');
        // Replaces the text of the round before under the same name.
        Widgets().resources[":/big.form"] = text;
        TTestForm form;
        std::string seen = "loaded";
        try {
            // The second argument is the name the resource is looked up by, the third the name
            // errors show. That is why the message below begins with "big.form" and not with
            // ":/big.form".
            form::LoadForm(form, ":/big.form", "big.form");
        } catch (const form::LoadError& failure) {
            seen = failure.what();
        }
        CHECK_EQ(c.name + (": " + seen),
            c.name
                + std::string(c.loads ? ": loaded" : ": big.form:1:1: the description is longer than 1048576 bytes"));
    }
    // The widget set outlives this test, so the entry would otherwise stay for the tests that run
    // later.
    Widgets().resources.erase(":/big.form");
}

TEST(aMissingDescriptionIsReported)
{
    TTestForm form;
    std::string seen = "loaded";
    try {
        // Nothing is stored under this name, so the read itself fails. There is no text to point
        // into, and the error is placed at 1:1.
        form::LoadForm(form, ":/no/such.form", "resources/such.form");
    } catch (const form::LoadError& failure) {
        seen = failure.what();
    }
    // The widget set's own reason after the loader's words.
    CHECK_EQ(seen, std::string("resources/such.form:1:1: cannot read the form description: No such file or directory"));
}

TEST(everyKindOfValueLoads)
{
    TTestForm form;
    // The order inside the text matters. The form's font comes before the label that changes parts
    // of it, FocusControl names Row before Row is declared, and ItemIndex comes before the items
    // it points into. The raw string keeps the quotes and line ends as they are written.
    CHECK_EQ(Loading(form, R"(object Form: TTestForm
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
)"),
        std::string("loaded"));
    CHECK_EQ(form.Name(), std::string("Form"));
    // Joined from three pieces over two lines: the doubled quote gives one apostrophe, and #1055
    // is the letter П.
    CHECK_EQ(form.Caption(), std::string("It's Пример"));
    CHECK_EQ(NativeOf(form).caption, form.Caption());
    CHECK_EQ(form.Font()->Height(), -16);
    CHECK_EQ(int(form.Font()->Style()), int(Graphics::fsBold));

    CHECK(form.Label1 != nullptr);
    if (!form.Label1)
        return;
    CHECK_EQ(form.Label1->Caption(), std::string("Текст"));
    CHECK_EQ(form.Label1->Left(), 4);
    // Written as $10, which is hexadecimal for 16.
    CHECK_EQ(form.Label1->Top(), 16);
    // Setting a part of its own font detaches the label from the form's font.
    CHECK(!form.Label1->ParentFont());
    // The form's font is bold, so the empty set has to clear the style and not just leave it
    // alone.
    CHECK_EQ(int(form.Label1->Font()->Style()), 0);
    CHECK_EQ(form.Label1->Font()->Height(), -16); // the rest of the form's font stays
    CHECK_EQ(int(form.Label1->Font()->Color()), int(Graphics::clRed));

    // TTestForm has no field for Row or Button, so they are looked up by name and then cast to
    // their class.
    auto* row = As<TRadioGroup>(form.FindComponent("Row"));
    CHECK(row != nullptr);
    if (!row)
        return;
    CHECK(form.Label1->FocusControl() == row);
    // The link must have reached the native label too, as the very native object that belongs to
    // Row.
    CHECK(NativeOf(*form.Label1).focusControl == &row->Native());
    CHECK_EQ(row->ItemIndex(), 2); // set before its items, kept
    CHECK_EQ(NativeOf(*row).shownChosen, 2);
    CHECK(!row->Enabled());

    auto* button = As<TButton>(form.FindComponent("Button"));
    CHECK(button != nullptr);
    if (!button)
        return;
    // Goes in through the native button, as a user's click does, so the count checks the whole way
    // from the control to the form's handler.
    NativeOf(*button).Click();
    CHECK_EQ(form.clicks, 1);
}

int main(int argc, char** argv)
{
    // Built before the tests and alive until they are done, since they make forms and use the
    // running widget set.
    TApplication application;
    Widgets().programFileName = "tst_formreader";
    return check::RunAll(argc, argv);
}
