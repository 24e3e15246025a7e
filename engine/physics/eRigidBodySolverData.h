#pragma once
// The solver's record of one body for the current step: the body's five
// velocities (in the body's own order), the body, its island and a copy of
// its flag word.
#include "math/mVec3.h"

#include <cstdint>

class eConstraintIsland;
class eRigidBodyState;

class eRigidBodySolverData
{
public:
    mVec3 m_linearVelocity;
    mVec3 m_angularVelocity;
    mVec3 m_errcLinearVelocity;
    mVec3 m_unembedLinearVelocity;
    mVec3 m_errcAngularVelocity; // shared by error-correction and unembed rows
    eRigidBodyState* m_pBody;
    eConstraintIsland* m_pIsland;
    uint32_t m_flags;
    bool m_loaded;
};
