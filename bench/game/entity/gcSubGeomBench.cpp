// Sub-geometry controllers and template copies: one frame's update of 5,000
// sub-geometry controllers, half of them fading (a fade that lands starts
// again the other way), each on a geometry that counts its updates,
// microseconds a frame (the budget is 2 % of a 16.7 ms frame, 334 us); and
// copying an entity template with ten configs (four sub-geometries, three
// sound channels, three rumble effects) and three controller templates into
// a pool of its own, microseconds a copy. No other implementation of these
// objects exists to run beside them.
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "tests/support/RecordingGeom.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kControllers = 5000;

void BM_SubGeomUpdate(benchmark::State& state)
{
    const cTimeValue savedUpdateTime = eConfigBase::s_updateTime;
    eConfigBase::s_updateTime = cTimeValue(20);
    cDynamicMemPool pool{"sub-geometry bench", 4u << 20, 0};
    gcGeomTrailConfig config;
    config.SetHasController(true);
    std::vector<std::unique_ptr<RecordingGeom>> geoms;
    std::vector<gcSubGeomController*> controllers(kControllers, nullptr);
    for (int i = 0; i < kControllers; ++i)
    {
        geoms.push_back(std::make_unique<RecordingGeom>());
        gcSubGeomController::CreateAndResetInstance(&pool, nullptr, &config, geoms.back().get(), &controllers[i]);
        if (!controllers[i])
        {
            state.SkipWithError("the pool is too small");
            return;
        }
        if (i % 2 == 0)
            controllers[i]->SetFade(0.0f, cTimeValue(600));
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kControllers; ++i)
        {
            gcSubGeomController* controller = controllers[i];
            controller->Update(cTimeValue(20));
            if (i % 2 == 0 && controller->GetFadeStep() == 0.0f)
                controller->SetFade(1.0f - controller->GetFade(), cTimeValue(600));
        }
    }
    long updates = 0;
    for (const auto& geom : geoms)
        updates += geom->updates;
    state.counters["geometry updates per frame"] =
        benchmark::Counter(static_cast<double>(updates) / static_cast<double>(state.iterations()));
    for (gcSubGeomController* controller : controllers)
        delete controller;
    eConfigBase::s_updateTime = savedUpdateTime;
}
BENCHMARK(BM_SubGeomUpdate)->Unit(benchmark::kMicrosecond);

void BM_EntityTemplateCopy(benchmark::State& state)
{
    cDynamicMemPool sourcePool{"template source", 1u << 20, 0};
    cDynamicMemPool copyPool{"template copies", 1u << 20, 0};
    gcEntityTemplate* source = new (&sourcePool) gcEntityTemplate();
    auto add = [&](cBaseArray& array, const cType* type) {
        array.SetSize(array.GetSize() + 1);
        array.Set(array.GetSize() - 1, type->New(&sourcePool, source));
    };
    for (const cType* type : {gcLightConfig::Type(), gcGeomTrailConfig::Type(), gcGeomCurveConfig::Type(),
                              gcParticleSystemConfig::Type()})
        add(source->GetSubGeomConfigs(), type);
    for (int i = 0; i < 3; ++i)
    {
        add(source->GetSoundConfigs(), gcEntitySoundConfig::Type());
        add(source->GetRumbleConfigs(), gcEntityRumbleConfig::Type());
        add(source->GetControllerTemplates(), TestEntityControllerTemplate::Type());
    }
    for (auto _ : state)
    {
        gcEntityTemplate* copy = new (&copyPool) gcEntityTemplate();
        copy->AssignCopy(source);
        benchmark::DoNotOptimize(copy->GetControllerTemplates()[2]);
        delete copy;
    }
    delete source;
}
BENCHMARK(BM_EntityTemplateCopy)->Unit(benchmark::kMicrosecond);
} // namespace
