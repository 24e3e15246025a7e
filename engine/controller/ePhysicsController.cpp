/*
 * Holds what controllers share: copying the template, model and state flags, checking the base
 * block's version, and working out a body's velocity at a point. Derived controllers call these
 * from their own Read, AssignCopy and velocity getters.
 */
#include "engine/controller/ePhysicsController.h"

#include "core/cReadBlock.h"
#include "engine/physics/eRigidBodyState.h"

C_REFLECTED_TYPE(ePhysicsController, "PhysicsController", 0x232, nullptr, nullptr, nullptr, 0)

eRigidBodyState* ePhysicsController::GetNextRigidBodyNode(int* cursor) const
{
    *cursor = -1;
    return nullptr;
}

void ePhysicsController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const ePhysicsController* other = static_cast<const ePhysicsController*>(source);
    m_pTemplate = other->m_pTemplate;
    m_pModel = other->m_pModel;
    m_bGravityEnabled = other->m_bGravityEnabled;
    m_bActivated = other->m_bActivated;
}

bool ePhysicsController::ReadBase(cFile& file)
{
    cReadBlock block(file, kBaseVersion);
    if (block.GetVersion() != kBaseVersion)
    {
        block.Skip();
        return false;
    }
    return true;
}

// The result is false in every case, so a reader that refuses a block can return this call
// directly.
bool ePhysicsSkipBlock(cFile& file)
{
    cReadBlock block(file);
    block.Skip();
    return false;
}

void ePhysicsController::GetPointVelocity(const eRigidBodyState* body, const mVec3& point, mVec3* out)
{
    if (!body)
    {
        *out = mVec3::Zero();
        return;
    }
    // A spin of 2 about z with an arm of 3 along x adds 6 along y to the linear velocity.
    mVec3 centre, arm, spin;
    body->GetCenterOfMass(&centre);
    arm.Sub(point, centre);
    spin.Cross(body->m_angularVelocity, arm);
    out->Add(body->m_linearVelocity, spin);
}
