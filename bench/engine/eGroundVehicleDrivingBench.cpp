// BM_WheelNodeControl: 20 cars of the driving scene (a body node, four
// attachment nodes and four wheel nodes each; every wheel node turned,
// steered and moved by its support), their wheels spun, steered and
// compressed. Per iteration the pose of every car's model from its rest
// keys: the five plain nodes composed and the four wheel nodes handed to
// the ground vehicle controller. Items: wheel nodes.
//
// BM_WheelNodeControlOnly: the same cars; per iteration only the
// controller's part, the 80 wheel nodes placed from their keys into copies
// of the models' node frames. Items: wheel nodes.
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicModel.h"
#include "tests/engine/controller/DrivingVehicleScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace eGroundVehicleDrivingBenchNs
{
constexpr int kCars = 20;
constexpr int kWheels = 4;

class CarPark : public DrivingVehicleScene
{
public:
    CarPark()
    {
        if (!started)
            return;
        Car();
        for (int v = 0; v < kCars; ++v)
        {
            const float x = -8.0f + 4.0f * static_cast<float>(v % 5);
            const float y = -6.0f + 4.0f * static_cast<float>(v / 5);
            eGroundVehicleController* c = NewCar(mVec3(x, y, 2.0f));
            if (!c || c->GetNumSupports() != kWheels)
                return;
            for (int i = 0; i < kWheels; ++i)
            {
                eGroundVehicleSupport* s = c->GetSupport(i);
                s->m_spinAngle = 37.0f + static_cast<float>(v + i);
                s->m_steerAngle = i < 2 ? 12.0f : 0.0f;
                s->m_position = 0.1f;
            }
            Pose(c, 20);
            cars.push_back(c);
            const cArray<mOCS>& posed = c->GetModel()->GetDynamicModelUpdateState().m_nodeFrames;
            frames.emplace_back(posed.GetData(), posed.GetData() + posed.GetSize());
        }
        // The rest keys of the mesh, as the pose feeds them.
        keys.resize(static_cast<size_t>(mesh.m_nodes.GetSize()));
        for (int n = 0; n < mesh.m_nodes.GetSize(); ++n)
        {
            eAnimationClipKey& k = keys[static_cast<size_t>(n)];
            k.ClearWeights();
            k.position = mesh.m_nodes[n].m_restTransform.position;
            mesh.m_nodes[n].m_restTransform.basis.GetQuat(&k.rotation);
            k.positionWeight = k.rotationWeight = 1.0f;
        }
        ready = true;
    }

    bool ready = false;
    std::vector<eGroundVehicleController*> cars;
    std::vector<eAnimationClipKey> keys;
    std::vector<std::vector<mOCS>> frames;
};

void BM_WheelNodeControl(benchmark::State& state)
{
    CarPark park;
    if (!park.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    for (auto _ : state)
        for (eGroundVehicleController* c : park.cars)
            c->GetModel()->UpdateDynamic(&park.mesh, cTimeValue(1), 0);
    state.SetItemsProcessed(state.iterations() * kCars * kWheels);
}
BENCHMARK(BM_WheelNodeControl)->Unit(benchmark::kMicrosecond);

void BM_WheelNodeControlOnly(benchmark::State& state)
{
    CarPark park;
    if (!park.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    for (auto _ : state)
        for (size_t v = 0; v < park.cars.size(); ++v)
        {
            mOCS* frames = park.frames[v].data();
            for (int i = 0; i < kWheels; ++i)
                park.cars[v]->ApplyNodeControl(frames, park.keys.data(), 0, i, &park.mesh);
            benchmark::DoNotOptimize(frames);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCars * kWheels);
}
BENCHMARK(BM_WheelNodeControlOnly)->Unit(benchmark::kMicrosecond);
} // namespace eGroundVehicleDrivingBenchNs
