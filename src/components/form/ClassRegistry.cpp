#include "ClassRegistry.h"

#include "TBitBtn.h"
#include "TButton.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

namespace form {

const ClassRegistry::Entry* ClassRegistry::Find(const QString& className) const
{
    const auto found = m_classes.constFind(className);
    return found == m_classes.cend() ? nullptr : &found.value();
}

ClassRegistry ClassRegistry::Standard()
{
    ClassRegistry registry;
    registry.Register<TLabel>();
    registry.Register<TPanel>();
    registry.Register<TRadioGroup>();
    registry.Register<TButton>();
    registry.Register<TBitBtn>();
    return registry;
}

} // namespace form
