// Entity actions: spawning with a full launch (aim, lob, spread) in a running
// game, and reading stored entity actions.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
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

// An action launching from the event's transform at a point, lobbed, with
// spread.
gcDoEntitySpawn* LaunchAction(EntityActionScene& scene, gcEntityTemplate* t, ePoint* point)
{
    auto* a = static_cast<gcDoEntitySpawn*>(gcDoEntitySpawn::New(scene.Pool(), nullptr));
    a->m_template.GetHelper().m_explicit = cHandle(t);
    a->m_nPlacement = gcDoEntitySpawn::kAtEventLocation;
    a->m_nAimMode = gcDoEntitySpawn::kAimPoint;
    a->m_aimPoint.GetHelper().m_explicit = cHandle(point);
    const auto set = [&](gcDesiredValue& operand, float value) {
        operand.SetValue(RefBuild::Constant(scene.Pool(), value));
    };
    set(a->m_speed, 30.0f);
    set(a->m_lobGravityScale, 1.0f);
    set(a->m_headingSpread, 5.0f);
    set(a->m_pitchSpread, 2.0f);
    set(a->m_headingLimit, 60.0f);
    return a;
}

// 100 spawns a frame, each placed and launched; the frame's spawns are
// destroyed and freed outside the timing.
void BM_EntitySpawn(benchmark::State& state)
{
    EntityActionScene scene(kSpawnsPerFrame * 0x4000);
    gcEntityTemplate* t = scene.Template();
    mOCS target = mOCS::Identity();
    target.position = mVec3(5, 40, 2);
    ePoint* point = scene.Point(target);
    gcDoEntitySpawn* a = LaunchAction(scene, t, point);
    mOCS eventFrame = mOCS::Identity();
    scene.params = gcEventParams(nullptr, nullptr, &eventFrame);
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
    delete a;
}
BENCHMARK(BM_EntitySpawn)->Unit(benchmark::kMicrosecond);

// The launch alone (frame, aim, lob, spread, limits, snap, velocity) on
// entities already made, 100 a frame.
void BM_EntitySpawnLaunch(benchmark::State& state)
{
    EntityActionScene scene(kSpawnsPerFrame * 0x4000);
    gcEntityTemplate* t = scene.Template();
    mOCS target = mOCS::Identity();
    target.position = mVec3(5, 40, 2);
    ePoint* point = scene.Point(target);
    gcDoEntitySpawn* a = LaunchAction(scene, t, point);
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
    delete a;
}
BENCHMARK(BM_EntitySpawnLaunch)->Unit(benchmark::kMicrosecond);

constexpr int kRecords = 100000;

// One stored entity action of each kind and version in turn.
void MixedRecord(W& w, int i)
{
    const auto number = [](float value) { return [value](W& o) { RefWriter::Constant(o, value); }; };
    ActionWriter::EntitySpawnFields f;
    f.version = 15 + static_cast<uint32_t>(i % 8);
    f.entityTemplate = [](W& o) { RefWriter::EntityTemplateBlock(o, RefWriter::EntityTemplate()); };
    f.point = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
    f.sourceEntity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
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
} // namespace
