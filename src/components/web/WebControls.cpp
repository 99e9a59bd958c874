/*
 * Puts the components' native interfaces onto the page's elements and brings the page's events
 * back to them. Each control owns one element, whose number goes into every call it makes to the
 * page. The page keeps the control's pointer and returns it as an event's target, so
 * DeliverToControl can hand the event to that control's Deliver, which calls the component. Forms
 * also enter themselves in one shared list, which the visibility, colour and viewport functions
 * walk. A component must outlive its native control, which keeps only a reference to it.
 */
#include "WebControls.h"

#include "Page.h"
#include "TApplication.h"
#include "TButton.h"
#include "TFont.h"
#include "TForm.h"
#include "TRadioGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace web {

namespace {

// What every native control is on the page: one element.
class Element {
public:
    // Runs after the derived part is gone, so a form has already left the list of forms when its
    // element is destroyed.
    virtual ~Element() { PageDestroy(m_element); }
    int Handle() const { return m_element; }
    // An event the page reported for this control.
    virtual void Deliver(const PageEvent&) { }

protected:
    // The pointer given to the page is that of the Element part, not of the whole control.
    // DeliverToControl casts it back to exactly this type, so the two must change together.
    Element(int kind)
        : m_element(PageMake(kind, this))
    {
    }

private:
    int m_element;
};

// The page's arrow keys are -1 to -4, Enter -5 and held down -6; any other
// is the character typed.
TKeyPress KeyPressOf(int key, bool alt)
{
    // Example: key 97 with alt set gives the character 'a' with Alt, while -2 gives Right and
    // drops alt.
    switch (key) {
    case -1: return {TKeyPress::Left};
    case -2: return {TKeyPress::Right};
    case -3: return {TKeyPress::Up};
    case -4: return {TKeyPress::Down};
    case -5: return {TKeyPress::Enter};
    case -6: return {TKeyPress::Enter, 0, false, true};
    default: return {TKeyPress::Character, char32_t(key), alt};
    }
}

// Red goes to the top byte: 255, 128, 0 gives 0xFF8000. The result is never negative, which leaves
// -1 free to mean no colour.
int Packed(TRgb rgb) { return rgb.red << 16 | rgb.green << 8 | rgb.blue; }

// Joins a component's interface with the element that carries it out. The two bases are unrelated
// types at different addresses within the object, so going from one to the other takes a cast that
// knows the whole object, as in ElementOf.
template <class Interface> class Native : public Interface, public Element {
public:
    using Element::Element;

    // Element 0 stands for no parent.
    void SetParent(TNativeControl* parent) override { PageSetParent(Handle(), parent ? ElementOf(parent) : 0); }
    void SetBounds(const TRect& b) override { PageSetBounds(Handle(), b.left, b.top, b.width, b.height); }
    void SetEnabled(bool enabled) override { PageSetEnabled(Handle(), enabled); }
    void SetFont(const TFont* font) override
    {
        if (!font) {
            PageInheritFont(Handle());
            return;
        }
        // A positive height is the cell's, which in the families the page
        // names is 1.149 times the type size.
        const int height = font->Height();
        // A negative height is the type size itself: -13 gives 13 pixels. A positive one is
        // divided: 16 / 1.149 is 13.9, rounded to 14.
        const int pixels = height < 0 ? -height : int(std::lround(height / 1.149));
        PageSetFont(Handle(), font->Name().c_str(), pixels, int(font->Style()));
    }
    void SetColors(const TRgb* text, const TRgb* face) override
    {
        // Each colour is optional on its own, and a null pointer becomes -1, the page's sign for
        // none.
        PageSetColors(Handle(), text ? Packed(*text) : -1, face ? Packed(*face) : -1);
    }
    void SetDescription(const String& description) override { PageSetDescription(Handle(), description.c_str()); }
    int LineHeight() const override { return PageLineHeight(Handle()); }
    int FocusedPart() const override { return PageFocusedPart(Handle()); }
    void Focus(int part) override { PageFocus(Handle(), part); }
};

// The forms that have a native window, in the order these were made. The list is built on first
// use and holds plain pointers, which the Form constructor adds and its destructor removes.
std::vector<TForm*>& Forms()
{
    static std::vector<TForm*> forms;
    return forms;
}

class Form : public Native<TNativeForm> {
public:
    explicit Form(TForm& form)
        : Native(PageForm)
        , m_form(form)
    {
        Forms().push_back(&form);
    }
    ~Form() override { std::erase(Forms(), &m_form); }

