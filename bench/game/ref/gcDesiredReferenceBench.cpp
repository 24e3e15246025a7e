// Resolving references as scripts do on every use: an entity reference with
// two hops and a relationship entry, and an enumeration entry with an
// offset.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestReferences.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// One benchmark iteration is a whole batch of this many lookups, which is why the rates multiply
// the iterations by it.
constexpr int kResolutions = 1000000;

// Stored objects made in a pool and registered, deleted with the set (before
// their pool goes).
class Objects
{
public:
    explicit Objects(cMemPool* pool) : m_pool(pool) {}
    ~Objects()
    {
        // The newest object goes first, so one made later is gone before those it may refer to. A
        // set must be declared after its pool, as both benchmarks do, because locals are destroyed
        // in reverse order.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }
    template <class T>
    T* Make()
    {
        T* object = new (m_pool) T(nullptr);
        // A failed allocation or registration ends the process, so callers use the result without
        // a null test.
        if (!object || !cManager::Add(object))
            std::abort();
        m_objects.push_back(object);
        return object;
    }

private:
    cMemPool* m_pool;
    std::vector<cObject*> m_objects;
};

// An enumeration of eight entries with sequential ids.
cEnumeration* Enumeration(Objects& objects)
{
    cEnumeration* enumeration = objects.Make<cEnumeration>();
    // Set before the first entry is created, so that the flag is in force for all eight.
    enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    cEnumerationValue value;
    for (int i = 0; i < 8; ++i)
        enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
    return enumeration;
}

// Parameter object 0 of the frame, its parent, the parent's originator, and
// the entity related to that one under the entry two places after entry 1
// of its template's relationship set.
void BM_gcDesiredEntity_Get(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 256 * 1024, 0);
    Objects objects(&pool);
    cEnumeration* links = Enumeration(objects);
    gcEntityTemplate* entityTemplate = objects.Make<gcEntityTemplate>();
    entityTemplate->GetRelationshipSets().SetSize(2, cHandleT<cEnumeration>());
    // Slot 1 is used in both arrays: the relationship set at index 1 names the entries, and the
    // default relationships at index 1 hold the related entities. The two indices have to agree.
    entityTemplate->GetRelationshipSets()[1] = cHandleT<cEnumeration>(links);
    entityTemplate->GetDefaultRelationships().SetSize(2);
    entityTemplate->GetDefaultRelationships()[1].SetSize(8);
    gcEntity* target = objects.Make<gcEntity>();
    // Index 3 is the entry the reference must reach: explicit entry 1 plus the offset of 2 set
    // below. The other slots are left unset, so a wrong offset does not find the target.
    entityTemplate->GetDefaultRelationships()[1][3] = cHandle(target);
    gcEntity* child = objects.Make<gcEntity>();
    gcEntity* parent = objects.Make<gcEntity>();
    gcEntity* originator = objects.Make<gcEntity>();
    child->AttachToParent(parent, -1, mOCS::Identity(), false);
    parent->SetOriginator(cHandleT<gcEntity>(originator));
    // Only the originator gets the template, so the relationship is found only if both hops, child
    // to parent and parent to originator, are followed.
    originator->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));

    auto* reference = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(&pool, nullptr));
    reference->GetHelper() = gcDesiredEntityHelper(gcDesiredEntityHelper::kParam0, gcDesiredEntityHelper::kParent,
                                                   gcDesiredEntityHelper::kOriginator);
    gcDesiredEnumerationEntry& entry = reference->GetRelationshipEntry();
    entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    // The selector names entry 1 and the constant offset moves it to entry 3.
    entry.GetSelector().m_value = links->Get(1);
    entry.GetOffset().SetValue(RefBuild::Constant(&pool, 2.0f));

    gcEvent event;
    const gcEventParams params(child);
    gcEventStackData data;
    // Get receives no frame as an argument, so parameter object 0, the child, is reached through
    // this stack object. It has to stay alive for as long as the reference is resolved.
    gcEvent::gcStack frame(&event, params, data);
    // One untimed lookup proves the setup, so that a reference that fails early is not reported as
    // a fast one.
    if (reference->Get(true) != target)
        state.SkipWithError("the reference does not find its entity");
    for (auto _ : state)
    {
        const gcEntity* found = nullptr;
        for (int i = 0; i < kResolutions; ++i)
            found = reference->Get(true);
        // Only the last result of a batch is handed over, which keeps this call out of the inner
        // loop.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kResolutions);
    // The reference was made straight in the pool and is not in the object set, so it is deleted
    // by hand before the pool goes.
    delete reference;
}
BENCHMARK(BM_gcDesiredEntity_Get)->Unit(benchmark::kMillisecond);

// An explicit entry moved one place on.
void BM_gcDesiredEnumerationEntry_Get(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 64 * 1024, 0);
    Objects objects(&pool);
    cEnumeration* weapons = Enumeration(objects);
    auto* entry = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(&pool, nullptr));
    entry->GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    // Start at entry 4 with an offset of 1, so the expected result is entry 5, inside the eight
    // entries.
    entry->GetSelector().m_value = weapons->Get(4);
    entry->GetOffset().SetValue(RefBuild::Constant(&pool, 1.0f));
    cEnumerationValue value;
    entry->Get(&value);
    if (value != weapons->Get(5))
        state.SkipWithError("the entry does not move");
    for (auto _ : state)
    {
        // The result goes to a separate local and the selector keeps entry 4, so each call repeats
        // the same lookup and does not walk along the enumeration.
        for (int i = 0; i < kResolutions; ++i)
            entry->Get(&value);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kResolutions);
    delete entry;
}
BENCHMARK(BM_gcDesiredEnumerationEntry_Get)->Unit(benchmark::kMillisecond);

} // namespace
