/*
 * Drives the component classes through a recording widget set and compares what they hold with
 * what reached the native side. Small tests build their own TForm or a Row, while tests of the
 * whole program go through Window(), which resets the one Form1 that main creates and shows before
 * the run. A test changes a component or acts on its native counterpart through NativeOf, then
 * checks events, properties and recorded native state. Widgets(), Form1 and Score outlive each
 * test, so palette colours, flags and the message hook must be put back by the test that changes
 * them.
 */
#include "Check.h"
#include "RecordingWidgetSet.h"
#include "Unit1Form.h"

#include "FormLoader.h"
#include "ShowMessage.h"
#include "TApplication.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"
#include "Unit1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>

// The component layer's rules, with no toolkit and no display: the
// recording widget set stands for the platform, and the test acts through
// it as a user would.

using namespace recording;

// Writes position then size, so the first cell of a row prints as 8,14 43x15.
std::ostream& operator<<(std::ostream& out, const TRect& r)
{
    return out << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height;
}
std::ostream& operator<<(std::ostream& out, const TSize& s) { return out << s.width << 'x' << s.height; }

namespace {

// Cuts at whitespace, with runs of blanks counting as one gap. An empty text gives no parts, so a
// case whose steps are "" runs no step and checks the starting state.
std::vector<std::string> Split(const std::string& text)
{
    std::istringstream words(text);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    return parts;
}

// A form with one row of five items, its OnClick seen.
struct Row {
    // The form must stay declared before the group, because members are initialised in declaration
    // order and the group's initialiser takes the form's address. The group is created with the
    // form as its owner, and Row itself does not delete it.
    TForm form;
    TRadioGroup* group = new TRadioGroup(&form);
    std::vector<int> seen; // ItemIndex as each OnClick saw it

    // OnClick is attached after the items are filled, so the log starts with what a test does to a
    // finished row. The handler captures this, so a Row has to stay where it was built; a copy's
    // handler would write into the first Row's log.
    Row()
    {
        group->SetParent(&form);
        group->SetBounds(8, 8, 225, 33);
        group->SetColumns(5);
        group->Items()->SetStrings({"1", "2", "3", "4", "5"});
        // The index is read from the sender during the event, not afterwards, so a row that raised
        // OnClick before storing its new choice would log the old number.
        group->OnClick = [this](TObject* sender) { seen.push_back(static_cast<TRadioGroup*>(sender)->ItemIndex()); };
        form.Show();
    }
    // Each call looks the native group up again and returns a reference, so tests act on and
    // inspect the same recorded object.
    RadioGroup& native() { return NativeOf(*group); }
};

TForm1& Window()
{
    // The program's window, made the way the program makes it; each test starts it afresh with the repeat button.
    NativeOf(*Form1->Button1).Click();
    // The flag belongs to the recorded form, which is shared between tests. It is cleared so that
    // a later check that the window stayed open cannot fail because of an earlier press of the
    // exit button.
    NativeOf(*Form1).closed = false;
    return *Form1;
}

// Order matters: scoring uses the position as the row number, so row 3 in a step is index 2 here.
std::vector<TRadioGroup*> RowsOf(TForm1& form)
{
    return {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup4};
}

// Puts the panel text and the four enabled flags in one string, so a single comparison covers them
// all. With an empty panel and only the first row enabled it gives " | on off off off".
std::string Shown(TForm1& form)
{
    std::string state = form.Panel1->Caption() + " |";
    for (TRadioGroup* row : RowsOf(form))
        state += row->Enabled() ? " on" : " off";
    return state;
}

} // namespace

// Steps: "sN" sets ItemIndex to N, "cN" clicks item N, "aN" chooses it from
// outside the screen, "d"/"e" disable and enable the row.
TEST(onClickFollowsTheChoice)
{
    struct Case {
        const char* name;
        const char* steps;
        std::vector<int> events;
        int itemIndex;
    };
    // An event is expected only when the index really moves to an item: "s2 s2" logs a single 2,
    // and clearing with -1 logs nothing. Clearing does forget the old choice, so "c1 s-1 c1" logs
    // 1 twice. An index past the end is brought down to the last item, so 9 becomes 4 in a row of
    // five. Disabling stops the user's routes, "c" and "a", but not SetItemIndex.
    const Case cases[] = {
        {"nothing chosen at first", "", {}, -1},
        {"program sets an item", "s2", {2}, 2},
        {"program sets the same item again", "s2 s2", {2}, 2},
        {"clearing raises nothing", "s2 s-1", {2}, -1},
        {"clearing an empty row", "s-1", {}, -1},
        {"beyond the items is the last", "s9", {4}, 4},
        {"user chooses", "c3", {3}, 3},
        {"user re-chooses the chosen item", "c3 c3", {3}, 3},
        {"user after the program", "s1 c1 c2", {1, 2}, 2},
        {"the cleared item counts again", "c1 s-1 c1", {1, 1}, 1},
        {"a disabled row takes no choice", "c1 d c3", {1}, 1},
        {"enabled again it does", "c1 d c3 e c3", {1, 3}, 3},
        {"nor from outside the screen", "c1 d a3", {1}, 1},
        {"nor before it was ever answered", "d a2", {}, -1},
        {"the program chooses in a disabled row", "d s2", {2}, 2},
    };
    for (const Case& c : cases) {
        Row row;
        for (const std::string& step : Split(c.steps)) {
            // The steps "d" and "e" carry no number and get an unused 0, since std::stoi would
            // throw on an empty string. A sign is read along with the digits, so "s-1" gives -1.
            const int n = step.size() > 1 ? std::stoi(step.substr(1)) : 0;
            switch (step[0]) {
            case 's': row.group->SetItemIndex(n); break;
            case 'c': row.native().Click(n); break;
            case 'a': row.native().Choose(n); break;
            case 'd': row.group->SetEnabled(false); break;
            case 'e': row.group->SetEnabled(true); break;
            }
        }
        // The case name is joined to both sides, so a failed comparison names its case. The inner
        // parentheses are needed: without them two character pointers would be added, which does
        // not compile.
        CHECK_EQ(c.name + (": " + check::Show(row.seen)), c.name + (": " + check::Show(c.events)));
        CHECK_EQ(row.group->ItemIndex(), c.itemIndex);
        // What the row shows is what it holds, whatever the toolkit did on the click.
        CHECK_EQ(row.native().shownChosen, c.itemIndex);
        // A row with nothing chosen still needs one item that Tab can reach, so index -1 maps to
        // item 0; a chosen item 3 is its own tab item.
        CHECK_EQ(row.native().tabItem, std::max(c.itemIndex, 0));
    }
}

