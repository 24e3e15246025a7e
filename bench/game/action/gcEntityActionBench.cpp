// Entity actions: spawning with a full launch (aim, lob, spread) in a running
// game, and reading stored entity actions (spawns, loops, finds, casts).
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntitySpawn.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestReferences.h"
#include "tools/objectfile/ActionFiles.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
using W = ObjectFileWriter;

constexpr int kSpawnsPerFrame = 100;

// A running game with a template, a point to aim at and an action that
// spawns at the event's transform, aimed at the point, lobbed, with spread.
struct LaunchScene
{
    LaunchScene()
    {
        entityTemplate = scene.Template();
        mOCS target = mOCS::Identity();
        target.position = mVec3(5, 40, 2);
        ePoint* point = scene.Point(target);
        action = static_cast<gcDoEntitySpawn*>(gcDoEntitySpawn::New(scene.Pool(), nullptr));
        action->m_template.GetHelper().m_explicit = cHandle(entityTemplate);
        action->m_nPlacement = gcDoEntitySpawn::kAtEventLocation;
        action->m_nAimMode = gcDoEntitySpawn::kAimPoint;
        action->m_aimPoint.GetHelper().m_explicit = cHandle(point);
        Set(action->m_speed, 30.0f);
        Set(action->m_lobGravityScale, 1.0f);
        Set(action->m_headingSpread, 5.0f);
        Set(action->m_pitchSpread, 2.0f);
        Set(action->m_headingLimit, 60.0f);
        scene.params = gcEventParams(nullptr, nullptr, &eventFrame);
    }
    ~LaunchScene() { delete action; }
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }

    EntityActionScene scene{kSpawnsPerFrame * 0x4000};
    gcEntityTemplate* entityTemplate = nullptr;
    gcDoEntitySpawn* action = nullptr;
    mOCS eventFrame = mOCS::Identity();
};

// 100 spawns a frame, each placed and launched; the frame's spawns are
// destroyed and freed outside the timing.
void BM_EntitySpawn(benchmark::State& state)
{
    LaunchScene launch;
    EntityActionScene& scene = launch.scene;
    const gcDoEntitySpawn* a = launch.action;
    if (!scene.Ok())
        state.SkipWithError("the scene was not built");
    for (auto _ : state)
    {
        int placed = 0;
        scene.Run([&] {
            for (int i = 0; i < kSpawnsPerFrame; ++i)
                placed += a->Evaluate() != 0.0f;
        });
        state.PauseTiming();
        if (placed != kSpawnsPerFrame)
            state.SkipWithError("a spawn failed");
        scene.ClearSpawned();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSpawnsPerFrame);
}
BENCHMARK(BM_EntitySpawn)->Unit(benchmark::kMicrosecond);

