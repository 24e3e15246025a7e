#pragma once
// One free axis, the X axis of the frames, with an angle range. The range
// applies to minus the hinge angle: the hinge is inside it while
// -maximum <= angle <= -minimum.
#include "engine/physics/eJoint.h"

class eHingeJoint : public eJoint
{
    C_REFLECTED_CLASS(eHingeJoint, eJoint)
public:
    static constexpr unsigned kVersion = 4;

    explicit eHingeJoint(cBase* owner = nullptr) : eJoint(owner) { m_kind = kHinge; }
    ~eHingeJoint() override = default;

    // Versions 1 to 4, as the ball-and-socket joint's.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    int GetConstraintRows() const override;
    int GetStateSize() const override { return kStateSize; }
    void ComputeJointState(cArray<float>& values, const eRigidBodyState* a, const eRigidBodyState* b,
                           const mOCS& worldA, const mOCS& worldB, bool locked, bool capture) const override;
    void AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, eJointState* state,
                        float dt) const override;

    enum eValue
    {
        kAngle = 0,
        kSpeed = 1,
        kCaptured = 2,
        kStateSize = 3,
    };

    float m_minimum = -45.0f;
    float m_maximum = 45.0f;
    float m_spare1 = 0.0f;
    float m_spare2 = 0.0f;
    float m_softMinimum = -45.0f;
    float m_softMaximum = 45.0f;
    float m_lowerSpeed = 0.0f;
    float m_upperSpeed = 0.0f;
    float m_lowerStrength = 0.0f;
    float m_upperStrength = 0.0f;
    float m_stiffness = 1.0f;
    float m_friction = 0.0f;
};