// Counts the calls that reach the native row. The second SetEnabled(false) must stop in the
// component, so the count stays at 1 and becomes 2 only when the row is enabled again.
TEST(enabledChangesOnlyOnAChange)
{
    Row row;
    row.group->SetItemIndex(1);
    row.group->SetEnabled(false);
    row.group->SetEnabled(false);
    CHECK_EQ(row.native().enabledCalls, 1);
    CHECK(!row.native().enabled);
    CHECK_EQ(row.native().shownChosen, 1); // greyed, the choice still shown
    row.group->SetEnabled(true);
    CHECK_EQ(row.native().enabledCalls, 2);
}

// The row wraps at both ends. From item 4, one step forward lands on 0, one step back returns to 4
// and another reaches 3. Each move also chooses and raises OnClick. The first 4 in the expected
// log comes from SetItemIndex, not from an arrow.
TEST(arrowsMoveAroundTheRowAndChoose)
{
    Row row;
    row.group->SetItemIndex(4);
    row.native().Focus(4);
    row.native().Arrow(+1);
    CHECK_EQ(row.group->ItemIndex(), 0);
    CHECK_EQ(row.native().FocusedPart(), 0);
    row.native().Arrow(-1);
    row.native().Arrow(-1);
    CHECK_EQ(row.group->ItemIndex(), 3);
    CHECK_EQ(row.seen, (std::vector<int>{4, 0, 4, 3}));
}

TEST(itemsAreLaidOutInColumns)
{
    struct Case {
        int columns, height;
        std::vector<TRect> cells;
    };
    // The figures follow from a 225 px wide group with 215 px shared by the columns: 215 / 5 is
    // 43, and 215 / 2 is 107 with the odd pixel unused. Items fill downwards first, so five items
    // in two columns stand three and two. At height 80, 62 px are shared by three lines of 20, and
    // 1 px of the remaining 2 moves the top from 14 to 15. Eight columns for five items give the
    // same cells as five columns.
    const Case cases[] = {
        // The window's text height from the form, 13 px: the form's own layout.
        {5, 33, {{8, 14, 43, 15}, {51, 14, 43, 15}, {94, 14, 43, 15}, {137, 14, 43, 15}, {180, 14, 43, 15}}},
        // Three a column, 20 px each, the 2 px left over shared above and below.
        {2, 80, {{8, 15, 107, 20}, {8, 35, 107, 20}, {8, 55, 107, 20}, {115, 15, 107, 20}, {115, 35, 107, 20}}},
        {8, 33, {{8, 14, 43, 15}, {51, 14, 43, 15}, {94, 14, 43, 15}, {137, 14, 43, 15}, {180, 14, 43, 15}}},
    };
    for (const Case& c : cases) {
        Row row;
        row.group->SetColumns(c.columns);
        row.group->SetBounds(8, 8, 225, c.height);
        CHECK_EQ(check::Show(row.native().itemBounds.size()), check::Show(c.cells.size()));
        // Bounded by both lists, so a wrong number of cells fails the size check above without
        // indexing past the end of the shorter one.
        for (std::size_t i = 0; i < c.cells.size() && i < row.native().itemBounds.size(); ++i) {
            const TRect seen = row.native().itemBounds[i];
            const TRect wanted = c.cells[i];
            CHECK_EQ(check::Show(std::vector{seen.left, seen.top, seen.width, seen.height}),
                check::Show(std::vector{wanted.left, wanted.top, wanted.width, wanted.height}));
        }
    }
}

// The chain also holds parts that are not tab stops, which is why it is filtered before the names
// are compared, while its full length is compared with the order given to the native form. Rows 2
// to 4 are expected in the list although the repeat button leaves them disabled, so being a tab
// stop does not depend on being enabled.
TEST(tabReachesTheChosenItemsInTabOrderThenTheButtons)
{
    TForm1& form = Window();
    const std::vector<std::pair<TControl*, int>> chain = form.TabChain();
    std::vector<std::string> names;
    for (const auto& [control, part] : chain) {
        if (control->IsTabStop(part))
            names.push_back(control->Name() + ":" + std::to_string(part));
    }
    CHECK_EQ(names,
        (std::vector<std::string>{
            "RadioGroup1:0", "RadioGroup2:0", "RadioGroup3:0", "RadioGroup4:0", "BitBtn1:0", "Button1:0"}));
    // Only the lengths are compared here; the order itself is checked through the names above.
    CHECK_EQ(NativeOf(form).tabOrder.size(), chain.size());
    // With nothing chosen no row takes the focus when the window opens.
    CHECK(NativeOf(form).focus == &form.BitBtn1->Native());
}

