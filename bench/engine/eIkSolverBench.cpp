// IK chains: 100 three-node legs (a ball-and-socket hip, a hinge knee and
// the foot) solved at 10 iterations toward targets that move every round
// (solves per second), and 100 IK controllers driven by an interval, each
// casting its target search ray at a floor every update (updates per
// second).
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eIkSolver.h"
#include "engine/anim/eModelIkController.h"
#include "engine/config/eConfigBase.h"
#include "engine/physics/ePhysics.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

namespace eIkSolverBenchNs
{
constexpr int kChains = 100;
constexpr int kTargets = 16;

mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mBasis::Identity());
}

void BM_IkSolve(benchmark::State& state)
{
    // Each leg hangs from its hip at (x, 0, 1): knee 0.5 below, foot 0.5
    // below that; the targets circle in front of the foot.
    std::vector<mOCS> targets(kChains * kTargets);
    for (int c = 0; c < kChains; ++c)
        for (int k = 0; k < kTargets; ++k)
        {
            const float a = 6.2831853f * static_cast<float>(k) / kTargets;
            targets[static_cast<size_t>(c * kTargets + k)] =
                At(static_cast<float>(c) + 0.2f * std::cos(a), 0.3f + 0.2f * std::sin(a), 0.25f);
        }
    const float weights[3] = {1.0f, 1.0f, 0.5f};
    const mVec3 hipMin(-60.0f, -30.0f, -20.0f), hipMax(60.0f, 30.0f, 20.0f);
    const mVec3 kneeMin(-150.0f, 0.0f, 0.0f), kneeMax(0.0f, 0.0f, 0.0f);
    int round = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < kChains; ++c)
        {
            const float x = static_cast<float>(c);
            eIkSolver solver;
            solver.Initialize(At(x, 0.0f, 1.0f), At(0.0f, 0.1f, 0.0f),
                              targets[static_cast<size_t>(c * kTargets + (round + c) % kTargets)], mVec3::Zero(),
                              1.0f, 0.0f, 0.0f, 10, 0.001f, 0.1f);
            solver.AddNode(At(x, 0.0f, 1.0f), 1);
            solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 0, hipMin, hipMax);
            solver.AddNode(At(x, 0.0f, 0.5f), 2);
            solver.SetJoint(mOCS::Identity(), mOCS::Identity(), 1, kneeMin, kneeMax);
            solver.AddNode(At(x, 0.0f, 0.0f), 3);
            solver.SetWeights(weights, weights, 3);
            solver.Solve();
            benchmark::DoNotOptimize(solver.GetNode(2).m_worldFrame);
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_IkSolve);

// The physics world with a floor under the controllers' reference nodes.
struct SearchWorld
{
    SearchWorld()
    {
        config.emplace();
        if (ePhysics::Get() || !world.StartWorld(game.factory, &game.pool))
            return;
        floor = &world.AddDynamic({{&world.Box(mVec3(100.0f, 10.0f, 1.0f)), At(50.0f, 0.0f, -1.0f)}});
        started = eAnimation::Initialize();
    }
    ~SearchWorld()
    {
        controllers.clear();
        eAnimation::Uninitialize();
        world.StopWorld();
    }

    std::optional<eConfigBase> config;
    PooledFactory<cTestGame> game{"ik search bench", nullptr, 1 << 20};
    CollisionQueryWorld world;
    CollisionQueryTest::DynamicEntry* floor = nullptr;
    std::vector<eModelIkController> controllers;
    bool started = false;
};

void BM_IkControllerUpdate(benchmark::State& state)
{
    SearchWorld scene;
    if (!scene.started)
    {
        state.SkipWithError("no world");
        return;
    }
    eDynamicModelIkTemplate ikTemplate;
    ikTemplate.m_collisionMask = cBitmask(0xFFFFFFFFu);
    // A search every update.
    scene.controllers.resize(kChains);
    std::vector<mOCS> frames(kChains);
    for (int c = 0; c < kChains; ++c)
    {
        eModelIkController& controller = scene.controllers[static_cast<size_t>(c)];
        controller.m_flags = eModelIkController::kEnabled | eModelIkController::kActive |
                             eModelIkController::kFromInterval;
        controller.m_retargetTime = 0.001f;
        frames[static_cast<size_t>(c)] = At(static_cast<float>(c), 0.0f, 0.3f);
    }
    for (auto _ : state)
        for (int c = 0; c < kChains; ++c)
            scene.controllers[static_cast<size_t>(c)].UpdateIkTargets(&frames[static_cast<size_t>(c)], 1,
                                                                     cTimeValue(10), &ikTemplate, nullptr);
    state.SetItemsProcessed(state.iterations() * kChains);
    if (scene.controllers[0].m_numTargetStates != 1 || !scene.controllers[0].IsEnabled())
        state.SkipWithError("the search found no floor");
}
BENCHMARK(BM_IkControllerUpdate);
} // namespace eIkSolverBenchNs
