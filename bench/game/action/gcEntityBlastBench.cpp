// A script blast over a model of 32 simulated bodies: each evaluation finds
// the controller, wakes it, and pushes every body within the radius at its
// centre and its support point. Arg 0: the recording simulated controller;
// arg 1: the real simulated controller of a rigid-body entity whose bodies
// are a constrained set of 32 boxes (the pushes land on the bodies; the
// world is not stepped). Counter: us_per_blast.
#include "game/action/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/value/gcValNumber.h"
#include "tests/game/entity/RigidBodyEntityScene.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestSimulatedController.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kBodies = 32;

// A blast of strength 2 and radius 40 about the world origin.
gcDoEntityApplyRigidBodyImpulse* NewBlast(cMemPool* pool)
{
    auto* a = static_cast<gcDoEntityApplyRigidBodyImpulse*>(gcDoEntityApplyRigidBodyImpulse::New(pool, nullptr));
    a->m_nType = gcDoEntityApplyRigidBodyImpulse::kTypeBlastImpulse;
    a->m_nPositionSource = gcDoEntityApplyRigidBodyImpulse::kPositionOrigin;
    a->m_strength.SetValue(new gcValNumber(nullptr, 2.0f));
    a->m_radius.SetValue(new gcValNumber(nullptr, 40.0f));
    return a;
}

// A rigid-body entity at x = -16 whose real simulated controller has 32
// boxes, one a unit along x from the last.
class BlastScene : public RigidBodyEntityScene
{
public:
    BlastScene()
    {
        if (!started)
            return;
        std::vector<int> shapes;
        for (int i = 0; i < kBodies; ++i)
        {
            const std::string name = "box" + std::to_string(i);
            const int node = AddNode(name.c_str(), 0, mVec3(static_cast<float>(i), 0.0f, 0.0f));
            AddBox(name.c_str(), node, mVec3(0.4f, 0.4f, 0.4f));
            shapes.push_back(i);
        }
        AddConstrained("boxes", shapes);
        AddConfig("boxes");
        entity = NewEntity(mVec3(-16.0f, 0.0f, 0.0f));
        if (!entity)
            return;
        // Filed with the manager, as a loaded entity is.
        entity->SetGUID(cGUID(0xB1A5, 1));
        filed = cManager::Add(entity);
        simulated = PhysicsOf(entity);
        ready = filed && simulated && simulated->IsActivated() && simulated->GetNumSubObjects() == kBodies;
    }
    ~BlastScene() override
    {
        if (filed)
            cManager::Remove(entity);
    }
    gcEntity* entity = nullptr;
    eSimulatedController* simulated = nullptr;
    bool filed = false;
    bool ready = false;
};

void Report(benchmark::State& state)
{
    state.counters["us_per_blast"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
}

void BlastOnTheRecordingController(benchmark::State& state)
{
    EntityActionScene scene;
    EntityActionScene::Entity& entity = scene.Placed(mVec3(-16.0f, 0.0f, 0.0f));
    TestSimulatedController& controller = scene.SimulatedBodies(entity, kBodies);
    gcDoEntityApplyRigidBodyImpulse* a = NewBlast(scene.Pool());
    a->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    a->m_entity.GetHelper().m_explicit = cHandle(&entity);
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
    Report(state);
    delete a;
}

void BlastOnTheSimulatedController(benchmark::State& state)
{
    BlastScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the rigid-body entity was not built");
        return;
    }
    // The entity is the frame's first object.
    gcDoEntityApplyRigidBodyImpulse* a = NewBlast(&scene.entityPool);
    a->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
    const gcEvent event;
    gcEventStackData data;
    const gcEventParams params(scene.entity);
    float result = 0.0f;
    for (auto _ : state)
    {
        gcEvent::gcStack frame(&event, params, data);
        result = a->Evaluate();
        benchmark::DoNotOptimize(result);
    }
    int cursor = -1;
    int moved = 0;
    while (const eRigidBodyState* body = scene.simulated->GetNextRigidBodyNode(&cursor))
        moved += body->m_linearVelocity.Length() > 0.0f ? 1 : 0;
    if (result != 1.0f || moved != kBodies)
        state.SkipWithError("not every body was pushed");
    Report(state);
    delete a;
}

void BM_EntityBlast(benchmark::State& state)
{
    if (state.range(0) == 0)
        BlastOnTheRecordingController(state);
    else
        BlastOnTheSimulatedController(state);
}
BENCHMARK(BM_EntityBlast)->Arg(0)->Arg(1);
} // namespace
