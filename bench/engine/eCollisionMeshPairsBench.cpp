// A box, a sphere, a capsule and a hull (a four-sided prism, on the axis
// path) resting 0.1 deep on a flat floor, against one tri-list of 64 or 256
// triangles: the tri-list's box test, every triangle's bounds and plane
// test, the separating axes of the few under the shape and their contacts.
// Beside each, Bullet's contact algorithm for the same shape against a
// triangle mesh of the same triangles (its own tree over them), made once and
// run again every iteration as its world's step does (its one-off
// contactPairTest would build the algorithm on every call), with each shape's
// own collision margin (the same surface: Bullet's box, sphere and capsule
// keep their size inside the margin; the prism's points are pulled in by it).
// Both sides must find the shape sunk 0.1 deep before they are timed.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eSphereShape.h"
#include "tests/support/MeshFileWriter.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A 16 by 16 floor of 512 triangles in tri-lists of the given size (64 or
// 256: two or eight rows of cells); tri-list 0 is the one tested.
struct MeshPairFloor
{
    explicit MeshPairFloor(int perList) : pool("mesh pair bench", 4 << 20, 0)
    {
        const std::vector<MeshFile::Triangle> soup = MeshFile::Grid(16);
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(soup, perList));
        BenchDisc disc("bench-mesh-pairs", "floor.obj", w.Finish());
        cFile file;
        if (file.Open("floor.obj"))
        {
            mesh.Read(file, &pool);
            file.Close(false);
        }
        for (int i = 0; i < perList; ++i)
        {
            const MeshFile::Triangle& t = soup[static_cast<size_t>(i)];
            peerTriangles.addTriangle(btVector3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                                      btVector3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                                      btVector3(t.corners[2][0], t.corners[2][1], t.corners[2][2]), false);
        }
        peerMesh = std::make_unique<btBvhTriangleMeshShape>(&peerTriangles, true);
        peerGround.setCollisionShape(peerMesh.get());
        peerWorld = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        // The middle of the tested rows.
        centre.Set(8.3f, static_cast<float>(perList / 32) * 0.5f + 0.2f, 0);
    }

    cDynamicMemPool pool;
    eMeshShape mesh;
    mVec3 centre;
    btTriangleMesh peerTriangles;
    std::unique_ptr<btBvhTriangleMeshShape> peerMesh;
    btCollisionObject peerGround;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> peerWorld;
};

MeshPairFloor& Floor(int perList)
{
    static MeshPairFloor small(64), large(256);
    return perList == 64 ? small : large;
}

// The shapes stand turned 20 degrees about z, but for the capsule, which
// lies along x.
mBasis Turned(bool lying)
{
    mBasis turn;
    turn.SetAxisAngle(mVec3::ZAxis(), 20.0f);
    return lying ? mBasis(mVec3(0, 0, -1), mVec3(0, 1, 0), mVec3(1, 0, 0)) : turn;
}

// Whether a deepest contact lies 0.1 deep (within a hundredth).
bool SunkTenthDeep(float deepest) { return std::fabs(deepest - 0.1f) < 0.01f; }

