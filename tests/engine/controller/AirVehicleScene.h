#pragma once
// The simulated-model scene with an air vehicle template: each model is one
// box ("hull") on a node of its own, never sleeping, flown by an air vehicle
// controller whose configs name their collider and vehicle body. No test
// framework here: the tests' fixture and the benchmarks share it.
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelScene.h"

class AirVehicleScene : public SimulatedModelScene
{
public:
    static constexpr float kDt = 1.0f / 120.0f;

    AirVehicleScene()
    {
        delete simulated;
        air = new eAirVehicleControllerTemplate(&modelTemplate);
        simulated = air;
    }
    ~AirVehicleScene() override { models.clear(); }

    // A config driving the collider, flying the body of bodyName (the
    // collider itself unless named), never sleeping.
    eAirVehicleControllerConfig& AddAirConfig(const char* collider, const char* bodyName = nullptr)
    {
        auto* config = new eAirVehicleControllerConfig(air);
        config->m_name.SetText(collider);
        config->m_bodyName.SetText(bodyName ? bodyName : collider);
        config->m_flags = eSimulatedControllerConfig::kFlagNeverSleeps;
        air->m_configs.InsertAt(air->m_configs.GetSize(), config);
        return *config;
    }
    static eAirVehicleController* Air(const eDynamicModel& model)
    {
        return static_cast<eAirVehicleController*>(model.GetPhysicsControllerByType(eAirVehicleController::Type()));
    }
    // A new model whose air controller is made current and activated, its
    // body awake at the position, at rest; null when it is not active
    // afterwards.
    eAirVehicleController* NewVehicle(const mVec3& at = mVec3::Zero())
    {
        eDynamicModel& model = NewModel();
        if (!model.SetPhysicsController(eAirVehicleController::Type()))
            return nullptr;
        model.ActivatePhysicsController(true);
        eAirVehicleController* c = Air(model);
        if (!c || !c->IsActivated() || !c->GetRootBody())
            return nullptr;
        c->ForceSleepState(false, true);
        eRigidBodyState* body = c->GetRootBody();
        mOCS frame = body->GetLocalToWorld();
        frame.position = at;
        body->SetLocalToWorld(frame, false);
        body->SetLastLocalToWorld(frame);
        body->m_linearVelocity = mVec3::Zero();
        body->m_angularVelocity = mVec3::Zero();
        body->InvalidatePairs();
        body->Update(false);
        return c;
    }
    // One sub-step of the world.
    static void Step()
    {
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        ePhysics::Get()->Step(kDt);
    }

    eAirVehicleControllerTemplate* air = nullptr;
};
