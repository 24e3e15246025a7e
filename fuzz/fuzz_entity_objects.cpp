// Any bytes as the stored block of an entity object: the first byte picks
// the reader (0 entity template, 1 sub-geometry config, 2 sound config, 3
// rumble config, 4 entity, 5 attack, 6 attack helper, 7 primary controller
// template, which is then named, 8 entity relationship, 9 entity template
// relationship, each then asked for its object and set; from 0xF0 the
// sub-geometry config kinds: 0xF0 model, 0xF1 trail, 0xF2 light, 0xF3
// particle system, 0xF4 beam, and on; from 0xE0 to 0xEF the partial
// controller kinds' templates: 0xE0 IK, 0xE1 look-at, 0xE2 partial body,
// and on; from 0xD0 to 0xDF the primary controller kinds' templates: the
// character template; from 0xC0 to 0xCF the controllers' and the player's
// own blocks: 0xC0 the sub-geometry controller's, 0xC1 a child model's,
// 0xC2 a curve's, 0xC3 a trail's, 0xC4 a light's, 0xC5 a particle
// system's, 0xC6 a partial controller's, 0xC7 a player's, and on, each
// read twice into the same object, then copied), the rest is the file. Each input is read into a
// fresh object in a pool of its own. A template (read or not) is registered
// and an entity of it is reset in the pool, reset again and destroyed; an
// entity is reset once more; everything is then destroyed.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityRelationship.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcEntityTemplateRelationship.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcLightController.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcSubGeomController.h"

#include <cstdint>

namespace
{
// A primary controller template read through the base's own block.
class FuzzControllerTemplate final : public gcEntityControllerTemplate
{
public:
    explicit FuzzControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return nullptr; }
};

// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadAndDelete(cMemPool* pool, cFile& file)
{
    T* object = cPoolNew<T>(pool);
    if (!object)
        return;
    object->Read(file, pool);
    delete object;
}

void ReadTemplateAndBuild(cMemPool* pool, cFile& file)
{
    gcEntityTemplate* entityTemplate = cPoolNew<gcEntityTemplate>(pool);
    if (!entityTemplate)
        return;
    entityTemplate->Read(file, pool);
    entityTemplate->Reset(pool, false);
    if (cManager::Add(entityTemplate))
    {
        if (gcEntity* entity = cPoolNew<gcEntity>(pool))
        {
            entity->SetTemplate(entityTemplate);
            entity->Reset(pool, false);
            entity->SetPrimaryController(0);
            entity->Reset(pool, true);
            delete entity;
        }
        cManager::Remove(entityTemplate);
    }
    delete entityTemplate;
}

void ReadControllerTemplate(cMemPool* pool, cFile& file)
{
    FuzzControllerTemplate* controllerTemplate = cPoolNew<FuzzControllerTemplate>(pool);
    if (!controllerTemplate)
        return;
    controllerTemplate->Read(file, pool);
    char name[256] = {};
    controllerTemplate->GetName(name);
    delete controllerTemplate;
}

template <class Relationship>
void ReadRelationship(cMemPool* pool, cFile& file)
{
    Relationship* relationship = cPoolNew<Relationship>(pool);
    if (!relationship)
        return;
    relationship->Read(file, pool);
    relationship->Get(false, nullptr);
    relationship->Get(true, gcEntity::Type());
    relationship->Set(nullptr);
    delete relationship;
}

void ReadEntity(cMemPool* pool, cFile& file)
{
    gcEntity* entity = cPoolNew<gcEntity>(pool);
    if (!entity)
        return;
    entity->Read(file, pool);
    entity->Reset(pool, false);
    delete entity;
}
#pragma GCC diagnostic pop

// A sub-geometry config kind, read twice into the same object, then named
// and copied.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadConfigKind(cMemPool* pool, cFile& file)
{
    T* config = cPoolNew<T>(pool);
    if (!config)
        return;
    config->Read(file, pool);
    config->Read(file, pool);
    char name[gcEntityGeomConfig::kNameCapacity] = {};
    config->GetName(name);
    if (T* copy = cPoolNew<T>(pool))
    {
        copy->AssignCopy(config);
        delete copy;
    }
    delete config;
}
#pragma GCC diagnostic pop

void ReadConfigKinds(uint8_t kind, cMemPool* pool, cFile& file)
{
    switch (kind % 5)
    {
    case 0:
        ReadConfigKind<gcDynamicModelConfig>(pool, file);
        break;
    case 1:
        ReadConfigKind<gcGeomTrailConfig>(pool, file);
        break;
    case 2:
        ReadConfigKind<gcLightConfig>(pool, file);
        break;
    case 3:
        ReadConfigKind<gcParticleSystemConfig>(pool, file);
        break;
    default:
        ReadConfigKind<gcGeomCurveConfig>(pool, file);
        break;
    }
}