template <class Shape>
void RunOurs(benchmark::State& state, const Shape& shape, float restHeight,
             bool (*pair)(const Shape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*),
             bool lying = false)
{
    MeshPairFloor& floor = Floor(static_cast<int>(state.range(0)));
    const mOCS at(mVec3(floor.centre.x, floor.centre.y, restHeight - 0.1f), Turned(lying));
    {
        eCollisionContactInfo info;
        pair(shape, floor.mesh, 0, at, mOCS::Identity(), &info);
        float deepest = 0.0f;
        for (int i = 0; i < info.GetNumContacts(); ++i)
            deepest = std::max(deepest, info.GetContact(i).depth);
        if (!SunkTenthDeep(deepest))
        {
            state.SkipWithError("our contacts are not 0.1 deep");
            return;
        }
    }
    int contacts = 0;
    for (auto _ : state)
    {
        eCollisionContactInfo info;
        pair(shape, floor.mesh, 0, at, mOCS::Identity(), &info);
        contacts = info.GetNumContacts();
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["contacts"] = contacts;
}

// Bullet's capsule along x needs no turn.
void RunPeer(benchmark::State& state, btCollisionShape* shape, float restHeight, bool lying = false)
{
    MeshPairFloor& floor = Floor(static_cast<int>(state.range(0)));
    btCollisionObject object;
    object.setCollisionShape(shape);
    btTransform transform;
    transform.setIdentity();
    if (!lying)
        transform.setRotation(btQuaternion(btVector3(0, 0, 1), 20.0f * 0.017453293f));
    transform.setOrigin(btVector3(floor.centre.x, floor.centre.y, restHeight - 0.1f));
    object.setWorldTransform(transform);
    const btCollisionObjectWrapper a(nullptr, shape, &object, object.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper b(nullptr, floor.peerGround.getCollisionShape(), &floor.peerGround,
                                     floor.peerGround.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = floor.dispatcher.findAlgorithm(&a, &b, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldArray manifolds;
    // One pass: the manifolds emptied (as a fresh pose would find them), the
    // algorithm run, the contacts counted; the deepest penetration returned.
    int contacts = 0;
    const auto pass = [&] {
        manifolds.resize(0);
        algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            manifolds[i]->clearManifold();
        btManifoldResult result(&a, &b);
        algorithm->processCollision(&a, &b, floor.peerWorld->getDispatchInfo(), &result);
        manifolds.resize(0);
        algorithm->getAllContactManifolds(manifolds);
        float deepest = 0.0f;
        contacts = 0;
        for (int i = 0; i < manifolds.size(); ++i)
        {
            contacts += manifolds[i]->getNumContacts();
            for (int k = 0; k < manifolds[i]->getNumContacts(); ++k)
                deepest = std::max(deepest, -manifolds[i]->getContactPoint(k).getDistance());
        }
        return deepest;
    };
    if (!SunkTenthDeep(pass()))
    {
        state.SkipWithError("Bullet's contacts are not 0.1 deep");
    }
    else
    {
        for (auto _ : state)
        {
            pass();
            benchmark::DoNotOptimize(contacts);
        }
        state.counters["contacts"] = contacts;
    }
    algorithm->~btCollisionAlgorithm();
    floor.dispatcher.freeCollisionAlgorithm(algorithm);
}

void BM_BoxMesh(benchmark::State& state)
{
    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    RunOurs(state, box, 0.5f, &eCollision::BoxMesh);
}
void BM_BoxMeshPeerBullet(benchmark::State& state)
{
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    RunPeer(state, &box, 0.5f);
}

void BM_SphereMesh(benchmark::State& state)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 0.5f;
    RunOurs(state, sphere, 0.5f, &eCollision::SphereMesh);
}
void BM_SphereMeshPeerBullet(benchmark::State& state)
{
    btSphereShape sphere(0.5f);
    RunPeer(state, &sphere, 0.5f);
}

// Lying on its side along the rows.
void BM_CapsuleMesh(benchmark::State& state)
{
    eCapsuleShape capsule;
    capsule.m_radius = 0.4f;
    capsule.m_halfLength = 0.6f;
    RunOurs(state, capsule, 0.4f, &eCollision::CapsuleMesh, true);
}
void BM_CapsuleMeshPeerBullet(benchmark::State& state)
{
    btCapsuleShapeX capsule(0.4f, 1.2f);
    RunPeer(state, &capsule, 0.4f, true);
}

// A four-sided prism of radius 1 (half height 1): 3 face normals and 3
// edge directions, the axis path.
void BM_ConvexHullMesh(benchmark::State& state)
{
    eConvexHullShape prism;
    MeshFile::MakePrism(&prism, 4);
    RunOurs(state, prism, 1.0f, &eCollision::ConvexHullMesh);
}
void BM_ConvexHullMeshPeerBullet(benchmark::State& state)
{
    btConvexHullShape prism;
    for (int i = 0; i < 4; ++i)
    {
        const float a = 6.2831853f * static_cast<float>(i) / 4.0f;
        prism.addPoint(btVector3(std::cos(a), std::sin(a), 1), false);
        prism.addPoint(btVector3(std::cos(a), std::sin(a), -1), false);
    }
    // Bullet adds the margin around the points: they sit that much inside
    // each face (a corner of the square moves 1 / cos 45 degrees as far).
    const float margin = prism.getMargin();
    btConvexHullShape inner;
    for (int i = 0; i < prism.getNumPoints(); ++i)
    {
        const btVector3 p = prism.getUnscaledPoints()[i];
        const btVector3 side(p.x(), p.y(), 0);
        inner.addPoint(p - side.normalized() * (margin * 1.41421356f) - btVector3(0, 0, p.z() > 0 ? margin : -margin),
                       false);
    }
    inner.recalcLocalAabb();
    RunPeer(state, &inner, 1.0f);
}

#define MESH_PAIR_BENCH(name) BENCHMARK(name)->Arg(64)->Arg(256)->ArgNames({"triangles"})
MESH_PAIR_BENCH(BM_BoxMesh);
MESH_PAIR_BENCH(BM_BoxMeshPeerBullet);
MESH_PAIR_BENCH(BM_SphereMesh);
MESH_PAIR_BENCH(BM_SphereMeshPeerBullet);
MESH_PAIR_BENCH(BM_CapsuleMesh);
MESH_PAIR_BENCH(BM_CapsuleMeshPeerBullet);
MESH_PAIR_BENCH(BM_ConvexHullMesh);
MESH_PAIR_BENCH(BM_ConvexHullMeshPeerBullet);
#undef MESH_PAIR_BENCH
} // namespace
