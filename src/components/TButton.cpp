/*
 * Keeps a push button's caption in step with its native widget, and lets a user's press through to
 * the virtual Click only while input is allowed.
 */
#include "TButton.h"

#include "TApplication.h"
#include "Utf8.h"

namespace {

constexpr TPropertyInfo Properties[] = {
    Text<&TButton::SetCaption>("Caption"),
    Event<&TButton::OnClick>("OnClick"),
};

} // namespace

const TClassInfo TButton::ClassInfo{
    "TButton", &TControl::ClassInfo, Properties, [](TObject* owner) -> TObject* { return new TButton(owner); }};

TButton::TButton(TObject* owner)
    : TControl(owner)
{
    Attach(WidgetSet().CreateButton(*this));
}

void TButton::SetCaption(const String& caption)
{
    m_caption = caption;
    Native().SetText(caption);
    // Comes after the caption is stored, because controls this button describes read it back
    // through Text().
    TextChanged();
}

bool TButton::PressAccelerator(char32_t letter)
{
    const char32_t accelerator = utf8::Accelerator(m_caption);
    // Both letters are upper-cased, so s and S match alike.
    if (!accelerator || !Enabled() || utf8::ToUpper(accelerator) != utf8::ToUpper(letter))
        return false;
    Native().AnimateClick();
    return true;
}

void TButton::Pressed()
{
    if (Enabled() && !TApplication::InputBlocked())
        Click();
}

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}
