/*
 * Holds what controls have in common: the parent tree, bounds, font, colours, tab order and
 * description, each stored here and passed on to the native control. Several setters only store
 * while m_loading is set; Loaded() clears that flag, applies the font and colours, finds the
 * describers, loads the children and sends the description last. Inherited fonts and faces are
 * found by walking up the parents, and changes are passed down to the children. The native control
 * is used without a null check, so it must be attached before the setters are called.
 */
#include "TControl.h"

#include "FormLexer.h"

#include <algorithm>

namespace {

constexpr TPropertyInfo Properties[] = {
    Integer<&TControl::SetLeft>("Left"),
    Integer<&TControl::SetTop>("Top"),
    Integer<&TControl::SetWidth>("Width"),
    Integer<&TControl::SetHeight>("Height"),
    Boolean<&TControl::SetEnabled>("Enabled"),
    Integer<&TControl::SetTabOrder>("TabOrder"),
    Parts<&TControl::Font>("Font"),
    Boolean<&TControl::SetParentFont>("ParentFont"),
    Enumeration<&TControl::SetColor>("Color", Graphics::TColorInfo),
    Texts<&TControl::SetDescribedBy>("DescribedBy"),
};

} // namespace

// There is no create function here, so a description reaches these properties only through a
// derived class.
const TClassInfo TControl::ClassInfo{"TControl", &TObject::ClassInfo, Properties};

TControl::TControl(TObject* owner)
    : TObject(owner)
{
    m_font.OnChange = [this] {
        // Font() copies the parent's values into m_font; without this guard, merely reading an
        // inherited font could clear m_parentFont.
        if (m_readingFont)
            return;
        m_parentFont = false;
        // A description sets a font one part at a time; resolve it once, when loaded.
        if (!m_loading)
            ApplyFont();
    };
}

TControl::~TControl()
{
    // Both directions are unlinked so that neither side keeps a dangling pointer. The children are
    // only detached here, not deleted.
    if (m_parent)
        std::erase(m_parent->m_controls, this);
    for (TControl* child : m_controls)
        child->m_parent = nullptr;
}

void TControl::SetParent(TControl* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        std::erase(m_parent->m_controls, this);
    m_parent = parent;
    if (m_parent)
        m_parent->m_controls.push_back(this);
    m_native->SetParent(m_parent ? m_parent->m_native.get() : nullptr);
}

TControl* TControl::Root()
{
    TControl* control = this;
    while (control->m_parent)
        control = control->m_parent;
    return control;
}

TForm* TControl::Form() { return Root()->AsForm(); }

void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become zero while positions stay as given: (-5, 3, -2, 10) is stored as (-5,
    // 3, 0, 10).
    m_bounds = {left, top, std::max(0, width), std::max(0, height)};
    m_native->SetBounds(m_bounds);
    NotifyBoundsChanged();
}

void TControl::NotifyBoundsChanged()
{
    if (m_parent && !m_loading)
        m_parent->ChildBoundsChanged();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Before the native control goes grey: a toolkit may drop the focus of a
    // disabled control instead of passing it on, or give it back to it when
    // the window is activated again.
    if (!enabled)
        PassFocusOn();
    m_enabled = enabled;
    m_native->SetEnabled(enabled);
}

void TControl::PassFocusOn()
{
    TControl* root = Root();
    if (root == this || !root->AsForm())
        return;
    // A negative part means the focus is not on this control, so there is nothing to pass on.
    const int focused = m_native->FocusedPart();
    if (focused < 0)
        return;
    const std::vector<std::pair<TControl*, int>> chain = root->TabChain();
    const auto at = std::find_if(chain.begin(), chain.end(), [&](const auto& stop) { return stop.first == this; });
    if (at == chain.end())
        return;
    const auto start = std::size_t(at - chain.begin());
    // The search starts after this control's first stop and wraps round. With stops A, B, C and B
    // being disabled, it tries C and then A. If no other stop qualifies, the focus is left where
    // it is.
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const auto& [control, part] = chain[(start + k) % chain.size()];
        if (control != this && control->Enabled() && control->IsTabStop(part)) {
            control->m_native->Focus(part);
            return;
        }
    }
}

