// Entity templates and entities: reading 500 templates from one file (each
// with three sub-geometry configs, two sound configs, a rumble config, a
// controller-free set of constants and two variable sets of 64 values, time
// and timer sets, categories and a default-relationship row), microseconds a
// template; and resetting an entity whose template declares four variable
// sets of 64 entries, two timer and two time-since sets and three
// sub-geometries, microseconds a reset. After the first reset every reset
// reuses what it built, so it makes no heap calls outside the entity's
// pool. Spawning, destroying, sweeping and freeing 1,000 entities of a
// template of 4 KB recorded instance size, microseconds an entity; and the
// inactive-entity sweep over a full active table of which every tenth entry
// is inactive. No other reader, builder or lifetime of these objects exists
// to run beside them.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "engine/physics/ePhysics.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/save/gcFloatSet.h"
#include "tests/support/CameraScene.h"
#include "tests/support/TestEntity.h"
#include "tests/support/TestUI.h"
#include "tools/objectfile/EntityFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kTemplates = 500;

std::vector<uint8_t> MakeTemplates()
{
    using namespace EntityFiles;
    Template t;
    t.flags = gcEntityTemplate::kFlagDefaultRelationships;
    GeomConfig geom;
    geom.nodeName = "Bip01 Head";
    t.subGeomConfigs.written = 3;
    t.subGeomConfigs.elements = [geom](ObjectFileWriter& w) {
        for (int i = 0; i < 3; ++i)
            GeomConfigObject(w, geom);
    };
    SoundConfig sound;
    sound.nodeName = "Mouth";
    t.soundConfigs.written = 2;
    t.soundConfigs.elements = [sound](ObjectFileWriter& w) {
        SoundConfigObject(w, sound);
        SoundConfigObject(w, sound);
    };
    t.rumbleConfigs.written = 1;
    t.rumbleConfigs.elements = [](ObjectFileWriter& w) { RumbleConfigObject(w, RumbleConfig{1, 0, 60, 5, 1, 1}); };
    UIFiles::FloatSet set;
    set.enumeration = Ref{UIFiles::kEnumerationTypeId, cGUID()};
    set.values.assign(64, 0.5f);
    t.constantSets.written = 1;
    t.constantSets.elements = [set](ObjectFileWriter& w) { UIFiles::FloatSetObject(w, set); };
    t.variableSets.written = 2;
    t.variableSets.elements = [set](ObjectFileWriter& w) {
        UIFiles::FloatSetObject(w, set);
        UIFiles::FloatSetObject(w, set);
    };
    const Ref none{UIFiles::kEnumerationTypeId, cGUID()};
    t.timeSinceSets.refs = {none, none};
    t.timerSets.refs = {none, none};
    t.relationshipSets.refs = {none};
    t.categories = {EnumValue{none, 0x10001}, EnumValue{none, 0x10002}};
    t.defaultRelationships = {Refs{{none, none, none}, {}}};
    ObjectFileWriter w;
    for (int i = 0; i < kTemplates; ++i)
        TemplateBlock(w, t);
    return w.Finish();
}

void BM_EntityTemplateRead(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = MakeTemplates();
    static BenchDisc disc("bench-entity", "templates.et", bytes);
    // Another benchmark's disc may have been installed since.
    DVDHostSetRoot(disc.root.c_str());
    cDynamicMemPool pool("entity template bench", 32u << 20, 0);
    std::vector<gcEntityTemplate*> templates(kTemplates);
    for (gcEntityTemplate*& t : templates)
        t = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&pool, nullptr));
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("templates.et"))
        {
            state.SkipWithError("cannot open the template file");
            break;
        }
        for (gcEntityTemplate* t : templates)
        {
            if (!t->Read(file, &pool) || t->GetSubGeomConfigs().GetSize() != 3)
            {
                state.SkipWithError("a template did not read");
                break;
            }
        }
        benchmark::DoNotOptimize(templates.back()->GetVariableSets()[1]);
    }
    for (gcEntityTemplate* t : templates)
        delete t;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTemplates);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EntityTemplateRead)->Unit(benchmark::kMicrosecond);

