/*
 * Keeps the caption in the component and in its native widget; both hold the new text before
 * TextChanged() is called, so Text() already answers with it.
 */
#include "TPanel.h"

namespace {

constexpr TPropertyInfo Properties[] = {Text<&TPanel::SetCaption>("Caption")};

} // namespace

const TClassInfo TPanel::ClassInfo{
    "TPanel", &TControl::ClassInfo, Properties, [](TObject* owner) -> TObject* { return new TPanel(owner); }};

TPanel::TPanel(TObject* owner)
    : TControl(owner)
{
    Attach(WidgetSet().CreatePanel(*this));
    SetColor(Graphics::clBtnFace);
}

void TPanel::SetCaption(const String& caption)
{
    m_caption = caption;
    Native().SetText(caption);
    TextChanged();
}
