#pragma once

#include "TButton.h"

// A push button with a glyph. A stock kind brings the platform's glyph and
// the kind's action: bkClose closes the window the button is on.
class TBitBtn : public TButton {
public:
    enum TBitBtnKind { bkCustom, bkClose };

    explicit TBitBtn(TObject* owner = nullptr);

    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind);

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    void Click() override;

private:
    TBitBtnKind m_kind = bkCustom;
};
