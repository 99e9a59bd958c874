#pragma once

#include "Published.h"

#include <string_view>
#include <vector>

namespace form {

// The component classes a form description may name. Filled by explicit
// calls, so the order is fixed and a test can build a registry of its own.
class ClassRegistry {
public:
    template <class T> void Register() { m_classes.push_back(&T::ClassInfo); }

    const TClassInfo* Find(std::string_view className) const;

    // The controls of the component layer.
    static const ClassRegistry& Standard();

private:
    std::vector<const TClassInfo*> m_classes;
};

} // namespace form
