#include "TBitBtn.h"

#include <QPushButton>
#include <QStyle>

TBitBtn::TBitBtn(QObject* owner)
    : TButton(owner)
{
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    Button()->setIcon(kind == bkClose ? Button()->style()->standardIcon(QStyle::SP_DialogCloseButton) : QIcon());
}

void TBitBtn::Click()
{
    if (m_kind == bkClose)
        Button()->window()->close();
    else
        TButton::Click();
}
