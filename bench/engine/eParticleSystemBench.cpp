// One particle system step: 10,000 particles at rate 100 with size, colour
// and speed curves, one 20-tick step per iteration ("particles_per_s" is
// particles moved a second of CPU time). The same with one particle in ten
// a collider, falling onto and bouncing on a floor box of a physics world
// (each collider culls and sweeps every step). Beside them, the floor: a
// plain Euler loop over 10,000 records of position, velocity and age.
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace
{
constexpr int kBenchParticles = 10000;

// A system of the template, filled with its maximum in one step, in a
// physics world with a floor box (top at z = 0) when colliders are asked.
class ParticleBenchScene
{
public:
    // Each early return leaves m_bReady false, so callers must check IsReady before stepping. A
    // chance of 0 builds no physics world.
    explicit ParticleBenchScene(float collisionChance)
    {
        config.emplace();
        // The scene starts a world of its own and so gives up if physics already runs. The pool
        // holds 100 particles more than the system's maximum.
        if (ePhysics::Get() || !eParticleBin::InitializeCapacities(kBenchParticles + 100, 0, 0))
            return;
        if (collisionChance > 0.0f)
        {
            if (!world.StartWorld(game.factory, &game.pool))
                return;
            // The box is 1 high each way from its centre at z = -1, which puts its top at z = 0, 3
            // below the emitter.
            world.AddDynamic({{&world.Box(mVec3(200.0f, 200.0f, 1.0f)), mOCS(mVec3(0.0f, 0.0f, -1.0f), mBasis::Identity())}});
            if (world.worldFailures != 0)
                return;
            m_bWorld = true;
        }
        eParticleSystemTemplate::eSettings& s = particles.m_settings;
        s.m_nMaxParticles = kBenchParticles;
        s.m_fRate = 100.0f;
        s.m_fSpeed = 2.0f;
        s.m_fSpeedVariation = 50.0f;
        s.m_fMaxSpeed = 10.0f;
        s.m_fGravityFactor = 0.2f;
        s.m_nEmissionShape = eParticleSystemTemplate::kShapeBox;
        s.m_emitterSize = mVec3(20.0f, 20.0f, 2.0f);
        s.m_fSize = 0.2f;
        // The ids 1, 2 and 3 keep the GUIDs of the three graph objects apart.
        s.m_sizeGraph = Curve(1, {0.0f, 1.0f}, {0.1f, 0.4f});
        s.m_speedGraph = Curve(2, {0.0f, 10.0f}, {1.0f, 3.0f});
        s.m_colorGraph = ColorCurve(3);
        s.m_fCollisionChance = collisionChance;
        s.m_collisionMask = 0xFFFFFFFFu;
        s.m_fBounceFactor = 0.5f;
        system.SetTemplatePointer(&particles);
        system.SetLocalToParent(mOCS(mVec3(0.0f, 0.0f, 3.0f), mBasis::Identity()));
        system.Reset(nullptr, true);
        // At the template's rate of 100 a second, a 20-tick step (1/30 s) would bring about 3
        // particles. This rate asks for some 33 million, so one step reaches the maximum; the
        // forced rate is then replaced before timing.
        system.SetBirthRate(1e9f);
        Step();
        system.SetBirthRate(-1.0f);
        // Only an exactly full system counts as ready, because particles_per_s assumes 10,000
        // particles in each iteration.
        m_bReady = system.GetUpdateInfo().m_nNumParticles == kBenchParticles;
    }
    ~ParticleBenchScene()
    {
        // The system is reset while the particle bin still exists, and the world is stopped last.
        system.Reset(nullptr, true);
        eParticleBin::Uninitialize();
        if (m_bWorld)
            world.StopWorld();
    }
    // The system holds a pointer to this object's own template, so a copy's system would point
    // into the scene it was copied from.
    ParticleBenchScene(const ParticleBenchScene&) = delete;
    ParticleBenchScene& operator=(const ParticleBenchScene&) = delete;

    bool IsReady() const { return m_bReady; }
    void Step()
    {
        // Each step counts as a new video frame. The counter is global, which is why
        // RunParticleStep saves it and puts it back.
        ++eVideo::s_nCurFrame;
        system.Update(20, 20);
    }

    // Members are destroyed in reverse order: the system goes before the template it points to,
    // and the world before the game whose factory and pool it was given.
    std::optional<eConfigBase> config;
    PooledFactory<cTestGame> game{"particle bench", nullptr, 1 << 20};
    CollisionQueryWorld world;
    eParticleSystemTemplate particles;
    eParticleSystem system;

private:
    cHandleT<eDataGraphObject> Curve(uint32_t id, const std::vector<float>& xs, const std::vector<float>& ys)
    {
        auto* curve = static_cast<eDataGraphObject*>(
            game.factory->CreateObject(eDataGraphObject::Type(), cGUID(0xBE, id), false, 0, false));
        if (!curve)
            return {};
        // The keys are added first, then the values are sized and filled by index. Value i belongs
        // to key i, so xs and ys need the same length.
        for (float x : xs)
            curve->m_graph.AddPoint(x);
        curve->m_graph.m_values.SetSize(static_cast<int>(ys.size()));
        for (size_t i = 0; i < ys.size(); ++i)
            curve->m_graph.m_values[static_cast<int>(i)] = ys[i];
        return cHandleT<eDataGraphObject>(curve);
    }
    cHandleT<eColorGraphObject> ColorCurve(uint32_t id)
    {
        auto* curve = static_cast<eColorGraphObject*>(
            game.factory->CreateObject(eColorGraphObject::Type(), cGUID(0xBE, id), false, 0, false));
        if (!curve)
            return {};
        curve->m_graph.AddPoint(0.0f);
        curve->m_graph.AddPoint(30.0f);
        curve->m_graph.m_colors.SetSize(2);
        curve->m_graph.m_colors[0] = eColor(0xFFFF8000u);
        curve->m_graph.m_colors[1] = eColor(0xFF2040FFu);
        return cHandleT<eColorGraphObject>(curve);
    }

    // Set only once the world runs and its floor is in place; tells the destructor whether to stop
    // the world.
    bool m_bWorld = false;
    bool m_bReady = false;
};

void RunParticleStep(benchmark::State& state, float collisionChance)
{
    const int32_t savedFrame = eVideo::s_nCurFrame;
    {
        // The inner block destroys the scene before the saved frame number is put back.
        ParticleBenchScene scene(collisionChance);
        if (!scene.IsReady())
        {
            state.SkipWithError("the particle scene was not built");
            return;
        }
        for (auto _ : state)
        {
            scene.Step();
            benchmark::DoNotOptimize(scene.system.GetParticles());
            benchmark::ClobberMemory();
        }
        // This counter kind is multiplied by the iterations and divided by the time: 10,000 x
        // iterations / seconds.
        state.counters["particles_per_s"] =
            benchmark::Counter(static_cast<double>(kBenchParticles), benchmark::Counter::kIsIterationInvariantRate);
        // The population after the last step. A value below 10,000 would mean particles_per_s
        // counts more particles than were moved.
        state.counters["alive"] = static_cast<double>(scene.system.GetUpdateInfo().m_nNumParticles);
    }
    eVideo::s_nCurFrame = savedFrame;
}

void BM_ParticleStep10k(benchmark::State& state)
{
    RunParticleStep(state, 0.0f);
}

void BM_ParticleStep10kColliders(benchmark::State& state)
{
    // The chance is in percent: 10 makes about one particle in ten a collider.
    RunParticleStep(state, 10.0f);
}

// The floor: position, velocity and age of 10,000 records, one Euler step
// under gravity.
struct EulerRecord
{
    mVec3 position;
    mVec3 velocity;
    int32_t age;
};

void BM_ParticleStep10kPlainEuler(benchmark::State& state)
{
    std::vector<EulerRecord> records(kBenchParticles);
    // Lays the records out as a 100 x 100 grid at height 3: record 250 starts at x = 50, y = 2.
    for (int i = 0; i < kBenchParticles; ++i)
        records[static_cast<size_t>(i)] = {mVec3(static_cast<float>(i % 100), static_cast<float>(i / 100), 3.0f),
                                           mVec3(0.5f, -0.25f, 1.0f), 0};
    // 600 ticks make a second, so this is the same 20-tick step, and the 0.2 below is the same
    // gravity factor as in the particle scene.
    const float dts = 20.0f / 600.0f;
    const mVec3 gravity(0.0f, 0.0f, -9.8f * 0.2f);
    for (auto _ : state)
    {
        for (EulerRecord& r : records)
        {
            // Velocity moves first and position uses the new value. In the first step the upward
            // speed falls from 1 to about 0.935, and the height rises from 3 to about 3.031.
            r.velocity.AddScaled(gravity, dts);
            r.position.AddScaled(r.velocity, dts);
            r.age += 20;
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles_per_s"] =
        benchmark::Counter(static_cast<double>(kBenchParticles), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK(BM_ParticleStep10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStep10kColliders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStep10kPlainEuler)->Unit(benchmark::kMicrosecond);
