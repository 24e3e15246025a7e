#include "engine/physics/eBroadphase.h"

#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eRigidBodyState.h"

// Bodies are not put into the broadphase yet (no body carries the
// in-broadphase flag), so no body is re-filed and no pair exists.
void eBroadphase::UpdateRigidBody(eRigidBodyState*) {}

void eBroadphase::RemoveGeomPairs(eGeom*) {}

void eBroadphase::UnlinkPair(eCollisionPair* pair)
{
    eCollisionPair*& head = (pair->m_flags & eCollisionPair::kFlagInSleepingRing) ? m_pSleepingPairs : m_pActivePairs;
    if (!pair->m_pRingNext)
        return;
    if (head == pair)
        head = pair->m_pRingNext == pair ? nullptr : pair->m_pRingNext;
    pair->m_pRingPrev->m_pRingNext = pair->m_pRingNext;
    pair->m_pRingNext->m_pRingPrev = pair->m_pRingPrev;
    pair->m_pRingNext = pair->m_pRingPrev = nullptr;
}

void eBroadphase::LinkPair(eCollisionPair* pair)
{
    const eRigidBodyState* a = pair->m_pBodyA;
    const eRigidBodyState* b = pair->m_pBodyB;
    const bool sleeping = (a->m_flags & eRigidBodyState::kFlagAsleep) &&
                          (!b || (b->m_flags & eRigidBodyState::kFlagAsleep));
    pair->m_flags = sleeping ? (pair->m_flags | eCollisionPair::kFlagInSleepingRing)
                             : (pair->m_flags & ~eCollisionPair::kFlagInSleepingRing);
    eCollisionPair*& head = sleeping ? m_pSleepingPairs : m_pActivePairs;
    if (!head)
    {
        head = pair->m_pRingNext = pair->m_pRingPrev = pair;
        return;
    }
    pair->m_pRingNext = head;
    pair->m_pRingPrev = head->m_pRingPrev;
    head->m_pRingPrev->m_pRingNext = pair;
    head->m_pRingPrev = pair;
}
