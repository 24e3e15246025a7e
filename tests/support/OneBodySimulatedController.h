#pragma once
// A simulated controller of one body, without activation: the contacts,
// contact events and continuous collision are the controller's own. For
// whole steps it moves its body plainly (a constant acceleration into the
// velocity, the velocity into the position, no turning), so that a scene
// shows what the contacts and the sweep do and nothing else; the body never
// sleeps while its flag 0x400 is set.
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eContinuousContactInfo.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"

class OneBodySimulatedController : public eSimulatedController
{
public:
    OneBodySimulatedController(eRigidBodyState* body, eDynamicModel* model,
                               const ePhysicsControllerTemplate* controllerTemplate = nullptr)
    {
        m_state.m_pRigidBody = body;
        m_states[0] = &m_state;
        m_nStates = 1;
        body->m_pController = this;
        body->m_stateIndex = 0;
        m_pModel = model;
        m_pTemplate = controllerTemplate;
        SetFlag(kFlagSleeping, false);
    }
    ~OneBodySimulatedController() override
    {
        m_states[0] = nullptr;
        m_nStates = 0;
    }
    OneBodySimulatedController(const OneBodySimulatedController&) = delete;
    OneBodySimulatedController& operator=(const OneBodySimulatedController&) = delete;

    void PrePhysicsStep(float) override { m_state.m_penetrationDepth = 0.0f; }
    void IntegrateVelocity(float dt) override
    {
        eRigidBodyState& body = *m_state.m_pRigidBody;
        if (body.GetsPhysicsIntegration() && !(body.m_flags & eRigidBodyState::kFlagAsleep))
            body.m_linearVelocity.AddScaled(m_acceleration, dt);
    }
    void IntegrateLocalToWorld(float dt) override
    {
        eRigidBodyState& body = *m_state.m_pRigidBody;
        body.SetLastLocalToWorld(body.GetLocalToWorld());
        if (!body.GetsPhysicsIntegration() || (body.m_flags & eRigidBodyState::kFlagAsleep))
            return;
        mOCS frame = body.GetLocalToWorld();
        frame.position.AddScaled(body.m_linearVelocity, dt);
        mVec3 step;
        step.Scale(body.m_errcLinearVelocity, dt);
        frame.position.Add(step);
        step.Scale(body.m_unembedLinearVelocity, dt);
        frame.position.Add(step);
        body.m_errcLinearVelocity = body.m_unembedLinearVelocity = body.m_errcAngularVelocity = mVec3::Zero();
        body.SetLocalToWorld(frame, true);
    }

    // Puts a hit at the head of the continuous-hit list, as a sweep does.
    void PushContinuousHit(eContinuousContactInfo* hit)
    {
        hit->m_pNext = m_pContinuousHits;
        m_pContinuousHits = hit;
        ++m_numContinuousHits;
    }

    eSimulatedState m_state;
    mVec3 m_acceleration = mVec3::Zero();
};
