// The broadphase and the pairs' narrow phase.
//
// UpdatePairs: 100 to 30,000 unit boxes (one model each) drifting through a
// room 10 high whose floor grows with their number, so every count is as
// crowded as 1,000 boxes in 30 x 30 x 10. Every iteration moves each box one
// step along its own velocity and hands it to the broadphase as the physics
// does: the rigid-body state re-files a body and refreshes its pairs only
// when its tight box has left the grown box it was filed with (0.1 on every
// side for a simulated body). The peer is Bullet's btDbvtBroadphase with the
// same boxes: setAabb with each tight box (it re-fits a leaf only when the
// box leaves the leaf's volume, grown by its own margin), then its
// overlapping-pair pass. The pair sets differ by those margins: ours holds
// the pairs whose grown boxes overlap, the peer the pairs whose leaf volumes
// overlap plus those its cleanup has not yet looked at; both hold every pair
// whose tight boxes overlap (the counters "pairs", "peer pairs" and "tight
// pairs"; a test checks the sets). The second argument 1 refreshes every
// box every iteration with its tight box instead, a refresh the physics never
// asks for (the worst case of the per-body walk).
//
// Collide: 1,000 pairs of unit boxes resting one on the other (1 cm deep),
// each collided once per iteration with a new step stamp.
#include "bench/BenchRatio.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/config/eConfigBase.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace eBroadphaseBenchNs
{
constexpr int kRestingPairs = 1000;
// Far from the scenes other benchmarks may have left in the world.
const mVec3 kOrigin(5000.0f, 5000.0f, 0.0f);

// The running physics world: the one another benchmark started, or one of
// our own for as long as this object lives.
class PhysicsScope
{
public:
    PhysicsScope()
    {
        if (ePhysics::Get())
            return;
        config.emplace();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        config->m_nMaxSolverRows = 16384;
        config->m_nMaxSolverBodies = 4096;
        ePhysics::Initialize();
        owned = true;
    }
    ~PhysicsScope()
    {
        if (owned)
            ePhysics::Uninitialize();
    }

private:
    std::optional<eConfigBase> config;
    bool owned = false;
};

// Boxes of one shape, each in a model of its own whose mask set gives
// surface 0 bit 0.
struct Boxes
{
    explicit Boxes(int count) : models(static_cast<size_t>(count)), bodies(static_cast<size_t>(count))
    {
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        mask.m_bits = 1;
        cManager::Add(&mask);
        masks.m_masks.SetSize(1);
        masks.m_masks[0] = &mask;
        cManager::Add(&masks);
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& b = bodies[static_cast<size_t>(i)];
            eDynamicModel& m = models[static_cast<size_t>(i)];
            m.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(&masks);
            b.m_pModel = &m;
            b.SetShape(&shape);
            b.m_flags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagHardSurface;
            b.m_collisionMask = 1;
            b.CacheCollisionMask();
            // The rigid-body state refreshes only bodies of models in a
            // world; the world itself is never read on that path.
            m.SetWorld(reinterpret_cast<eWorld*>(&m));
        }
    }
    ~Boxes()
    {
        eBroadphase* broadphase = ePhysics::Get()->GetBroadphase();
        for (eRigidBodyState& b : bodies)
            broadphase->RemoveRigidBody(&b);
        for (eDynamicModel& m : models)
            m.SetWorld(nullptr);
        cManager::Remove(&masks);
        cManager::Remove(&mask);
    }

    eBoxShape shape;
    eCollisionMask mask;
    eCollisionMaskSet masks;
    std::vector<eDynamicModel> models;
    std::vector<eRigidBodyState> bodies;
};

