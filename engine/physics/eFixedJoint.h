#pragma once
// No freedom: the frames' origins and their X and Y axes are held together.
#include "engine/physics/eJoint.h"

class eFixedJoint : public eJoint
{
    C_REFLECTED_CLASS(eFixedJoint, eJoint)
public:
    static constexpr unsigned kVersion = 1;

    explicit eFixedJoint(cBase* owner = nullptr) : eJoint(owner) { m_kind = kFixed; }
    ~eFixedJoint() override = default;

    // Version 1: the joint's block and nothing else.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    int GetConstraintRows() const override { return 7; }
    int GetStateSize() const override { return 1; }
    // Nothing to measure.
    void ComputeJointState(cArray<float>&, const eRigidBodyState*, const eRigidBodyState*, const mOCS&, const mOCS&,
                           bool, bool) const override
    {
    }
    void AddConstraints(eConstraintSolver* solver, eRigidBodyState* a, eRigidBodyState* b, eJointState* state,
                        float dt) const override;
};
