// A script blast over a model of 32 simulated bodies: each evaluation finds
// the controller, wakes it, and pushes every body within the radius at its
// centre and its support point.
#include "game/action/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/value/gcValNumber.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestSimulatedController.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kBodies = 32;

void BM_EntityBlast(benchmark::State& state)
{
    EntityActionScene scene;
    EntityActionScene::Entity& entity = scene.Placed(mVec3(-16.0f, 0.0f, 0.0f));
    TestSimulatedController& controller = scene.SimulatedBodies(entity, kBodies);
    auto* a = static_cast<gcDoEntityApplyRigidBodyImpulse*>(gcDoEntityApplyRigidBodyImpulse::New(scene.Pool(), nullptr));
    a->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    a->m_entity.GetHelper().m_explicit = cHandle(&entity);
    a->m_nType = gcDoEntityApplyRigidBodyImpulse::kTypeBlastImpulse;
    a->m_nPositionSource = gcDoEntityApplyRigidBodyImpulse::kPositionOrigin;
    a->m_strength.SetValue(new gcValNumber(nullptr, 2.0f));
    a->m_radius.SetValue(new gcValNumber(nullptr, 40.0f));
    if (!scene.Ok())
        state.SkipWithError("the scene was not built");
    controller.m_applies.reserve(4 * kBodies);
    for (auto _ : state)
    {
        controller.m_applies.clear();
        float result = 0.0f;
        scene.Run([&] { result = a->Evaluate(); });
        benchmark::DoNotOptimize(result);
    }
    if (controller.m_applies.size() != 2 * kBodies)
        state.SkipWithError("not every body was pushed twice");
    state.counters["us_per_blast"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
    delete a;
}
BENCHMARK(BM_EntityBlast);
} // namespace
