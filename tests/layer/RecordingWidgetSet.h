#pragma once

#include "WidgetSet.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A widget set with no toolkit under it: each native control records what
// the components ask of it, and a test acts as the user through it. Its
// text measures are simple (7 px a byte, lines 16 px high), enough to see
// the layer's rules work.
namespace recording {

struct Form;

// What every recording control holds.
struct State {
    virtual ~State() = default;
    State* parent = nullptr;
    TRect bounds;
    bool enabled = true;
    bool hasFont = false;
    std::optional<TRgb> text, face;
    String description;
    String caption;
    int enabledCalls = 0;

    // The form this control is on.
    Form* Window();
    bool EnabledOnScreen() const { return enabled && (!parent || parent->EnabledOnScreen()); }
};

State* StateOf(TNativeControl* native);

template <class Interface> struct Control : Interface, State {
    void SetParent(TNativeControl* newParent) override { parent = newParent ? StateOf(newParent) : nullptr; }
    void SetBounds(const TRect& b) override { bounds = b; }
    void SetEnabled(bool e) override
    {
        enabled = e;
        ++enabledCalls;
    }
    void SetFont(const TFont* font) override { hasFont = font != nullptr; }
    void SetColors(const TRgb* t, const TRgb* f) override
    {
        text = t ? std::optional(*t) : std::nullopt;
        face = f ? std::optional(*f) : std::nullopt;
    }
    void SetDescription(const String& d) override { description = d; }
    int LineHeight() const override { return 16; }
    int FocusedPart() const override;
    void Focus(int part) override;
};

struct Form : Control<TNativeForm> {
    TForm& form;
    TRect outer;
    TSize extent;
    std::vector<TTabStop> tabOrder;
    std::optional<TPoint> shownAt;
    bool visible = false;
    bool closed = false;
    // Where the keyboard focus is.
    TNativeControl* focus = nullptr;
    int focusPart = -1;
    std::optional<TRect> workArea = TRect{0, 0, 1024, 768};

    explicit Form(TForm& f)
        : form(f)
    {
    }
    void SetCaption(const String& c) override { caption = c; }
    void SetOuterBounds(const TRect& o) override { outer = o; }
    TRect OuterBounds() const override { return outer; }
    std::optional<TRect> WorkArea(const TRect&) const override { return workArea; }
    void SetClientExtent(TSize e) override { extent = e; }
    void SetTabOrder(const std::vector<TTabStop>& stops) override { tabOrder = stops; }
    void Show(std::optional<TPoint> position, std::optional<TTabStop> first) override;
    bool Visible() const override { return visible; }
    void Close() override
    {
        closed = true;
        visible = false;
    }
    void Releasing() override;
};

struct Label : Control<TNativeLabel> {
    bool wordWrap = false;
    mutable int measured = 0; // how often the text was measured
    TNativeControl* focusControl = nullptr;
    void SetText(const String& t) override { caption = t; }
    void SetWordWrap(bool w) override { wordWrap = w; }
    TSize TextExtent(bool wrap, int width) const override;
    void SetFocusControl(TNativeControl* c) override { focusControl = c; }
};

struct Panel : Control<TNativePanel> {
    void SetText(const String& t) override { caption = t; }
};

struct Button : Control<TNativeButton> {
    TButton& button;
    TGlyph glyph = TGlyph::None;
    int animatedClicks = 0;
    explicit Button(TButton& b)
        : button(b)
    {
    }
    void SetText(const String& t) override { caption = t; }
    void SetGlyph(TGlyph g) override { glyph = g; }
    void AnimateClick() override;
    // A click as the toolkit delivers it: only to a control that takes input.
    void Click() override;
};

struct RadioGroup : Control<TNativeRadioGroup> {
    TRadioGroup& group;
    std::vector<String> items;
    int shownChosen = -1;
    int tabItem = 0;
    std::vector<TRect> itemBounds;
    std::vector<String> itemDescriptions;
    explicit RadioGroup(TRadioGroup& g)
        : group(g)
    {
    }
    void SetCaption(const String& c) override { caption = c; }
    void SetItems(const std::vector<String>& texts) override
    {
        items = texts;
        itemBounds.resize(texts.size());
        itemDescriptions.resize(texts.size());
    }
    void ShowChosen(int index) override { shownChosen = index; }
    void SetItemBounds(int index, const TRect& b) override { itemBounds[std::size_t(index)] = b; }
    void SetTabItem(int index) override { tabItem = index; }
    void SetItemDescription(int index, const String& d) override { itemDescriptions[std::size_t(index)] = d; }
    // A click on item `index`, as a toolkit's radio button does it: it shows
    // itself chosen at once and reports the toggle.
    void Click(int index);
    // The same choice from outside the screen (an assistive action, another
    // process's message), which reaches a row the screen shows disabled.
    void Choose(int index);
    // An arrow key, as a platform hands it to the form: +1 Right, -1 Left.
    void Arrow(int step);
};

class WidgetSet : public TWidgetSet {
public:
    String programFileName = "halfbottle";
    std::map<String, std::string> resources;
    TRgb windowText{0, 0, 0}, window{240, 240, 240}, buttonFace{240, 240, 240};
    std::vector<TMessage> messages;
    // Runs while a box is open, as the user would act then.
    std::function<void(const TMessage&)> whileBoxIsOpen;
    int formsReleased = 0;

    String ProgramFileName() const override { return programFileName; }
    void SetApplicationTitle(const String&) override { }
    void LoadApplicationIcon() override { }
    std::optional<std::string> ReadResource(const String& name, std::size_t limit, String& error) const override;
    int Run() override { return 0; }

    bool systemColorsOnly = false;
    TSystemColors SystemColors() const override;

    void ShowMessage(const TMessage& message) override
    {
        messages.push_back(message);
        if (whileBoxIsOpen)
            whileBoxIsOpen(message);
    }

    std::unique_ptr<TNativeForm> CreateForm(TForm& form) override { return std::make_unique<Form>(form); }
    std::unique_ptr<TNativeLabel> CreateLabel(TLabel&) override { return std::make_unique<Label>(); }
    std::unique_ptr<TNativePanel> CreatePanel(TPanel&) override { return std::make_unique<Panel>(); }
    std::unique_ptr<TNativeButton> CreateButton(TButton& button) override { return std::make_unique<Button>(button); }
    std::unique_ptr<TNativeRadioGroup> CreateRadioGroup(TRadioGroup& group) override
    {
        return std::make_unique<RadioGroup>(group);
    }
};

// The running one.
WidgetSet& Widgets();

template <class Interface> int Control<Interface>::FocusedPart() const
{
    const Form* form = const_cast<Control*>(this)->Window();
    return form && StateOf(form->focus) == this ? form->focusPart : -1;
}

template <class Interface> void Control<Interface>::Focus(int part)
{
    if (Form* form = Window()) {
        form->focus = this;
        form->focusPart = part;
    }
}

// The recording natives of the components.
Form& NativeOf(TForm& form);
Label& NativeOf(TLabel& label);
Panel& NativeOf(TPanel& panel);
Button& NativeOf(TButton& button);
RadioGroup& NativeOf(TRadioGroup& group);

} // namespace recording