// A partial controller kind's template, read twice into the same object,
// then named, copied and asked for its controller, which reads its own block
// from what follows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadPartialTemplate(cMemPool* pool, cFile& file)
{
    T* controllerTemplate = cPoolNew<T>(pool);
    if (!controllerTemplate)
        return;
    controllerTemplate->Read(file, pool);
    controllerTemplate->Read(file, pool);
    char name[256] = {};
    controllerTemplate->GetName(name);
    if (T* copy = cPoolNew<T>(pool))
    {
        copy->AssignCopy(controllerTemplate);
        delete copy;
    }
    gcPartialEntityController* controller = nullptr;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(pool, nullptr, controllerTemplate, &controller);
    if (controller)
    {
        controller->Read(file, pool);
        controller->Reset(pool, true);
        controller->Update(20);
    }
    gcPartialEntityControllerTemplate::CreateAndResetInstance(pool, nullptr, nullptr, &controller);
    delete controllerTemplate;
}
#pragma GCC diagnostic pop

// A primary controller kind's template, read twice into the same object,
// then named and asked for its controller, which reads its own block from
// what follows and is selected, moved and deselected without an entity.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadPrimaryTemplate(cMemPool* pool, cFile& file)
{
    T* controllerTemplate = cPoolNew<T>(pool);
    if (!controllerTemplate)
        return;
    controllerTemplate->Read(file, pool);
    controllerTemplate->Read(file, pool);
    char name[256] = {};
    controllerTemplate->GetName(name);
    gcEntityController* controller = nullptr;
    gcEntityControllerTemplate::CreateAndResetInstance(pool, nullptr, controllerTemplate, &controller);
    if (controller)
    {
        controller->Read(file, pool);
        controller->Reset(pool, true);
        controller->OnSelected();
        controller->Move(10);
        controller->PostPhysicsMove(10);
        controller->OnDeselected();
    }
    gcEntityControllerTemplate::CreateAndResetInstance(pool, nullptr, nullptr, &controller);
    delete controllerTemplate;
}
#pragma GCC diagnostic pop

void ReadPartialTemplates(uint8_t kind, cMemPool* pool, cFile& file)
{
    switch (kind % 3)
    {
    case 0:
        ReadPartialTemplate<gcIkControllerTemplate>(pool, file);
        break;
    case 1:
        ReadPartialTemplate<gcLookAtControllerTemplate>(pool, file);
        break;
    default:
        ReadPartialTemplate<gcPartialBodyControllerTemplate>(pool, file);
        break;
    }
}

// A controller's or the player's own block, read twice into the same
// object, then copied.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadOwnBlock(cMemPool* pool, cFile& file)
{
    T* object = cPoolNew<T>(pool);
    if (!object)
        return;
    object->Read(file, pool);
    object->Read(file, pool);
    if (T* copy = cPoolNew<T>(pool))
    {
        copy->AssignCopy(object);
        delete copy;
    }
    delete object;
}
#pragma GCC diagnostic pop

void ReadOwnBlocks(uint8_t kind, cMemPool* pool, cFile& file)
{
    switch (kind % 8)
    {
    case 0:
        ReadOwnBlock<gcSubGeomController>(pool, file);
        break;
    case 1:
        ReadOwnBlock<gcDynamicModelController>(pool, file);
        break;
    case 2:
        ReadOwnBlock<gcGeomCurveController>(pool, file);
        break;
    case 3:
        ReadOwnBlock<gcGeomTrailController>(pool, file);
        break;
    case 4:
        ReadOwnBlock<gcLightController>(pool, file);
        break;
    case 5:
        ReadOwnBlock<gcParticleSystemController>(pool, file);
        break;
    case 6:
        ReadOwnBlock<gcLookAtController>(pool, file);
        break;
    default:
        ReadOwnBlock<gcPlayer>(pool, file);
        break;
    }
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz entity", 4u << 20, 0);
    if (selector >= 0xC0 && selector < 0xD0)
    {
        ReadOwnBlocks(static_cast<uint8_t>(selector - 0xC0), &pool, file);
        return;
    }
    if (selector >= 0xD0 && selector < 0xE0)
    {
        ReadPrimaryTemplate<gcBipedControllerTemplate>(&pool, file);
        return;
    }
    if (selector >= 0xE0 && selector < 0xF0)
    {
        ReadPartialTemplates(static_cast<uint8_t>(selector - 0xE0), &pool, file);
        return;
    }
    if (selector >= 0xF0)
    {
        ReadConfigKinds(static_cast<uint8_t>(selector - 0xF0), &pool, file);
        return;
    }
    switch (selector % 10)
    {
    case 0:
        ReadTemplateAndBuild(&pool, file);
        break;
    case 1:
        ReadAndDelete<gcEntityGeomConfig>(&pool, file);
        break;
    case 2:
        ReadAndDelete<gcEntitySoundConfig>(&pool, file);
        break;
    case 3:
        ReadAndDelete<gcEntityRumbleConfig>(&pool, file);
        break;
    case 4:
        ReadEntity(&pool, file);
        break;
    case 5:
        ReadAndDelete<gcEntityAttack>(&pool, file);
        break;
    case 6:
        ReadAndDelete<gcEntityAttackHelper>(&pool, file);
        break;
    case 7:
        ReadControllerTemplate(&pool, file);
        break;
    case 8:
        ReadRelationship<gcEntityRelationship>(&pool, file);
        break;
    default:
        ReadRelationship<gcEntityTemplateRelationship>(&pool, file);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
