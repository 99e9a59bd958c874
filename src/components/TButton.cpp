#include "TButton.h"

#include "desktop/Desktop.h"

#include <QPushButton>

TButton::TButton(QObject* owner)
    : TControl(new QPushButton, owner)
    , m_button(static_cast<QPushButton*>(Widget()))
{
    // Outside a dialog Qt presses a focused button on Space only; Enter too is expected.
    m_button->setAutoDefault(true);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!desktop::BlockedByModalBox(m_button))
            Click();
    });
}

QString TButton::Caption() const { return m_button->text(); }
void TButton::SetCaption(const QString& caption) { m_button->setText(caption); }

QList<QWidget*> TButton::TabWidgets() const { return {m_button}; }
QWidget* TButton::InitialFocus() const { return m_button; }

void TButton::Click() { emit OnClick(this); }