TEST(disablingTheFocusedControlPassesTheFocusOn)
{
    struct Case {
        const char* name;
        int focusedRow; // 0, 1, or 2 for the button
        std::vector<int> disable; // rows and the button, in this order
        const char* focus; // where it is then
    };
    // The disabling order is part of the case. In the second one B goes first, while A still has
    // the focus, so disabling A must skip B and reach C directly; the other way round the focus
    // would merely move twice. From the last control the search wraps to A and lands on A's chosen
    // item, 2, not on its first.
    const Case cases[] = {
        {"to the next row's tab item", 0, {0}, "B:1"},
        {"past a disabled row", 0, {1, 0}, "C:0"},
        {"round from the last", 2, {2}, "A:2"},
        {"not when the focus is elsewhere", 1, {0}, "B:1"},
    };
    for (const Case& c : cases) {
        TForm form;
        auto* a = new TRadioGroup(&form);
        auto* b = new TRadioGroup(&form);
        auto* button = new TButton(&form);
        a->SetName("A");
        b->SetName("B");
        button->SetName("C");
        int order = 0;
        // The list type is spelled out because the pointers have different classes, and a plain
        // braced list of them has no common element type to deduce.
        for (TControl* control : std::initializer_list<TControl*>{a, b, button}) {
            control->SetParent(&form);
            control->SetTabOrder(order++);
        }
        for (TRadioGroup* row : {a, b})
            row->Items()->SetStrings({"1", "2", "3"});
        a->SetItemIndex(2);
        b->SetItemIndex(1);
        form.Show();
        TControl* controls[] = {a, b, button};
        TControl* focused = controls[c.focusedRow];
        // The focus is put on the item each row has chosen, 2 in A and 1 in B, and on part 0 of
        // the button. These numbers must match the SetItemIndex calls above.
        focused->Native().Focus(focused == a ? 2 : focused == b ? 1 : 0);
        for (const int i : c.disable)
            controls[i]->SetEnabled(false);
        Form& window = NativeOf(form);
        // Stays "none" if the focus ended on no control of the form, so a lost focus shows up in
        // the failed comparison instead of passing unnoticed.
        std::string seen = "none";
        for (TControl* control : controls) {
            if (window.focus == &control->Native())
                seen = control->Name() + ":" + std::to_string(window.focusPart);
        }
        CHECK_EQ(c.name + (": " + seen), c.name + (": " + std::string(c.focus)));
    }
}

TEST(acceleratorLettersPressTheirButton)
{
    struct Case {
        const char* caption;
        char32_t letter;
        bool enabled;
        bool pressed;
    };
    // The letter after a single & is the accelerator, matched in either case and also inside a
    // word, as Х is in "Вы&ход". A doubled && is a literal ampersand and marks nothing. A disabled
    // button is not pressed, and PressAcceleratorKey must report that with false.
    const Case cases[] = {
        {"&Выход", U'в', true, true},
        {"&Выход", U'В', true, true},
        {"&Выход", U'ы', true, false},
        {"Вы&ход", U'Х', true, true},
        {"&&Выход", U'в', true, false},
        {"&Выход", U'в', false, false},
        {"&Exit", U'e', true, true},
    };
    for (const Case& c : cases) {
        TForm form;
        auto* button = new TButton(&form);
        button->SetParent(&form);
        button->SetCaption(c.caption);
        button->SetEnabled(c.enabled);
        int clicks = 0;
        button->OnClick = [&clicks](TObject*) { ++clicks; };
        // The return value and the click count are checked separately, because a key could be
        // reported as handled without the button's OnClick having run, or the reverse.
        CHECK_EQ(form.PressAcceleratorKey(c.letter), c.pressed);
        CHECK_EQ(std::string(c.caption) + (clicks ? " pressed" : " not pressed"),
            std::string(c.caption) + (c.pressed ? " pressed" : " not pressed"));
    }
}

// One key handler for every platform: Alt and a letter press its button
// wherever the focus is, the bare letter only while a button or an item has
// it; letters are the form's alone, the arrows only where a row takes them,
// Enter only where a button has the focus, and only once while held.
TEST(theFormDecidesItsKeys)
{
    struct Case {
        const char* what;
        const char* focus; // "button", "item" or "none"
        TKeyPress key;
        bool taken;
        bool pressed;
    };
    // Taken and pressed are independent. A bare letter or digit is taken even when it presses
    // nothing, so the platform does not get to act on it, while a sign such as + is left alone. A
    // repeated Enter on the button is taken as well but must not click a second time.
    const Case cases[] = {
        {"Alt+В on the item", "item", {TKeyPress::Character, U'в', true}, true, true},
        {"Alt+В with no focus", "none", {TKeyPress::Character, U'В', true}, true, true},
        {"В on the button", "button", {TKeyPress::Character, U'в', false}, true, true},
        {"В on the item", "item", {TKeyPress::Character, U'В', false}, true, true},
        {"В with no focus: kept from the platform", "none", {TKeyPress::Character, U'в', false}, true, false},
        {"another letter", "button", {TKeyPress::Character, U'q', false}, true, false},
        {"a digit", "none", {TKeyPress::Character, U'7', false}, true, false},
        {"a sign is left to the platform", "none", {TKeyPress::Character, U'+', false}, false, false},
        {"Right on the item", "item", {TKeyPress::Right}, true, false},
        {"Right on the button", "button", {TKeyPress::Right}, false, false},
        {"Enter on the button", "button", {TKeyPress::Enter}, true, true},
        {"Enter held down presses nothing again", "button", {TKeyPress::Enter, 0, false, true}, true, false},
        {"Enter on the item is the platform's", "item", {TKeyPress::Enter}, false, false},
    };
    for (const Case& c : cases) {
        Row row;
        auto* exit = new TButton(&row.form);
        exit->SetParent(&row.form);
        exit->SetCaption("&Выход");
        int clicks = 0;
        exit->OnClick = [&clicks](TObject*) { ++clicks; };
        // Row has already shown its form, which may have placed the focus somewhere. Clearing it
        // gives the "none" cases a true start; the other cases then set their own focus.
        NativeOf(row.form).focus = nullptr;
        if (std::string(c.focus) == "button")
            exit->Native().Focus(0);
        else if (std::string(c.focus) == "item")
            row.native().Focus(2);
        const bool taken = row.form.KeyPressed(c.key);
        CHECK_EQ(std::string(c.what) + (taken ? ": taken" : ": left"),
            std::string(c.what) + (c.taken ? ": taken" : ": left"));
        CHECK_EQ(std::string(c.what) + (clicks ? ": pressed" : ": not pressed"),
            std::string(c.what) + (c.pressed ? ": pressed" : ": not pressed"));
    }
}

