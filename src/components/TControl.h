#pragma once

#include "Graphics.h"
#include "TFont.h"
#include "TObject.h"
#include "WidgetSet.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TForm;

// The base of every visual component, driven through the properties a form
// description sets by name. A control is owned by its owner (the form) and
// placed in its parent's client area; ownership and placement are separate,
// as in the form's object tree. The control holds the state and the rules;
// its native counterpart, from the widget set, only shows them.
class TControl : public TObject {
public:
    ~TControl() override;

    TNativeControl& Native() const { return *m_native; }

    TControl* Parent() const { return m_parent; }
    void SetParent(TControl* parent);
    // The form this control is on, or this one if it is a form.
    TForm* Form();
    // This control as a form; null for any other.
    virtual TForm* AsForm() { return nullptr; }

    int Left() const { return BoundsRect().left; }
    int Top() const { return BoundsRect().top; }
    int Width() const { return BoundsRect().width; }
    int Height() const { return BoundsRect().height; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    virtual void SetBounds(int left, int top, int width, int height);
    // The place and size that Left, Top, Width and Height report.
    virtual TRect BoundsRect() const { return m_bounds; }

    bool Enabled() const { return m_enabled; }
    // A control that is disabled while it holds its window's focus (also the
    // focus an inactive window will give back) passes it to the next tab stop.
    void SetEnabled(bool enabled);

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int tabOrder);

    TFont* Font();
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    // The names of the form's controls whose texts describe this one to
    // assistive technology, as the window shows them.
    const std::vector<String>& DescribedBy() const { return m_describedBy; }
    void SetDescribedBy(const std::vector<String>& names);
    // Finds the controls DescribedBy names through `find`: a reader passes
    // its table of the names it has read, so that a form of many controls is
    // not walked once per name. Names not found this way before Loaded() are
    // looked up on the form then.
    using ControlLookup = std::function<TControl*(const String& name)>;
    void ResolveDescribers(const ControlLookup& find);
    // The text a control shows, its Caption; empty for one without.
    virtual String Text() const { return {}; }

    // While loading, properties may arrive in any order; Loaded() runs once
    // all of them are set, before the window is shown, here and on the
    // controls on this one.
    bool IsLoading() const { return m_loading; }
    void BeginLoading() { m_loading = true; }
    virtual void Loaded();

    // A problem among several properties, found once all are set: the
    // property to blame and what is wrong with it.
    struct LoadProblem {
        std::string_view property;
        String message;
    };
    virtual std::optional<LoadProblem> CheckLoaded() const;

    // The parts Tab can reach inside this control, in order, and whether
    // Tab stops at one now.
    virtual std::vector<int> TabParts() const { return {}; }
    virtual bool IsTabStop(int) const { return true; }
    // The part that takes the focus when the window opens on this control,
    // or none if the control is no tab stop now.
    virtual std::optional<int> InitialFocus() const { return std::nullopt; }
    // Presses the control if `letter` is its accelerator and it can be pressed.
    virtual bool PressAccelerator(char32_t) { return false; }
    // Whether the window's accelerator letters work without Alt while this
    // control has the focus.
    virtual bool TakesBareAccelerators() const { return false; }
    // An arrow key on `part`: `step` is +1 for Right and Down, -1 for Left
    // and Up; whether the control takes it.
    virtual bool ArrowKey(int /*part*/, int /*step*/) { return false; }
    // Enter while this control has the focus; whether the control takes it.
    virtual bool EnterKey() { return false; }

    // The line height of the window font the layout was made with, which a
    // control drawn in that font lays itself out by; 0 when unknown.
    virtual int DesignTextHeight() const { return m_parent ? m_parent->DesignTextHeight() : 0; }

    // Whether a description may place other controls on this one.
    virtual bool AcceptsControls() const { return false; }
    const std::vector<TControl*>& Controls() const { return m_controls; }
    std::vector<TControl*> ControlsInTabOrder() const;
    // Every part of every control on this one that Tab reaches, in TabOrder.
    std::vector<std::pair<TControl*, int>> TabChain() const;

    // The desktop's colours have changed: resolved again, here and on every control on this one.
    void ReapplyColors();

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    explicit TControl(TObject* owner);
    // The derived class's native control, made in its constructor.
    void Attach(std::unique_ptr<TNativeControl> native) { m_native = std::move(native); }
    // The native control as the derived class made it.
    template <class Native> Native& NativeAs() const { return static_cast<Native&>(*m_native); }

    // The text the control shows has changed: those it describes hear of it.
    void TextChanged();
    // The controls DescribedBy names, in that order.
    std::vector<TControl*> Describers() const;
    // What assistive technology reads as the control's description.
    virtual String Description() const;
    // Hands Description() on; runs whenever a text it uses changes.
    void UpdateDescription();
    // Called with the description just handed on, for a control whose parts
    // are described too.
    virtual void DescriptionShown(const String&) { }
    // Whether this control's description uses the text of `control`.
    virtual bool DescribedWith(const TControl* control) const;
    // Texts read one after another, each ending as a sentence does.
    static String Sentences(const std::vector<String>& texts);

    // Called when the font in effect (own or inherited) has changed.
    virtual void FontChanged() { }
    // Called when a child control has moved or changed size.
    virtual void ChildBoundsChanged() { }
    // Called on the outermost control when the TabOrder of one on it has changed.
    virtual void TabOrderChanged() { }

    void NotifyBoundsChanged();
    // The form's control of this name; null where none has it.
    TControl* FindOnForm(const String& name);

private:
    // The outermost control this one is on, or this one.
    TControl* Root();
    void ApplyFont();
    void InheritedFontChanged();
    void PassFocusOn();
    // With the desktop's colours as they are now, or as given.
    void ApplyColors();
    void ApplyColors(const TSystemColors& system);
    void ReapplyColors(const TSystemColors& system);
    // The colour the control's text stands on: its own face or the nearest one behind it.
    TRgb FaceColor(const TSystemColors& system) const;

    std::unique_ptr<TNativeControl> m_native;
    TControl* m_parent = nullptr;
    std::vector<TControl*> m_controls;
    TRect m_bounds;
    bool m_enabled = true;
    TFont m_font;
    bool m_parentFont = true;
    bool m_readingFont = false;
    TColor m_color = Graphics::clBtnFace;
    bool m_parentColor = true;
    int m_tabOrder = -1;
    std::vector<String> m_describedBy;
    // One for each name of m_describedBy, null where none is found; fewer
    // while the names are yet to be looked up.
    std::vector<TControl*> m_describers;
    bool m_loading = false;
};
