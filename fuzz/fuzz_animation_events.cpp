// Any bytes as one of the game's animation events: the first byte picks the
// kind (bit 0: function, else sound) and whether the entity is active (bit
// 1); the rest is the event's block. The event is read, then applied to a
// model whose owner entity has three sound channels, named into a buffer of
// exactly the size its GetName assumes, copied, and the copy applied and
// destroyed after the original (so a copy that shared the original's nodes
// shows).
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "game/entity/gcAnimationEventFunction.h"
#include "game/entity/gcAnimationEventSound.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"

#include <cstdint>

namespace
{
// The entity with three sound channels and its model, built on first use
// and kept.
eDynamicModel* ChannelModel()
{
    static eDynamicModel* model = [] {
        static cDynamicMemPool pool("fuzz animation event entity", 1u << 20, 0);
        auto* entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
        cManager::Add(entityTemplate);
        for (int i = 0; i < 3; ++i)
            entityTemplate->GetSoundConfigs().InsertAt(
                i, static_cast<gcEntitySoundConfig*>(gcEntitySoundConfig::New(&pool, entityTemplate)));
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        cManager::Add(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&pool, false);
        return static_cast<eDynamicModel*>(eDynamicModel::New(&pool, entity));
    }();
    return model;
}

void Exercise(uint8_t selector, cFile& file, cMemPool* pool)
{
    eDynamicModel* model = ChannelModel();
    auto* entity = static_cast<gcEntity*>(model->GetOwner());
    const uint32_t flags = entity->GetEntityFlags() & ~gcEntity::kFlagActive;
    entity->SetEntityFlags(flags | ((selector & 2) ? gcEntity::kFlagActive : 0u));

    const cType* type = (selector & 1) ? gcAnimationEventFunction::Type() : gcAnimationEventSound::Type();
    auto* event = static_cast<eAnimationEvent*>(type->New(pool, nullptr));
    if (!event)
        return;
    event->Read(file, pool);
    event->Apply(model);
    char name[gcAnimationEventSound::kNameCapacity] = "";
    event->GetName(name);
    cBase* copy = event->Copy(pool, nullptr);
    delete event;
    if (copy)
    {
        static_cast<eAnimationEvent*>(copy)->Apply(model);
        delete copy;
    }
    // The effects go with this run's pool: nothing keeps playing them.
    for (int i = 0; i < entity->GetNumSoundChannels(); ++i)
        if (eSound* sound = entity->GetSoundChannel(i))
            sound->Stop(true);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz animation events", 1024 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    Exercise(selector, file, &pool);
    delete factory;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
