#pragma once

#include "TObject.h"

#include <vector>

// A list of texts owned by a control, such as a radio group's items.
class TStrings : public TObject {
public:
    TStrings() = default;

    const std::vector<String>& Strings() const { return m_strings; }
    void SetStrings(const std::vector<String>& strings);

    // Called after each change.
    std::function<void()> OnChange;

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

private:
    std::vector<String> m_strings;
};