struct DriftScene
{
    // everyFrame: every box refreshed every iteration with its tight box.
    explicit DriftScene(int count, bool everyFrame = false)
        : count(count), everyFrame(everyFrame), side(30.0f * std::sqrt(static_cast<float>(count) / 1000.0f)),
          boxes(count), tight(static_cast<size_t>(count)), dispatcher(&configuration)
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(0.0f, side), z(0.0f, 10.0f), v(-0.05f, 0.05f);
        eBroadphase* broadphase = ePhysics::Get()->GetBroadphase();
        proxies.resize(static_cast<size_t>(count));
        velocities.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& b = boxes.bodies[static_cast<size_t>(i)];
            mVec3 p(x(rng), x(rng), z(rng));
            p.Add(kOrigin);
            b.m_frame.position = p;
            velocities[static_cast<size_t>(i)] = mVec3(v(rng), v(rng), v(rng));
            broadphase->CheckRigidBody(&b);
            mBox& t = tight[static_cast<size_t>(i)];
            b.m_pShape->GetAABB(&t, b.m_frame);
            if (everyFrame)
                b.m_box = t;
            const btVector3 lo(t.min.x, t.min.y, t.min.z);
            const btVector3 hi(t.max.x, t.max.y, t.max.z);
            proxies[static_cast<size_t>(i)] =
                peer.createProxy(lo, hi, 0, &boxes.bodies[static_cast<size_t>(i)], 1, 1, &dispatcher);
        }
    }
    ~DriftScene()
    {
        for (btBroadphaseProxy* p : proxies)
            peer.destroyProxy(p, &dispatcher);
    }

    // Each box one step along its velocity, turning back at the walls.
    void Move()
    {
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& b = boxes.bodies[static_cast<size_t>(i)];
            mVec3& v = velocities[static_cast<size_t>(i)];
            mVec3 p = b.m_frame.position;
            p.Add(v);
            const float lo[3] = {kOrigin.x, kOrigin.y, kOrigin.z};
            const float hi[3] = {kOrigin.x + side, kOrigin.y + side, kOrigin.z + 10.0f};
            float* pc[3] = {&p.x, &p.y, &p.z};
            float* vc[3] = {&v.x, &v.y, &v.z};
            for (int k = 0; k < 3; ++k)
                if (*pc[k] < lo[k] || *pc[k] > hi[k])
                    *vc[k] = -*vc[k];
            b.m_frame.position = p;
            b.m_pShape->GetAABB(&tight[static_cast<size_t>(i)], b.m_frame);
        }
    }
    void Ours()
    {
        if (!everyFrame)
        {
            for (eRigidBodyState& b : boxes.bodies)
                b.Update(false);
            return;
        }
        eBroadphase* broadphase = ePhysics::Get()->GetBroadphase();
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& b = boxes.bodies[static_cast<size_t>(i)];
            b.m_box = tight[static_cast<size_t>(i)];
            broadphase->UpdateRigidBody(&b);
        }
    }
    void Peer()
    {
        for (int i = 0; i < count; ++i)
        {
            const mBox& box = tight[static_cast<size_t>(i)];
            peer.setAabb(proxies[static_cast<size_t>(i)], btVector3(box.min.x, box.min.y, box.min.z),
                         btVector3(box.max.x, box.max.y, box.max.z), &dispatcher);
        }
        peer.calculateOverlappingPairs(&dispatcher);
    }

    // The pairs whose tight boxes overlap (touching counts), by a sweep
    // along x.
    int TightPairs() const
    {
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
        auto box = [&](int i) -> const mBox& { return tight[static_cast<size_t>(i)]; };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return box(a).min.x < box(b).min.x; });
        int pairs = 0;
        for (size_t k = 0; k < order.size(); ++k)
        {
            const mBox& a = box(order[k]);
            for (size_t l = k + 1; l < order.size() && box(order[l]).min.x <= a.max.x; ++l)
                pairs += a.Contains(box(order[l])) != 0 ? 1 : 0;
        }
        return pairs;
    }

    const int count;
    const bool everyFrame;
    const float side; // of the room's floor
    Boxes boxes;
    std::vector<mBox> tight; // each box's tight box at its current place
    std::vector<mVec3> velocities;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase peer;
    std::vector<btBroadphaseProxy*> proxies;
};

// One step of every box per iteration, handed over as the physics does:
// ours (argument 0) or the peer's (1), for 1,000 boxes.
void BM_UpdatePairs(benchmark::State& state)
{
    PhysicsScope physics;
    DriftScene scene(1000);
    const bool peer = state.range(0) != 0;
    for (auto _ : state)
    {
        scene.Move();
        if (peer)
            scene.Peer();
        else
            scene.Ours();
    }
    state.counters["pairs"] = peer ? scene.peer.getOverlappingPairCache()->getNumOverlappingPairs()
                                   : ePhysics::Get()->GetBroadphase()->GetPairs().GetCount();
    state.SetItemsProcessed(state.iterations() * scene.count);
}
BENCHMARK(BM_UpdatePairs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both in every iteration; "ours/peer" is the ratio of their times. The
// first argument is the number of boxes, the second 1 for a refresh of
// every box every iteration.
void BM_UpdatePairsRatio(benchmark::State& state)
{
    PhysicsScope physics;
    DriftScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    BenchInstant ours; // our side alone, for the growth with the count
    TimeBesidePeer(
        state, [&] { scene.Move(); }, [&] { ours += BenchTime([&] { scene.Ours(); }); }, [&] { scene.Peer(); });
    state.counters["pairs"] = static_cast<double>(ePhysics::Get()->GetBroadphase()->GetPairs().GetCount());
    state.counters["peer pairs"] = scene.peer.getOverlappingPairCache()->getNumOverlappingPairs();
    state.counters["tight pairs"] = scene.TightPairs();
    if (state.iterations() > 0)
        state.counters["ours us cpu"] = ours.cpu * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdatePairsRatio)
    ->ArgsProduct({{100, 1000, 10000, 30000}, {0, 1}})
    ->ArgNames({"boxes", "every"})
    ->Unit(benchmark::kMicrosecond);

void BM_CollideRestingBoxPairs(benchmark::State& state)
{
    PhysicsScope physics;
    Boxes boxes(2 * kRestingPairs);
    std::vector<eCollisionPair> pairs;
    pairs.reserve(kRestingPairs);
    for (int i = 0; i < kRestingPairs; ++i)
    {
        eRigidBodyState& lower = boxes.bodies[static_cast<size_t>(2 * i)];
        eRigidBodyState& upper = boxes.bodies[static_cast<size_t>(2 * i + 1)];
        mVec3 p(static_cast<float>(i % 40) * 2.0f, static_cast<float>(i / 40) * 2.0f, 0.5f);
        p.Add(kOrigin);
        lower.m_frame.position = p;
        p.z += 0.99f;
        upper.m_frame.position = p;
        pairs.emplace_back(&lower, &upper, 0u, 0u);
    }
    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    uint16_t stamp = 0;
    int touching = 0;
    for (auto _ : state)
    {
        if (++stamp == 0)
            stamp = 1;
        solver->Clear();
        touching = 0;
        for (eCollisionPair& pair : pairs)
            touching += pair.Collide(stamp, solver, 1.0f / 60.0f) ? 1 : 0;
        benchmark::DoNotOptimize(touching);
    }
    for (eCollisionPair& pair : pairs)
        pair.RemoveContacts();
    state.counters["touching"] = touching;
    state.SetItemsProcessed(state.iterations() * kRestingPairs);
}
BENCHMARK(BM_CollideRestingBoxPairs)->Unit(benchmark::kMicrosecond);
} // namespace eBroadphaseBenchNs
