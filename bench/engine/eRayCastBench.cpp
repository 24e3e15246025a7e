// Collision queries of the physics world.
//
// Ray casts: a frame of 1,000 seeded rays over a terrain mesh of 100,352
// triangles plus 200 dynamic models of one box each, and Bullet's rayTest on
// the same scene (the mesh as a btBvhTriangleMeshShape, the boxes as box
// objects in a btDbvtBroadphase world, back faces skipped by both); the
// ratio benchmark times both frames in each iteration and reports ours/peer.
// Our mesh's tree is the mesh writer's: tri-lists of up to 8 triangles (four
// cells, taken in Morton order) in leaves of two, under a ternary tree over
// consecutive ranges of leaves.
//
// Also: a box cull into cull bins, 10,000 updates of a collision-geom tree,
// and the first balanced walk of a 10,000-geom tree (every crowded node split
// on the way).
#include "bench/BenchDisc.h"
#include "bench/BenchRatio.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRayCast.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/support/MeshFileWriter.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kTerrain = 224;
constexpr int kModels = 200;
constexpr int kRays = 1000;
constexpr int kTriListSize = 8;

// The physics world whose pool holds the scenes below; made by the first
// benchmark of this file that needs it and dropped when that benchmark ends
// (DropScenesAtEnd), since benchmarks of other files bring the physics world
// down and up again.
struct World
{
    World()
    {
        config.m_nPhysicsMemPoolBaseSize = 16 << 20;
        ePhysics::Initialize();
        broadphase = ePhysics::Get()->GetBroadphase();
        mask.m_bits = 1;
        cManager::Add(&mask);
        masks.m_masks.SetSize(1);
        masks.m_masks[0] = &mask;
        cManager::Add(&masks);
    }
    ~World() { ePhysics::Uninitialize(); }

    eConfigBase config;
    eBroadphase* broadphase = nullptr;
    eCollisionMask mask;
    eCollisionMaskSet masks;
};

std::unique_ptr<World>& WorldHolder()
{
    static std::unique_ptr<World> world;
    return world;
}

World& TheWorld()
{
    std::unique_ptr<World>& world = WorldHolder();
    if (!world)
        world = std::make_unique<World>();
    return *world;
}

// Files a geom with the world sphere its tree box and the walks read.
void File(eCollisionGeomAABBTree& tree, eGeom& geom, const mOCS& frame, const mSphere& sphere)
{
    geom.ApplyLocalToWorld(frame);
    geom.UpdateLocalToWorld();
    geom.GetGeomDrawState().m_localToWorld = frame;
    geom.GetGeomDrawState().m_worldVisVolume = sphere;
    tree.AddObject(eCollisionGeomAABBObject(&geom), true);
}

// The terrain and the boxes, in our world and in Bullet's.
struct RayScene
{
    RayScene()
    {
        // Our terrain: the block read from a disc, as the game reads it.
        const std::vector<MeshFile::Triangle> soup = MeshFile::HeightField(kTerrain);
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(soup, kTriListSize));
        BenchDisc disc("bench-raycast", "terrain.obj", w.Finish());
        cFile file;
        if (file.Open("terrain.obj"))
        {
            terrain.Read(file, &pool);
            file.Close(false);
        }
        mesh.SetCollisionMeshShape(&terrain);
        cManager::Add(&mesh);
        staticTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        staticTemplate.SetCollisionMaskSet(cHandleT<eCollisionMaskSet>(&world.masks));
        ground.SetTemplatePointer(&staticTemplate);
        File(world.broadphase->GetStaticCollisionGeomTree(), ground, mOCS::Identity(),
             mSphere(mVec3(112, 112, 0), 160.0f));
        ground.CacheMeshShapeCollisionMasks(0);

