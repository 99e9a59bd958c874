/*
 * Gives a push button a kind, which picks the native glyph and decides whether a press raises
 * OnClick or closes the form.
 */
#include "TBitBtn.h"

#include "TForm.h"

namespace {

constexpr TEnumInfo::Key KindKeys[] = {{"bkCustom", TBitBtn::bkCustom}, {"bkClose", TBitBtn::bkClose}};
constexpr TEnumInfo KindInfo{"TBitBtnKind", KindKeys};
constexpr TPropertyInfo Properties[] = {Enumeration<&TBitBtn::SetKind>("Kind", KindInfo)};

} // namespace

const TClassInfo TBitBtn::ClassInfo{
    "TBitBtn", &TButton::ClassInfo, Properties, [](TObject* owner) -> TObject* { return new TBitBtn(owner); }};

TBitBtn::TBitBtn(TObject* owner)
    : TButton(owner)
{
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    Native().SetGlyph(kind == bkClose ? TGlyph::Close : TGlyph::None);
}

void TBitBtn::Click()
{
    // A bkClose button bypasses TButton::Click, so its OnClick is not raised.
    if (m_kind != bkClose) {
        TButton::Click();
    } else if (TForm* form = Form()) {
        form->Close();
    }
}
