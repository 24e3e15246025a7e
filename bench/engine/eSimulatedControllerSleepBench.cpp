// The sleep pass and the fluid forces of simulated controllers.
//
// BM_UpdateSleeping: 500 unit boxes at rest, each its own model and
// controller, apart; every iteration first (untimed) wakes them with their
// rest counts one test short of sleep, then the world's sleep check runs:
// each controller's rest test of its body, the islands, and every
// controller going to sleep.
//
// BM_FluidForces: 200 unit boxes floating half under the level surface of
// one room fluid volume and one movable fluid of the same extent; every
// iteration runs the external-force step of each controller (gravity, then
// the two fluids' buoyancy and drag on each box).
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace eSimulatedControllerSleepBenchNs
{
constexpr float kDt = 1.0f / 120.0f;

// n single-box models in a square grid 3 apart at height z, woken.
class BoxesScene : public SimulatedModelScene
{
public:
    BoxesScene(int n, float z)
    {
        if (!started)
            return;
        AddBox("box", 0);
        AddConfig("box");
        const int side = 25;
        for (int i = 0; i < n; ++i)
        {
            eDynamicModel& m = NewModel();
            eSimulatedController* sc = Start(m);
            if (!sc || sc->GetNumSubObjects() != 1)
                return;
            eRigidBodyState* body = sc->GetState(0)->m_pRigidBody;
            const mVec3 p(3.0f * static_cast<float>(i % side), 3.0f * static_cast<float>(i / side), z);
            body->SetLocalToWorld(mOCS(p, mBasis::Identity()), true);
            m.GetGeomDrawState().m_worldVisVolume = mSphere(p, 1.0f);
            m.UpdateLocalToWorld();
            sc->ForceSleepState(false, true);
            controllers.push_back(sc);
        }
        ready = true;
    }
    bool ready = false;
    std::vector<eSimulatedController*> controllers;
};

void BM_UpdateSleeping(benchmark::State& state)
{
    if (ePhysics::Get())
    {
        state.SkipWithError("physics already runs");
        return;
    }
    BoxesScene scene(500, 0.5f);
    if (!scene.ready)
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    ePhysics* world = ePhysics::Get();
    int asleep = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (eSimulatedController* sc : scene.controllers)
        {
            sc->ForceSleepState(false, false);
            eSimulatedState* s = sc->GetState(0);
            s->m_pRigidBody->GetCenterOfMass(&s->m_rest[0].centre);
            for (eSimulatedState::RestTracker& t : s->m_rest)
            {
                t.centre = s->m_rest[0].centre;
                t.lastPosition = t.centre;
                t.lastDisplacement = mVec3::Zero();
                t.stillCount = t.stillLimit - 1;
                t.graceCount = 30;
            }
        }
        world->ClearWakeBoxes();
        state.ResumeTiming();
        world->CheckForSleeping(kDt);
    }
    for (eSimulatedController* sc : scene.controllers)
        asleep += sc->IsSleeping() ? 1 : 0;
    if (asleep != static_cast<int>(scene.controllers.size()))
        state.SkipWithError("the boxes did not fall asleep");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.controllers.size()));
}
BENCHMARK(BM_UpdateSleeping)->Unit(benchmark::kMicrosecond);

void BM_FluidForces(benchmark::State& state)
{
    if (ePhysics::Get())
    {
        state.SkipWithError("physics already runs");
        return;
    }
    // Surfaces at z = 2: the boxes' centres lie on them.
    BoxesScene scene(200, 2.0f);
    if (!scene.ready)
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    eDynamicFluidTemplate tmpl;
    tmpl.m_fSizeX = tmpl.m_fSizeY = 200.0f;
    tmpl.m_fSizeZ = 4.0f;
    auto* fluid = cPoolNew<eDynamicFluid>(&scene.game.pool, nullptr);
    auto* still = fluid ? cPoolNew<eFluidVolume>(&scene.game.pool, &scene.room) : nullptr;
    if (!still)
    {
        state.SkipWithError("the fluids could not be made");
        return;
    }
    fluid->SetTemplatePointer(&tmpl);
    fluid->Reset(&scene.game.pool, true);
    fluid->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    still->AssignCopy(fluid->m_pVolume);
    scene.room.m_fluidVolumes.InsertAt(0, still);
    for (auto _ : state)
    {
        for (eSimulatedController* sc : scene.controllers)
        {
            eRigidBodyState* body = sc->GetState(0)->m_pRigidBody;
            body->m_linearVelocity = mVec3(0.5f, 0.0f, -0.5f);
            body->m_angularVelocity = mVec3::Zero();
            sc->AddExternalForces(kDt, 9.8f);
            sc->ClearExternalForces();
        }
    }
    int inFluid = 0;
    for (eSimulatedController* sc : scene.controllers)
        inFluid += sc->IsInFluid() ? 1 : 0;
    if (inFluid != static_cast<int>(scene.controllers.size()))
        state.SkipWithError("the boxes do not float");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.controllers.size()));
    delete fluid;
}
BENCHMARK(BM_FluidForces)->Unit(benchmark::kMicrosecond);
} // namespace eSimulatedControllerSleepBenchNs
