#include "TPanel.h"

#include <QLabel>

TPanel::TPanel(QObject* owner)
    : TControl(new QLabel, owner)
    , m_label(static_cast<QLabel*>(Widget()))
{
    m_label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_label->setLineWidth(1);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    SetColor(Graphics::clBtnFace);
}

QString TPanel::Caption() const { return m_label->text(); }

void TPanel::SetCaption(const QString& caption)
{
    m_label->setText(caption);
    emit TextChanged();
}
