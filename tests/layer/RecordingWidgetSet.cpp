/*
 * A widget set without a screen: its controls note what the layer asks of them in plain fields,
 * and tests read those back through NativeOf. Click, Choose and Arrow play the user and report to
 * the component as a real control would. Text sizes follow a fixed rule, so layouts come out the
 * same on every machine.
 */
#include "RecordingWidgetSet.h"

#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

#include <fstream>
#include <sstream>

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<recording::WidgetSet>(); }

namespace recording {

// The cast is unchecked; it holds because CreateWidgetSet above makes this very type.
WidgetSet& Widgets() { return static_cast<WidgetSet&>(::WidgetSet()); }

State* StateOf(TNativeControl* native) { return dynamic_cast<State*>(native); }

Form* State::Window()
{
    // Climbs to the topmost parent. A control whose top is not a Form, such as one not yet placed,
    // gives null.
    State* state = this;
    while (state->parent)
        state = state->parent;
    return dynamic_cast<Form*>(state);
}

void Form::Show(std::optional<TPoint> position, std::optional<TTabStop> first)
{
    shownAt = position;
    visible = true;
    // Without a first stop, the focus noted earlier is left as it was.
    if (first) {
        focus = first->control;
        focusPart = first->part;
    }
}

TSize Label::TextExtent(bool wrap, int width) const
{
    ++measured;
    const int length = int(caption.size()) * 7;
    if (!wrap)
        return {length, 16};
    const int lines = width > 0 ? (length + width - 1) / width : 1;
    return {width, 16 * std::max(1, lines)};
}

void Form::Releasing() { ++Widgets().formsReleased; }

void Button::AnimateClick()
{
    ++animatedClicks;
    // Unlike Click, this presses without asking EnabledOnScreen.
    button.Pressed();
}

void Button::Click()
{
    if (EnabledOnScreen())
        button.Pressed();
}

void RadioGroup::Click(int index)
{
    if (!EnabledOnScreen())
        return;
    Choose(index);
}

void RadioGroup::Choose(int index)
{
    // The mark is noted before the component hears of it, so whatever ItemChosen sets off finds
    // the new choice already shown.
    shownChosen = index;
    group.ItemChosen(index);
}

void RadioGroup::Arrow(int step)
{
    // The arrow goes to the form's keyboard rules, which decide the choice; a group without a form
    // ignores it.
    if (TForm* form = group.Form())
        form->KeyPressed({step > 0 ? TKeyPress::Right : TKeyPress::Left});
}

std::optional<std::string> WidgetSet::ReadResource(const String& name, std::size_t limit, String& error) const
{
    // Texts a test has put in resources come before files on disk, and both are cut at limit.
    if (const auto found = resources.find(name); found != resources.end())
        return found->second.substr(0, limit);
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        error = "No such file or directory";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str().substr(0, limit);
}

TSystemColors WidgetSet::SystemColors() const
{
    TSystemColors colors;
    colors.window = colors.face = window;
    colors.windowText = colors.buttonText = windowText;
    colors.buttonFace = buttonFace;
    colors.only = systemColorsOnly;
    return colors;
}

// Casting to a reference throws std::bad_cast when the native control is of another type, so a
// mismatch shows at once.
Form& NativeOf(TForm& form) { return dynamic_cast<Form&>(form.Native()); }
Label& NativeOf(TLabel& label) { return dynamic_cast<Label&>(label.Native()); }
Panel& NativeOf(TPanel& panel) { return dynamic_cast<Panel&>(panel.Native()); }
Button& NativeOf(TButton& button) { return dynamic_cast<Button&>(button.Native()); }
RadioGroup& NativeOf(TRadioGroup& group) { return dynamic_cast<RadioGroup&>(group.Native()); }

} // namespace recording
