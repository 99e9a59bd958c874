/*
 * Ties a window's state to its native counterpart and to the controls placed on it. Setters keep a
 * copy of the caption, density and requested rectangle and pass them on, while the actual bounds
 * are read back from the native window. Loaded() settles tab order, description and scroll extent
 * once the properties are in, and Show() then picks the opening focus and position. Keys go first
 * to the focused control or to the accelerators, and status texts are looked up by name each time
 * they are needed.
 */
#include "TForm.h"

#include "FormLexer.h"
#include "Utf8.h"

#include <algorithm>

namespace {

constexpr TPropertyInfo Properties[] = {
    Text<&TForm::SetCaption>("Caption"),
    Integer<&TForm::SetPixelsPerInch>("PixelsPerInch"),
    Integer<&TForm::SetTextHeight>("TextHeight"),
    Texts<&TForm::SetStatusControls>("StatusControls"),
};

} // namespace

const TClassInfo TForm::ClassInfo{"TForm", &TControl::ClassInfo, Properties};

TForm::TForm(TObject* owner)
    : TControl(owner)
{
    // Attached first because Native() dereferences m_native, which is null until this call.
    Attach(WidgetSet().CreateForm(*this));
    SetParentFont(false);
    SetColor(Graphics::clBtnFace);
}

TForm::~TForm()
{
    // The controls go while the window they are in still exists.
    Native().Releasing();
    // m_native is a member of TControl and so outlives this body; the controls are destroyed here
    // while it still stands.
    DestroyComponents();
}

void TForm::SetCaption(const String& caption)
{
    // Stored before TextChanged(), since Text() hands out m_caption to whoever this form
    // describes.
    m_caption = caption;
    Native().SetCaption(caption);
    TextChanged();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // The requested rectangle is kept apart from BoundsRect(), which asks the window and follows
    // what the user does; Show() works from this one.
    m_outer = {left, top, width, height};
    Native().SetOuterBounds(m_outer);
}

void TForm::SetPixelsPerInch(int pixelsPerInch)
{
    m_pixelsPerInch = pixelsPerInch;
    Native().SetPixelsPerInch(pixelsPerInch);
}

TRect TForm::BoundsRect() const { return Native().OuterBounds(); }

// With an area from 0 to 1920, a window 400 wide at left 1800 moves to 1520. One 2000 wide gets
// min(1800, -80) = -80, which the outer max raises to 0.
TPoint TForm::PlaceInside(const TRect& outer, const TRect& available)
{
    // std::max last, so that a window larger than the area keeps its top-left corner on it.
    const int x = std::max(available.left, std::min(outer.left, available.Right() - outer.width));
    const int y = std::max(available.top, std::min(outer.top, available.Bottom() - outer.height));
    return {x, y};
}

void TForm::UpdateClientExtent()
{
    // The controls keep their places: a larger window shows more face, a
    // smaller one scrolls.
    TSize extent;
    // The extent reaches the furthest right and bottom edges: controls at 10 with width 80 and at
    // 50 with width 100 give 150. A control with no width or height adds nothing.
    for (const TControl* control : Controls()) {
        const TRect bounds = control->BoundsRect();
        if (bounds.width > 0 && bounds.height > 0) {
            extent.width = std::max(extent.width, bounds.Right());
            extent.height = std::max(extent.height, bounds.Bottom());
        }
    }
    Native().SetClientExtent(extent);
}

void TForm::Loaded()
{
    // Holds off ChildBoundsChanged() while the controls finish loading; the extent is measured
    // last, from their final sizes.
    m_settling = true;
    TControl::Loaded();
    m_settling = false;
    ArrangeTabOrder();
    UpdateDescription();
    UpdateClientExtent();
}

void TForm::ArrangeTabOrder()
{
    std::vector<TTabStop> stops;
    for (const auto& [control, part] : TabChain())
        stops.push_back({&control->Native(), part});
    Native().SetTabOrder(stops);
}

bool TForm::PressAcceleratorKey(char32_t letter)
{
    // Goes by the order of Controls(), not TabOrder; when two controls share a letter, the first
    // that can be pressed takes it.
    for (TControl* control : Controls()) {
        if (control->PressAccelerator(letter))
            return true;
    }
    return false;
}

