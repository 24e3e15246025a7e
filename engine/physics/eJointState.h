#pragma once
// The per-instance half of a joint: its frames in world space, its lock,
// the joint values it measured and the accumulated impulses of its rows,
// which carry the warm start from one step to the next.
#include "core/cArray.h"
#include "core/cBase.h"
#include "math/mOCS.h"

#include <cstdint>

class eJoint;

class eJointState : public cBase
{
    C_REFLECTED_CLASS(eJointState, cBase)
public:
    static constexpr unsigned kVersion = 1;

    explicit eJointState(cBase* owner = nullptr) : cBase(owner) {}
    ~eJointState() override = default;

    // The empty block of version 1.
    bool Read(cFile& file, cMemPool* pool) override;
    // Needs the joint: sizes the arrays for it (from the pool holding the
    // state; an array the pool cannot grow keeps its size), zeroes them and
    // starts the state active, unlocked, with no bodies.
    void Reset(cMemPool* pool, bool) override;
    void AssignCopy(const cBase* source) override;

    mOCS m_worldFrameA = mOCS::Identity();
    // B's frame in the world; for a joint to the world, the anchor set at
    // reset.
    mOCS m_worldFrameB = mOCS::Identity();
    const eJoint* m_pJoint = nullptr;
    bool m_active = true;
    bool m_locked = false;
    bool m_capture = false; // take the lock values at the next measure
    cArray<float> m_accumulators;
    cArray<float> m_values;
    int32_t m_bodyA = -1;
    int32_t m_bodyB = -1; // -1: a joint to the world
};
