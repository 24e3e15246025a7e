// BM_BipedProbes: 50 bipeds (unit boxes, sphere-cast and clamped, probe
// depth 0.2, cast radius 0.3, each the one body of a model driven by its own
// activated biped controller) over a triangle-mesh floor of 2 m tiles
// stepped up and down by 0.1 m; half of them stand over a step edge, where
// the sphere meets the edge and the centre ray is cast too. Per iteration
// every biped runs the probe and contact work of one sub-step: the pruning
// at the step's start, the probes and the recording of their contacts, and
// the second pruning with the rating and the ground choice. Items: bipeds.
//
// BM_BipedStep: 50 sphere-cast clamped bipeds (as above), one to a lane of the stepped
// floor (level, a 0.1 m step up and down again), walking at 3 m/s and
// turning back before the ledge, so that they keep crossing the step. Per
// iteration one whole sub-step of the physics world: probes, ground choice,
// rows, the solve, integration, facing and the cast volumes. Items: bipeds.
#include "bench/BenchDisc.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "tests/engine/controller/BipedScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace eSimulatedBipedControllerBenchNs
{
constexpr int kBipeds = 50;
constexpr int kTiles = 10;

class ProbeScene : public BipedScene
{
public:
    ProbeScene()
    {
        if (!started)
            return;
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name.c_str(), bytes); };
        std::vector<MeshFile::Triangle> soup;
        for (int i = 0; i < kTiles; ++i)
            for (int j = 0; j < kTiles; ++j)
                Slope(&soup, 2.0f * i, 2.0f * j, 1.0f, 0.1f * static_cast<float>((i + j) % 3));
        if (!AddMesh(soup))
            return;
        OneBox(eSimulatedBipedControllerConfig::kFlagSphereCast | eSimulatedBipedControllerConfig::kFlagClamped,
               0.2f, 0.3f, 0.1f);
        for (int b = 0; b < kBipeds; ++b)
        {
            const int i = b % kTiles, j = b / kTiles;
            const float z = 0.1f * static_cast<float>((i + j) % 3);
            // Even ones in the middle of a tile, odd ones 0.15 short of its
            // edge toward the next tile.
            const float x = 2.0f * i + (b % 2 ? 0.85f : 0.0f);
            eSimulatedBipedController* c = NewBiped(mVec3(x, 2.0f * j, z + 0.05f));
            if (!c)
                return;
            bipeds.push_back(c);
        }
        ready = true;
    }
    BenchDisc disc{"biped-bench", "placeholder.bin", {}};
    bool ready = false;
    std::vector<eSimulatedBipedController*> bipeds;
};

class WalkScene : public BipedScene
{
public:
    WalkScene()
    {
        if (!started)
            return;
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name.c_str(), bytes); };
        if (!StepAndLedgeFloor(kBipeds))
            return;
        OneBox(eSimulatedBipedControllerConfig::kFlagSphereCast | eSimulatedBipedControllerConfig::kFlagClamped,
               0.2f, 0.3f, 0.1f);
        for (int b = 0; b < kBipeds; ++b)
        {
            eSimulatedBipedController* c =
                NewBiped(mVec3(-4.0f + 0.17f * static_cast<float>(b % 40), 2.0f * static_cast<float>(b), 0.195f));
            if (!c)
                return;
            c->SetBipedVelocity(mVec3(3.0f, 0.0f, 0.0f), 0.0f, 0.0f);
            bipeds.push_back(c);
        }
        ready = true;
    }
    // Turns a biped back before the ledge and before the floor's far end.
    void Steer()
    {
        for (eSimulatedBipedController* c : bipeds)
        {
            const float x = c->GetRootBody()->GetPosition().x;
            if (x > kLedge - 1.0f && c->m_requestedVelocity.x > 0.0f)
                c->SetBipedVelocity(mVec3(-3.0f, 0.0f, 0.0f), 0.0f, 0.0f);
            else if (x < -4.5f && c->m_requestedVelocity.x < 0.0f)
                c->SetBipedVelocity(mVec3(3.0f, 0.0f, 0.0f), 0.0f, 0.0f);
        }
    }
    BenchDisc disc{"biped-walk-bench", "placeholder.bin", {}};
    bool ready = false;
    std::vector<eSimulatedBipedController*> bipeds;
};

void BM_BipedStep(benchmark::State& state)
{
    WalkScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    for (int s = 0; s < 30; ++s)
        BipedScene::Step();
    int onGround = 0;
    for (auto _ : state)
    {
        scene.Steer();
        BipedScene::Step();
        onGround += scene.bipeds[0]->IsOnGround() ? 1 : 0;
    }
    int standing = 0;
    for (eSimulatedBipedController* c : scene.bipeds)
        standing += c->IsOnGround() ? 1 : 0;
    benchmark::DoNotOptimize(onGround);
    if (standing < kBipeds)
        state.SkipWithError("a biped lost its ground");
    state.SetItemsProcessed(state.iterations() * kBipeds);
    state.counters["us_per_biped"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBipeds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BipedStep)->Unit(benchmark::kMicrosecond);

void BM_BipedProbes(benchmark::State& state)
{
    ProbeScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    const float dt = BipedScene::kDt;
    int onGround = 0;
    for (auto _ : state)
    {
        for (eSimulatedBipedController* c : scene.bipeds)
        {
            c->PrePhysicsStep(dt);
            c->GenerateExtraContacts(dt);
            c->UpdatePreSolve(dt);
            onGround += c->IsOnGround() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(onGround);
    if (onGround == 0)
        state.SkipWithError("no biped found its ground");
    state.SetItemsProcessed(state.iterations() * kBipeds);
    state.counters["us_per_biped"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBipeds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BipedProbes)->Unit(benchmark::kMicrosecond);
} // namespace eSimulatedBipedControllerBenchNs