// No OnClick is assigned, so both the glyph and the closing must come from SetKind(bkClose) alone.
TEST(theExitButtonClosesItsWindow)
{
    TForm form;
    auto* exit = new TBitBtn(&form);
    exit->SetParent(&form);
    exit->SetKind(TBitBtn::bkClose);
    CHECK(NativeOf(*exit).glyph == TGlyph::Close);
    form.Show();
    NativeOf(*exit).Click();
    CHECK(NativeOf(form).closed);
}

// Steps: "k=r" chooses rating r (1 to 5) in row k; "R" presses the repeat button.
TEST(scoring)
{
    struct Case {
        const char* steps;
        std::vector<int> scores; // Score after each step
        const char* behindBox; // the panel and the rows while the end message is open
        const char* panel;
        std::vector<int> itemIndex;
        std::vector<bool> enabled;
    };
    // Once the fourth row is answered and the message is gone, all rows are disabled. After the
    // repeat button only the first is enabled, and the others open one by one as answers come in:
    // with rows 1 and 2 answered, row 3 is enabled and row 4 is not.
    const std::vector<bool> finished{false, false, false, false}, ready{true, false, false, false};
    // The score is the sum of the ratings, and a changed answer replaces its old rating: in "1=5
    // 2=5 3=5 1=1 4=1" the score goes 15, then 15 - 5 + 1 = 11, then 12. Repeating the same answer
    // adds nothing. The verdict changes between 9 and 10 and between 15 and 16, and the cases
    // stand on both sides of each edge. The panel shows the verdict while the message is open and
    // the score once it is closed.
    const Case cases[] = {
        {"1=1 2=1 3=1 4=1", {1, 2, 3, 4}, "Вы пессимист | on on on on", "4", {0, 0, 0, 0}, finished},
        {"1=5 2=5 3=5 4=5", {5, 10, 15, 20}, "Вы оптимист | on on on on", "20", {4, 4, 4, 4}, finished},
        {"1=1 2=1 3=2 4=5", {1, 2, 4, 9}, "Вы пессимист | on on on on", "9", {0, 0, 1, 4}, finished},
        {"1=1 2=1 3=3 4=5", {1, 2, 5, 10}, "Вы реалист | on on on on", "10", {0, 0, 2, 4}, finished},
        {"1=5 2=5 3=4 4=1", {5, 10, 14, 15}, "Вы реалист | on on on on", "15", {4, 4, 3, 0}, finished},
        {"1=5 2=5 3=5 4=1", {5, 10, 15, 16}, "Вы оптимист | on on on on", "16", {4, 4, 4, 0}, finished},
        {"1=3 2=2 2=4 3=3 4=3", {3, 5, 7, 10, 13}, "Вы реалист | on on on on", "13", {2, 3, 2, 2}, finished},
        {"1=5 2=5 3=5 1=1 4=1", {5, 10, 15, 11, 12}, "Вы реалист | on on on on", "12", {0, 4, 4, 0}, finished},
        {"1=3 1=3 2=2 2=2", {3, 3, 5, 5}, "", "", {2, 1, -1, -1}, {true, true, true, false}},
        {"1=3 2=4 3=1 R", {3, 7, 8, 0}, "", "", {-1, -1, -1, -1}, ready},
        {"R", {0}, "", "", {-1, -1, -1, -1}, ready},
        {"1=2 2=4 3=3 4=5 R 1=2 2=4 3=3 4=5", {2, 6, 9, 14, 0, 2, 6, 9, 14}, "Вы реалист | on on on on", "14",
            {1, 3, 2, 4}, finished},
    };
    for (const Case& c : cases) {
        TForm1& form = Window();
        const std::vector<TRadioGroup*> rows = RowsOf(form);
        std::vector<int> scores;
        std::string behindBox;
        // The hook runs inside the click that ends the test, the only moment when the verdict is
        // on the panel and the rows are still enabled. In cases that stop before the fourth row it
        // does not run, so behindBox stays empty as expected.
        Widgets().whileBoxIsOpen = [&](const TMessage& message) {
            CHECK_EQ(message.text, std::string("Конец теста"));
            behindBox = Shown(form);
        };
        for (const std::string& step : Split(c.steps)) {
            // Steps other than "R" are read by position: "3=4" gives row index 2 and item index 3,
            // since ratings count from 1 and items from 0.
            if (step == "R")
                NativeOf(*form.Button1).Click();
            else
                NativeOf(*rows[std::size_t(step[0] - '1')]).Click(step[2] - '1');
            // The click returns after the message has closed, so this is the score that remains
            // after the whole step, not one seen part way through.
            scores.push_back(Score);
        }
        // The hook refers to local variables of this loop, so it must be dropped before they go
        // out of scope; a later message would otherwise write to dead objects.
        Widgets().whileBoxIsOpen = nullptr;
        const std::string name = c.steps;
        CHECK_EQ(name + ": " + check::Show(scores), name + ": " + check::Show(c.scores));
        CHECK_EQ(name + ": " + behindBox, name + ": " + c.behindBox);
        CHECK_EQ(name + ": " + form.Panel1->Caption(), name + ": " + c.panel);
        std::vector<int> itemIndex;
        std::vector<bool> enabled;
        for (TRadioGroup* row : rows) {
            itemIndex.push_back(row->ItemIndex());
            enabled.push_back(row->Enabled());
            // The component and its native row are compared with each other as well as with the
            // table, so a change made on only one side is caught.
            CHECK_EQ(NativeOf(*row).enabled, row->Enabled());
            CHECK_EQ(NativeOf(*row).shownChosen, row->ItemIndex());
        }
        CHECK_EQ(name + ": " + check::Show(itemIndex), name + ": " + check::Show(c.itemIndex));
        CHECK_EQ(name + ": " + check::Show(enabled), name + ": " + check::Show(c.enabled));
        CHECK_EQ(NativeOf(*form.Panel1).caption, form.Panel1->Caption());
    }
}

