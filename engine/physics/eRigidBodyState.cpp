/*
 * Keeps a body's cached world box and its collision pairs in step with its frame and sleep state.
 * Update re-files the body in the broadphase only when the shape has left the cached box or an
 * exact box is asked for, so small motions cost one containment test. The pair walks start at
 * m_pPairs and follow NextPair until they are back at the head. The cached mask bits and hardness
 * come from the model's current sets and must be computed again when those change.
 */
#include "engine/physics/eRigidBodyState.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eSurfacePropertySet.h"

eRigidBodyState::eRigidBodyState()
    : m_frame(mOCS::Identity()),
      m_lastFrame(mOCS::Identity()),
      m_linearVelocity(mVec3::Zero()),
      m_angularVelocity(mVec3::Zero()),
      m_errcLinearVelocity(mVec3::Zero()),
      m_unembedLinearVelocity(mVec3::Zero()),
      m_errcAngularVelocity(mVec3::Zero())
{
    m_box.SetEmpty();
}

eCollisionPair* eRigidBodyState::NextPair(const eCollisionPair* pair) const
{
    // A pair is linked into the rings of both its bodies, so the link to follow depends on which
    // side this body is.
    return pair->m_pBodyA == this ? pair->m_pNextA : pair->m_pNextB;
}

void eRigidBodyState::SetShape(const eShape* shape)
{
    m_pShape = shape;
    if (shape && shape->GetType() == eMeshShape::Type())
        m_flags |= kFlagMeshShape;
}

void eRigidBodyState::SetLocalToWorld(const mOCS& frame, bool update)
{
    m_frame = frame;
    if (update)
        Update(false);
}

void eRigidBodyState::SetPosition(const mVec3& position)
{
    m_frame.position = position;
    Update(false);
}

bool eRigidBodyState::IsFiled() const
{
    return m_pModel && m_pModel->GetWorld() && (m_flags & kFlagInBroadphase) && m_pShape;
}

void eRigidBodyState::Refile()
{
    ePhysics* physics = ePhysics::Get();
    if (physics && physics->IsEnabled() && !(m_flags & kFlagNoCollision))
        physics->GetBroadphase()->UpdateRigidBody(this);
}

void eRigidBodyState::Update(bool exact)
{
    if (!IsFiled())
        return;
    // With a margin of 0.1, a body that has drifted 0.05 since the box was built keeps it. An
    // empty box, as InvalidatePairs leaves it, skips the test and is rebuilt.
    if (!exact && !m_box.IsEmpty())
    {
        mBox tight;
        m_pShape->GetAABB(&tight, m_frame);
        if (m_box.Contains(tight) == 2)
            return;
    }
    UpdateAABB(exact);
    Refile();
}

void eRigidBodyState::UpdateAABB(bool exact)
{
    m_pShape->GetAABB(&m_box, m_frame);
    // CheckFlags needs both bits, so a body that is asleep but not simulated still gets the wider
    // margin below.
    if (exact || CheckFlags(kFlagSimulated | kFlagAsleep))
    {
        m_flags |= kFlagTightBox;
        return;
    }
    m_flags &= ~kFlagTightBox;
    m_box.Grow(mVec3((m_flags & kFlagSimulated) ? kSimulatedMargin : kUnsimulatedMargin));
    const float speed = m_linearVelocity.Length();
    // A body at rest has no sweep, and the scale below would divide by zero.
    if (speed == 0.0f)
        return;
    mVec3 shift;
    // The shift is half the speed long, at most kMaxSweep: speed 4 shifts the box by 2, speed 10
    // by 3 instead of 5.
    shift.Scale(m_linearVelocity, mMin(kMaxSweep, 0.5f * speed) / speed);
    mBox moved(m_box);
    moved.min.Add(shift);
    moved.max.Add(shift);
    // The union keeps the unshifted box, so the body is covered where it is now as well as ahead.
    m_box.Extend(moved);
}

void eRigidBodyState::ReduceVolume()
{
    if (!IsFiled())
        return;
    UpdateAABB(true);
    Refile();
}

void eRigidBodyState::WakeUpTouchingPairs(bool wakeNeighbours)
{
    eCollisionPair* pair = m_pPairs;
    while (pair)
    {
        eCollisionPair* next = NextPair(pair);
        if (pair->IsTouching())
        {
            for (eRigidBodyState* body : {pair->m_pBodyA, pair->m_pBodyB})
                if (body && body->CheckFlags(kFlagSimulated | kFlagAsleep) && body->m_pController)
                    body->m_pController->ForceSleepState(false, wakeNeighbours);
        }
        pair = next == m_pPairs ? nullptr : next;
    }
}

void eRigidBodyState::WakeUpNearbyObjects()
{
    ePhysics* physics = ePhysics::Get();
    if (!physics || !physics->IsEnabled() || (m_flags & kFlagNoCollision))
        return;
    WakeUpTouchingPairs(true);
    if (!m_pShape)
        return;
    mBox box;
    m_pShape->GetAABB(&box, m_frame);
    box.Grow(mVec3(0.01f));
    // Being unforced, this box leaves bodies with kFlagForcedWakeOnly asleep.
    physics->AddWakeBox(box, false);
}

void eRigidBodyState::UpdatePairSleepStates()
{
    ePhysics* physics = ePhysics::Get();
    if (!physics || !physics->IsEnabled())
        return;
    eBroadphase* broadphase = physics->GetBroadphase();
    eCollisionPair* pair = m_pPairs;
    while (pair)
    {
        eCollisionPair* next = NextPair(pair);
        const eRigidBodyState* b = pair->m_pBodyB;
        // A pair without a second body sleeps with its first; otherwise one awake body keeps it
        // out of the sleeping ring.
        const bool sleeping = pair->m_pBodyA->CheckFlags(kFlagAsleep) && (!b || b->CheckFlags(kFlagAsleep));
        if (sleeping != ((pair->m_flags & eCollisionPair::kFlagInSleepingRing) != 0))
        {
            broadphase->UnlinkPair(pair);
            broadphase->LinkPair(pair);
        }
        pair = next == m_pPairs ? nullptr : next;
    }
}

void eRigidBodyState::CacheCollisionMask()
{
    m_cachedMaskBits = 0;
    if (!m_pModel || !m_pShape)
        return;
    if (const eCollisionMaskSet* set = m_pModel->GetCurrentCollisionMaskSet().Get())
        m_cachedMaskBits = m_pShape->GetAllCollisionMasks(set);
}

void eRigidBodyState::CacheHardSurface()
{
    // Set first, so that a missing model, shape or surface set leaves the body counted as hard.
    m_flags |= kFlagHardSurface;
    if (!m_pModel || !m_pShape)
        return;
    const eSurfacePropertySet* set = m_pModel->GetCurrentSurfaceSet().Get();
    if (set && !m_pShape->HasHardSurface(set))
        m_flags &= ~kFlagHardSurface;
}

void eRigidBodyState::GetCenterOfMass(mVec3* out) const
{
    const mVec3 offset = m_pShape ? m_pShape->m_centerOfMass : mVec3::Zero();
    if (offset == mVec3::Zero())
    {
        *out = m_frame.position;
        return;
    }
    mVec3 world;
    world.AddScaled(m_frame.basis.right, offset.x, m_frame.basis.forward, offset.y, m_frame.basis.up, offset.z);
    out->Add(m_frame.position, world);
}