void TControl::SetDescribedBy(const std::vector<String>& names)
{
    m_describedBy = names;
    m_describers.clear();
    if (m_loading)
        return; // found once every control is there
    // A name that is not found still adds a null entry, so both lists keep the same length and
    // index; CheckLoaded() relies on this to name the missing one.
    for (const String& name : m_describedBy)
        m_describers.push_back(FindOnForm(name));
    UpdateDescription();
}

void TControl::ResolveDescribers(const ControlLookup& find)
{
    // The description is not refreshed here. When this runs before Loaded(), the equal list sizes
    // tell Loaded() to keep these results instead of searching again.
    m_describers.clear();
    m_describers.reserve(m_describedBy.size());
    for (const String& name : m_describedBy)
        m_describers.push_back(find(name));
}

TControl* TControl::FindOnForm(const String& name)
{
    TControl* form = Root();
    // The root's own name is tried first, so a form can itself describe the controls on it.
    if (name == form->Name())
        return form;
    return As<TControl>(form->FindComponent(name));
}

std::vector<TControl*> TControl::Describers() const
{
    std::vector<TControl*> found;
    for (TControl* describer : m_describers) {
        if (describer)
            found.push_back(describer);
    }
    return found;
}

bool TControl::DescribedWith(const TControl* control) const
{
    return std::find(m_describers.begin(), m_describers.end(), control) != m_describers.end();
}

void TControl::TextChanged()
{
    if (m_loading)
        return;
    TControl* form = Root();
    if (!form->AsForm())
        return;
    if (form->DescribedWith(this))
        form->UpdateDescription();
    for (TControl* control : form->Controls()) {
        if (control->DescribedWith(this))
            control->UpdateDescription();
    }
}

String TControl::Description() const
{
    String description;
    for (const TControl* describer : Describers()) {
        const String text = describer->Text();
        // Empty texts are skipped before the separator is added, so they leave no doubled spaces.
        if (text.empty())
            continue;
        if (!description.empty())
            description += ' ';
        description += text;
    }
    return description;
}

void TControl::UpdateDescription()
{
    if (m_loading)
        return;
    const String description = Description();
    m_native->SetDescription(description);
    DescriptionShown(description);
}

// Trims each text, drops blank ones and ends the rest with a full stop unless they already end in
// a closing mark: " Ready ", "" and "Done!" become "Ready. Done!".
String TControl::Sentences(const std::vector<String>& texts)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    String sentences;
    for (const String& text : texts) {
        std::size_t begin = 0, end = text.size();
        while (begin < end && blank(text[begin]))
            ++begin;
        while (end > begin && blank(text[end - 1]))
            --end;
        if (begin == end)
            continue;
        const std::string_view trimmed(text.data() + begin, end - begin);
        const bool ended
            = trimmed.ends_with('.') || trimmed.ends_with('!') || trimmed.ends_with('?') || trimmed.ends_with("\u2026");
        if (!sentences.empty())
            sentences += ' ';
        sentences += trimmed;
        if (!ended)
            sentences += '.';
    }
    return sentences;
}

std::optional<TControl::LoadProblem> TControl::CheckLoaded() const
{
    for (std::size_t i = 0; i < m_describedBy.size(); ++i) {
        // Until the describers are resolved their list is shorter than the names, so the name is
        // looked up directly; in a resolved list a null entry means not found.
        const bool found = i < m_describers.size()
            ? m_describers[i] != nullptr
            : const_cast<TControl*>(this)->FindOnForm(m_describedBy[i]) != nullptr;
        if (!found)
            return LoadProblem{"DescribedBy", "DescribedBy names no control '" + form::Excerpt(m_describedBy[i]) + "'"};
    }
    return std::nullopt;
}

void TControl::SetTabOrder(int tabOrder)
{
    m_tabOrder = tabOrder;
    if (m_loading || (m_parent && m_parent->m_loading))
        return;
    Root()->TabOrderChanged();
}

TFont* TControl::Font()
{
    // An inherited font reads as the parent's, so that changing one value
    // starts from what the control shows.
    if (m_parentFont && m_parent) {
        m_readingFont = true;
        // The parent's Font() refreshes itself the same way, so the values come from the nearest
        // ancestor that has its own font, or else from the topmost control.
        m_font.Assign(*m_parent->Font());
        m_readingFont = false;
    }
    return &m_font;
}