TEST(theEndMessage)
{
    TForm1& form = Window();
    // The recorder keeps messages from earlier tests, so the list is emptied first for the count
    // of one to mean this run. Item 2 in each row is rating 3, giving a score of 12 and the middle
    // verdict.
    Widgets().messages.clear();
    for (TRadioGroup* row : RowsOf(form))
        NativeOf(*row).Click(2);
    CHECK_EQ(Widgets().messages.size(), std::size_t(1));
    // The size check above reports a missing message but the test body goes on, and calling
    // front() on an empty vector is undefined.
    if (Widgets().messages.empty())
        return;
    const TMessage& message = Widgets().messages.front();
    CHECK_EQ(message.title, Application->Title());
    CHECK_EQ(message.text, std::string("Конец теста"));
    CHECK(message.owner == &form);
    // Heard with the status of the window behind it: the verdict.
    CHECK_EQ(message.description, std::string("Вы реалист"));
}

// While the box is open nothing reaches the window behind it: clicks,
// keys, accelerators, whatever sends them.
TEST(nothingActsBehindTheBox)
{
    TForm1& form = Window();
    std::string during;
    // Each action would leave a trace if it got through: the repeat button would reset the score,
    // the exit button or its letter would close the window, item 4 in row 1 would raise 16 to 17,
    // and the arrow would move row 4 off item 3. The focus is put on item 3 first so that the
    // arrow has a place to start from.
    Widgets().whileBoxIsOpen = [&](const TMessage&) {
        NativeOf(*form.Button1).Click();
        NativeOf(*form.BitBtn1).Click();
        NativeOf(*form.RadioGroup1).Click(4);
        form.RadioGroup4->Native().Focus(3);
        NativeOf(*form.RadioGroup4).Arrow(+1);
        form.PressAcceleratorKey(U'в');
        during = Shown(form) + " " + std::to_string(Score);
    };
    // Item 3 is rating 4, so four rows make 16, the lowest score with the best verdict. The last
    // click opens the message and runs the hook before it returns.
    for (TRadioGroup* row : RowsOf(form))
        NativeOf(*row).Click(3);
    Widgets().whileBoxIsOpen = nullptr;
    CHECK_EQ(during, std::string("Вы оптимист | on on on on 16"));
    CHECK_EQ(form.RadioGroup1->ItemIndex(), 3);
    CHECK_EQ(NativeOf(*form.RadioGroup1).shownChosen, 3);
    CHECK_EQ(form.RadioGroup4->ItemIndex(), 3);
    CHECK(!NativeOf(form).closed);
    CHECK_EQ(form.Panel1->Caption(), std::string("16"));
    // Once it is closed, the window takes input again.
    NativeOf(*form.Button1).Click();
    CHECK_EQ(form.Panel1->Caption(), std::string());
}

// The contrast ratios the colour rules go by, against the published formula
// worked out here with the library's power function: every level of a
// channel, alone and with the others, against black and white.
TEST(contrastRatiosFollowTheirFormula)
{
    // Undoes the sRGB curve for one channel: a straight line near black, a power above it. The
    // luminance below weights the three results, and the weights add up to 1, so white has
    // luminance 1 and its ratio to black is 1.05 / 0.05 = 21.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](TRgb rgb) {
        return 0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
    };
    const auto ratio = [&](TRgb a, TRgb b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const TRgb black{0, 0, 0}, white{255, 255, 255};
    int off = 0;
    std::string first;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop. Four colours against two backgrounds make 8 comparisons a level, 2048 in all.
    for (int level = 0; level < 256; ++level) {
        const auto v = std::uint8_t(level);
        for (const TRgb colour : {TRgb{v, 0, 0}, TRgb{0, v, 0}, TRgb{0, 0, v}, TRgb{v, v, v}}) {
            for (const TRgb against : {black, white}) {
                const double expected = ratio(colour, against), got = Graphics::Contrast(colour, against);
                // The tolerance is relative, since ratios run from 1 to 21. Only the first miss is
                // written out, with 17 significant digits so that two doubles that differ also
                // print differently; the rest are just counted.
                if (std::abs(got - expected) > 1e-12 * expected) {
                    if (off++ == 0)
                        first = (std::ostringstream() << std::setprecision(17)
                            << check::Show(std::vector{int(colour.red), int(colour.green), int(colour.blue)})
                            << ": " << got << " against " << expected).str();
                }
            }
        }
    }
    CHECK_EQ(off == 0 ? std::string("none off") : std::to_string(off) + " off, first " + first, std::string("none off"));
}

