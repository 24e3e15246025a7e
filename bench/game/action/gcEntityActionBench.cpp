// Entity actions: spawning with a full launch (aim, lob, spread) in a running
// game, reading stored entity actions (spawns, loops, finds, casts), a group
// activation over a map and two regions, and a typical list of entity
// actions beside the same calls made directly.
#include "bench/BenchDisc.h"
#include "bench/ThreadCpuTime.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityActivatePartialController.h"
#include "game/action/gcDoEntityAttach.h"
#include "game/action/gcDoEntityMoveToPoint.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntitySendMessage.h"
#include "game/action/gcDoEntitySetPrimaryController.h"
#include "game/action/gcDoEntitySpawn.h"
#include "game/runtime/gcPrefab.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestReferences.h"
#include "tools/objectfile/ActionFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <tuple>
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

constexpr int kListRuns = 500;
// Runs between two deliveries of the posted messages: each run posts one,
// and the message queue holds about 480 of them, so both sides post into a
// queue with room.
constexpr int kRunsPerDelivery = 100;

// A typical frame's list of entity actions on one entity (the frame's self
// object): send a message at once with two arguments, post one, activate,
// set the primary controller, activate a partial controller, play an
// animation with a start phase, snap the entity to a point with an offset
// and hang a second entity from it. Each timed pass runs the list 500 times and
// makes the same calls directly on the entity 500 times, in turns of 100 runs
// each; the counters give actions per second both ways and the list's cost
// over the direct calls (the price of references and operands), by the wall
// clock and by the thread's CPU time. Posted messages are delivered outside
// the timing after each turn.
void BM_EntityActionList(benchmark::State& state)
{
    EntityActionScene scene;
    gcEntity* entity = &scene.Placed(mVec3::Zero());
    gcEntity* child = &scene.Placed(mVec3(1, 0, 0));
    mOCS pointFrame = mOCS::Identity();
    pointFrame.position = mVec3(5, 6, 0);
    ePoint* point = scene.Point(pointFrame);
    const std::vector<cEnumerationValue> names = scene.Enumeration(2);
    const cEnumerationValue message = names.size() == 2 ? names[0] : cEnumerationValue();
    const cEnumerationValue controller = names.size() == 2 ? names[1] : cEnumerationValue();
    const cEnumerationValue primary = entity->GetTemplate().Get()
                                          ? entity->GetTemplate().Get()->GetDefaultPrimaryController()
                                          : cEnumerationValue();
    auto* animation = new eAnimation();
    animation->SetGUID(cGUID(0xBE5C, 1));
    cManager::Add(animation);
    cMemPool* pool = scene.Pool();
    auto name = [](gcDesiredEnumerationEntry& entry, const cEnumerationValue& value) {
        entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        entry.GetSelector().m_value = value;
    };

    auto* send = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
    name(send->m_message, message);
    send->m_arguments.InsertAt(0, RefBuild::Constant(pool, 3.0f));
    send->m_arguments.InsertAt(1, RefBuild::Constant(pool, 7.0f));
    auto* post = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
    name(post->m_message, message);
    post->m_nDeliveryMode = gcDoEntitySendMessage::kPost;
    auto* activate = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(pool, nullptr));
    activate->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
    activate->m_nScope = gcDoEntityActivate::kScopeEntity;
    activate->m_fadeTime.SetValue(RefBuild::Constant(pool, 0.0f));
    auto* select = static_cast<gcDoEntitySetPrimaryController*>(gcDoEntitySetPrimaryController::New(pool, nullptr));
    name(select->m_controller, primary);
    auto* partial =
        static_cast<gcDoEntityActivatePartialController*>(gcDoEntityActivatePartialController::New(pool, nullptr));
    name(partial->m_controller, controller);
    auto* play = static_cast<gcDoEntityPlayAnimation*>(gcDoEntityPlayAnimation::New(pool, nullptr));
    play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    play->m_animation.GetHelper().m_explicit = cHandle(animation);
    play->m_startPhase.SetValue(RefBuild::Constant(pool, 0.5f));
    auto* move = static_cast<gcDoEntityMoveToPoint*>(gcDoEntityMoveToPoint::New(pool, nullptr));
    move->m_point.GetHelper().m_explicit = cHandle(point);
    move->m_offset[1].SetValue(RefBuild::Constant(pool, 2.0f));
    auto* attach = static_cast<gcDoEntityAttach*>(gcDoEntityAttach::New(pool, nullptr));
    attach->m_child.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    attach->m_child.GetHelper().m_explicit = cHandle(child);
    attach->m_parent.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
    // The list of an owner, as an event's body.
    auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(pool, nullptr));
    int at = 0;
    bool built = scene.Ok();
    for (gcAction* action : std::initializer_list<gcAction*>{send, post, activate, select, partial, play, move, attach})
    {
        built = holder->list.Insert(at, action) == at && built;
        ++at;
    }
    const int actions = at;
    if (!built)
        state.SkipWithError("the scene was not built");
    scene.params = gcEventParams(entity);

    double listSeconds = 0.0;
    double directSeconds = 0.0;
    double listCpu = 0.0;
    double directCpu = 0.0;
    const auto direct = [&] {
        gcEventParams params(nullptr, nullptr, scene.params.m_pTransform);
        benchmark::DoNotOptimize(entity->Send(message, params, gcEventStackData(3.0f, 7.0f, 0.0f, 0.0f)));
        entity->Post(message, params, gcEventStackData());
        entity->Activate(true);
        entity->FadeIn(0, true);
        entity->SetPrimaryController(primary);
        entity->ActivatePartialController(controller, true, -1);
        entity->PlayAnimation(cHandleT<eAnimation>(animation), 0.5f);
        mOCS pose = point->m_frame;
        pose.position.AddScaled(pose.basis.forward, 2.0f);
        entity->SnapTo(pose, true, true);
        child->AttachToParent(entity, -1, mOCS::Identity(), false);
    };
    // Both ways leave the same state: one message posted, the entity at the
    // same place, the child hanging from it.
    const auto outcome = [&] {
        return std::make_tuple(gcEntity::s_nMsgQueue, entity->GetLocalToWorld().position.x,
                               entity->GetLocalToWorld().position.y, entity->GetLocalToWorld().position.z,
                               child->GetParent() == entity);
    };
    gcEntity::ProcessQueuedMessages();
    scene.Run([&] { benchmark::DoNotOptimize(holder->list.Evaluate()); });
    const auto byList = outcome();
    gcEntity::ProcessQueuedMessages();
    child->Detach(false);
    entity->SnapTo(mOCS::Identity(), true, true);
    scene.Run(direct);
    if (outcome() != byList || !std::get<4>(byList))
        state.SkipWithError("the list and the direct calls leave different states");
    using Clock = std::chrono::steady_clock;
    const auto deliver = [&] {
        state.PauseTiming();
        gcEntity::ProcessQueuedMessages();
        state.ResumeTiming();
    };
    gcEntity::ProcessQueuedMessages();
    for (auto _ : state)
    {
        for (int turn = 0; turn < kListRuns / kRunsPerDelivery; ++turn)
        {
            const double c0 = ThreadCpuSeconds();
            const auto t0 = Clock::now();
            for (int i = 0; i < kRunsPerDelivery; ++i)
                scene.Run([&] { benchmark::DoNotOptimize(holder->list.Evaluate()); });
            const auto t1 = Clock::now();
            const double c1 = ThreadCpuSeconds();
            deliver();
            const double c2 = ThreadCpuSeconds();
            const auto t2 = Clock::now();
            for (int i = 0; i < kRunsPerDelivery; ++i)
                scene.Run(direct);
            const auto t3 = Clock::now();
            const double c3 = ThreadCpuSeconds();
            deliver();
            listSeconds += std::chrono::duration<double>(t1 - t0).count();
            directSeconds += std::chrono::duration<double>(t3 - t2).count();
            listCpu += c1 - c0;
            directCpu += c3 - c2;
        }
    }
    const double count = static_cast<double>(state.iterations()) * kListRuns * actions;
    state.counters["list_actions_per_s"] = listSeconds > 0.0 ? count / listSeconds : 0.0;
    state.counters["direct_calls_per_s"] = directSeconds > 0.0 ? count / directSeconds : 0.0;
    state.counters["list_over_direct"] = directSeconds > 0.0 ? listSeconds / directSeconds : 0.0;
    state.counters["list_over_direct_cpu"] = directCpu > 0.0 ? listCpu / directCpu : 0.0;
    delete holder;
    cManager::Remove(animation);
    delete animation;
}
BENCHMARK(BM_EntityActionList)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
constexpr int kGroupEntities = 4000;
constexpr int kGroupPrefabs = 500;

