/*
 * Stores a new list of texts and calls OnChange only when it differs from the one already held.
 */
#include "TStrings.h"

namespace {

constexpr TPropertyInfo Properties[] = {Texts<&TStrings::SetStrings>("Strings")};

} // namespace

const TClassInfo TStrings::ClassInfo{"TStrings", &TObject::ClassInfo, Properties};

void TStrings::SetStrings(const std::vector<String>& strings)
{
    if (strings == m_strings)
        return;
    m_strings = strings;
    if (OnChange)
        OnChange();
}
