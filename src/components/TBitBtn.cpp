#include "TBitBtn.h"

#include "desktop/Desktop.h"

#include <QIcon>
#include <QPushButton>

TBitBtn::TBitBtn(QObject* owner)
    : TButton(owner)
{
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    Button()->setIcon(kind == bkClose ? desktop::StockGlyph(desktop::Glyph::Close, Button()) : QIcon());
}

void TBitBtn::Click()
{
    if (m_kind == bkClose)
        Button()->window()->close();
    else
        TButton::Click();
}