// Registered objects made in the pool (handles name them).
template <class T>
T* MakeRegistered(cMemPool* pool)
{
    T* object = static_cast<T*>(T::New(pool, nullptr));
    cManager::Add(object);
    return object;
}

void BM_EntityReset(benchmark::State& state)
{
    cDynamicMemPool pool("entity reset bench", 16u << 20, 0);
    std::vector<cObject*> objects;
    std::vector<cEnumeration*> enumerations;
    for (int i = 0; i < 8; ++i)
    {
        cEnumeration* e = MakeRegistered<cEnumeration>(&pool);
        e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int k = 0; k < 64; ++k)
        {
            cEnumerationValue value;
            e->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        enumerations.push_back(e);
    }
    TestEntityModelTemplate* model = MakeRegistered<TestEntityModelTemplate>(&pool);
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    t->SetGeomTemplate(model);
    for (int i = 0; i < 4; ++i)
    {
        gcFloatSet* set = static_cast<gcFloatSet*>(gcFloatSet::New(&pool, t));
        set->SetEnumeration(enumerations[i]);
        set->SetSize(64);
        t->GetVariableSets().InsertAt(i, set);
    }
    t->GetTimerSets().SetSize(2);
    t->GetTimeSinceSets().SetSize(2);
    for (int i = 0; i < 2; ++i)
    {
        t->GetTimerSets()[i] = cHandleT<cEnumeration>(enumerations[4 + i]);
        t->GetTimeSinceSets()[i] = cHandleT<cEnumeration>(enumerations[6 + i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        gcEntityGeomConfig* config = static_cast<gcEntityGeomConfig*>(gcEntityGeomConfig::New(&pool, t));
        config->SetGeomTemplate(model);
        t->GetSubGeomConfigs().InsertAt(i, config);
    }
    gcEntity* entity = MakeRegistered<gcEntity>(&pool);
    entity->SetTemplate(t);
    entity->Reset(&pool, false);
    if (entity->GetNumSubGeoms() != 3 || entity->GetVariable(enumerations[3]->Get(63)) != 0.0f)
        state.SkipWithError("the entity was not built");
    const size_t used = pool.GetAllocator()->GetAllocatedSize();
    for (auto _ : state)
    {
        entity->Reset(&pool, false);
        benchmark::DoNotOptimize(entity->GetSubGeom(2));
    }
    state.counters["pool growth"] = static_cast<double>(pool.GetAllocator()->GetAllocatedSize() - used);
    delete entity;
    delete t;
    delete model;
    for (cEnumeration* e : enumerations)
        delete e;
}
BENCHMARK(BM_EntityReset)->Unit(benchmark::kMicrosecond);

constexpr int kSpawned = 1000;

void BM_EntitySpawnFree(benchmark::State& state)
{
    TestUIGame game(kSpawned * 0x2000);
    cDynamicMemPool pool("entity spawn bench", 1u << 20, 0);
    TestEntityModelTemplate* model = MakeRegistered<TestEntityModelTemplate>(&pool);
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    EntityFiles::Template block;
    block.memorySize = 0x1000;
    ObjectFileWriter w;
    EntityFiles::TemplateBlock(w, block);
    BenchDisc disc("bench-entity-spawn", "spawned.et", w.Finish());
    cFile file;
    if (!file.Open("spawned.et") || !t->Read(file, &pool) || t->GetInstanceMemorySize() != 0x1000)
        state.SkipWithError("the template did not read");
    t->SetGeomTemplate(model);
    cMemPool* dynamic = game.GetDynamicPool();
    const unsigned before = dynamic->GetAllocator()->GetUsedSize();
    std::vector<gcEntity*> spawned(kSpawned);
    for (auto _ : state)
    {
        for (gcEntity*& entity : spawned)
            entity = t->CreateDynamicInstance(cGUID(), gcEntity::tInitialState(), -1, cHandleT<gcEntity>());
        for (gcEntity* entity : spawned)
        {
            if (!entity)
            {
                state.SkipWithError("an entity was not spawned");
                break;
            }
            entity->Destroy(0);
        }
        gcEntity::RemoveAllInactive();
        gcEntity::FreeAllDestroyed();
    }
    if (dynamic->GetAllocator()->GetUsedSize() != before)
        state.SkipWithError("the blocks did not all go back");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSpawned);
    delete t;
    delete model;
}
BENCHMARK(BM_EntitySpawnFree)->Unit(benchmark::kMicrosecond);

void BM_EntitySweep(benchmark::State& state)
{
    cDynamicMemPool pool("entity sweep bench", 64u << 20, 0);
    gcGameGlobals* globals = new (&pool) gcGameGlobals();
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    std::vector<gcEntity*> entities(gcEntity::kMaxActiveEntities);
    std::vector<gcEntity*> idle;
    for (int i = 0; i < gcEntity::kMaxActiveEntities; ++i)
    {
        gcEntity* entity = entities[i] = MakeRegistered<gcEntity>(&pool);
        entity->SetTemplate(t);
        entity->Reset(&pool, false);
        entity->AddToWorld(nullptr);
        entity->Activate(true);
        if (i % 10 == 9)
            idle.push_back(entity);
    }
    if (gcEntity::s_nActiveEntities != gcEntity::kMaxActiveEntities)
        state.SkipWithError("the table is not full");
    for (auto _ : state)
    {
        state.PauseTiming();
        for (gcEntity* entity : idle)
            entity->Activate(false);
        state.ResumeTiming();
        gcEntity::RemoveAllInactive();
        state.PauseTiming();
        if (gcEntity::s_nActiveEntities != gcEntity::kMaxActiveEntities - static_cast<int>(idle.size()))
            state.SkipWithError("the sweep left inactive entries");
        for (gcEntity* entity : idle)
            entity->Activate(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * gcEntity::kMaxActiveEntities);
    for (gcEntity* entity : entities)
        delete entity;
    delete t;
    delete globals;
}
BENCHMARK(BM_EntitySweep)->Unit(benchmark::kMicrosecond);
} // namespace

// Entities laid out as the plain loops below walk them: one record at the
// start of each slot of an entity's size, so both sides touch memory with
// the same stride.
template <class Record>
struct PlainSlots
{
    explicit PlainSlots(int count) : bytes(static_cast<size_t>(count) * sizeof(gcEntity) + alignof(Record))
    {
        for (int i = 0; i < count; ++i)
            records.push_back(new (bytes.data() + static_cast<size_t>(i) * sizeof(gcEntity)) Record());
    }
    std::vector<unsigned char> bytes;
    std::vector<Record*> records;
};

// What the idle update pass tests of an entity.
struct PlainUpdateRecord
{
    uint32_t entityFlags = 1;
    uint16_t updateFlags = 0;
    const void* parent = nullptr;
};

// An entity count from 100 up to the active table's limit: a table of idle
// active entities. After their first updates each costs one flag test per
// frame. "ns_per_entity" is the pass's time per entity; "vs_plain_loop"
// its time over a plain loop making the same tests on records of the same
// stride.
void BM_EntityUpdateAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    cDynamicMemPool pool("entity update bench", 64u << 20, 0);
    gcGameGlobals* globals = new (&pool) gcGameGlobals();
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    std::vector<gcEntity*> entities(static_cast<size_t>(count));
    gcEntity::s_nActiveEntities = 0;
    for (gcEntity*& entity : entities)
    {
        entity = MakeRegistered<gcEntity>(&pool);
        entity->SetTemplate(t);
        entity->Reset(&pool, false);
        entity->AddToWorld(nullptr);
        entity->Activate(true);
    }
    // The first updates and the activation updates.
    gcEntity::UpdateAll(20);
    gcEntity::UpdateAll(20);
    for (gcEntity* entity : entities)
        if (entity->GetUpdateFlags() != 0)
            state.SkipWithError("an entity still has update work");
    if (gcEntity::s_nActiveEntities != count)
        state.SkipWithError("not every entity is active");
    for (auto _ : state)
        gcEntity::UpdateAll(20);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["ns_per_entity"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    PlainSlots<PlainUpdateRecord> plain(count);
    int updated = 0;
    SetPeerRatio(
        state, "vs_plain_loop",
        [&] {
            for (int r = 0; r < 20; ++r)
                gcEntity::UpdateAll(20);
        },
        [&] {
            for (int r = 0; r < 20; ++r)
            {
                const int n = static_cast<int>(plain.records.size());
                for (int i = 0; i < n; ++i)
                {
                    PlainUpdateRecord* e = plain.records[static_cast<size_t>(i)];
                    if ((e->entityFlags & 1) && e->updateFlags != 0 && !e->parent)
                        ++updated;
                }
                benchmark::ClobberMemory();
            }
        },
        21);
    benchmark::DoNotOptimize(updated);
    for (gcEntity* entity : entities)
        delete entity;
    gcEntity::s_nActiveEntities = 0;
    delete t;
    delete globals;
}
BENCHMARK(BM_EntityUpdateAll)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(gcEntity::kMaxActiveEntities)->Unit(
    benchmark::kMicrosecond);

// 2,000 messages posted and delivered, in five rounds of 400 posts and a
// processing pass each: one 8 KB stream holds about 480 records of this size
// (time per message).
void BM_EntityMessages(benchmark::State& state)
{
    constexpr int kRounds = 5;
    constexpr int kPosts = 400;
    cDynamicMemPool pool("entity message bench", 8u << 20, 0);
    gcGameGlobals* globals = new (&pool) gcGameGlobals();
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    gcEntity* entity = MakeRegistered<gcEntity>(&pool);
    entity->SetTemplate(t);
    entity->Reset(&pool, false);
    entity->AddFlags(cObject::kFlagLoaded);
    const cEnumerationValue message = gcGameGlobals::GetSystemMessage(gcStateMessages::kStateUpdate);
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            for (int i = 0; i < kPosts; ++i)
                entity->Post(message, gcEventParams(), gcEventStackData());
            if (gcEntity::s_nMsgQueue != kPosts)
                state.SkipWithError("the queue did not hold every post");
            gcEntity::ProcessQueuedMessages();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRounds * kPosts);
    gcEntity::ProcessQueuedMessages();
    delete entity;
    delete t;
    delete globals;
}
BENCHMARK(BM_EntityMessages)->Unit(benchmark::kMicrosecond);

