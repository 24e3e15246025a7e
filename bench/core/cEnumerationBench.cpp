// Enumeration values are compared and resolved wherever scripts, templates
// and messages use them; objects are found by GUID whenever a reference is
// read.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cFactory.h"
#include "core/cMemPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// The objects both benchmarks work on: 256 enumerations, the last of which owns 64 entries. The
// pool is declared first and so destroyed last, after the destructor body has taken down the
// groups and the factory.
struct Fixture
{
    Fixture() : pool("enumeration bench", 2 * 1024 * 1024, 0)
    {
        factory = new (&pool) cFactory(nullptr);
        pool.SetFactory(factory);
        factory->CreateGroups(false, true, false);
        for (uint32_t i = 0; i < 256; ++i)
            enumerations.push_back(static_cast<cEnumeration*>(
                factory->CreateObject(cEnumeration::Type(), cGUID(0xBE, i + 1), false, 0, false)));
        cEnumeration* e = enumerations.back();
        // Set before the first entry is made, so all 64 are created under it.
        e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 64; ++i)
        {
            cEnumerationValue value;
            e->CreateSubObject(cEnumerationEntry::Type(), &value);
            values.push_back(value);
        }
    }
    ~Fixture()
    {
        factory->DeleteGroups();
        delete factory;
    }
    cDynamicMemPool pool;
    cFactory* factory;
    std::vector<cEnumeration*> enumerations;
    std::vector<cEnumerationValue> values;
};

// Built on the first call, which both benchmarks make ahead of their loops, so the setup is not
// timed.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// One item is one value taken through all three calls, 64 items an iteration; the values all
// belong to the same enumeration.
void BM_cEnumeration_ResolveValues(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        for (const cEnumerationValue& value : f.values)
        {
            const cEnumeration* e = value.Get();
            benchmark::DoNotOptimize(e->IsValid(value.GetSubHandle(), 0));
            benchmark::DoNotOptimize(value.GetSubObject(0));
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.values.size()));
}
BENCHMARK(BM_cEnumeration_ResolveValues);

void BM_cFactory_FindObjectByGuid(benchmark::State& state)
{
    Fixture& f = Shared();
    uint32_t i = 0;
    for (auto _ : state)
    {
        // The ids cycle through 1 to 256, the range the fixture creates: i = 255 asks for 256 and
        // i = 256 for 1 again. Change both ranges together, or some lookups ask for ids that were
        // never made.
        benchmark::DoNotOptimize(f.factory->FindObject(cEnumeration::Type(), cGUID(0xBE, (i % 256) + 1), true));
        ++i;
    }
}
BENCHMARK(BM_cFactory_FindObjectByGuid);

} // namespace