        // Boxes of half size 0.5 to 2 standing on the terrain.
        cManager::Add(&dynamicMesh);
        dynamicTemplate.SetMesh(cHandleT<eMesh>(&dynamicMesh));
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> across(5.0f, 219.0f), size(0.5f, 2.0f);
        models = std::make_unique<eDynamicModel[]>(kModels);
        bodies = std::make_unique<eRigidBodyState[]>(kModels);
        shapes = std::make_unique<eBoxShape[]>(kModels);
        for (int i = 0; i < kModels; ++i)
        {
            eBoxShape& shape = shapes[i];
            const float h = size(rng);
            shape.m_halfExtents = mVec3(h, h, h);
            const mOCS frame(mVec3(across(rng), across(rng), 4.0f + h), mBasis::Identity());
            eRigidBodyState& body = bodies[i];
            eDynamicModel& model = models[i];
            body.m_pModel = &model;
            body.SetShape(&shape);
            body.m_frame = frame;
            body.m_flags = eRigidBodyState::kFlagHardSurface;
            body.m_cachedMaskBits = 1;
            model.SetTemplatePointer(&dynamicTemplate);
            model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(&world.masks);
            model.SetColliderStates(&body, 1);
            File(world.broadphase->GetDynamicCollisionGeomTree(), model, mOCS::Identity(),
                 mSphere(frame.position, h * 1.7320508f));

            auto* object = new btCollisionObject;
            peerBoxes.emplace_back(new btBoxShape(btVector3(h, h, h)));
            object->setCollisionShape(peerBoxes.back().get());
            object->getWorldTransform().setOrigin(btVector3(frame.position.x, frame.position.y, frame.position.z));
            peerObjects.emplace_back(object);
        }

        // Bullet's scene.
        for (const MeshFile::Triangle& t : soup)
            peerTriangles.addTriangle(btVector3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                                      btVector3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                                      btVector3(t.corners[2][0], t.corners[2][1], t.corners[2][2]), false);
        peerTerrain = std::make_unique<btBvhTriangleMeshShape>(&peerTriangles, true);
        peerGround.setCollisionShape(peerTerrain.get());
        peerWorld = std::make_unique<btCollisionWorld>(&dispatcher, &peerBroadphase, &configuration);
        peerWorld->addCollisionObject(&peerGround);
        for (auto& object : peerObjects)
            peerWorld->addCollisionObject(object.get());
        peerWorld->updateAabbs();