TEST(aFixedTextColourOnADarkFaceReadsWell)
{
    struct Case {
        const char* name;
        TRgb text, window;
        TColor color;
        bool kept;
    };
    const TRgb black{0, 0, 0}, light{240, 240, 240}, white{255, 255, 255}, dark{48, 48, 48};
    // A fixed colour is changed only where it reads badly. Pure red on the dark face of 48 has a
    // ratio of about 3.3, below 4.5, so it is lightened, while yellow has about 12 and stays. The
    // system colour stays as well, because it already follows the desktop's text.
    const Case cases[] = {
        {"light colours keep it", black, light, Graphics::clNavy, true},
        {"navy on dark is lightened", white, dark, Graphics::clNavy, false},
        {"red on dark is lightened", white, dark, Graphics::clRed, false},
        {"yellow on dark reads already", white, dark, Graphics::clYellow, true},
        {"a system colour is the desktop's pair", white, dark, Graphics::clBtnText, true},
    };
    recording::WidgetSet& widgets = Widgets();
    // The widget set is shared by all tests, so its three palette colours are kept here and
    // written back at the end.
    const TRgb savedText = widgets.windowText, savedWindow = widgets.window, savedFace = widgets.buttonFace;
    for (const Case& c : cases) {
        widgets.windowText = c.text;
        widgets.window = widgets.buttonFace = c.window;
        // The colour before any adjustment. Comparing it with the result of TextColorOn is how the
        // test tells a kept colour from a changed one.
        const TRgb set = Graphics::ColorToRgb(c.color, widgets.SystemColors());
        const TRgb shown = Graphics::TextColorOn(c.color, c.window, widgets.SystemColors());
        CHECK_EQ(std::string(c.name) + (shown == set ? ": kept" : ": changed"),
            std::string(c.name) + (c.kept ? ": kept" : ": changed"));
        if (!c.kept)
            CHECK(Graphics::Contrast(shown, c.window) >= 4.5);
        // A label in that colour on the form's face is shown so.
        TForm form;
        std::string colorName;
        // The form text needs the colour's name, so it is looked up by value in the same table of
        // keys. This takes the colour through the loader as well, not only through the direct call
        // above.
        for (const TEnumInfo::Key& key : Graphics::TColorInfo.keys) {
            if (key.value == c.color)
                colorName = key.name;
        }
        form::LoadFormText(form, "object F: TForm\n  object L: TLabel\n    Font.Color = " + colorName + "\n  end\nend\n",
            "test.form");
        const auto* label = As<TLabel>(form.FindComponent("L"));
        const std::optional<TRgb> text = NativeOf(*const_cast<TLabel*>(label)).text;
        CHECK_EQ(std::string(c.name) + ": " + (text ? check::Show(std::vector{int(text->red), int(text->green), int(text->blue)}) : "none"),
            std::string(c.name) + ": " + check::Show(std::vector{int(shown.red), int(shown.green), int(shown.blue)}));
    }
    // A darker colour of a hue becomes the lighter shade, so that the two still differ.
    widgets.windowText = white;
    widgets.window = widgets.buttonFace = dark;
    const TRgb blue = Graphics::TextColorOn(Graphics::clBlue, dark, widgets.SystemColors());
    const TRgb navy = Graphics::TextColorOn(Graphics::clNavy, dark, widgets.SystemColors());
    CHECK(Graphics::Contrast(navy, dark) >= 4.5 && Graphics::Contrast(blue, dark) >= 4.5);
    // The sum of the channels serves as a simple measure of lightness. Navy, the darker of the two
    // on a light face, must end up lighter than blue here.
    CHECK(navy.red + navy.green + navy.blue > blue.red + blue.green + blue.blue);
    widgets.windowText = savedText;
    widgets.window = savedWindow;
    widgets.buttonFace = savedFace;
}

// Desktops whose colours leave no lighter shade that reads, or whose text is
// its face: every text of the program's window, and every colour a form may
// set, still reads 4.5:1, and the palette's colours of one hue stay apart
// where the face leaves room.
TEST(everyTextReadsOnAHostilePalette)
{
    struct Palette {
        const char* name;
        TRgb text, face;
    };
    const Palette palettes[] = {
        {"white text on a red face", {255, 255, 255}, {255, 0, 0}},
        {"grey 129 on grey 128", {129, 129, 129}, {128, 128, 128}},
        {"black on black (or every alpha 0, which shows so)", {0, 0, 0}, {0, 0, 0}},
        {"white on white", {255, 255, 255}, {255, 255, 255}},
        {"light grey on a lighter grey", {200, 200, 200}, {220, 220, 220}},
        {"white on fuchsia", {255, 255, 255}, {255, 0, 255}},
        {"yellow on blue", {255, 255, 0}, {0, 0, 255}},
        {"Adwaita's dark", {255, 255, 255}, {50, 50, 50}},
        {"Breeze Dark", {252, 252, 252}, {49, 54, 59}},
    };
    using namespace Graphics;
    // In each pair the first colour is the lighter by its ordinary value, though on a dark face
    // the adjusted order may be reversed. The check below therefore asks only for a difference,
    // not for a direction.
    const std::pair<TColor, TColor> hues[] = {{clBlue, clNavy}, {clRed, clMaroon}, {clFuchsia, clPurple},
        {clLime, clGreen}, {clYellow, clOlive}, {clAqua, clTeal}, {clGray, clBlack}, {clSilver, clGray},
        {clWhite, clSilver}};
    const auto show = [](TRgb c) { return check::Show(std::vector{int(c.red), int(c.green), int(c.blue)}); };
    const auto IsGrey = [](TColor c) { return c == clGray || c == clSilver || c == clWhite || c == clBlack; };
    recording::WidgetSet& widgets = Widgets();
    const TRgb savedText = widgets.windowText, savedWindow = widgets.window, savedFace = widgets.buttonFace;
    TForm1& form = Window();
    for (const Palette& palette : palettes) {
        widgets.windowText = palette.text;
        widgets.window = widgets.buttonFace = palette.face;
        const TSystemColors system = widgets.SystemColors();
        std::vector<std::string> unreadable, alike;
        for (const TEnumInfo::Key& key : TColorInfo.keys) {
            const TRgb shown = TextColorOn(TColor(key.value), palette.face, system);
            if (Contrast(shown, palette.face) < ReadableContrast)
                unreadable.push_back(std::string(key.name) + " " + show(shown));
        }
        for (const auto& [lighter, darker] : hues) {
            const TRgb a = TextColorOn(lighter, palette.face, system), b = TextColorOn(darker, palette.face, system);
            // Where the face leaves room for the hue's colours a step apart
            // (two of a hue, four greys), beyond the readable contrast on one side.
            const double room = std::max(Contrast(palette.face, {0, 0, 0}), Contrast(palette.face, {255, 255, 255}));
            const int levels = IsGrey(lighter) ? 4 : 2;
            if (room >= ReadableContrast * std::pow(1.25, levels - 1) && Contrast(a, b) < 1.2)
                alike.push_back(show(a) + " and " + show(b));
        }
        // The window as the program shows it: each text on the face behind it.
        form.ReapplyColors();
        // Collects the form and all controls below it, level by level. The list grows while it is
        // walked, so the loop goes by index: push_back may move the storage and would invalidate
        // an iterator.
        std::vector<TControl*> controls{&form};
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (TControl* child : controls[i]->Controls())
                controls.push_back(child);
        }
        for (TControl* control : controls) {
            std::optional<TRgb> text, face;
            // A control without a colour of its own shows that of its nearest ancestor that has
            // one. Text and face are looked up independently, because they may come from different
            // levels, and the palette's pair is used when no ancestor sets them.
            for (State* state = StateOf(&control->Native()); state; state = state->parent) {
                text = text ? text : state->text;
                face = face ? face : state->face;
            }
            const TRgb shown = text.value_or(palette.text), behind = face.value_or(palette.face);
            if (Contrast(shown, behind) < ReadableContrast)
                unreadable.push_back(control->Name() + " " + show(shown) + " on " + show(behind));
        }
        CHECK_EQ(std::string(palette.name) + ": " + check::Show(unreadable), std::string(palette.name) + ": {}");
        CHECK_EQ(std::string(palette.name) + ": " + check::Show(alike), std::string(palette.name) + ": {}");
    }
    widgets.windowText = savedText;
    widgets.window = savedWindow;
    widgets.buttonFace = savedFace;
    // The program's window outlives this test and still has the colours worked out for the last
    // palette, so they are computed again once the saved ones are back.
    form.ReapplyColors();
}

