#pragma once
// Entities whose primary controller is a ground or an air vehicle
// controller, each with a model whose vehicle controller is a recording
// one (tests/support/RecordingVehicleControllers.h): the game side is real,
// the engine side logs what it is fed. A scene asked for the engine's own
// controller instead flies or drives the model's bodies in the physics
// world (its configs then name their collider). A scene is of one kind;
// its configs (one per shape) are added before the first entity is made.
// No test framework here: the tests' fixture and the benchmarks share it.
// The entities' models are FakeMotionModels, whose root motion a test
// scripts.
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "tests/engine/controller/SimulatedModelScene.h"
#include "tests/support/FakeMotionModel.h"
#include "tests/support/RecordingVehicleControllers.h"
#include "tests/support/TestObjects.h"

#include <vector>

// An entity that, when asked, keeps the system messages sent to it before
// they go on as usual.
class MessageRecordingEntity : public FakeMotionEntity
{
public:
    explicit MessageRecordingEntity(cBase* owner = nullptr) : FakeMotionEntity(owner) {}

    struct Sent
    {
        gcStateMessages::gcSystemMessage message;
        cBase* objects[gcEventParams::kNumObjects];
        bool hasTransform;
        mOCS transform;
        float arguments[4];
        cEnumerationValue enumerations[2];
    };
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params,
               const gcEventStackData& stackData) override
    {
        if (recording)
        {
            Sent& sent = sent_.emplace_back();
            sent.message = message;
            for (int i = 0; i < gcEventParams::kNumObjects; ++i)
                sent.objects[i] = params.m_pObjects[i];
            sent.hasTransform = params.m_pTransform != nullptr;
            sent.transform = params.m_pTransform ? *params.m_pTransform : mOCS::Identity();
            for (int i = 0; i < 4; ++i)
                sent.arguments[i] = stackData.m_fArguments[i];
            sent.enumerations[0] = stackData.m_enumerations[0];
            sent.enumerations[1] = stackData.m_enumerations[1];
        }
        return FakeMotionEntity::Send(message, params, stackData);
    }

    bool recording = false;
    std::vector<Sent> sent_;
};

class VehicleEntityScene : public SimulatedModelScene
{
public:
    enum Kind
    {
        kGround,
        kAir
    };

    enum Engine
    {
        kRecordingEngine,
        kPhysicsEngine
    };

