#pragma once

#include "TControl.h"

// A raised panel with a single bevel, showing its caption centred.
class TPanel : public TControl {
public:
    explicit TPanel(TObject* owner = nullptr);

    TNativePanel& Native() const { return NativeAs<TNativePanel>(); }

    const String& Caption() const { return m_caption; }
    // Painted on the next pass of whichever event loop runs, a modal box's included.
    void SetCaption(const String& caption);
    String Text() const override { return m_caption; }

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

private:
    String m_caption;
};
