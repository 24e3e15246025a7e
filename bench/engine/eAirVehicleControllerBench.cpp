// BM_AirVehicleStep: 100 air vehicles (unit boxes, each the one body of a
// model flown by its own activated air controller, without gravity, 3 m
// apart so that none touch), every one turning and accelerating: every
// second the desired heading steps on by 90 degrees, the pitch and roll
// swing between +-20 and the desired velocity turns with the heading. Per
// iteration one whole sub-step of the physics world: the control step of
// every vehicle, the solve and the integration. Items: vehicles.
#include "engine/controller/eAirVehicleController.h"
#include "tests/engine/controller/AirVehicleScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace eAirVehicleControllerBenchNs
{
constexpr int kVehicles = 100;
constexpr int kSide = 10;

class FlightScene : public AirVehicleScene
{
public:
    FlightScene()
    {
        if (!started)
            return;
        AddBox("hull", 0);
        AddAirConfig("hull");
        for (int i = 0; i < kVehicles; ++i)
        {
            eAirVehicleController* c =
                NewVehicle(mVec3(3.0f * static_cast<float>(i % kSide), 3.0f * static_cast<float>(i / kSide), 50.0f));
            if (!c || !c->GetVehicleBody())
                return;
            c->m_bGravityEnabled = false;
            vehicles.push_back(c);
        }
        Retarget(0);
        ready = true;
    }
    // The requests of the given second, each vehicle a quarter turn apart
    // from its neighbour.
    void Retarget(int second)
    {
        for (size_t i = 0; i < vehicles.size(); ++i)
        {
            eAirVehicleController* c = vehicles[i];
            const float heading = 90.0f * static_cast<float>((second + static_cast<int>(i)) % 4);
            const float swing = (second + static_cast<int>(i)) % 2 ? 20.0f : -20.0f;
            c->m_desiredHPR = mVec3(heading, swing, -swing);
            const float h = heading * 0.0174532925f;
            c->m_desiredVelocity = mVec3(-8.0f * std::sin(h), 8.0f * std::cos(h), 0.0f);
        }
    }
    bool ready = false;
    std::vector<eAirVehicleController*> vehicles;
};

void BM_AirVehicleStep(benchmark::State& state)
{
    FlightScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    int step = 0;
    for (auto _ : state)
    {
        if (++step % 120 == 0)
            scene.Retarget(step / 120);
        AirVehicleScene::Step();
    }
    float spin = 0.0f;
    for (eAirVehicleController* c : scene.vehicles)
        spin += c->GetVehicleBody()->m_angularVelocity.Length();
    benchmark::DoNotOptimize(spin);
    state.SetItemsProcessed(state.iterations() * kVehicles);
    state.counters["us_per_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kVehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AirVehicleStep)->Unit(benchmark::kMicrosecond);
} // namespace eAirVehicleControllerBenchNs