        // Rays from above the terrain to below it.
        std::uniform_real_distribution<float> spread(0.0f, 224.0f), height(5.0f, 20.0f);
        for (int i = 0; i < kRays; ++i)
            rays.push_back({mVec3(spread(rng), spread(rng), height(rng)), mVec3(spread(rng), spread(rng), -height(rng))});
    }
    ~RayScene()
    {
        world.broadphase->GetStaticCollisionGeomTree().RemoveAll();
        world.broadphase->GetDynamicCollisionGeomTree().RemoveAll();
        for (auto& object : peerObjects)
            peerWorld->removeCollisionObject(object.get());
        peerWorld->removeCollisionObject(&peerGround);
    }

    int OurFrame() const
    {
        int hits = 0;
        for (const auto& r : rays)
        {
            eRayCast cast(r.first, r.second, 1, 0, false);
            hits += cast.Intersect();
        }
        return hits;
    }
    int PeerFrame() const
    {
        int hits = 0;
        for (const auto& r : rays)
        {
            const btVector3 from(r.first.x, r.first.y, r.first.z), to(r.second.x, r.second.y, r.second.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            peerWorld->rayTest(from, to, result);
            hits += result.hasHit();
        }
        return hits;
    }

    // Both sides' answers before anything is timed: every ray hits on both
    // sides or on neither, at the same point (within 0.05 units: Bullet casts
    // against a box by its convex cast, whose corners its 0.04 margin
    // rounds), and the frame hits something at all (a scene that did not load
    // hits nothing on our side and would time an empty walk). A ray grazing a
    // box's edge may fall either way: at most 1 % of the rays may differ.
    // Empty when they agree, else the first difference.
    std::string CheckAnswers() const
    {
        int hits = 0;
        int differ = 0;
        std::string first;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const auto& r = rays[i];
            eRayCast cast(r.first, r.second, 1, 0, false);
            const bool ours = cast.Intersect();
            const btVector3 from(r.first.x, r.first.y, r.first.z), to(r.second.x, r.second.y, r.second.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            peerWorld->rayTest(from, to, result);
            hits += ours;
            const mVec3& p = cast.GetHit().m_point;
            const btVector3& q = result.m_hitPointWorld;
            const bool same = ours == result.hasHit() &&
                              (!ours || (std::fabs(p.x - q.x()) <= 0.05f && std::fabs(p.y - q.y()) <= 0.05f &&
                                         std::fabs(p.z - q.z()) <= 0.05f));
            if (same)
                continue;
            if (first.empty())
                first = "ray " + std::to_string(i) + ": ours " + (ours ? "hits" : "misses") + " (" +
                        std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "), Bullet " +
                        (result.hasHit() ? "hits" : "misses") + " (" + std::to_string(q.x()) + ", " +
                        std::to_string(q.y()) + ", " + std::to_string(q.z()) + ")";
            ++differ;
        }
        if (hits == 0)
            return "no ray hits anything";
        if (differ > static_cast<int>(rays.size()) / 100)
            return std::to_string(differ) + " rays differ; first " + first;
        return std::string();
    }

    World& world = TheWorld();
    cDynamicMemPool pool{"bench ray cast", 64 * 1024 * 1024, 0};
    eMeshShape terrain;
    eStaticMesh mesh;
    eStaticModelTemplate staticTemplate;
    eStaticModel ground;
    eDynamicMesh dynamicMesh;
    eDynamicModelTemplate dynamicTemplate;
    std::unique_ptr<eDynamicModel[]> models;
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::unique_ptr<eBoxShape[]> shapes;
    std::vector<std::pair<mVec3, mVec3>> rays;

    btTriangleMesh peerTriangles{true, false};
    std::unique_ptr<btBvhTriangleMeshShape> peerTerrain;
    btCollisionObject peerGround;
    std::vector<std::unique_ptr<btBoxShape>> peerBoxes;
    std::vector<std::unique_ptr<btCollisionObject>> peerObjects;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase peerBroadphase;
    std::unique_ptr<btCollisionWorld> peerWorld;
};

// Made when first needed and dropped while the tree benchmarks run, so each
// kind of scene has the world's trees to itself.
std::unique_ptr<RayScene>& RayHolder()
{
    static std::unique_ptr<RayScene> scene;
    return scene;
}

// At the end of each benchmark of this file: the ray scene, then the world it
// lives in, go, so that nothing of this file outlives the physics world.
struct DropScenesAtEnd
{
    DropScenesAtEnd() = default;
    DropScenesAtEnd(const DropScenesAtEnd&) = delete;
    DropScenesAtEnd& operator=(const DropScenesAtEnd&) = delete;
    ~DropScenesAtEnd()
    {
        RayHolder().reset();
        WorldHolder().reset();
    }
};

RayScene& Scene()
{
    std::unique_ptr<RayScene>& scene = RayHolder();
    if (!scene)
        scene = std::make_unique<RayScene>();
    return *scene;
}

// The scene, its answers checked on both sides first; null (the benchmark
// skipped with the difference) when they do not agree.
const RayScene* CheckedScene(benchmark::State& state)
{
    const RayScene& scene = Scene();
    const std::string error = scene.CheckAnswers();
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return &scene;
}

// One frame of rays per iteration, cast by ours or by the peer.
void RunFrames(benchmark::State& state, int (RayScene::*frame)() const)
{
    const DropScenesAtEnd drop;
    const RayScene* checked = CheckedScene(state);
    if (!checked)
        return;
    const RayScene& scene = *checked;
    int hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = (scene.*frame)());
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_RayCastFrame(benchmark::State& state) { RunFrames(state, &RayScene::OurFrame); }
BENCHMARK(BM_RayCastFrame)->Unit(benchmark::kMillisecond);