// A plain mover's controller: a virtual move that logs as the test
// controller does.
struct PlainMoveController
{
    virtual ~PlainMoveController() = default;
    virtual void Move(cTimeValue step)
    {
        TestEntityController::s_hooks.emplace_back(nullptr, 'M');
        TestEntityController::s_steps.push_back(step);
    }
    virtual void PostPhysicsMove(cTimeValue step)
    {
        TestEntityController::s_hooks.emplace_back(nullptr, 'P');
        TestEntityController::s_steps.push_back(step);
    }
    virtual bool HasInstalledPhysics() const { return false; }
};

// What the move pass reads of an entity.
struct PlainMoveRecord
{
    uint32_t entityFlags = 0x200;
    uint32_t finalFlags = 0;
    const void* parent = nullptr;
    float timeScale = 1.0f;
    PlainMoveController* controller = nullptr;
};

// From 100 movers up to the active table's limit, each with a test primary
// controller (no physics controller of its own and no final work), through
// MoveAll in an empty physics world: the controllers' moves, the physics
// step, the list of entities waiting on it and the contact reports (time per
// frame; "ns_per_entity" per mover). "vs_plain_loop" is its time over a plain
// loop doing the same: the same tests on records of the same stride, a
// virtual move logging the same way, the same physics step, the same
// waiting list walked twice.
void BM_EntityMoveAll(benchmark::State& state)
{
    const int movers = static_cast<int>(state.range(0));
    if (!ePhysics::Initialize())
    {
        state.SkipWithError("no physics world");
        return;
    }
    cDynamicMemPool pool("entity move bench", 64u << 20, 0);
    gcGameGlobals* globals = new (&pool) gcGameGlobals();
    gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool);
    t->GetControllerTemplates().InsertAt(
        0, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, t)));
    std::vector<gcEntity*> entities(static_cast<size_t>(movers));
    gcEntity::s_nActiveEntities = 0;
    for (gcEntity*& entity : entities)
    {
        entity = MakeRegistered<gcEntity>(&pool);
        entity->SetTemplate(t);
        entity->Reset(&pool, false);
        entity->AddToWorld(nullptr);
        entity->SetPrimaryController(0);
        entity->Activate(true);
    }
    gcEntity::UpdateAll(20);
    gcEntity::UpdateAll(20);
    for (gcEntity* entity : entities)
        if (!entity->GetPrimaryController() || !(entity->GetEntityFlags() & gcEntity::kFlagMovable))
            state.SkipWithError("an entity is not a mover");
    // The test controller logs its moves: room for a frame's worth.
    TestEntityController::s_hooks.reserve(static_cast<size_t>(movers));
    TestEntityController::s_steps.reserve(static_cast<size_t>(movers));
    for (auto _ : state)
    {
        TestEntityController::s_hooks.clear();
        TestEntityController::s_steps.clear();
        gcEntity::MoveAll(20);
    }
    if (static_cast<int>(TestEntityController::s_steps.size()) != movers)
        state.SkipWithError("not every controller moved");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * movers);
    state.counters["ns_per_entity"] = benchmark::Counter(
        static_cast<double>(movers) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    PlainSlots<PlainMoveRecord> plain(movers);
    std::vector<PlainMoveController> controllers(static_cast<size_t>(movers));
    for (int i = 0; i < movers; ++i)
        plain.records[static_cast<size_t>(i)]->controller = &controllers[static_cast<size_t>(i)];
    std::vector<PlainMoveRecord*> waiting(static_cast<size_t>(movers));
    const auto plainPass = [&] {
        TestEntityController::s_hooks.clear();
        TestEntityController::s_steps.clear();
        const cTimeValue step = 20;
        int deferred = 0;
        for (PlainMoveRecord* e : plain.records)
        {
            if (!(e->entityFlags & 0x200) || e->parent)
                continue;
            if (e->controller)
                if (const int scaled = cFloatToInt(20.0f * e->timeScale); scaled > 0)
                    e->controller->Move(scaled);
            if ((!e->controller || !e->controller->HasInstalledPhysics()) && e->finalFlags != 0)
                ++e->finalFlags;
            else
                waiting[static_cast<size_t>(deferred++)] = e;
        }
        if (ePhysics* physics = ePhysics::Get())
            physics->Update(step);
        for (int i = 0; i < deferred; ++i)
        {
            PlainMoveRecord* e = waiting[static_cast<size_t>(i)];
            if (!(e->entityFlags & 0x200) || e->parent)
                continue;
            if (e->controller && e->controller->HasInstalledPhysics())
                e->controller->PostPhysicsMove(step);
        }
        for (int i = 0; i < deferred; ++i)
        {
            PlainMoveRecord* e = waiting[static_cast<size_t>(i)];
            if ((e->entityFlags & 0x200) && !e->parent && e->finalFlags != 0)
                ++e->finalFlags;
        }
        benchmark::ClobberMemory();
    };
    plainPass();
    if (static_cast<int>(TestEntityController::s_steps.size()) != movers)
        state.SkipWithError("the plain loop did not move every mover");
    SetPeerRatio(
        state, "vs_plain_loop",
        [&] {
            for (int r = 0; r < 5; ++r)
            {
                TestEntityController::s_hooks.clear();
                TestEntityController::s_steps.clear();
                gcEntity::MoveAll(20);
            }
        },
        [&] {
            for (int r = 0; r < 5; ++r)
                plainPass();
        },
        21);
    TestEntityController::s_hooks.clear();
    TestEntityController::s_steps.clear();
    for (gcEntity* entity : entities)
        delete entity;
    gcEntity::s_nActiveEntities = 0;
    delete t;
    delete globals;
    ePhysics::Uninitialize();
}
BENCHMARK(BM_EntityMoveAll)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(gcEntity::kMaxActiveEntities)->Unit(
    benchmark::kMicrosecond);

