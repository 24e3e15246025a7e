#pragma once
// Entities of the character controller on the real character physics
// controller: the biped scene's unit box (lowest point 0.5 below the
// entity's origin) as the entity's model, with two shapes on the same box:
// 0 plain, 1 wall-walking. Each entity selects its character controller
// and has the character physics controller installed and activated; a
// plain entity's model has no physics controllers. No test
// framework here: the tests' fixture and the fuzz target share it.
#include "core/cManager.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "tests/engine/controller/BipedScene.h"

#include <vector>

class BipedEntityScene : public BipedScene
{
public:
    static constexpr int kPlainShape = 0;
    static constexpr int kWallWalkShape = 1;

    BipedEntityScene()
    {
        OneBox(eSimulatedBipedControllerConfig::kFlagRayCast);
        AddBipedConfig(eSimulatedBipedControllerConfig::kFlagRayCast |
                       eSimulatedBipedControllerConfig::kFlagWallWalk);
        biped->m_wallWalkMask = 0x30;
        Finish();
        modelTemplate.SetGUID(cGUID(0xB1, 1));
        cManager::Add(&modelTemplate);
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&game.pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xB1, 2));
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(&modelTemplate));
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcEntityControllerTemplate*>(gcBipedControllerTemplate::New(&game.pool, entityTemplate)));
        cManager::Add(entityTemplate);
        plainModelTemplate.SetGUID(cGUID(0xB1, 3));
        cManager::Add(&plainModelTemplate);
        plainTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&game.pool, nullptr));
        plainTemplate->SetGUID(cGUID(0xB1, 4));
        plainTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(&plainModelTemplate));
        plainTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcEntityControllerTemplate*>(gcBipedControllerTemplate::New(&game.pool, plainTemplate)));
        cManager::Add(plainTemplate);
    }
    ~BipedEntityScene() override
    {
        for (gcEntity* entity : entities)
        {
            cManager::Remove(entity);
            delete entity;
        }
        for (gcEntityTemplate* made : {entityTemplate, plainTemplate})
        {
            cManager::Remove(made);
            delete made;
        }
        cManager::Remove(&modelTemplate);
        cManager::Remove(&plainModelTemplate);
    }

    // A new entity standing with its lowest point at the position, facing
    // heading 0; null when its character physics controller is not active.
    gcEntity* NewEntity(const mVec3& lowest)
    {
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&game.pool, nullptr));
        if (!entity)
            return nullptr;
        entities.push_back(entity);
        entity->SetGUID(cGUID(0xB2, static_cast<uint32_t>(entities.size())));
        cManager::Add(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&game.pool, false);
        eDynamicModel* model = entity->GetModel();
        if (!model)
            return nullptr;
        model->m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
        model->m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
        for (int i = 0; i < model->GetNumColliderStates(); ++i)
            model->GetColliderState()[i].CacheCollisionMask();
        model->SetWorld(&world);
        model->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        model->SetPrimaryRoom(&room);
        entity->SetPrimaryController(0);
        if (!model->SetPhysicsController(eSimulatedBipedController::Type()))
            return nullptr;
        model->ActivatePhysicsController(true);
        eSimulatedBipedController* physics = Biped(*model);
        if (!physics || !physics->IsActivated() || !physics->GetRootBody())
            return nullptr;
        mOCS pose = mOCS::Identity();
        pose.position = mVec3(lowest.x, lowest.y, lowest.z + 0.5f);
        entity->SnapTo(pose, true, true);
        Place(physics, lowest);
        return entity;
    }

    // A new entity of the character controller whose model has no physics
    // controllers.
    gcEntity* NewPlainEntity()
    {
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&game.pool, nullptr));
        if (!entity)
            return nullptr;
        entities.push_back(entity);
        entity->SetGUID(cGUID(0xB2, static_cast<uint32_t>(entities.size())));
        cManager::Add(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(plainTemplate));
        entity->Reset(&game.pool, false);
        entity->SetPrimaryController(0);
        return entity->GetPrimaryController() ? entity : nullptr;
    }

    static gcBipedController* Controller(const gcEntity& entity)
    {
        gcEntityController* controller = entity.GetPrimaryController();
        return controller && controller->IsA(gcBipedController::Type()) ? static_cast<gcBipedController*>(controller)
                                                                        : nullptr;
    }
    static eSimulatedBipedController* Physics(const gcEntity& entity)
    {
        return entity.GetModel() ? Biped(*entity.GetModel()) : nullptr;
    }

    gcEntityTemplate* entityTemplate = nullptr;
    eDynamicModelTemplate plainModelTemplate;
    gcEntityTemplate* plainTemplate = nullptr;
    std::vector<gcEntity*> entities;
};