bool TForm::KeyPressed(const TKeyPress& key)
{
    const std::optional<std::pair<TControl*, int>> focused = FocusedStop();
    if (key.key != TKeyPress::Character) {
        const int step = key.key == TKeyPress::Right || key.key == TKeyPress::Down ? 1 : -1;
        return focused && focused->first->ArrowKey(focused->second, step);
    }
    const char32_t c = key.character;
    // A letter is a character whose upper and lower case differ; digits have no case and need the
    // range test.
    const bool letterOrDigit = utf8::ToUpper(c) != utf8::ToLower(c) || (c >= U'0' && c <= U'9');
    // The press must stand first in the || chain, or a letter would count as handled without
    // pressing anything. With Alt the result is true for every character; without it, a space that
    // is no accelerator returns false and stays with the platform.
    if (key.alt || (focused && focused->first->TakesBareAccelerators()))
        return PressAcceleratorKey(c) || letterOrDigit || key.alt;
    return letterOrDigit;
}

std::optional<std::pair<TControl*, int>> TForm::FocusedStop() const
{
    for (TControl* control : Controls()) {
        if (const int part = control->Native().FocusedPart(); part >= 0)
            return std::pair(control, part);
    }
    return std::nullopt;
}

void TForm::RestoreFocus(const std::optional<std::pair<TControl*, int>>& stop)
{
    if (!stop)
        return;
    const auto& controls = Controls();
    // The pointer is only compared until it is found among the controls, as the control may have
    // been destroyed since; Enabled() is called after that.
    if (std::find(controls.begin(), controls.end(), stop->first) == controls.end() || !stop->first->Enabled())
        return;
    stop->first->Native().Focus(stop->second);
}

std::vector<TControl*> TForm::StatusSources() const
{
    // Names with no control are skipped, so this also works while the form is still being filled.
    std::vector<TControl*> found;
    for (const String& name : m_statusControls) {
        if (TControl* control = const_cast<TForm*>(this)->FindOnForm(name))
            found.push_back(control);
    }
    return found;
}

void TForm::SetStatusControls(const std::vector<String>& names)
{
    m_statusControls = names;
    // Names set before their controls exist add nothing yet; Loaded() updates the description
    // again.
    UpdateDescription();
}

bool TForm::DescribedWith(const TControl* control) const
{
    if (TControl::DescribedWith(control))
        return true;
    const std::vector<TControl*> sources = StatusSources();
    return std::find(sources.begin(), sources.end(), control) != sources.end();
}

std::vector<String> TForm::StatusTexts()
{
    std::vector<String> texts;
    for (const TControl* control : StatusSources()) {
        if (String text = control->Text(); !text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

String TForm::Description() const
{
    std::vector<String> texts = const_cast<TForm*>(this)->StatusTexts();
    texts.push_back(TControl::Description());
    return Sentences(texts);
}

std::optional<TControl::LoadProblem> TForm::CheckLoaded() const
{
    // Reports the first unknown name, which StatusSources() would pass over silently, and does so
    // ahead of the base class's checks.
    for (const String& name : m_statusControls) {
        if (!const_cast<TForm*>(this)->FindOnForm(name))
            return LoadProblem{"StatusControls", "StatusControls names no control '" + form::Excerpt(name) + "'"};
    }
    return TControl::CheckLoaded();
}

void TForm::Show()
{
    std::optional<TTabStop> focus;
    // The first enabled control in tab order that offers a part wins; if none does, the window
    // opens with no focus given.
    for (TControl* control : ControlsInTabOrder()) {
        if (const auto part = control->InitialFocus(); part && control->Enabled()) {
            focus = TTabStop{&control->Native(), *part};
            break;
        }
    }
    std::optional<TPoint> position;
    // Only a hidden window with a real size is placed; one already on screen stays where the user
    // has put it.
    if (!Native().Visible() && m_outer.width > 0 && m_outer.height > 0) {
        if (const std::optional<TRect> area = Native().WorkArea(m_outer))
            position = PlaceInside(m_outer, *area);
    }
    Native().Show(position, focus);
}

void TForm::Close() { Native().Close(); }
