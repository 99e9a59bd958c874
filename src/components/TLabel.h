#pragma once

#include "TControl.h"

class QLabel;

// Static text. With AutoSize on, the label grows to show all of its text:
// a word-wrapped label grows downwards within its width, any other sideways.
class TLabel : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TControl* FocusControl READ FocusControl WRITE SetFocusControl)

public:
    explicit TLabel(QObject* owner = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool WordWrap() const;
    void SetWordWrap(bool wordWrap);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    // The control this label names, for assistive technology.
    TControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TControl* control);

    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

protected:
    void FontChanged() override;

private:
    void AdjustSize();

    QLabel* m_label;
    bool m_autoSize = true;
    QPointer<TControl> m_focusControl;
};
