#include "engine/physics/eBroadphase.h"

#include "core/cRing.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eRigidBodyState.h"

// Bodies are not put into the broadphase yet (no body carries the
// in-broadphase flag), so no body is re-filed and no pair exists.
void eBroadphase::UpdateRigidBody(eRigidBodyState*) {}

void eBroadphase::RemoveGeomPairs(eGeom*) {}

namespace
{
using PairRing = cRing<eCollisionPair, &eCollisionPair::m_pRingNext, &eCollisionPair::m_pRingPrev>;
}

void eBroadphase::UnlinkPair(eCollisionPair* pair)
{
    PairRing::Unlink((pair->m_flags & eCollisionPair::kFlagInSleepingRing) ? m_pSleepingPairs : m_pActivePairs, pair);
}

void eBroadphase::LinkPair(eCollisionPair* pair)
{
    const eRigidBodyState* a = pair->m_pBodyA;
    const eRigidBodyState* b = pair->m_pBodyB;
    const bool sleeping = (a->m_flags & eRigidBodyState::kFlagAsleep) &&
                          (!b || (b->m_flags & eRigidBodyState::kFlagAsleep));
    pair->m_flags = sleeping ? (pair->m_flags | eCollisionPair::kFlagInSleepingRing)
                             : (pair->m_flags & ~eCollisionPair::kFlagInSleepingRing);
    PairRing::Append(sleeping ? m_pSleepingPairs : m_pActivePairs, pair);
}
