#pragma once

#include "TControl.h"

class QPushButton;

// A push button. An '&' in the caption marks its accelerator letter; Enter
// and Space press it while it has the focus.
class TButton : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TButton(QObject* owner = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);

    QList<QWidget*> TabWidgets() const override;
    QWidget* InitialFocus() const override;

signals:
    void OnClick(QObject* Sender);

protected:
    QPushButton* Button() const { return m_button; }
    // What pressing the button does; by default it raises OnClick.
    virtual void Click();

private:
    QPushButton* m_button;
};