// The launch alone (frame, aim, lob, spread, limits, snap, velocity) on
// entities already made, 100 a frame.
void BM_EntitySpawnLaunch(benchmark::State& state)
{
    LaunchScene launch;
    const gcDoEntitySpawn* a = launch.action;
    gcEntityTemplate* t = launch.entityTemplate;
    if (!launch.scene.Ok())
        state.SkipWithError("the scene was not built");
    std::vector<gcEntity*> entities;
    for (int i = 0; i < kSpawnsPerFrame; ++i)
        entities.push_back(t->CreateDynamicInstance(cGUID(), gcEntity::tInitialState(), -1, cHandleT<gcEntity>()));
    for (gcEntity* entity : entities)
        if (!entity)
            state.SkipWithError("an entity was not spawned");
    mOCS frame = mOCS::Identity();
    for (auto _ : state)
    {
        for (int i = 0; i < kSpawnsPerFrame; ++i)
        {
            frame.position.x = static_cast<float>(i);
            benchmark::DoNotOptimize(a->SpawnFrom(entities[i], frame, mVec3::Zero()));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSpawnsPerFrame);
}
BENCHMARK(BM_EntitySpawnLaunch)->Unit(benchmark::kMicrosecond);

constexpr int kRecords = 100000;

// One stored entity action of each kind and version in turn: spawns, loops
// over entities, finds of attached entities and casts.
void MixedRecord(W& w, int i)
{
    const auto number = [](float value) { return [value](W& o) { RefWriter::Constant(o, value); }; };
    const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
    const auto entityTemplate = [](W& o) { RefWriter::EntityTemplateBlock(o, RefWriter::EntityTemplate()); };
    switch (i % 5)
    {
    case 2:
    {
        ActionWriter::EntityForEachFields f;
        f.version = 4 + static_cast<uint32_t>(i / 5 % 6);
        f.entityTemplate = entityTemplate;
        f.centerEntity = entity;
        f.radius = number(5.0f);
        ActionWriter::EntityForEach(w, f);
        return;
    }
    case 3:
    {
        ActionWriter::EntityAttachedFields f;
        f.entity = entity;
        f.entityTemplate = entityTemplate;
        ActionWriter::EntityFindAttached(w, f, 1);
        return;
    }
    case 4:
    {
        ActionWriter::EntityCastRayFields f;
        f.version = 16 + static_cast<uint32_t>(i / 5 % 10);
        f.sourceEntity = entity;
        f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
        f.sourceNode = "Muzzle";
        f.length = number(10.0f);
        f.oldEntry = [](W& o) { RefWriter::EntryBlock(o, RefWriter::Entry()); };
        f.surface = [](W& o) {
            o.BeginBlock(1);
            o.BeginBlock(2).U8(0).U8(0);
            RefWriter::Handle(o, {});
            o.U32(0);
            o.EndBlock();
            RefWriter::Value(o);
            o.EndBlock();
        };
        ActionWriter::EntityCastRay(w, f);
        return;
    }
    default:
        break;
    }
    ActionWriter::EntitySpawnFields f;
    f.version = 15 + static_cast<uint32_t>(i % 8);
    f.entityTemplate = entityTemplate;
    f.point = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
    f.sourceEntity = entity;
    f.aimEntity = f.sourceEntity;
    f.aimPoint = f.point;
    f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
    f.sourceNode = "Hand";
    f.speed = number(10.0f);
    f.headingSpread = number(5.0f);
    f.offset[1] = number(1.0f);
    ActionWriter::EntitySpawn(w, f);
}

// 100,000 stored entity actions in one list, read whole.
void BM_EntityActionsRead(benchmark::State& state)
{
    W w;
    w.BeginBlock(1);
    ScriptWriter::List(w, kRecords, [](W& out) {
        for (int i = 0; i < kRecords; ++i)
            MixedRecord(out, i);
    });
    w.EndBlock();
    const std::vector<uint8_t> bytes = w.Finish();
    BenchDisc disc("entity-actions-bench", "actions.bin", bytes);
    cDynamicMemPool pool("entity actions bench", 256u << 20, 0);
    for (auto _ : state)
    {
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
        cFile file;
        if (file.Open("actions.bin"))
        {
            cReadBlock block(file, 0, false);
            holder->list.Read(block);
        }
        file.Close(false);
        state.PauseTiming();
        if (holder->list.GetSize() != kRecords)
            state.SkipWithError("the records did not all read");
        delete holder;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EntityActionsRead)->Unit(benchmark::kMillisecond);

constexpr int kListEntities = 500;

// One frame's list of entity actions run once for each of 500 placed
// entities (each the frame's self object): a play-animation with a start
// phase that forwards to the entity's model.
void BM_EntityActionList(benchmark::State& state)
{
    EntityActionScene scene;
    std::vector<gcEntity*> entities;
    for (int i = 0; i < kListEntities; ++i)
        entities.push_back(&scene.Placed(mVec3(static_cast<float>(i), 0, 0)));
    auto* animation = new eAnimation();
    animation->SetGUID(cGUID(0xBE5C, 1));
    cManager::Add(animation);
    auto* play = static_cast<gcDoEntityPlayAnimation*>(gcDoEntityPlayAnimation::New(scene.Pool(), nullptr));
    play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    play->m_animation.GetHelper().m_explicit = cHandle(animation);
    play->m_startPhase.SetValue(RefBuild::Constant(scene.Pool(), 0.5f));
    // The list of an owner, as an event's body.
    auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(scene.Pool(), nullptr));
    if (!scene.Ok() || holder->list.Insert(0, play) != 0)
        state.SkipWithError("the scene was not built");
    for (auto _ : state)
    {
        for (gcEntity* entity : entities)
        {
            scene.params = gcEventParams(entity);
            scene.Run([&] { benchmark::DoNotOptimize(holder->list.Evaluate()); });
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kListEntities);
    delete holder;
    cManager::Remove(animation);
    delete animation;
}
BENCHMARK(BM_EntityActionList)->Unit(benchmark::kMicrosecond);
} // namespace
