// The selected controllers' movement per frame. BM_ControllerMoves: 2,000
// movers, each smoothing its speed scales, redirecting a root motion toward
// its desired travel direction, turning with damping toward a desired
// heading and handing the new pose to its model; a third of them run a
// timed lerp to a pose (restarted when it ends). BM_FollowPath: 500
// entities following one looping square path, steering toward the path and
// moving by root motion. Microseconds per frame. No other controller of
// these entities exists to run beside them.
#include "bench/game/entity/MoverBenchSupport.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGameGlobals.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two movement workloads over the same scene type. Movers builds the entities in its own
// pool and Ready confirms them; each benchmark then writes steering values into the entities'
// common controller state. After that, every iteration passes each entity through MoveOnce, so the
// pose one frame leaves behind is where the next one starts. BM_FollowPath adds a shared path,
// which its entities have to let go of before it is deleted.
constexpr int kStep = 10; // ticks of 1/600 s a frame

mOCS PoseAt(const mVec3& position, float heading)
{
    mOCS pose = mOCS::Identity();
    pose.position = position;
    pose.basis.SetHPR(heading, 0.0f, 0.0f);
    return pose;
}

// Entities of one template with a single controller, selected.
struct Movers
{
    // The order matters: the model goes into the template and the controller template into slot 0
    // before an entity takes the template, because SetPrimaryController(0) selects by that slot.
    explicit Movers(int count) : pool("controller bench", 64u << 20, 0)
    {
        globals = new (&pool) gcGameGlobals();
        model = MakeRegisteredObject<TestEntityModelTemplate>(&pool);
        entityTemplate = MakeRegisteredObject<gcEntityTemplate>(&pool);
        entityTemplate->SetGeomTemplate(model);
        entityTemplate->GetControllerTemplates().InsertAt(
            0, static_cast<TestEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, entityTemplate)));
        entities.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            gcEntity* entity = entities[static_cast<size_t>(i)] = MakeRegisteredObject<gcEntity>(&pool);
            entity->SetTemplate(entityTemplate);
            entity->Reset(&pool, false);
            entity->AddToWorld(nullptr);
            entity->SetPrimaryController(0);
            // Lays the entities out 50 to a row with headings from -180 to 179. Entity 123, for
            // example, stands at x 23, y 2 with heading 123 - 180 = -57.
            entity->SnapTo(PoseAt(mVec3(static_cast<float>(i % 50), static_cast<float>(i / 50), 0.0f),
                                  static_cast<float>(i % 360) - 180.0f),
                           true, true);
        }
    }
    ~Movers()
    {
        // Tears down in reverse of construction: entities go before the template they were given,
        // and the template before its model.
        for (gcEntity* entity : entities)
            delete entity;
        delete entityTemplate;
        delete model;
        delete globals;
    }
    // The benchmarks dereference the primary controller and the common state without testing them,
    // so one entity lacking either, or its model, makes the whole scene count as not ready.
    bool Ready() const
    {
        for (gcEntity* entity : entities)
            if (!entity->GetPrimaryController() || !entity->GetCommonControllerState() || !entity->GetModel())
                return false;
        return true;
    }
    // One frame of the selected controller's movement with the given root
    // motion.
    static void MoveOnce(gcEntity* entity, const mVec3& root)
    {
        // The three calls form a chain: Move advances the controller's state by the step,
        // UpdateLocalToWorld turns the root motion and that state into a pose, and ApplyMovement
        // puts the pose on the entity. The qualified call runs the base class's Move even where
        // the controller's own class overrides it.
        gcEntityController* controller = entity->GetPrimaryController();
        controller->gcEntityController::Move(kStep);
        mOCS pose;
        mVec3 hpr;
        controller->UpdateLocalToWorld(root, mQuat::Identity(), &pose, &hpr);
        controller->ApplyMovement(kStep, pose);
    }

    // Declared first so that it is destroyed last; the objects deleted in the destructor body were
    // allocated from it.
    cDynamicMemPool pool;
    gcGameGlobals* globals = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    std::vector<gcEntity*> entities;
};

