/*
 * Holds the common ground of controllers that move rigid bodies: loading, resetting, copying and
 * teardown, and answers about mass and velocity. Bodies are reached through the states, by index,
 * and a missing state or body gets a defined path instead of a failure. Reset drops states and
 * contacts and takes the masks from the template, but builds no new states itself.
 */
#include "engine/controller/eSimulatedController.h"

#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

#include <cstdio>

C_REFLECTED_TYPE(eSimulatedController, "Simulated Controller", 0x233, &eSimulatedController::New, nullptr, nullptr, 0)

bool eSimulatedController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion);
    // Only the current version is accepted. On failure the rest of the block is skipped, which
    // leaves the file at its end for the next reader.
    if (block.GetVersion() != kVersion || !ReadBase(file))
    {
        block.Skip();
        return false;
    }
    return true;
}

eSimulatedController::~eSimulatedController()
{
    // A controller that goes with its model while still listed leaves the
    // world's rings, so no later step reaches it.
    if (IsInUpdateList())
        if (ePhysics* world = ePhysics::Get())
            world->RemoveFromUpdateList(this);
    FreeStates();
    FreeContacts();
}

// The states live in pool memory, so each destructor is called by hand before its block goes back.
// Slots are nulled and the counts cleared, so a second call does nothing.
void eSimulatedController::FreeStates()
{
    for (int i = 0; i < m_nStates; ++i)
    {
        if (m_states[i])
        {
            m_states[i]->~eSimulatedState();
            cMemPool::FreePtr(m_states[i]);
        }
        m_states[i] = nullptr;
    }
    m_nStates = 0;
    m_nJoints = 0;
}

void eSimulatedController::Reset(cMemPool*, bool)
{
    // This comes before the checks, so a controller without a template, model or config still
    // loses its states but keeps its other values.
    FreeStates();
    if (!m_pTemplate || !m_pModel || m_pTemplate->GetNumConfigs() < 1)
        return;
    m_collisionMask = m_pTemplate->m_collisionMask;
    m_ignoreMask = m_pTemplate->m_ignoreMask;
    m_nCurrentShape = 0;
    m_gravityDirection = mVec3(0.0f, 0.0f, -1.0f);
    m_nPhysicsFlags = kDefaultFlags;
    m_pRootBody = nullptr;
    m_rootOffset = mOCS::Identity();
    RemoveContacts(nullptr);
    RemoveContinuousHits(nullptr);
    m_numDampingReadyBodies = 0;
    m_modelSleepTimer = 0.0f;
}

void eSimulatedController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    ePhysicsController::AssignCopy(source);
    const eSimulatedController* other = static_cast<const eSimulatedController*>(source);
    m_modelSleepTimer = other->m_modelSleepTimer;
    m_numDampingReadyBodies = other->m_numDampingReadyBodies;
    m_nCurrentShape = other->m_nCurrentShape;
    m_collisionMask = other->m_collisionMask;
    m_ignoreMask = other->m_ignoreMask;
    // The root body is one of the source's model: a copy borrows no body
    // and finds its own when it is activated.
    m_pRootBody = nullptr;
    m_rootOffset = other->m_rootOffset;
    m_gravityDirection = other->m_gravityDirection;
    m_nPhysicsFlags = other->m_nPhysicsFlags;
}

void eSimulatedController::GetName(char* out) const
{
    const cBase* owner = m_pModel ? m_pModel->GetOwner() : nullptr;
    if (owner && owner->IsA(cObject::Type()))
        std::snprintf(out, cHandle::kNameCapacity, "SC %s", static_cast<const cObject*>(owner)->GetName());
    else
        std::snprintf(out, cHandle::kNameCapacity, "SC No Entity");
}

// Answers null for a missing body, a body without a controller, or one whose controller is of
// another kind, so callers need a single test.
eSimulatedController* eSimulatedController::Of(const eRigidBodyState* body)
{
    ePhysicsController* controller = body ? body->m_pController : nullptr;
    return controller && controller->IsA(Type()) ? static_cast<eSimulatedController*>(controller) : nullptr;
}


void eSimulatedController::GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3& scale) const
{
    const eSimulatedState* state = GetState(index);
    const eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    // Zero inverse mass and inertia make a body immovable to the solver. That covers bodies that
    // are not being integrated as well as missing ones.
    if (!body || !body->m_pShape || !body->GetsPhysicsIntegration())
    {
        *invMass = 0.0f;
        *invInertia = mVec3::Zero();
        return;
    }
    *invMass = body->m_pShape->m_invMass;
    // The scale works per axis, so a 0 in one component stops turning about that axis.
    invInertia->CompMult(body->m_pShape->m_invInertia, scale);
}

void eSimulatedController::GetVelocity(int index, const mVec3& point, mVec3* out) const
{
    const eSimulatedState* state = GetState(index);
    // A missing state is passed on as a null body, which leaves that case to GetPointVelocity.
    GetPointVelocity(state ? state->m_pRigidBody : nullptr, point, out);
}