    explicit VehicleEntityScene(Kind kind, Engine engine = kRecordingEngine) : kind(kind)
    {
        delete simulated;
        if (engine == kPhysicsEngine)
        {
            if (kind == kGround)
                simulated = new eGroundVehicleControllerTemplate(&modelTemplate);
            else
                simulated = new eAirVehicleControllerTemplate(&modelTemplate);
        }
        else if (kind == kGround)
        {
            simulated = new RecordingGroundVehicleTemplate(&modelTemplate);
        }
        else
        {
            simulated = new RecordingAirVehicleTemplate(&modelTemplate);
        }
        globals = new (&entityPool) gcGameGlobals();
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&entityPool, nullptr));
        if (!entityTemplate)
            return;
        cManager::Add(entityTemplate);
        cBase* made = kind == kGround ? gcGroundVehicleControllerTemplate::New(&entityPool, entityTemplate)
                                      : gcAirVehicleControllerTemplate::New(&entityPool, entityTemplate);
        entityTemplate->GetControllerTemplates().InsertAt(0, static_cast<gcEntityControllerTemplate*>(made));
    }
    ~VehicleEntityScene() override
    {
        for (gcEntity* entity : entities)
            delete entity;
        entities.clear();
        delete entityTemplate;
        delete globals;
    }

    // A ground config (a shape) whose supports have these travels and
    // steering ranges.
    struct SupportSettings
    {
        float downTravel = 0.5f;
        float upTravel = 0.5f;
        float minSteer = -25.0f;
        float maxSteer = 25.0f;
    };
    eGroundVehicleControllerConfig& AddGroundConfig(float maxSpeed, const std::vector<SupportSettings>& supports = {})
    {
        auto* config = new eGroundVehicleControllerConfig(simulated);
        config->m_maxSpeed = maxSpeed;
        for (const SupportSettings& s : supports)
        {
            auto* support = new eGroundVehicleSupportConfig(config);
            support->m_downTravel = s.downTravel;
            support->m_upTravel = s.upTravel;
            support->m_minSteer = s.minSteer;
            support->m_maxSteer = s.maxSteer;
            config->m_supports.InsertAt(config->m_supports.GetSize(), support);
        }
        simulated->m_configs.InsertAt(simulated->m_configs.GetSize(), config);
        return *config;
    }
    eAirVehicleControllerConfig& AddAirConfig(float maxSpeed)
    {
        auto* config = new eAirVehicleControllerConfig(simulated);
        config->m_maxSpeed = maxSpeed;
        simulated->m_configs.InsertAt(simulated->m_configs.GetSize(), config);
        return *config;
    }

    // A new active entity of the template at the position, turned to the
    // heading, pitch and roll, with its vehicle controller selected (which
    // installs and activates the recording vehicle). Null when something is
    // missing.
    gcEntity* NewEntity(const mVec3& position, const mVec3& hpr = mVec3(0.0f, 0.0f, 0.0f), bool select = true,
                        bool withModelTemplate = true)
    {
        if (!entityTemplate)
            return nullptr;
        gcEntity* entity = cPoolNew<MessageRecordingEntity>(&entityPool);
        if (!entity)
            return nullptr;
        entities.push_back(entity);
        entity->SetTemplate(entityTemplate);
        entity->Reset(&entityPool, false);
        eDynamicModel* model = entity->GetModel();
        if (!model || !entity->GetCommonControllerState())
            return nullptr;
        Finish();
        if (withModelTemplate)
        {
            model->SetTemplatePointer(&modelTemplate);
            model->Reset(&game.pool, true);
            model->SetWorld(&world);
            model->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
            model->SetPrimaryRoom(&room);
        }
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(hpr);
        entity->SnapTo(pose, true, true);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        if (select)
            entity->SetPrimaryController(0);
        return entity;
    }

    static gcVehicleController* VehicleOf(const gcEntity* entity)
    {
        gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
        return controller && controller->IsA(gcVehicleController::Type()) ? static_cast<gcVehicleController*>(controller)
                                                                          : nullptr;
    }
    static gcGroundVehicleController* GroundOf(const gcEntity* entity)
    {
        gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
        return controller && controller->IsA(gcGroundVehicleController::Type())
                   ? static_cast<gcGroundVehicleController*>(controller)
                   : nullptr;
    }
    static gcAirVehicleController* AirOf(const gcEntity* entity)
    {
        gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
        return controller && controller->IsA(gcAirVehicleController::Type())
                   ? static_cast<gcAirVehicleController*>(controller)
                   : nullptr;
    }
    // The recording vehicles of the entity's model (null when the model has
    // none of the kind).
    static RecordingGroundVehicle* GroundEngineOf(const gcEntity* entity)
    {
        ePhysicsController* found =
            entity ? entity->GetModel()->GetPhysicsControllerByType(eGroundVehicleController::Type()) : nullptr;
        return static_cast<RecordingGroundVehicle*>(found);
    }
    static RecordingAirVehicle* AirEngineOf(const gcEntity* entity)
    {
        ePhysicsController* found =
            entity ? entity->GetModel()->GetPhysicsControllerByType(eAirVehicleController::Type()) : nullptr;
        return static_cast<RecordingAirVehicle*>(found);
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
        eAnimation* animation = objects.Make<eAnimation>(cGUID(0x51E, ++guids), "Fly");
        animation->m_flags = flags;
        current->m_animation = cHandleT<eAnimation>(flags ? animation : nullptr);
    }

    Kind kind;
    cDynamicMemPool entityPool{"vehicle entities", 16u << 20, 0};
    cTestFactory objects;
    int guids = 0;
    gcGameGlobals* globals = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    std::vector<gcEntity*> entities;
};
