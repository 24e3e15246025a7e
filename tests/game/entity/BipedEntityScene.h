#pragma once
// Entities whose primary controller is the character controller, each with
// a model of one unit box (lowest point 0.5 below its origin) whose
// character physics controller walks in the real physics world over a
// static triangle-mesh floor at height 0. No test framework here: the
// tests' fixture and the benchmarks share it.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGameGlobals.h"
#include "tests/engine/controller/BipedScene.h"

#include <vector>

class BipedEntityScene : public BipedScene
{
public:
    // Ticks of 1/600 s in a frame.
    static constexpr int kFrameTicks = 10;

    BipedEntityScene()
    {
        globals = new (&entityPool) gcGameGlobals();
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&entityPool, nullptr));
        if (entityTemplate)
        {
            cManager::Add(entityTemplate);
            bipedTemplate =
                static_cast<gcBipedControllerTemplate*>(gcBipedControllerTemplate::New(&entityPool, entityTemplate));
            entityTemplate->GetControllerTemplates().InsertAt(0, bipedTemplate);
        }
    }
    ~BipedEntityScene() override
    {
        for (gcEntity* entity : entities)
            delete entity;
        entities.clear();
        delete entityTemplate;
        delete globals;
    }

    // The floor, 2 * half square centred on the origin at height 0.
    bool Floor(float half = 40.0f)
    {
        std::vector<MeshFile::Triangle> soup;
        Slope(&soup, 0.0f, 0.0f, half, 0.0f);
        return AddMesh(soup) != nullptr;
    }

    // The unit box's character config, sphere-cast and clamped; sleeping is
    // allowed unless asked otherwise.
    eSimulatedBipedControllerConfig& Config(uint32_t bipedFlags = eSimulatedBipedControllerConfig::kFlagSphereCast |
                                                                  eSimulatedBipedControllerConfig::kFlagClamped,
                                            bool neverSleeps = false)
    {
        eSimulatedBipedControllerConfig& config = OneBox(bipedFlags, 0.2f, 0.3f, 0.1f);
        if (!neverSleeps)
            config.m_flags &= ~eSimulatedControllerConfig::kFlagNeverSleeps;
        return config;
    }

    // A new active entity of the template standing with its lowest point at
    // the position, turned to the heading, pitch and roll, with the
    // character controller selected (which installs and activates the
    // character physics controller). Null when something is missing.
    gcEntity* NewEntity(const mVec3& lowest, const mVec3& hpr = mVec3(0.0f, 0.0f, 0.0f), bool select = true)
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
        // The model takes the scene's template and enters its world as the
        // scene's own models do.
        Finish();
        PlaceModel(*model);
        mOCS pose = mOCS::Identity();
        pose.position = mVec3(lowest.x, lowest.y, lowest.z + 0.5f);
        pose.basis.SetHPR(hpr);
        entity->SnapTo(pose, true, true);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        if (select)
        {
            entity->SetPrimaryController(0);
            // The bodies are put where the entity stands.
            model->HandleSnap();
        }
        return entity;
    }
    static gcBipedController* BipedOf(const gcEntity* entity)
    {
        gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
        return controller && controller->IsA(gcBipedController::Type()) ? static_cast<gcBipedController*>(controller)
                                                                         : nullptr;
    }
    static eSimulatedBipedController* PhysicsOf(const gcEntity* entity)
    {
        gcBipedController* biped = BipedOf(entity);
        return biped ? biped->GetBipedPhysicsController() : nullptr;
    }
    // One frame of the world: the selected controller's move, the physics
    // step, the move after it.
    static void Frame(gcBipedController* biped, int ticks = kFrameTicks)
    {
        biped->Move(ticks);
        ePhysics::Get()->Update(cTimeValue(ticks));
        biped->PostPhysicsMove(ticks);
    }

    cDynamicMemPool entityPool{"biped entities", 32u << 20, 0};
    gcGameGlobals* globals = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcBipedControllerTemplate* bipedTemplate = nullptr;
    std::vector<gcEntity*> entities;
};