// Under high contrast no control keeps a colour of the form's: fixed text
// colours and faces alike give way, and come back once it is left.
TEST(highContrastLeavesEveryColourToTheSystem)
{
    recording::WidgetSet& widgets = Widgets();
    TForm form;
    form::LoadFormText(form,
        "object F: TForm\n  Color = clBtnFace\n  Font.Color = clWindowText\n"
        "  object L: TLabel\n    Font.Color = clRed\n  end\n"
        "  object P: TPanel\n    Color = clYellow\n    Font.Color = clNavy\n  end\nend\n",
        "test.form");
    auto* label = const_cast<TLabel*>(As<TLabel>(form.FindComponent("L")));
    auto* panel = const_cast<TPanel*>(As<TPanel>(form.FindComponent("P")));
    // Names the colours that are set on the native control, not their values: "P text face" means
    // both are set, and a bare "P" means that both come from the system. The casts give the two
    // branches one common type.
    const auto colours = [&](const char* name) {
        const State& native = name[0] == 'L' ? static_cast<const State&>(NativeOf(*label))
                                             : static_cast<const State&>(NativeOf(*panel));
        return std::string(name) + (native.text ? " text" : "") + (native.face ? " face" : "");
    };
    CHECK_EQ(colours("L"), std::string("L text"));
    CHECK_EQ(colours("P"), std::string("P text face"));
    widgets.systemColorsOnly = true;
    form.ReapplyColors();
    for (const char* name : {"L", "P"})
        CHECK_EQ(colours(name), std::string(name));
    CHECK_EQ(NativeOf(form).face.has_value(), false);
    // The flag is shared by all tests and must be cleared before the colours are applied again, or
    // the panel's own colours would not return.
    widgets.systemColorsOnly = false;
    form.ReapplyColors();
    CHECK_EQ(colours("P"), std::string("P text face"));
}

TEST(aWindowOpensWhereItFits)
{
    struct Case {
        TRect outer, available;
        TPoint placed;
    };
    const TRect screen{0, 0, 640, 512};
    // A window that sticks out is moved back, not resized: 251 + 500 exceeds 640, so the left
    // becomes 640 - 500 = 140, and the top becomes 512 - 414 = 98. A window larger than the area
    // keeps its top left corner visible at the area's origin. The area need not start at 0: from
    // 1280 and 640 wide, the left becomes 1920 - 500 = 1420.
    const Case cases[] = {
        {{100, 50, 500, 414}, screen, {100, 50}},
        {{140, 98, 500, 414}, screen, {140, 98}},
        {{251, 146, 500, 414}, screen, {140, 98}},
        {{-30, -10, 500, 414}, screen, {0, 0}},
        {{251, 146, 700, 300}, screen, {0, 146}},
        {{251, 146, 1000, 828}, screen, {0, 0}},
        {{251, 10, 500, 414}, {0, 30, 1280, 994}, {251, 30}},
        {{1500, 146, 500, 414}, {1280, 0, 640, 480}, {1420, 66}},
    };
    for (const Case& c : cases) {
        CHECK_EQ(check::Show(std::vector{TForm::PlaceInside(c.outer, c.available).x,
                     TForm::PlaceInside(c.outer, c.available).y}),
            check::Show(std::vector{c.placed.x, c.placed.y}));
        TForm form;
        form.SetBounds(c.outer.left, c.outer.top, c.outer.width, c.outer.height);
        // Must be set before Show, which is where the position is chosen. The same table thus
        // checks the calculation by itself and its use when a window opens.
        NativeOf(form).workArea = c.available;
        form.Show();
        CHECK(NativeOf(form).shownAt == c.placed);
    }
    // Where a window cannot place itself, it is shown where the platform puts it.
    TForm form;
    form.SetBounds(251, 146, 500, 414);
    NativeOf(form).workArea = std::nullopt;
    form.Show();
    CHECK(!NativeOf(form).shownAt);
}

TEST(theTitleComesFromTheProgramFile)
{
    // The folder is dropped and the name is cut at its first dot, so "half.bottle.bin" gives
    // "half", while dots in folder names do not count. The first letter keeps its case and the
    // rest become lower case, Cyrillic included: "HalfBottle" gives "Halfbottle", but "halfbottle"
    // stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/halfbottle", "halfbottle"},
        {"/opt/HalfBottle", "Halfbottle"},
        {"HALFBOTTLE", "Halfbottle"},
        {"/x/y/half.bottle.bin", "half"},
        {"/a.b/c.d/prog", "prog"},
        {"/tmp/ТЕСТ.exe", "Тест"},
        {"ЁЖИК.EXE", "Ёжик"},
    };
    for (const auto& [path, title] : cases)
        CHECK_EQ(TApplication::TitleFromFileName(path), std::string(title));
}

