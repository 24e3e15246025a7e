// One frame of gcEntity::MoveAll for entities whose selected controller is
// the simple one, on models of scripted root motion and without physics
// bodies: every entity steps its speed scales, redirects the root motion
// toward its desired travel direction, turns with damping and hands the
// pose to its model. "path" rows also follow one looping path with the
// path-height blend (the path step itself runs in the update pass and is
// not timed here). Reported per frame and as ns per entity; the aim for 100
// entities is 0.5 % of a 16.7 ms frame (about 84 us). No library does this
// work to run beside it.
#include "bench/game/entity/MoverBenchSupport.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcSimpleController.h"
#include "game/runtime/gcGameGlobals.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/support/FakeMotionModel.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace gcSimpleControllerBenchNs
{
namespace
{
constexpr int kStep = 10; // ticks of 1/600 s a frame
constexpr double kFrameSeconds = 1.0 / 60.0;

struct SimpleMovers
{
    SimpleMovers(int count, bool followPath) : pool("simple controller bench", 64u << 20, 0)
    {
        globals = new (&pool) gcGameGlobals();
        model = MakeRegisteredObject<TestEntityModelTemplate>(&pool);
        entityTemplate = MakeRegisteredObject<gcEntityTemplate>(&pool);
        entityTemplate->SetGeomTemplate(model);
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<gcSimpleControllerTemplate*>(gcSimpleControllerTemplate::New(&pool, entityTemplate)));
        if (followPath)
        {
            path = MakeRegisteredObject<ePath>(&pool);
            RowSpec square;
            square.positions = {mVec3(0, 0, 1), mVec3(40, 0, 1), mVec3(40, 40, 2), mVec3(0, 40, 2), mVec3(0, 0, 1)};
            BuildPath(*path, {square});
            path->AddFlags(cObject::kFlagLoaded);
        }
        gcEntity::s_nActiveEntities = 0;
        entities.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            auto* entity = new (&pool) FakeMotionEntity();
            cManager::Add(entity);
            entities[static_cast<size_t>(i)] = entity;
            entity->SetTemplate(entityTemplate);
            entity->Reset(&pool, false);
            entity->AddToWorld(nullptr);
            entity->AddFlags(cObject::kFlagLoaded);
            entity->Activate(true);
            entity->SetPrimaryController(0);
            mOCS pose = mOCS::Identity();
            pose.position = mVec3(static_cast<float>(i % 50), static_cast<float>(i / 50), 0.0f);
            pose.basis.SetHPR(static_cast<float>(i % 360) - 180.0f, 0.0f, 0.0f);
            entity->SnapTo(pose, true, true);
            if (FakeMotionModel* fake = entity->GetFakeModel())
            {
                fake->m_rootPerTick = mVec3(0.0f, 0.005f, 0.0f);
                fake->m_snapHeight = 0.5f;
            }
            gcEntityControllerCommonState* common = entity->GetCommonControllerState();
            if (!common)
                continue;
            SetBenchMoverSteering(*common, static_cast<size_t>(i));
            if (path)
            {
                entity->GetPrimaryController()->FollowPath(path, static_cast<float>(i) / count, 1.0f, true, false,
                                                           false, false, false, true, nullptr);
                common->m_flags |= gcEntityControllerCommonState::kPathSnapHeight;
            }
        }
        // The activation update marks them movable.
        gcEntity::UpdateAll(kStep);
    }
    ~SimpleMovers()
    {
        for (gcEntity* entity : entities)
        {
            entity->Activate(false);
            delete entity;
        }
        gcEntity::s_nActiveEntities = 0;
        if (path)
        {
            cManager::Remove(path);
            delete path;
        }
        delete entityTemplate;
        delete model;
        delete globals;
    }
    bool Ready() const
    {
        for (gcEntity* entity : entities)
        {
            if (!entity->GetPrimaryController() || !entity->GetCommonControllerState() || !entity->GetModel() ||
                !(entity->GetEntityFlags() & gcEntity::kFlagMovable))
                return false;
            if (path && !(entity->GetCommonControllerState()->m_flags & gcEntityControllerCommonState::kFollowingPath))
                return false;
        }
        return gcEntity::s_nActiveEntities == static_cast<int>(entities.size());
    }

    cDynamicMemPool pool;
    gcGameGlobals* globals = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    ePath* path = nullptr;
    std::vector<gcEntity*> entities;
};

// Arguments: entity count, path following (0 or 1).
void BM_SimpleControllerMoveAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SimpleMovers movers(count, state.range(1) != 0);
    if (!movers.Ready())
        state.SkipWithError("the movers were not built");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        gcEntity::MoveAll(kStep);
        benchmark::DoNotOptimize(movers.entities.back()->GetLocalToWorld());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    // The frame's share, in percent of a 60 Hz frame (wall time).
    if (state.iterations() > 0)
        state.counters["frame%"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["ns/entity"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_SimpleControllerMoveAll)
    ->ArgNames({"entities", "path"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcSimpleControllerBenchNs
