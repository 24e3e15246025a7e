// Keyframed bodies following their animation: 200 models of 10 collider
// bodies each, every body placed at a new frame every update, with the
// velocities derived from the motion. Beside it, Bullet's kinematic bodies
// of the same shape take the same frames (setWorldTransform, then
// saveKinematicState for the step's velocities). A second case files the
// bodies in the physics world's broadphase, so each move also refreshes the
// body's box and pairs (ours alone).
#include "bench/BenchRatio.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eWorld.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <memory>
#include <optional>
#include <vector>

namespace eKeyframedControllerBenchNs
{
// Times moving 2,000 keyframed bodies frame by frame through the engine's controllers and, in the
// first case, the same motion through Bullet. KeyframedModels builds a table of frames plus the
// bodies, models and controllers that point at one another; PeerBodies converts that table, so
// both sides play the same motion. Each side keeps its own frame counter and wraps after 16
// frames. The second case needs a physics world, and starts and stops one itself when none is
// running.
constexpr int kModels = 200;
constexpr int kBodies = 10;
constexpr int kFrames = 16;
constexpr int kStepTicks = 20;
// 20 ticks at 600 a second make a step of 1/30 s, so a move of 0.05 along x in one frame is a
// velocity of 1.5 units a second.
constexpr float kStepSeconds = kStepTicks / 600.0f;

struct KeyframedModels
{
    // These three vectors take their full size here and must not grow later: bodies point at the
    // shape and their model, and each model is given the address of its run of ten bodies. For the
    // same reason an instance must stay where it was built.
    KeyframedModels() : models(kModels), controllers(kModels), bodies(kModels * kBodies)
    {
        shape.m_halfExtents = mVec3(0.4f, 0.3f, 0.2f);
        frames.resize(bodies.size() * kFrames);
        for (int m = 0; m < kModels; ++m)
        {
            for (int b = 0; b < kBodies; ++b)
            {
                const int i = m * kBodies + b;
                eRigidBodyState& body = bodies[static_cast<size_t>(i)];
                body.SetShape(&shape);
                body.m_pModel = &models[static_cast<size_t>(m)];
                for (int k = 0; k < kFrames; ++k)
                {
                    mOCS& f = frames[static_cast<size_t>(i * kFrames + k)];
                    // Each frame turns the body by 7 more about a fixed axis of nearly unit length
                    // and shifts it 0.05 along x. The step from frame 15 back to 0 undoes 105 of
                    // angle and 0.75 of x at once.
                    f.basis.SetAxisAngle(mVec3(0.3f, 0.4f, 0.866f), 7.0f * static_cast<float>(k + b));
                    f.position = mVec3(3.0f * static_cast<float>(m % 20) + 0.05f * static_cast<float>(k),
                                       3.0f * static_cast<float>(m / 20), 0.5f * static_cast<float>(b));
                }
                // Starting on the last frame makes the first update, which goes to frame 0, the
                // same step as each later wrap.
                body.m_frame = Frame(i, kFrames - 1);
            }
            eDynamicModel& model = models[static_cast<size_t>(m)];
            model.SetColliderStates(&bodies[static_cast<size_t>(m * kBodies)], kBodies);
            eKeyframedController& c = controllers[static_cast<size_t>(m)];
            c.m_pModel = &model;
            c.Reset(nullptr, true);
        }
    }

    // The table runs body by body: model 2's body 3 is body 23, and its frame 5 is entry 23 * 16 +
    // 5 = 373.
    const mOCS& Frame(int body, int k) const { return frames[static_cast<size_t>(body * kFrames + k)]; }

    // One update: every body to its next frame.
    void Update()
    {
        for (int m = 0; m < kModels; ++m)
        {
            eKeyframedController& c = controllers[static_cast<size_t>(m)];
            for (int b = 0; b < kBodies; ++b)
                c.SetLocalToWorld(b, Frame(m * kBodies + b, frame), kStepTicks, false);
        }
        frame = (frame + 1) % kFrames;
    }

    eBoxShape shape;
    std::vector<eDynamicModel> models;
    std::vector<eKeyframedController> controllers;
    std::vector<eRigidBodyState> bodies;
    std::vector<mOCS> frames;
    int frame = 0;
};

// Bullet's kinematic bodies over the same frames.
struct PeerBodies
{
    explicit PeerBodies(const KeyframedModels& ours) : shape(btVector3(0.4f, 0.3f, 0.2f))
    {
        frames.reserve(ours.frames.size());
        for (const mOCS& f : ours.frames)
        {
            // Our rows are the images of the axes; Bullet's columns are.
            const mBasis& r = f.basis;
            btMatrix3x3 basis(r.right.x, r.forward.x, r.up.x, r.right.y, r.forward.y, r.up.y, r.right.z,
                              r.forward.z, r.up.z);
            frames.emplace_back(basis, btVector3(f.position.x, f.position.y, f.position.z));
        }
        for (int i = 0; i < kModels * kBodies; ++i)
        {
            // There is no motion state on purpose of the step: with one, saveKinematicState would
            // fetch its transform and overwrite the one set in Update.
            auto body = std::make_unique<btRigidBody>(0.0f, nullptr, &shape);
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
            body->setWorldTransform(frames[static_cast<size_t>(i * kFrames + kFrames - 1)]);
            // saveKinematicState measures velocity from the interpolation transform to the world
            // transform, and setWorldTransform leaves the former alone. Without this line the
            // first step would be measured from the identity.
            body->setInterpolationWorldTransform(body->getWorldTransform());
            bodies.push_back(std::move(body));
        }
    }

    void Update()
    {
        for (int i = 0; i < kModels * kBodies; ++i)
        {
            btRigidBody& body = *bodies[static_cast<size_t>(i)];
            body.setWorldTransform(frames[static_cast<size_t>(i * kFrames + frame)]);
            body.saveKinematicState(kStepSeconds);
        }
        frame = (frame + 1) % kFrames;
    }

    btBoxShape shape;
    std::vector<btTransform> frames;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int frame = 0;
};

void BM_KeyframedSetLocalToWorld(benchmark::State& state)
{
    KeyframedModels ours;
    PeerBodies peer(ours);
    TimeBesidePeer(
        state, [] {}, [&] { ours.Update(); }, [&] { peer.Update(); });
    benchmark::DoNotOptimize(ours.bodies.front().m_linearVelocity);
    benchmark::DoNotOptimize(peer.bodies.front()->getInterpolationLinearVelocity());
    state.SetItemsProcessed(state.iterations() * kModels * kBodies);
}
BENCHMARK(BM_KeyframedSetLocalToWorld)->Unit(benchmark::kMicrosecond);

// The bodies filed in the broadphase of a running physics world.
void BM_KeyframedSetLocalToWorldInBroadphase(benchmark::State& state)
{
    std::optional<eConfigBase> config;
    const bool ownWorld = !ePhysics::Get();
    if (ownWorld)
    {
        config.emplace();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        ePhysics::Initialize();
    }
    {
        // The inner scope destroys the world, the models and the bodies before physics is shut
        // down below.
        eWorld world;
        KeyframedModels ours;
        eBroadphase* broadphase = ePhysics::Get()->GetBroadphase();
        for (eDynamicModel& m : ours.models)
            m.SetWorld(&world);
        for (eRigidBodyState& b : ours.bodies)
        {
            b.m_cachedMaskBits = 1;
            broadphase->AddRigidBody(&b);
        }
        for (auto _ : state)
            ours.Update();
        state.SetItemsProcessed(state.iterations() * kModels * kBodies);
        // The bodies die at the end of this scope, so the broadphase has to let go of them first.
        for (eRigidBodyState& b : ours.bodies)
            broadphase->RemoveRigidBody(&b);
    }
    // A world that was already running when the benchmark began is left up.
    if (ownWorld)
        ePhysics::Uninitialize();
}
BENCHMARK(BM_KeyframedSetLocalToWorldInBroadphase)->Unit(benchmark::kMicrosecond);
} // namespace eKeyframedControllerBenchNs
