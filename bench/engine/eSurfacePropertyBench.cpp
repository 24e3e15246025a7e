// Contact pair lookups as the physics step makes them: 100,000 lookups of
// random property pairs over a table of 256 properties and 2,000 pairs,
// with and without the enumeration values the contact reports.
#include "core/cEnumeration.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/eSurfacePropertyTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Times looking up the contact properties for two surfaces. Fixture fills a table with properties,
// pairs and a default pair, calls OnEntrySet once all are in place, and only then draws the
// surface references to look up. The benchmark walks that ready list, so neither random numbers
// nor Get calls are timed.
constexpr int kProperties = 256;
constexpr int kPairs = 2000;
constexpr int kLookups = 100000;

struct Fixture
{
    Fixture() : pool("bench surfaces", 4 << 20, 0)
    {
        std::mt19937 rng(7);
        categories = new (&pool) cEnumeration(nullptr);
        cManager::Add(categories);
        std::vector<cEnumerationValue> values(16);
        // Taken by reference because each value is passed by address to be filled in; the
        // properties and pairs below draw from these 16.
        for (cEnumerationValue& v : values)
            categories->CreateSubObject(cEnumerationEntry::Type(), &v);

        table = new (&pool) eSurfacePropertyTable(nullptr);
        cManager::Add(table);
        table->m_entries.SetSize(kProperties);
        for (int i = 0; i < kProperties; ++i)
        {
            auto* p = new (&pool) eSurfaceProperty(table);
            p->m_enumeration = values[rng() % values.size()];
            table->m_entries.Set(i, p);
        }
        std::set<std::pair<int, int>> chosen;
        while (static_cast<int>(chosen.size()) < kPairs)
        {
            const int a = static_cast<int>(rng() % kProperties), b = static_cast<int>(rng() % kProperties);
            // Smaller index first, so (7, 3) and (3, 7) count as one pair. There are 32,896
            // possible pairs, a property with itself included, so 2,000 distinct ones are soon
            // found.
            chosen.emplace(std::min(a, b), std::max(a, b));
        }
        // The set yields the pairs in ascending order of first index, then second, and m_pairs is
        // filled in that order.
        for (const auto& [a, b] : chosen)
        {
            auto* pair = new (&pool) eSurfacePropertyPair(table);
            pair->m_firstIndex = a;
            pair->m_secondIndex = b;
            pair->m_firstValue = values[rng() % values.size()];
            pair->m_secondValue = values[rng() % values.size()];
            table->m_pairs.InsertAt(table->m_pairs.GetSize(), pair);
        }
        // Only about 6 in 100 of the random lookups name two indices that have an entry in
        // m_pairs.
        table->m_defaultPair.Set(new (&pool) eSurfacePropertyPair(table));
        table->OnEntrySet();
        for (int k = 0; k < kLookups; ++k)
            contacts.emplace_back(table->Get(static_cast<int>(rng() % kProperties)),
                                  table->Get(static_cast<int>(rng() % kProperties)));
    }
    // The table's entries hold values of the enumeration, so the table goes first. The pool, a
    // member, outlives both.
    ~Fixture()
    {
        delete table;
        delete categories;
    }

    cDynamicMemPool pool;
    cEnumeration* categories;
    eSurfacePropertyTable* table;
    std::vector<std::pair<eSurfacePropertyRef, eSurfacePropertyRef>> contacts;
};

void BM_SurfacePairLookup(benchmark::State& state)
{
    Fixture f;
    // Argument 0 passes null for both value outputs, argument 1 asks for them.
    const bool values = state.range(0) != 0;
    float friction = 0.0f;
    cEnumerationValue a, b;
    for (auto _ : state)
    {
        for (const auto& [first, second] : f.contacts)
        {
            const eSurfacePropertyPair* pair = eSurfacePropertyTable::GetPairProperties(
                first, second, values ? &a : nullptr, values ? &b : nullptr);
            // Summed so that each lookup's result is used; the total itself means nothing.
            friction += pair->m_friction;
        }
        benchmark::DoNotOptimize(friction);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_SurfacePairLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
