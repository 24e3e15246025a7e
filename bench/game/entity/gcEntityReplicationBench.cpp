// Entity replication: a full save of 1,000 entities (microseconds a pass,
// bytes written), and a network update pass over the same 1,000 entities
// in which one group in twenty changed since the last pass (microseconds a
// pass). Each entity's template declares 16 variables, 8 relationship
// slots, 8 timers and 8 time-since stamps and two controllers; every entity
// has a model in the world and a changed variable. The update pass writes
// only what changed: the rest goes out as one absent bit a group. No other
// replication of these objects exists to run beside them.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/save/gcFloatSet.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kEntities = 1000;

template <class T>
T* MakeRegistered(cMemPool* pool, uint32_t guid)
{
    T* object = static_cast<T*>(T::New(pool, nullptr));
    object->SetGUID(cGUID(0xBE, guid));
    cManager::Add(object);
    return object;
}

// The entities, their template and the world they stand in.
struct ReplicationScene
{
    cDynamicMemPool pool{"entity replication bench", 64u << 20, 0};
    gcGameGlobals* globals = nullptr;
    eWorld world;
    std::vector<cObject*> objects;
    std::vector<gcEntity*> entities;

    ReplicationScene()
    {
        globals = new (&pool) gcGameGlobals();
        uint32_t guid = 0;
        auto enumeration = [&](int count) {
            cEnumeration* e = MakeRegistered<cEnumeration>(&pool, ++guid);
            e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
            for (int k = 0; k < count; ++k)
            {
                cEnumerationValue value;
                e->CreateSubObject(cEnumerationEntry::Type(), &value);
            }
            objects.push_back(e);
            return e;
        };
        cEnumeration* variables = enumeration(16);
        cEnumeration* eight = enumeration(8);
        TestEntityModelTemplate* model = MakeRegistered<TestEntityModelTemplate>(&pool, ++guid);
        objects.push_back(model);
        gcEntityTemplate* t = MakeRegistered<gcEntityTemplate>(&pool, ++guid);
        objects.push_back(t);
        t->SetGeomTemplate(model);
        gcFloatSet* set = static_cast<gcFloatSet*>(gcFloatSet::New(&pool, t));
        set->SetEnumeration(variables);
        set->SetSize(16);
        t->GetVariableSets().InsertAt(0, set);
        for (cArray<cHandleT<cEnumeration>>* sets : {&t->GetTimerSets(), &t->GetTimeSinceSets(), &t->GetRelationshipSets()})
        {
            sets->SetSize(1);
            (*sets)[0] = cHandleT<cEnumeration>(eight);
        }
        for (int i = 0; i < 2; ++i)
            t->GetControllerTemplates().InsertAt(
                i, static_cast<gcEntityControllerTemplate*>(TestEntityControllerTemplate::New(&pool, t)));
        t->Reset(&pool, false);
        entities.resize(kEntities);
        for (int i = 0; i < kEntities; ++i)
        {
            gcEntity* entity = entities[i] = MakeRegistered<gcEntity>(&pool, 0x10000 + i);
            entity->SetTemplate(t);
            entity->Reset(&pool, false);
            entity->AddToWorld(&world);
            entity->GetVariables()[0][3] = static_cast<float>(i);
            entity->SetPrimaryController(i % 2);
        }
    }
    ~ReplicationScene()
    {
        for (gcEntity* entity : entities)
            delete entity;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            delete *it;
        delete globals;
    }
};

void BM_EntitySave(benchmark::State& state)
{
    ReplicationScene scene;
    std::vector<uint8_t> buffer(4u << 20);
    int bytes = 0;
    for (auto _ : state)
    {
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        for (gcEntity* entity : scene.entities)
            entity->Replicate(&visitor);
        if (out.HasBufferOverflowed())
        {
            state.SkipWithError("the save did not fit");
            break;
        }
        bytes = out.NumBytesWritten();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_EntitySave)->Unit(benchmark::kMicrosecond);

void BM_EntityNetPass(benchmark::State& state)
{
    ReplicationScene scene;
    const uint32_t flags = gcNetGame::s_nFlags;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    std::vector<uint8_t> buffer(4u << 20);
    auto pass = [&](int* bytes) {
        ++gcReplicationGroup::s_nUpdateCount;
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
        visitor.SetNetConnection(0);
        visitor.SetFullReplication(false);
        for (gcEntity* entity : scene.entities)
            entity->Replicate(&visitor);
        *bytes = out.NumBytesWritten();
        return !out.HasBufferOverflowed();
    };
    int bytes = 0;
    // The peer holds everything (and the resends of fresh groups are done).
    for (int i = 0; i < 4; ++i)
        pass(&bytes);
    const int quiet = bytes;
    // The groups an entity visits in an update: variables, relationships,
    // state, model, sub-geometries, sounds, movement state, placement.
    constexpr int kGroupsVisited = 8;
    constexpr int kChanged = kEntities * kGroupsVisited / 20;
    float scale = 1.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        scale = scale == 1.0f ? 0.5f : 1.0f;
        for (int i = 0; i < kChanged; ++i)
            scene.entities[(i * 7) % kEntities]->SetTimeScale(scale);
        state.ResumeTiming();
        if (!pass(&bytes))
        {
            state.SkipWithError("the pass did not fit");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["quiet bytes"] = static_cast<double>(quiet);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
    gcNetGame::s_nFlags = flags;
}
BENCHMARK(BM_EntityNetPass)->Unit(benchmark::kMicrosecond);
} // namespace
