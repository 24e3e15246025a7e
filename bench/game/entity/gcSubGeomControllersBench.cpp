// One frame's final update of 1,000 entities, each with a light (an omni
// light that a script sets to a new intensity every frame) and a particle
// system (attracted to a point, inheriting the entity's velocity, asked for
// a new birth rate and a particle every frame) under their sub-geometry
// controllers: microseconds a frame. No other implementation of these
// objects exists to run beside them.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The count scales both the setup and the timed loop, and the fixed pool below has to hold it: 32
// MiB over 1,000 entities leaves about 33,500 bytes for each, shared templates included.
constexpr int kEntities = 1000;

// The templates and the point are built once and shared. Each entity gets its two controllers from
// the entity template, and the timed loop changes their inputs through saved pointers before it
// runs the entity's final update.
void BM_SubGeomControllers(benchmark::State& state)
{
    cDynamicMemPool pool{"sub-geometry controllers bench", 32u << 20, 0};
    auto* lightTemplate = new (&pool) eOmniLightTemplate();
    auto* particleTemplate = new (&pool) TestParticleTemplate();
    auto* modelTemplate = new (&pool) TestEntityModelTemplate();
    auto* point = new (&pool) ePoint();
    auto* entityTemplate = new (&pool) gcEntityTemplate();
    // Each shared object is flagged loaded and registered before the first handle to it is made
    // below.
    for (cObject* object : std::initializer_list<cObject*>{lightTemplate, particleTemplate, modelTemplate, point,
                                                           entityTemplate})
    {
        object->AddFlags(cObject::kFlagLoaded);
        cManager::Add(object);
    }
    entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(modelTemplate));
    auto* lightConfig = static_cast<gcLightConfig*>(gcLightConfig::New(&pool, entityTemplate));
    lightConfig->SetGeomTemplate(cHandleT<eGeomTemplate>(lightTemplate));
    lightConfig->SetHasController(true);
    auto* particleConfig = static_cast<gcParticleSystemConfig*>(gcParticleSystemConfig::New(&pool, entityTemplate));
    particleConfig->SetGeomTemplate(cHandleT<eGeomTemplate>(particleTemplate));
    particleConfig->SetHasController(true);
    // The place of a config in this array decides the place of its controller on the entity: 0 is
    // the light, 1 the particle system. The static_casts in the entity loop rely on this order, so
    // a change here must be made there too.
    entityTemplate->GetSubGeomConfigs().InsertAt(0, lightConfig);
    entityTemplate->GetSubGeomConfigs().InsertAt(1, particleConfig);

    std::vector<gcEntity*> entities;
    std::vector<gcLightController*> lights;
    std::vector<gcParticleSystemController*> emitters;
    for (int i = 0; i < kEntities; ++i)
    {
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&pool, nullptr));
        if (!entity)
        {
            state.SkipWithError("the pool is too small");
            return;
        }
        cManager::Add(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        // Reset follows SetTemplate because the sub-geometries and controllers fetched just below
        // come from the template's configs.
        entity->Reset(&pool, false);
        // The entities are not activated in this setup, so the movable flag and the
        // sub-geometries' active flag are set by hand.
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagMovable);
        for (int g = 0; g < entity->GetNumSubGeoms(); ++g)
            if (eDynamicGeom* geom = entity->GetSubGeom(g))
                geom->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        auto* light = static_cast<gcLightController*>(entity->GetSubGeomController(0));
        auto* emitter = static_cast<gcParticleSystemController*>(entity->GetSubGeomController(1));
        // The timed loop and the particle count use these pointers without a null test, so a
        // missing piece has to stop the run here.
        if (!light || !emitter || !light->GetLight() || !emitter->GetParticleSystem())
        {
            state.SkipWithError("the entity did not get its light and particle system");
            return;
        }
        emitter->SetTarget(cHandleT<ePoint>(point));
        emitter->SetVelocitySource(cHandleT<gcEntity>(entity));
        entity->DirtyUpdateFinalFlag(gcEntity::kFinalSubGeoms);
        entities.push_back(entity);
        lights.push_back(light);
        emitters.push_back(emitter);
    }
    int frame = 0;
    for (auto _ : state)
    {
        // Odd frames give 0.5 and even frames 1.0, so the birth rate below swings between 5 and 10
        // and neither setter gets the value it had a frame before.
        const float level = (++frame & 1) ? 0.5f : 1.0f;
        for (int i = 0; i < kEntities; ++i)
        {
            lights[i]->SetIntensity(level, 0);
            emitters[i]->SetBirthRate(level * 10.0f);
            emitters[i]->RequestSpawn();
            entities[i]->UpdateFinal(cTimeValue(20));
        }
    }
    int alive = 0;
    // Counted after the timed loop, so it costs the result nothing; 3,000 particles in all would
    // report 3 per entity.
    for (gcParticleSystemController* emitter : emitters)
        alive += emitter->GetParticleSystem()->GetUpdateInfo().m_nNumParticles;
    state.counters["particles alive per entity at the end"] =
        benchmark::Counter(static_cast<double>(alive) / kEntities);
    // Entities go before the templates and the point they hold handles to. The shared objects then
    // go in reverse order of creation, and all of this happens while the pool still exists.
    for (gcEntity* entity : entities)
    {
        cManager::Remove(entity);
        delete entity;
    }
    for (cObject* object : std::initializer_list<cObject*>{entityTemplate, point, modelTemplate, particleTemplate,
                                                           lightTemplate})
    {
        cManager::Remove(object);
        delete object;
    }
}
BENCHMARK(BM_SubGeomControllers)->Unit(benchmark::kMicrosecond);
} // namespace