void TControl::SetParentFont(bool parentFont)
{
    if (parentFont == m_parentFont)
        return;
    m_parentFont = parentFont;
    if (!m_loading)
        ApplyFont();
}

void TControl::SetColor(TColor color)
{
    m_color = color;
    m_parentColor = false;
    if (!m_loading)
        ApplyColors();
}

void TControl::ApplyFont()
{
    // A null font tells the native control to inherit. The colours follow because the text colour
    // belongs to the font, and only children that inherit are then notified.
    m_native->SetFont(m_parentFont ? nullptr : &m_font);
    ApplyColors();
    FontChanged();
    for (TControl* child : m_controls) {
        if (child->m_parentFont)
            child->InheritedFontChanged();
    }
}

void TControl::InheritedFontChanged()
{
    if (m_loading)
        return; // applied once loaded
    // The native font is not set again here, since an inheriting control was given none of its
    // own. A child with its own font ends the walk down its branch.
    FontChanged();
    for (TControl* child : m_controls) {
        if (child->m_parentFont)
            child->InheritedFontChanged();
    }
}

void TControl::ApplyColors() { ApplyColors(WidgetSet().SystemColors()); }

void TControl::ApplyColors(const TSystemColors& system)
{
    // No colour of its own: the system's, which users of high contrast chose to read.
    if (system.only) {
        m_native->SetColors(nullptr, nullptr);
        return;
    }
    // An inherited text colour or face is passed as null. An own text colour is fitted to the face
    // it really stands on, which may belong to an ancestor.
    const std::optional<TRgb> text
        = m_parentFont ? std::nullopt : std::optional(Graphics::TextColorOn(m_font.Color(), FaceColor(system), system));
    const std::optional<TRgb> face
        = m_parentColor ? std::nullopt : std::optional(Graphics::ColorToRgb(m_color, system));
    // The pointers refer to locals and are valid only during this call.
    m_native->SetColors(text ? &*text : nullptr, face ? &*face : nullptr);
}

void TControl::ReapplyColors() { ReapplyColors(WidgetSet().SystemColors()); }

void TControl::ReapplyColors(const TSystemColors& system)
{
    ApplyColors(system);
    // Children with their own colours are visited too, since those may name system colours or need
    // fitting to a changed face. One set of system colours serves the whole subtree.
    for (TControl* child : m_controls)
        child->ReapplyColors(system);
}

TRgb TControl::FaceColor(const TSystemColors& system) const
{
    // The search begins with this control, so its own colour wins over any ancestor's.
    for (const TControl* control = this; control; control = control->m_parent) {
        if (!control->m_parentColor)
            return Graphics::ColorToRgb(control->m_color, system);
    }
    return system.face;
}

void TControl::Loaded()
{
    // Cleared first, because UpdateDescription() does nothing while it is set. Children still
    // loading ignore the font change passed down by ApplyFont() and apply theirs in their own
    // Loaded().
    m_loading = false;
    ApplyFont();
    // Differing sizes mean the names have not been resolved yet.
    if (m_describers.size() != m_describedBy.size()) {
        m_describers.clear();
        for (const String& name : m_describedBy)
            m_describers.push_back(FindOnForm(name));
    }
    for (TControl* child : m_controls) {
        if (child->m_loading)
            child->Loaded();
    }
    UpdateDescription();
}

std::vector<TControl*> TControl::ControlsInTabOrder() const
{
    std::vector<TControl*> ordered = m_controls;
    // The stable sort keeps controls with equal TabOrder in the order they were given this parent:
    // A=1, B=0, C=1 gives B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TControl* a, const TControl* b) { return a->m_tabOrder < b->m_tabOrder; });
    return ordered;
}

std::vector<std::pair<TControl*, int>> TControl::TabChain() const
{
    std::vector<std::pair<TControl*, int>> chain;
    for (TControl* control : ControlsInTabOrder()) {
        // A control with several parts gets adjacent stops, and one with none is left out of the
        // chain.
        for (const int part : control->TabParts())
            chain.emplace_back(control, part);
    }
    return chain;
}
