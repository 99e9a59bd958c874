/*
 * Finds a component class by its exact name in a list searched in order of registration; the
 * standard list is built once, on the first call of Standard().
 */
#include "ClassRegistry.h"

#include "TBitBtn.h"
#include "TButton.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

namespace form {

const TClassInfo* ClassRegistry::Find(std::string_view className) const
{
    for (const TClassInfo* info : m_classes) {
        // A class without a create function is treated as unknown.
        if (info->name == className && info->create)
            return info;
    }
    return nullptr;
}

const ClassRegistry& ClassRegistry::Standard()
{
    static const ClassRegistry registry = [] {
        ClassRegistry standard;
        standard.Register<TLabel>();
        standard.Register<TPanel>();
        standard.Register<TRadioGroup>();
        standard.Register<TButton>();
        standard.Register<TBitBtn>();
        return standard;
    }();
    return registry;
}

} // namespace form