    void Deliver(const PageEvent& event) override
    {
        // Keys go to the form without a check here, but a press on the close box is dropped while
        // input is blocked.
        if (event.type == PageKey)
            m_form.KeyPressed(KeyPressOf(event.a, event.b != 0));
        else if (event.type == PageCloseBox && !TApplication::InputBlocked())
            m_form.Close();
    }

    void SetCaption(const String& caption) override { PageSetText(Handle(), caption.c_str()); }
    void SetOuterBounds(const TRect& o) override { PageSetOuterBounds(Handle(), o.left, o.top, o.width, o.height); }
    TRect OuterBounds() const override
    {
        int rect[4] = {};
        PageOuterBounds(Handle(), rect);
        return {rect[0], rect[1], rect[2], rect[3]};
    }
    // The rectangle passed in plays no part: the page has one work area, the same for every form.
    std::optional<TRect> WorkArea(const TRect&) const override
    {
        int rect[4] = {};
        PageWorkArea(rect);
        return TRect{rect[0], rect[1], rect[2], rect[3]};
    }
    void SetClientExtent(TSize extent) override { PageSetClientExtent(Handle(), extent.width, extent.height); }
    void SetTabOrder(const std::vector<TTabStop>& stops) override
    {
        // Raised before use, so three stops get 1, 2 and 3; 0 would take a stop off the chain.
        int order = 0;
        for (const TTabStop& stop : stops)
            PageSetTabStop(ElementOf(stop.control), stop.part, ++order);
    }
    void Show(std::optional<TPoint> position, std::optional<TTabStop> focus) override
    {
        // Without a position, placed is 0 and the zero coordinates are only fillers. Without a
        // focus, the element is 0 and the part -1.
        PageShowForm(Handle(), position.has_value(), position ? position->x : 0, position ? position->y : 0,
            focus ? ElementOf(focus->control) : 0, focus ? focus->part : -1);
    }
    bool Visible() const override { return PageVisible(Handle()) != 0; }
    void Close() override { PageCloseForm(Handle()); }

private:
    TForm& m_form;
};

class Label : public Native<TNativeLabel> {
public:
    Label()
        : Native(PageLabel)
    {
    }

    void SetText(const String& text) override { PageSetText(Handle(), text.c_str()); }
    void SetWordWrap(bool wordWrap) override { PageSetWordWrap(Handle(), wordWrap); }
    TSize TextExtent(bool wordWrap, int width) const override
    {
        int size[2] = {};
        PageTextExtent(Handle(), wordWrap, width, size);
        return {size[0], size[1]};
    }
    void SetFocusControl(TNativeControl* control) override
    {
        PageSetLabelled(Handle(), control ? ElementOf(control) : 0);
    }
};

class Panel : public Native<TNativePanel> {
public:
    Panel()
        : Native(PagePanel)
    {
    }

    void SetText(const String& text) override { PageSetText(Handle(), text.c_str()); }
};

class Button : public Native<TNativeButton> {
public:
    explicit Button(TButton& button)
        : Native(PageButton)
        , m_button(button)
    {
    }

    void Deliver(const PageEvent& event) override
    {
        if (event.type == PagePressed)
            m_button.Pressed();
    }

