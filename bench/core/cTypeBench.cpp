/*
 * Times two type queries against a registry filled to its limit: finding a type by id, and asking
 * an object whether it is of a given type. Both benchmarks share one registry, built on the first
 * call to Full, which they make before their timed loops. Fixed seeds make the tree and the
 * queries the same on each run.
 */
#include "core/cBase.h"
#include "core/cType.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A full registry of 800 types: a tree a few levels deep, ids scattered.
struct FullRegistry
{
    std::unique_ptr<cTypeRegistry> registry = std::make_unique<cTypeRegistry>();
    std::vector<unsigned> ids;
    std::vector<const cType*> types;

    FullRegistry()
    {
        std::mt19937 rng(3);
        types.push_back(registry->Register("cRoot", "Root", 1, nullptr, nullptr, nullptr, nullptr, 0));
        ids.push_back(1);
        while (registry->GetCount() < cType::kMaxTypes)
        {
            const unsigned id = rng();
            // The parent is drawn from types already kept, so it exists before its child.
            const cType* parent = types[rng() % types.size()];
            if (const cType* t = registry->Register("cT", "T", id, parent, nullptr, nullptr, nullptr, 0))
            {
                // A result is kept when it has the requested id and parent, so ids and types stay
                // parallel.
                if (t->GetTypeId() == id && t->GetParent() == parent)
                {
                    types.push_back(t);
                    ids.push_back(id);
                }
            }
        }
    }
};

const FullRegistry& Full()
{
    static const FullRegistry s_full;
    return s_full;
}

void BM_GetTypeFromId(benchmark::State& state)
{
    const FullRegistry& full = Full();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(full.registry->Find(full.ids[i]));
        i = (i + 1) % full.ids.size();
    }
}
BENCHMARK(BM_GetTypeFromId);

// Objects whose GetType answers one of the 800 types.
class cBenchObject : public cBase
{
public:
    explicit cBenchObject(const cType* type) : m_type(type) {}
    const cType* GetType() const override { return m_type; }
    // Assigns the base part; this override leaves m_type as it was.
    void AssignCopy(const cBase* source) override { cBase::AssignCopy(source); }

private:
    // Not owned: it points to a type from the static registry, which outlives the benchmark's
    // objects.
    const cType* m_type;
};

void BM_IsA(benchmark::State& state)
{
    const FullRegistry& full = Full();
    std::vector<cBenchObject> objects;
    objects.reserve(full.types.size());
    for (const cType* t : full.types)
        objects.emplace_back(t);
    std::mt19937 rng(5);
    std::vector<const cType*> queries;
    for (size_t i = 0; i < 4096; ++i)
        queries.push_back(full.types[rng() % full.types.size()]);
    size_t i = 0;
    for (auto _ : state)
    {
        // The two lengths differ, so the pairing shifts: with 800 objects and 4,096 queries it
        // repeats after 102,400 steps.
        benchmark::DoNotOptimize(objects[i % objects.size()].IsA(queries[i % queries.size()]));
        ++i;
    }
}
BENCHMARK(BM_IsA);
} // namespace
