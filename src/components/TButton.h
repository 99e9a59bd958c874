#pragma once

#include "TControl.h"

// A push button. An '&' in the caption marks its accelerator letter; Enter
// and Space press it while it has the focus.
class TButton : public TControl {
public:
    explicit TButton(TObject* owner = nullptr);

    TNativeButton& Native() const { return NativeAs<TNativeButton>(); }

    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);
    String Text() const override { return m_caption; }

    std::vector<int> TabParts() const override { return {0}; }
    std::optional<int> InitialFocus() const override { return 0; }
    bool PressAccelerator(char32_t letter) override;
    bool TakesBareAccelerators() const override { return true; }

    TNotifyEvent OnClick;

    // The user has pressed it, by whatever means; ignored while a box
    // stands over its window.
    void Pressed();

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    // What pressing the button does; by default it raises OnClick.
    virtual void Click();

private:
    String m_caption;
};
