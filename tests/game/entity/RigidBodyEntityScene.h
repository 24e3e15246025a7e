#pragma once
// Entities whose primary controller is the rigid-body controller, each with
// a model of the scene's mesh whose real simulated controller moves its
// bodies in the real physics world. A test lays out the bodies and the
// simulated configs (SimulatedModelScene), then makes entities. No test
// framework here: the tests' fixture and the benchmarks share it.
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eModelAnimationState.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/runtime/gcGameGlobals.h"
#include "tests/engine/controller/SimulatedModelScene.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestSimulatedController.h"

#include <vector>

// A rigid-body controller whose animated pose is the one a test sets.
class ScriptedRigidBodyController : public gcRigidBodyController
{
    C_REFLECTED_CLASS(ScriptedRigidBodyController, gcRigidBodyController)
public:
    explicit ScriptedRigidBodyController(cBase* owner = nullptr) : gcRigidBodyController(owner) {}
    void UpdateLocalToWorld(cTimeValue, mOCS* pose, mVec3*) override { *pose = animatedPose; }
    mOCS animatedPose = mOCS::Identity();
};

class ScriptedRigidBodyControllerTemplate : public gcRigidBodyControllerTemplate
{
    C_REFLECTED_CLASS(ScriptedRigidBodyControllerTemplate, gcRigidBodyControllerTemplate)
public:
    explicit ScriptedRigidBodyControllerTemplate(cBase* owner = nullptr) : gcRigidBodyControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return ScriptedRigidBodyController::Type(); }
};

class RigidBodyEntityScene : public SimulatedModelScene
{
public:
    static constexpr int kFrameTicks = 10;

    RigidBodyEntityScene()
    {
        globals = new (&entityPool) gcGameGlobals();
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&entityPool, nullptr));
        if (entityTemplate)
        {
            cManager::Add(entityTemplate);
            rigidTemplate = static_cast<gcRigidBodyControllerTemplate*>(
                gcRigidBodyControllerTemplate::New(&entityPool, entityTemplate));
            entityTemplate->GetControllerTemplates().InsertAt(0, rigidTemplate);
        }
    }
    ~RigidBodyEntityScene() override
    {
        for (gcEntity* entity : entities)
            delete entity;
        entities.clear();
        delete entityTemplate;
        delete globals;
    }

    // The model template holds a recording simulated template in place of
    // the real one (before any config is added or any entity made).
    void UseRecordingController()
    {
        if (finished)
            return;
        delete simulated;
        simulated = new TestSimulatedControllerTemplate(&modelTemplate);
    }

    // Entities made from now on get the scripted kind of the controller.
    void UseScriptedController()
    {
        if (entityTemplate)
            entityTemplate->GetControllerTemplates().Set(0, static_cast<ScriptedRigidBodyControllerTemplate*>(
                                                                ScriptedRigidBodyControllerTemplate::New(&entityPool, entityTemplate)));
    }

    // A new active entity of the template at the position, turned to the
    // heading, pitch and roll, with the rigid-body controller selected
    // (which installs and activates the simulated controller) and its bodies
    // put where it stands. Null when something is missing.
    gcEntity* NewEntity(const mVec3& position, const mVec3& hpr = mVec3(0.0f, 0.0f, 0.0f), bool select = true)
    {
        if (!entityTemplate)
            return nullptr;
        gcEntity* entity = cPoolNew<gcEntity>(&entityPool);
        if (!entity)
            return nullptr;
        entities.push_back(entity);
        entity->SetTemplate(entityTemplate);
        entity->Reset(&entityPool, false);
        eDynamicModel* model = entity->GetModel();
        if (!model || !entity->GetCommonControllerState())
            return nullptr;
        Finish();
        PlaceModel(*model);
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(hpr);
        entity->SnapTo(pose, true, true);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        if (select)
        {
            entity->SetPrimaryController(0);
            model->HandleSnap();
        }
        return entity;
    }
    static gcRigidBodyController* RigidOf(const gcEntity* entity)
    {
        gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
        return controller && controller->IsA(gcRigidBodyController::Type())
                   ? static_cast<gcRigidBodyController*>(controller)
                   : nullptr;
    }
    static eSimulatedController* PhysicsOf(const gcEntity* entity)
    {
        gcRigidBodyController* rigid = RigidOf(entity);
        return rigid ? rigid->GetSimulatedController() : nullptr;
    }

    // Makes the entity's model play an animation with the flags (0: none).
    void Play(gcEntity* entity, uint8_t flags)
    {
        eDynamicModel* model = entity->GetModel();
        if (model->GetAnimationControllers().GetSize() == 0)
            model->GetAnimationControllers().SetSize(1);
        eModelAnimationState*& current = model->GetAnimationControllers()[0].m_pCurrent;
        if (!current)
        {
            current = cPoolNew<eModelAnimationState>(&entityPool);
            current->m_pNext = current->m_pPrev = current;
        }
        eAnimation* animation = objects.Make<eAnimation>(cGUID(0x51D, ++guids), "Drive");
        animation->m_flags = flags;
        current->m_animation = cHandleT<eAnimation>(flags ? animation : nullptr);
    }

    cDynamicMemPool entityPool{"rigid-body entities", 16u << 20, 0};
    cTestFactory objects;
    int guids = 0;
    gcGameGlobals* globals = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcRigidBodyControllerTemplate* rigidTemplate = nullptr;
    std::vector<gcEntity*> entities;
};
