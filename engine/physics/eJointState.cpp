/*
 * Reads, resets and copies the per-instance state of a joint. The joint itself is only pointed to:
 * Reset asks m_pJoint for the two array sizes, so the pointer must be set before it, and a copy
 * refers to the same joint.
 */
#include "engine/physics/eJointState.h"

#include "core/cReadBlock.h"
#include "engine/physics/eJoint.h"

C_REFLECTED_TYPE(eJointState, "JointState", 0x2E2, &eJointState::New, nullptr, nullptr, 0)

bool eJointState::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eJointState::Reset(cMemPool*, bool)
{
    // Without a joint the arrays keep their sizes, but the entries they have are still zeroed
    // below.
    if (m_pJoint)
    {
        m_accumulators.SetSize(m_pJoint->GetAccumulatorCount());
        m_values.SetSize(m_pJoint->GetStateSize());
    }
    m_active = true;
    m_locked = false;
    m_capture = false;
    m_bodyA = -1;
    m_bodyB = -1;
    for (int i = 0; i < m_accumulators.GetSize(); ++i)
        m_accumulators[i] = 0.0f;
    for (int i = 0; i < m_values.GetSize(); ++i)
        m_values[i] = 0.0f;
}

void eJointState::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves this state untouched.
    if (!source || !source->IsA(Type()))
        return;
    const eJointState& s = *static_cast<const eJointState*>(source);
    m_worldFrameA = s.m_worldFrameA;
    m_worldFrameB = s.m_worldFrameB;
    m_pJoint = s.m_pJoint;
    m_active = s.m_active;
    m_locked = s.m_locked;
    m_capture = s.m_capture;
    m_accumulators = s.m_accumulators;
    m_values = s.m_values;
    m_bodyA = s.m_bodyA;
    m_bodyB = s.m_bodyB;
}