void BM_ControllerMoves(benchmark::State& state)
{
    constexpr int kMovers = 2000;
    Movers movers(kMovers);
    if (!movers.Ready())
        state.SkipWithError("the movers were not built");
    for (size_t i = 0; i < movers.entities.size(); ++i)
    {
        SetBenchMoverSteering(*movers.entities[i]->GetCommonControllerState(), i);
    }
    // 0.05 units in a 1/60 s frame is 3 units per second.
    const mVec3 root(0.0f, 0.05f, 0.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < movers.entities.size(); ++i)
        {
            gcEntity* entity = movers.entities[i];
            // Picks entities 0, 3, 6 and so on, 667 of the 2,000. Testing IsLerping first lets a
            // running lerp finish instead of starting it again each frame, and keeps the lerp
            // branch busy however many iterations run.
            if (i % 3 == 0 && !entity->GetCommonControllerState()->IsLerping())
                entity->LerpTo(PoseAt(mVec3(static_cast<float>(i % 7), 1.0f, 0.0f), 45.0f), 30, false);
            Movers::MoveOnce(entity, root);
        }
        benchmark::DoNotOptimize(movers.entities.back()->GetLocalToWorld());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMovers);
}
BENCHMARK(BM_ControllerMoves)->Unit(benchmark::kMicrosecond);

void BM_FollowPath(benchmark::State& state)
{
    constexpr int kFollowers = 500;
    Movers movers(kFollowers);
    // Allocated from the movers' pool, so it has to be deleted while movers is still alive.
    ePath* path = MakeRegisteredObject<ePath>(&movers.pool);
    RowSpec square;
    // The last point repeats the first, which closes the square; its four sides of 40 make a lap
    // of 160 units.
    square.positions = {mVec3(0, 0, 0), mVec3(40, 0, 0), mVec3(40, 40, 0), mVec3(0, 40, 0), mVec3(0, 0, 0)};
    BuildPath(*path, {square});
    path->AddFlags(cObject::kFlagLoaded);
    if (!movers.Ready())
        state.SkipWithError("the followers were not built");
    for (size_t i = 0; i < movers.entities.size(); ++i)
    {
        gcEntity* entity = movers.entities[i];
        // Spreads the start values evenly from 0 to 0.998, so follower 250 gets 0.5 and the
        // entities do not all work on the same stretch. The cast keeps this from being an integer
        // division, which would give 0 for each of them.
        const float start = static_cast<float>(i) / kFollowers;
        gcEntityControllerCommonState* common = entity->GetCommonControllerState();
        common->m_turnDamping = mVec3(0.8f, 0.0f, 0.0f);
        common->m_velocity = mVec3(0.0f, 3.0f, 0.0f);
        entity->GetPrimaryController()->FollowPath(path, start, 1.0f, true, false, false, false, false, true, nullptr);
        // Or-ed in after FollowPath so that the other bits stay set, among them kFollowingPath,
        // which the check after the timed loop reads.
        common->m_flags |= gcEntityControllerCommonState::kSteerToPath;
    }
    const mVec3 root(0.0f, 0.05f, 0.0f);
    for (auto _ : state)
    {
        for (gcEntity* entity : movers.entities)
        {
            // Runs before the move so that this frame's movement uses the steering just worked out
            // from the path.
            entity->GetPrimaryController()->HandleFollowPath(kStep);
            Movers::MoveOnce(entity, root);
        }
        benchmark::DoNotOptimize(movers.entities.back()->GetLocalToWorld());
    }
    // A follower that dropped off the path would do less work and make the result look faster, so
    // a single one is enough to reject the run. The check sits outside the timed loop.
    for (gcEntity* entity : movers.entities)
        if (!(entity->GetCommonControllerState()->m_flags & gcEntityControllerCommonState::kFollowingPath))
        {
            state.SkipWithError("a follower stopped following its looping path");
            break;
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFollowers);
    // The entities live on until movers is destroyed, after the path is gone, so each must stop
    // following before the path is removed and deleted.
    for (gcEntity* entity : movers.entities)
        entity->GetPrimaryController()->CancelFollowPath();
    cManager::Remove(path);
    delete path;
}
BENCHMARK(BM_FollowPath)->Unit(benchmark::kMicrosecond);
} // namespace
