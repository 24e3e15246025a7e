#pragma once
// The description of a joint between two rigid bodies of a dynamic model,
// or between one body and a fixed place in the world: which bodies (by
// their collider indices), a frame on each body and the kind's limits.
// Descriptions belong to the model template and never change once read;
// each model instance keeps an eJointState per joint. Every physics step the
// controller brings the state's frames into world space, then the joint
// measures itself (ComputeJointState) and adds its rows to the solver
// (AddConstraints). Angles and limits are in degrees.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cName.h"
#include "math/mOCS.h"

#include <cstdint>

class eConstraintSolver;
class eDynamicModel;
class eJointState;
class eRigidBodyState;
class cReadBlock;

class eJoint : public cBase
{
    C_REFLECTED_CLASS(eJoint, cBase)
public:
    static constexpr unsigned kVersion = 1;
    // Flag bits; the word is kept whole, other bits belong to other readers.
    static constexpr uint32_t kFlagHardLimits = 0x2;
    static constexpr uint32_t kFlagSoftLimits = 0x4;
    enum eKind : uint32_t
    {
        kBallSocket = 0,
        kHinge = 1,
        kFixed = 2,
    };
    // Radians to degrees, as single precision has it.
    static constexpr float kDegreesPerRadian = 57.29578f;

    explicit eJoint(cBase* owner = nullptr) : cBase(owner) {}
    ~eJoint() override = default;

    // The block of version 1; another version, or a block too short, is
    // skipped and the joint keeps what it held.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The state class every kind uses.
    virtual const cType* GetInstanceType() const;
    // The accumulator entries the joint's rows count, and its joint values.
    virtual int GetConstraintRows() const = 0;
    virtual int GetStateSize() const = 0;
    // Measures the joint from the two world frames and the bodies' angular
    // velocities into values (b may be null: a joint to the world).
    virtual void ComputeJointState(cArray<float>& values, const eRigidBodyState* a, const eRigidBodyState* b,
                                   const mOCS& worldA, const mOCS& worldB, bool locked, bool capture) const = 0;
    // Adds this step's rows from the state's frames, values and
    // accumulators.
    virtual void AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b,
                                eJointState* state, float dt) const = 0;

    // The accumulator entries a state needs: every row the joint can add,
    // the lock rows included (a lock may use entries that the counted rows
    // do not reach).
    int GetAccumulatorCount() const;

    // Makes the slot hold a reset state of this joint: a state of another
    // joint is deleted first; an empty slot gets one from the state type's
    // factory (kept only when it is a joint state).
    static void CreateJointStateInstance(cMemPool* pool, eDynamicModel* model, const eJoint* joint,
                                         eJointState** slot);

    cName m_name;
    int32_t m_colliderA = -1;
    int32_t m_colliderB = -1; // -1: the joint holds A to the world
    mOCS m_localFrameA = mOCS::Identity();
    mOCS m_localFrameB = mOCS::Identity();
    uint32_t m_flags = 0;
    uint32_t m_kind = kBallSocket;

protected:
    // The accumulator entry i of the state, null past its end (such a row
    // gets no warm start).
    static float* Accumulator(eJointState* state, int i);
    // Entry i set to 0 (a row considered but not needed), when it exists.
    static void ClearAccumulator(eJointState* state, int i);
    // A hard-limit or lock row about the axis; none for an excess of 0.
    static void AddLimitRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                            float excess, float stiffness, float dt, eJointState* state, int i);
    // A soft row with factor c, target speed factor and strength; none for
    // a factor of 0.
    static void AddSoftRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                           float c, float speed, float strength, float dt, eJointState* state, int i);
    // A friction row braking the turning about the axis seen now.
    static void AddFrictionRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                               float friction, float dt, eJointState* state, int i);
    // The two frames the angles are measured between: P is A's and Q is B's
    // frame with a body B; without one, P is the world anchor and Q is A's.
    static void GetFrames(const eRigidBodyState* b, const mOCS& worldA, const mOCS& worldB, const mOCS** p,
                          const mOCS** q);
    // A's angular velocity less B's (negated A's without B).
    static mVec3 RelativeAngularVelocity(const eRigidBodyState* a, const eRigidBodyState* b);
    // The friction and the stiffness that end a kind's block: blocks before
    // version 4 store the friction per frame of a 60 Hz step, and version 1
    // has no stiffness.
    static void ReadFrictionAndStiffness(cReadBlock& block, uint32_t version, float* friction, float* stiffness);
    // A linear row joining pointA and pointB along the axis.
    static void AddLinearRow(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA,
                             const mVec3& pointB, const mVec3& axis, float dt, eJointState* state, int i);
};

// The value at i, 0 past the end of the array.
inline float eJointValue(const cArray<float>& values, int i)
{
    return i < values.GetSize() ? values[i] : 0.0f;
}
// Stores v at i when the array reaches that far.
inline void eJointSetValue(cArray<float>& values, int i, float v)
{
    if (i < values.GetSize())
        values[i] = v;
}
