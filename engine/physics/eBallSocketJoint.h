#pragma once
// A point the two bodies share, with a swing cone about the frames' Z axes
// and a twist range about them. Each vector's x, y and z belong to the
// limit about the frames' X, Y and Z axes.
#include "engine/physics/eJoint.h"

class eBallSocketJoint : public eJoint
{
    C_REFLECTED_CLASS(eBallSocketJoint, eJoint)
public:
    static constexpr unsigned kVersion = 4;

    explicit eBallSocketJoint(cBase* owner = nullptr) : eJoint(owner) { m_kind = kBallSocket; }
    ~eBallSocketJoint() override = default;

    // Versions 1 to 4. The older ones carry fewer limits and a friction per
    // frame (times 60 here); what a version lacks keeps its value. A bad
    // block leaves the joint as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    int GetConstraintRows() const override;
    int GetStateSize() const override { return kStateSize; }
    void ComputeJointState(cArray<float>& values, const eRigidBodyState* a, const eRigidBodyState* b,
                           const mOCS& worldA, const mOCS& worldB, bool locked, bool capture) const override;
    void AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, eJointState* state,
                        float dt) const override;

    // The joint values.
    enum eValue
    {
        kSwing = 0,
        kTwist = 2,
        kSwingSpeed = 3,   // about the swing axis
        kCrossSpeed = 4,   // about Q.Z x swing axis
        kTwistSpeed = 5,   // about Q.Z
        kLockAngles = 6,   // three, while locked
        kLockCaptured = 9, // three
        kStateSize = 12,
    };

    mVec3 m_lower = mVec3(-45.0f, -45.0f, -45.0f);
    mVec3 m_upper = mVec3(45.0f, 45.0f, 45.0f);
    mVec3 m_spare1 = mVec3::Zero();
    mVec3 m_spare2 = mVec3::Zero();
    mVec3 m_softLower = mVec3(-45.0f, -45.0f, -45.0f);
    mVec3 m_softUpper = mVec3(45.0f, 45.0f, 45.0f);
    mVec3 m_lowerSpeeds = mVec3::Zero();
    mVec3 m_upperSpeeds = mVec3::Zero();
    mVec3 m_lowerStrengths = mVec3::Zero();
    mVec3 m_upperStrengths = mVec3::Zero();
    float m_stiffness = 1.0f;
    float m_friction = 0.0f; // torque; 0 or less: none

private:
    // The swing axis: P.Z x Q.Z normalised, Q.X when the Z axes are
    // parallel.
    static mVec3 SwingAxis(const mOCS& p, const mOCS& q);
};
