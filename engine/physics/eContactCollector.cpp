#include "engine/physics/eContactCollector.h"

void eContactCollector::AddContactPoint(eContactType type, const eContact& contact, bool)
{
    if (!IsType(type) || m_counts[type] >= kMaxContacts)
        return;
    m_contacts[type][m_counts[type]++] = contact;
}