// 100 attackers of 8 helpers each (radius 0.25) against 1,000 boxes in a 32
// x 32 grid four units apart: every frame each helper sweeps 1.5 units,
// every other frame from beside a box into its side, then back out (time
// per frame; the hit event is empty).
void BM_AttackSweeps(benchmark::State& state)
{
    constexpr int kAttackers = 100;
    constexpr int kHelpers = gcEntityAttack::kMaxHelpers;
    constexpr int kBoxes = 1000;
    CameraScene scene;
    if (!scene.Ok())
    {
        state.SkipWithError("no physics world");
        return;
    }
    for (int i = 0; i < kBoxes; ++i)
        scene.Wall(mVec3(4.0f * static_cast<float>(i % 32), 4.0f * static_cast<float>(i / 32), 1.0f),
                   mVec3(1.0f, 1.0f, 1.0f));
    cDynamicMemPool pool("attack bench", 1u << 20, 0);
    const char* const names[kHelpers] = {"H0", "H1", "H2", "H3", "H4", "H5", "H6", "H7"};
    gcEntityAttack* attack = MakeRegistered<gcEntityAttack>(&pool);
    for (int i = 0; i < kHelpers; ++i)
    {
        auto* helper = static_cast<gcEntityAttackHelper*>(gcEntityAttackHelper::New(&pool, attack));
        helper->SetNodeName(cName(names[i]));
        helper->SetRadius(0.25f);
        attack->GetHelpers().InsertAt(i, helper);
    }
    // Helper h of attacker a sweeps at height 1 along x, from just outside a
    // box's side into it and back out.
    struct Attacker
    {
        CameraTest::TestEntity* entity;
        gcEntityAttackState state;
        int nodes[kHelpers];
    };
    std::vector<std::unique_ptr<Attacker>> attackers;
    auto at = [](int a, int h, bool in) {
        const int box = (a * 37 + h * 101) % kBoxes;
        const float x = 4.0f * static_cast<float>(box % 32) - (in ? 0.5f : 2.0f);
        return mOCS(mVec3(x, 4.0f * static_cast<float>(box / 32), 1.0f), mBasis::Identity());
    };
    for (int a = 0; a < kAttackers; ++a)
    {
        auto& attacker = *attackers.emplace_back(std::make_unique<Attacker>());
        attacker.entity = &scene.Entity(mVec3(0.0f, 0.0f, 50.0f));
        for (int h = 0; h < kHelpers; ++h)
            attacker.nodes[h] = attacker.entity->Model().AddNode(names[h], at(a, h, false));
        attacker.state.Begin(attacker.entity, cHandleT<gcEntityAttack>(attack));
    }
    bool in = false;
    for (auto _ : state)
    {
        in = !in;
        for (int a = 0; a < kAttackers; ++a)
        {
            Attacker& attacker = *attackers[a];
            for (int h = 0; h < kHelpers; ++h)
                attacker.entity->Model().SetNodeFrame(attacker.nodes[h], at(a, h, in));
            attacker.state.Update(attacker.entity, 20);
        }
    }
    for (const auto& attacker : attackers)
        if (!attacker->state.IsAttackValid())
            state.SkipWithError("an attack ended");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAttackers * kHelpers);
    attackers.clear();
    delete attack;
}
BENCHMARK(BM_AttackSweeps)->Unit(benchmark::kMicrosecond);