// One group activation (scope 1) over the map and both region slots: 4,000
// placed entities and 500 prefabs of one entity each, spread over the three
// places; every other entity and prefab is in the selected group. Nothing
// is indexed by group: every evaluation walks them all.
void BM_EntityActivateGroup(benchmark::State& state)
{
    EntityActionScene scene(0x100000, 256u << 20);
    scene.Regions(64u << 20);
    bool built = scene.RegionsOk();
    for (int i = 0; built && i < kGroupEntities; ++i)
        scene.GroupEntity(i % 3, (i & 1) ? 0x1 : 0x2);
    for (int i = 0; built && i < kGroupPrefabs; ++i)
        built = scene.EntityPrefab(i % 3, (i & 1) ? 0x1 : 0x4, 1) != nullptr;
    auto* activate = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(scene.Pool(), nullptr));
    activate->m_nScope = gcDoEntityActivate::kScopeGroupMask;
    activate->m_nGroupMask = 0x1;
    activate->m_nOperation = gcDoEntityActivate::kActivate;
    activate->m_fadeTime.SetValue(RefBuild::Constant(scene.Pool(), 0.0f));
    if (!built || !scene.Ok())
        state.SkipWithError("the scene was not built");
    for (auto _ : state)
        scene.Run([&] { benchmark::DoNotOptimize(activate->Evaluate()); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kGroupEntities + kGroupPrefabs));
    delete activate;
}
BENCHMARK(BM_EntityActivateGroup)->Unit(benchmark::kMicrosecond);
} // namespace
