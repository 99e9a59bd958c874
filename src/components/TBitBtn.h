#pragma once

#include "TButton.h"

// A push button with a glyph. A stock kind brings the toolkit's glyph and
// the kind's action: bkClose closes the window the button is on.
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(TBitBtnKind Kind READ Kind WRITE SetKind)

public:
    enum TBitBtnKind { bkCustom, bkClose };
    Q_ENUM(TBitBtnKind)

    explicit TBitBtn(QObject* owner = nullptr);

    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind);

protected:
    void Click() override;

private:
    TBitBtnKind m_kind = bkCustom;
};
