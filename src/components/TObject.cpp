/*
 * Keeps the tree of ownership: an object joins its owner's list when made and leaves it when
 * destroyed, whether deleted directly or by its owner.
 */
#include "TObject.h"

#include <algorithm>

const TClassInfo TObject::ClassInfo{"TObject", nullptr, {}};

TObject::TObject(TObject* owner)
    : m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TObject::~TObject()
{
    DestroyComponents();
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

void TObject::DestroyComponents()
{
    while (!m_components.empty()) {
        TObject* last = m_components.back();
        // Without an owner, the destructor of `last` leaves this list alone while it is being
        // emptied here.
        last->m_owner = nullptr;
        m_components.pop_back();
        delete last;
    }
}

TObject* TObject::FindComponent(std::string_view name) const
{
    const auto found = std::find_if(
        m_components.begin(), m_components.end(), [name](const TObject* object) { return object->Name() == name; });
    return found == m_components.end() ? nullptr : *found;
}