TEST(aLabelGrowsToItsTextOnce)
{
    struct Case {
        const char* properties;
        TRect bounds;
    };
    // 22 bytes of caption, 7 px each.
    const Case cases[] = {
        {"", {8, 8, 154, 16}},
        {"AutoSize = False", {8, 8, 60, 10}},
        {"WordWrap = True", {8, 8, 60, 48}},
    };
    for (const Case& c : cases) {
        TForm form;
        // The caption comes before the font height in this text, so measuring as soon as the
        // caption is set would use the wrong font. The single measurement expected below has to
        // wait until the properties are read.
        form::LoadFormText(form,
            std::string("object F: TForm\n  object L: TLabel\n    Left = 8\n    Top = 8\n    Width = 60\n"
                        "    Height = 10\n    Caption = 'abcdefghijklmnopqrstuv'\n    Font.Height = -16\n    ")
                + c.properties + "\n  end\nend\n",
            "test.form");
        auto* label = As<TLabel>(form.FindComponent("L"));
        const TRect seen = label->BoundsRect();
        CHECK_EQ(std::string(c.properties) + ": " + check::Show(std::vector{seen.left, seen.top, seen.width, seen.height}),
            std::string(c.properties) + ": "
                + check::Show(std::vector{c.bounds.left, c.bounds.top, c.bounds.width, c.bounds.height}));
        // Laid out once, when loaded, in the font it then has.
        CHECK_EQ(NativeOf(*label).measured, std::string(c.properties) == "AutoSize = False" ? 0 : 1);
        CHECK_EQ(NativeOf(*label).bounds, seen);
    }
}

TEST(aBrokenDescriptionSaysWhere)
{
    // The position is line and column, both counted from 1, of the offending word: fsBlod starts
    // at column 27, after four spaces and "Font.Style = [fsBold, ". In the last case ItemIndex
    // stands before the items it refers to, so it can be judged only after they are read, yet the
    // error still points to its own line.
    const std::pair<const char*, const char*> cases[] = {
        {"object F: TForm\n  object L: TLabel\n    Captoin = 'x'\n  end\nend\n",
            "test.form:3:5: unknown property 'Captoin' of TLabel 'L'"},
        {"object F: TForm\n  object L: TLabel\n    Font.Style = [fsBold, fsBlod]\n  end\nend\n",
            "test.form:3:27: 'Font.Style' of TLabel 'L' expects one of fsBold, fsItalic, fsUnderline, fsStrikeOut, "
            "found the identifier 'fsBlod'"},
        {"object F: TForm\n  object B: TButton\n    OnClick = Nope\n  end\nend\n",
            "test.form:3:15: TForm has no handler 'Nope' for OnClick of TButton 'B'"},
        {"object F: TForm\n  object R: TRadioGroup\n    ItemIndex = 3\n    Items.Strings = ('1')\n  end\nend\n",
            "test.form:3:5: TRadioGroup 'R': ItemIndex 3 is out of range: the group has 1 items, so -1 to 0"},
    };
    for (const auto& [text, error] : cases) {
        // The counter runs on across tests, so only the difference is checked. The inner block
        // ends the form's life before the count is read again, also when loading has thrown.
        const int released = Widgets().formsReleased;
        std::string seen = "loaded";
        {
            TForm form;
            try {
                form::LoadFormText(form, text, "test.form");
            } catch (const form::LoadError& failure) {
                seen = failure.what();
            }
        }
        CHECK_EQ(seen, std::string(error));
        // The widget set hears of the half-built form going before its controls go, to let them go cheaply.
        CHECK_EQ(Widgets().formsReleased, released + 1);
    }
}

TEST(theProgramsWindowLoadsAsDescribed)
{
    // Window() only resets the program's window. The position and size checked here are those
    // recorded when main showed it, before the first test ran.
    TForm1& form = Window();
    CHECK_EQ(form.Caption(), std::string("Проверь себя!"));
    CHECK_EQ(NativeOf(form).outer, (TRect{251, 146, 500, 414}));
    CHECK(NativeOf(form).shownAt == std::optional(TPoint{251, 146}));
    // Down to the panel's bottom edge, across to the widest label as measured here.
    CHECK_EQ(NativeOf(form).extent.height, 369);
    CHECK(NativeOf(form).extent.width >= 473);
    CHECK_EQ(form.Label4->FocusControl(), static_cast<TControl*>(form.RadioGroup1));
    CHECK_EQ(NativeOf(*form.RadioGroup1).description, std::string("1 — Уверен, 5 — Не уверен"));
    CHECK_EQ(NativeOf(form).description, form.Label1->Caption()); // it ends as a sentence does
    CHECK_EQ(NativeOf(*form.BitBtn1).caption, std::string("&Выход"));
    // The third item of each row starts at 8 + 2 * 43 = 94, so the program's rows share the
    // geometry of the first case in the column layout test.
    for (TRadioGroup* row : RowsOf(form))
        CHECK_EQ(NativeOf(*row).itemBounds[2], (TRect{94, 14, 43, 15}));
}

int main(int argc, char** argv)
{
    // The application object is made first, because the calls below go through the Application
    // pointer. The program name and the form text are registered before Initialize and CreateForm,
    // so that both are in place when the program starts up and builds its window.
    TApplication application;
    Widgets().programFileName = "tst_layer";
    Widgets().resources[":/Unit1.form"] = Unit1FormText;
    Application->Initialize();
    Application->CreateForm(Form1);
    // Window() dereferences Form1 without a check, so without a form the run ends here with a
    // failing exit code.
    if (!Form1)
        return 1;
    // The window is shown before the tests run, because they check where it opened and which
    // control got the focus.
    Form1->Show();
    return check::RunAll(argc, argv);
}
