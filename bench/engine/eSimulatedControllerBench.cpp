// One sub-step of the simulated controllers' own hooks beside Bullet: 1,000
// unit boxes of mass 5, apart, in one room (40 models of 25 boxes, each
// model's boxes one constrained set driven by its simulated controller,
// never sleeping), taking gravity, integrating their velocities, clearing
// their forces and integrating their poses (with each body's broadphase box
// checked). The peer integrates btRigidBodys of the same boxes, masses,
// inertia and velocities the same way: applyGravity, integrateVelocities,
// applyDamping, predictIntegratedTransform and proceedToTransform. Each
// iteration first sets every body's velocities, alternating up and down, so
// the boxes stay where they are.
#include "bench/BenchRatio.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelScene.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <memory>
#include <string>
#include <vector>

namespace eSimulatedControllerBenchNs
{
constexpr int kModels = 40;
constexpr int kBoxesPerModel = 25;
constexpr float kDt = 1.0f / 120.0f;
constexpr float kGravity = 9.8f;

class StepScene : public SimulatedModelScene
{
public:
    StepScene()
    {
        if (!started)
            return;
        // 25 nodes in a 5 x 5 grid, 3 apart, each with a box.
        std::vector<int> set;
        for (int i = 0; i < kBoxesPerModel; ++i)
        {
            const std::string name = "box" + std::to_string(i);
            const int node = AddNode(name.c_str(), 0, mVec3(3.0f * (i % 5), 3.0f * (i / 5), 10.0f));
            AddBox(name.c_str(), node);
            set.push_back(i);
        }
        AddConstrained("set", set);
        AddConfig("set", eSimulatedControllerConfig::kFlagNeverSleeps);
        for (int m = 0; m < kModels; ++m)
        {
            eDynamicModel& model = NewModel();
            eSimulatedController* sc = Start(model);
            if (!sc || sc->GetNumSubObjects() != kBoxesPerModel)
                return;
            controllers.push_back(sc);
            // Each model's grid 16 further along x.
            const mVec3 offset(16.0f * static_cast<float>(m), 0.0f, 0.0f);
            for (int i = 0; i < kBoxesPerModel; ++i)
            {
                eRigidBodyState* body = sc->GetState(i)->m_pRigidBody;
                mOCS frame = body->GetLocalToWorld();
                frame.position.Add(offset);
                body->SetLocalToWorld(frame, true);
                bodies.push_back(body);
            }
        }
        const btVector3 inertia(5.0f / 6.0f, 5.0f / 6.0f, 5.0f / 6.0f);
        for (const eRigidBodyState* body : bodies)
        {
            const mVec3& p = body->GetPosition();
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(p.x, p.y, p.z));
            auto motion = std::make_unique<btDefaultMotionState>(t);
            btRigidBody::btRigidBodyConstructionInfo info(5.0f, motion.get(), &peerShape, inertia);
            info.m_linearDamping = 0.0f;
            info.m_angularDamping = 0.0f;
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setGravity(btVector3(0.0f, 0.0f, -kGravity));
            peerMotions.push_back(std::move(motion));
            peer.push_back(std::move(rb));
        }
        ready = true;
    }
    ~StepScene() override
    {
        peer.clear();
        peerMotions.clear();
    }

    // Velocities up (odd iterations) or down, with a turn.
    void SetVelocities(bool up)
    {
        const float s = up ? 1.0f : -1.0f;
        for (eRigidBodyState* body : bodies)
        {
            body->m_linearVelocity = mVec3(0.0f, 0.0f, 5.0f * s);
            body->m_angularVelocity = mVec3(0.5f * s, 1.0f * s, 1.5f * s);
        }
        for (auto& rb : peer)
        {
            rb->setLinearVelocity(btVector3(0.0f, 0.0f, 5.0f * s));
            rb->setAngularVelocity(btVector3(0.5f * s, 1.0f * s, 1.5f * s));
        }
    }
    void StepOurs()
    {
        for (eSimulatedController* sc : controllers)
        {
            sc->AddExternalForces(kDt, kGravity);
            sc->IntegrateVelocity(kDt);
            sc->ClearExternalForces();
            sc->IntegrateLocalToWorld(kDt);
        }
    }
    void StepPeer()
    {
        for (auto& rb : peer)
        {
            btRigidBody& b = *rb;
            b.applyGravity();
            b.integrateVelocities(kDt);
            b.applyDamping(kDt);
            btTransform predicted;
            b.predictIntegratedTransform(kDt, predicted);
            b.proceedToTransform(predicted);
            b.clearForces();
        }
    }

    bool ready = false;
    std::vector<eSimulatedController*> controllers;
    std::vector<eRigidBodyState*> bodies;
    btBoxShape peerShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> peerMotions;
    std::vector<std::unique_ptr<btRigidBody>> peer;
};

void BM_SimulatedControllerStep(benchmark::State& state)
{
    if (ePhysics::Get())
    {
        state.SkipWithError("physics already runs");
        return;
    }
    StepScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    bool up = false;
    TimeBesidePeer(
        state, [&] { scene.SetVelocities(up = !up); }, [&] { scene.StepOurs(); }, [&] { scene.StepPeer(); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.bodies.size()));
}
BENCHMARK(BM_SimulatedControllerStep)->Unit(benchmark::kMicrosecond);
} // namespace eSimulatedControllerBenchNs
