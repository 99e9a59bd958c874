#pragma once

#include "TControl.h"

// Static text. With AutoSize on, the label grows to show all of its text:
// a word-wrapped label grows downwards within its width, any other sideways.
class TLabel : public TControl {
public:
    explicit TLabel(TObject* owner = nullptr);

    TNativeLabel& Native() const { return NativeAs<TNativeLabel>(); }

    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    // The control this label names, for assistive technology.
    TControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TControl* control);

    void SetBounds(int left, int top, int width, int height) override;
    String Text() const override { return m_caption; }

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    void FontChanged() override { AdjustSize(); }

private:
    void AdjustSize();

    String m_caption;
    bool m_wordWrap = false;
    bool m_autoSize = true;
    TControl* m_focusControl = nullptr;
};