    void SetText(const String& text) override { PageSetText(Handle(), text.c_str()); }
    // The page gets 1 for the close glyph and 0 for any other value.
    void SetGlyph(TGlyph glyph) override { PageSetGlyph(Handle(), glyph == TGlyph::Close); }
    void AnimateClick() override { PageAnimateClick(Handle()); }
    // Calls the component directly, before returning, whereas AnimateClick leaves the click to the
    // page.
    void Click() override { m_button.Pressed(); }

private:
    TButton& m_button;
};

class RadioGroup : public Native<TNativeRadioGroup> {
public:
    explicit RadioGroup(TRadioGroup& group)
        : Native(PageRadioGroup)
        , m_group(group)
    {
    }

    void Deliver(const PageEvent& event) override
    {
        if (event.type == PageChosen)
            m_group.ItemChosen(event.a);
    }

    void SetCaption(const String& caption) override { PageSetText(Handle(), caption.c_str()); }
    void SetItems(const std::vector<String>& items) override
    {
        // The newline ends each text rather than parting them, so an empty item still counts: "A"
        // and "" give "A", newline, newline, and no items give an empty string. A text must hold
        // no newline of its own.
        String texts;
        for (const String& item : items)
            texts += item + '\n';
        PageSetItems(Handle(), texts.c_str());
    }
    void ShowChosen(int index) override { PageShowChosen(Handle(), index); }
    void SetItemBounds(int index, const TRect& b) override
    {
        PageSetItemBounds(Handle(), index, b.left, b.top, b.width, b.height);
    }
    void SetItemDescription(int index, const String& description) override
    {
        PageSetItemDescription(Handle(), index, description.c_str());
    }
    void SetTabItem(int index) override { PageSetTabItem(Handle(), index); }

private:
    TRadioGroup& m_group;
};

} // namespace

// The interface and Element are separate bases, so this crosses between them at run time. A null
// pointer, or a control that is not an Element, gives 0, which callers pass on as no element.
int ElementOf(TNativeControl* native)
{
    const auto* element = dynamic_cast<const Element*>(native);
    return element ? element->Handle() : 0;
}

void DeliverToControl(const PageEvent& event)
{
    // Events about the page as a whole have a null target and end here. For the rest the cast is
    // exact, because the page was given an Element pointer; the control must still exist.
    if (event.target)
        static_cast<Element*>(event.target)->Deliver(event);
}

bool AnyFormVisible()
{
    // False for an empty list too, which is what lets the message loop end once no form is left.
    return std::any_of(Forms().begin(), Forms().end(), [](TForm* form) { return form->Native().Visible(); });
}

void ReapplyColors()
{
    // The list must not change during the walk: a form made or destroyed in ReapplyColors would
    // invalidate the iteration.
    for (TForm* form : Forms())
        form->ReapplyColors();
}

void KeepFormsInside()
{
    int area[4] = {};
    PageWorkArea(area);
    for (TForm* form : Forms()) {
        TNativeForm& native = form->Native();
        // Hidden forms are left where they are.
        if (!native.Visible())
            continue;
        const TRect outer = native.OuterBounds();
        const TPoint inside = TForm::PlaceInside(outer, {area[0], area[1], area[2], area[3]});
        // Only the position changes, the size is kept, and a window already inside is not touched.
        if (inside != TPoint{outer.left, outer.top})
            native.SetOuterBounds({inside.x, inside.y, outer.width, outer.height});
    }
}

// The control classes are local to this file, so callers get them through these functions and know
// only the interfaces.
std::unique_ptr<TNativeForm> MakeForm(TForm& form) { return std::make_unique<Form>(form); }
std::unique_ptr<TNativeLabel> MakeLabel() { return std::make_unique<Label>(); }
std::unique_ptr<TNativePanel> MakePanel() { return std::make_unique<Panel>(); }
std::unique_ptr<TNativeButton> MakeButton(TButton& button) { return std::make_unique<Button>(button); }
std::unique_ptr<TNativeRadioGroup> MakeRadioGroup(TRadioGroup& group) { return std::make_unique<RadioGroup>(group); }

} // namespace web
