// Two compounds of four unit boxes in a row: every pair of sub-shapes per
// iteration (16 sub-tests), the compounds overlapping at their ends or
// apart (where each missed pair costs the separating axis of the boxes).
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCompoundShape.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::unique_ptr<eCompoundShape> FourBoxes(cMemPool* pool)
{
    std::unique_ptr<eCompoundShape> c(static_cast<eCompoundShape*>(eCompoundShape::New(pool, nullptr)));
    for (int i = 0; i < 4; ++i)
    {
        auto* box = static_cast<eBoxShape*>(eBoxShape::New(pool, c.get()));
        box->m_halfExtents.Set(0.5f, 0.5f, 0.5f);
        box->m_localFrame.position.Set(static_cast<float>(i) * 1.0f - 1.5f, 0, 0);
        box->m_isSubShape = true;
        c->m_subShapes.InsertAt(i, box);
    }
    c->m_boxHalfExtents.Set(2, 0.5f, 0.5f);
    return c;
}

void BM_CompoundCompound(benchmark::State& state)
{
    cDynamicMemPool pool("compound bench", 1 << 20, 0);
    auto a = FourBoxes(&pool);
    auto b = FourBoxes(&pool);
    mBasis turn;
    turn.SetAxisAngle(mVec3(0.3f, 0.4f, 0.866f), 25.0f);
    const mOCS fb(state.range(0) ? mVec3(3.7f, 0.2f, 0.1f) : mVec3(0.5f, 3.0f, 0.2f), turn);
    for (auto _ : state)
    {
        int contacts = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                eCollisionContactInfo info;
                eCollision::CompoundCompound(*a, *b, i, j, mOCS::Identity(), fb, &info);
                contacts += info.GetNumContacts();
            }
        benchmark::DoNotOptimize(contacts);
    }
}
BENCHMARK(BM_CompoundCompound)->Arg(1)->Arg(0)->ArgNames({"overlapping"});
} // namespace