void BM_RayCastFrameBullet(benchmark::State& state) { RunFrames(state, &RayScene::PeerFrame); }
BENCHMARK(BM_RayCastFrameBullet)->Unit(benchmark::kMillisecond);

// Both frames in every iteration; "ours/peer" is the ratio of their times.
void BM_RayCastFrameRatio(benchmark::State& state)
{
    const DropScenesAtEnd drop;
    const RayScene* checked = CheckedScene(state);
    if (!checked)
        return;
    const RayScene& scene = *checked;
    TimeBesidePeer(
        state, [] {}, [&] { benchmark::DoNotOptimize(scene.OurFrame()); },
        [&] { benchmark::DoNotOptimize(scene.PeerFrame()); });
}
BENCHMARK(BM_RayCastFrameRatio)->Unit(benchmark::kMillisecond);

// A 40 x 40 x 20 box over the terrain and some boxes, into bins on the stack.
void BM_BoxCullIntoBins(benchmark::State& state)
{
    const DropScenesAtEnd drop;
    Scene();
    const mBox box(mVec3(90, 90, -10), mVec3(130, 130, 10));
    int found = 0;
    for (auto _ : state)
    {
        eCollisionCullBins bins;
        eBoxCullCollisionIterator cull(1, 0, 0, 0, &bins, box);
        cull.Traverse();
        benchmark::DoNotOptimize(found = bins.GetNumStatic() + bins.GetNumDynamic());
    }
    state.counters["records"] = found;
}
BENCHMARK(BM_BoxCullIntoBins)->Unit(benchmark::kMicrosecond);

// 10,000 geoms (models with no collision) in a tree of their own world.
struct GeomTreeScene
{
    explicit GeomTreeScene(uint32_t seed) : rng(seed)
    {
        RayHolder().reset();
        geoms = std::make_unique<eStaticModel[]>(kGeoms);
        for (int i = 0; i < kGeoms; ++i)
            File(Tree(), geoms[i], mOCS::Identity(), RandomSphere());
    }
    ~GeomTreeScene() { Tree().RemoveAll(); }
    eCollisionGeomAABBTree& Tree() { return world.broadphase->GetStaticCollisionGeomTree(); }
    mSphere RandomSphere()
    {
        std::uniform_real_distribution<float> across(-500.0f, 500.0f), radius(0.2f, 4.0f);
        return mSphere(mVec3(across(rng), across(rng), 0.1f * across(rng)), radius(rng));
    }

    static constexpr int kGeoms = 10000;
    World& world = TheWorld();
    std::mt19937 rng;
    std::unique_ptr<eStaticModel[]> geoms;
};

void BM_CollisionGeomTreeUpdates(benchmark::State& state)
{
    const DropScenesAtEnd drop;
    GeomTreeScene scene(5);
    eBoxCullCollisionIterator(0, 0, 0, 0, nullptr, mBox(mVec3(-1e4f), mVec3(1e4f))).Traverse(); // balanced
    std::uniform_real_distribution<float> step(-2.0f, 2.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < GeomTreeScene::kGeoms; ++i)
        {
            mSphere& s = scene.geoms[i].GetGeomDrawState().m_worldVisVolume;
            s.x += step(scene.rng);
            s.y += step(scene.rng);
            scene.Tree().UpdateObject(eCollisionGeomAABBObject(&scene.geoms[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * GeomTreeScene::kGeoms);
}
BENCHMARK(BM_CollisionGeomTreeUpdates)->Unit(benchmark::kMillisecond);

void BM_FirstBalancedWalk(benchmark::State& state)
{
    const DropScenesAtEnd drop;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<GeomTreeScene>(11);
        state.ResumeTiming();
        eBoxCullCollisionIterator(0, 0, 0, 0, nullptr, mBox(mVec3(-1e4f), mVec3(1e4f))).Traverse();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstBalancedWalk)->Unit(benchmark::kMillisecond);
} // namespace
