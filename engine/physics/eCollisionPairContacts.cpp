// The contact side of a collision pair: the accumulators that carry
// impulses between steps, and the solver rows and reports made of a pair
// test's contacts. Until contact consolidation lands the pair keeps no
// accumulators: it touches when the test found contacts and adds no rows.
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/physics/eCollisionPair.h"

bool eCollisionPair::HandleContacts(const eCollisionContactInfo& contacts, eConstraintSolver*, float, int)
{
    return contacts.GetNumContacts() > 0;
}

void eCollisionPair::RemoveContacts()
{
    m_pContactAccumulators = nullptr;
    m_nContactAccumulators = 0;
    m_pFrictionAccumulators = nullptr;
    m_nFrictionAccumulators = 0;
}

void eCollisionPair::MarkContactsStale() {}

void eCollisionPair::CleanupContactAccumulators() {}
