// Decals: spawning a 1-unit decal on a dense static mesh (2,048 triangles,
// the box query, clipping and triangle generation included), clipping
// 10,000 triangles against the cube, ageing 100 decals of 40 triangles each,
// and drawing one list of 100 decals. There is no peer library for decal
// clipping; the figures are set against the aims (20,000 decals a second,
// 10,000 triangles clipped within 1 ms).
#include "bench/BenchDisc.h"
#include "bench/engine/BenchSpriteMaterial.h"
#include "bench/engine/GXBenchRecording.h"
#include "core/cFile.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/effects/eParticleBin.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/DecalMeshFixture.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <vector>

namespace
{
// A frame looking down (-z) at the point.
mOCS DecalBenchDown(const mVec3& at)
{
    return mOCS(at, mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0)));
}

// A physics world holding one static mesh, the effects pool, a simple
// sprite and a decal system.
class DecalScene
{
public:
    DecalScene(int decals, int tris, const MeshFile::Layout& layout)
    {
        config.emplace();
        config->m_nDisplayListSize = 1 << 20;
        // Decals never expire: the ageing benchmark keeps all of them.
        config->m_maxDecalLife = cTimeValue(0);
        if (ePhysics::Get() || !world.StartWorld(game.factory, &game.pool))
            return;
        if (!eParticleBin::InitializeCapacities(0, decals, tris))
            return;
        {
            BenchDisc disc("bench-decals", "mesh.obj", DecalMesh::File(layout));
            cFile file;
            if (!file.Open("mesh.obj") || !mesh.Read(file, &game.pool))
                return;
            file.Close(false);
        }
        model = &world.AddStatic(&mesh);
        material.emplace(game.pool);
        sprite = new (&game.pool) eSpriteSimple(nullptr);
        cManager::Add(sprite);
        sprite->m_material = cHandleT<eMaterial>(material->material);
        system.Reset(nullptr, true);
        ready = true;
    }
    ~DecalScene()
    {
        system.DestroyAllDecals();
        delete sprite;
        material.reset();
        eParticleBin::Uninitialize();
        if (ePhysics::Get())
            world.StopWorld();
    }
    DecalScene(const DecalScene&) = delete;
    DecalScene& operator=(const DecalScene&) = delete;

    void Spawn(const mVec3& at, float size = 1.0f)
    {
        system.SpawnDecal(1, DecalBenchDown(at), size, false, 0.0f, cTimeValue(0), cTimeValue(0),
                          cHandleT<eSprite>(sprite), false, eDecalSystem::kKindStatic);
    }

    // 100 decals over the strip mesh, all in list 0; their triangles.
    int64_t FillStrip()
    {
        for (int i = 0; system.GetDecalCount() < 100 && i < 1000; ++i)
            Spawn(mVec3(0.001f * static_cast<float>(i), 0, 0));
        return ListTris();
    }
    // The triangles of the decals of list 0.
    int64_t ListTris() const
    {
        int64_t tris = 0;
        const eDecal* first = system.GetList(0).m_pFirst;
        for (const eDecal* d = first; d; d = d->m_pNext == first ? nullptr : d->m_pNext)
            tris += d->m_nNumTris;
        return tris;
    }

    std::optional<eConfigWii> config;
    PooledFactory<cTestGame> game{"decal bench", nullptr, 4 << 20};
    CollisionQueryWorld world;
    eMeshShape mesh;
    eStaticModel* model = nullptr;
    std::optional<BenchMaterial> material;
    eSpriteSimple* sprite = nullptr;
    eDecalSystem system;
    bool ready = false;
};

// One 1-unit decal at a new place on a dense mesh of 32 x 32 cells of a
// quarter unit (2,048 triangles in tri-lists of 32) each time; the pool
// keeps 100 decal records, so the oldest is reused once it is full, as in
// play. The cube meets several tri-lists, each giving a record of its own.
void BM_DecalSpawn(benchmark::State& state)
{
    DecalScene scene(100, 4000, DecalMesh::Dense(32, 0.25f));
    if (!scene.ready)
    {
        state.SkipWithError("no scene");
        return;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-3.0f, 3.0f);
    std::vector<mVec3> points;
    for (int i = 0; i < 256; ++i)
        points.emplace_back(place(random), place(random), 0.0f);
    // Records and triangles one spawn makes, from a few spawns into an
    // empty system.
    double records = 0.0, tris = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        scene.system.DestroyAllDecals();
        scene.Spawn(points[static_cast<size_t>(i)]);
        records += scene.system.GetDecalCount();
        tris += static_cast<double>(scene.ListTris());
    }
    size_t next = 0;
    for (auto _ : state)
    {
        scene.Spawn(points[next]);
        next = (next + 1) & 255;
    }
    state.counters["decals/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["records/decal"] = records / 8.0;
    state.counters["tris/decal"] = tris / 8.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecalSpawn)->Unit(benchmark::kMicrosecond);

// 10,000 triangles with corners anywhere in a cube of edge 1.6 about the
// decal's cube of edge 1, in a turned model's space: nearly every one is cut
// by several faces in three dimensions (the hardest case; the triangles of a
// surface under a decal mostly lie wholly inside or cross one face).
void BM_DecalClip(benchmark::State& state)
{
    constexpr int kTris = 10000;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-0.8f, 0.8f);
    mBasis turn;
    turn.SetAxisAngle(mVec3(0.3f, 0.4f, 0.866f), 35.0f);
    const mOCS geomFrame(mVec3(1, 2, 0.5f), turn);
    const mOCS decalFrame = DecalBenchDown(mVec3(1.1f, 2.1f, 0.5f));
    mFrustum local, world;
    local.SetOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f);
    world.Xform(local, decalFrame);
    std::vector<mVec3> corners;
    for (int i = 0; i < 3 * kTris; ++i)
    {
        mVec3 w, p;
        w.Xform(mVec3(coordinate(random), coordinate(random), coordinate(random)), decalFrame);
        p.XformInv(w, geomFrame);
        corners.push_back(p);
    }
    // The faces are carried into the model's space and laid out for the
    // clipper once, as a spawn does for each tri-list.
    mPlane planes[mFrustum::kPlaneCount];
    eDecalSystem::LocalPlanes(world, geomFrame, planes);
    const eDecalSystem::ClipPlanes clipPlanes(planes);
    int64_t kept = 0;
    for (auto _ : state)
    {
        for (int t = 0; t < kTris; ++t)
        {
            mVec3 positions[eDecalSystem::kMaxClipVertices];
            mVec3 normals[eDecalSystem::kMaxClipVertices];
            for (int k = 0; k < 3; ++k)
            {
                positions[k] = corners[static_cast<size_t>(3 * t + k)];
                normals[k] = mVec3(0, 0, 1);
            }
            int count = 3;
            eDecalSystem::ClipPolygon(clipPlanes, positions, normals, count);
            kept += count >= 3 ? 1 : 0;
            benchmark::DoNotOptimize(positions[0]);
        }
    }
    state.counters["tris/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTris, benchmark::Counter::kIsRate);
    state.counters["kept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kTris);
}
BENCHMARK(BM_DecalClip)->Unit(benchmark::kMicrosecond);

// 100 decals of 40 triangles each (a strip of 40 thin triangles in one
// tri-list, wholly inside the cube: 4,000 triangles in all), aged by one
// frame with lives that never run out.
void BM_DecalAge100(benchmark::State& state)
{
    DecalScene scene(100, 4000, DecalMesh::Strip(40, 0.4f));
    if (!scene.ready)
    {
        state.SkipWithError("no scene");
        return;
    }
    const int64_t tris = scene.FillStrip();
    for (auto _ : state)
    {
        scene.system.Update(cTimeValue(20));
        benchmark::ClobberMemory();
    }
    state.counters["decals"] = scene.system.GetDecalCount();
    state.counters["tris"] = static_cast<double>(tris);
    state.SetItemsProcessed(state.iterations() * scene.system.GetDecalCount());
}
BENCHMARK(BM_DecalAge100)->Unit(benchmark::kMicrosecond);

// One list of 100 decals of 40 triangles (the strip above) written as one
// chunk of 12,000 vertices and drawn.
void BM_DecalDraw(benchmark::State& state)
{
    DecalScene scene(100, 4000, DecalMesh::Strip(40, 0.4f));
    if (!scene.ready)
    {
        state.SkipWithError("no scene");
        return;
    }
    GXBenchRecording recording(1u << 22);
    eDisplayList::Initialize();
    eDrawContext dc;
    eVideoPlatform::ResetState(dc);
    eCamera camera;
    const eViewport viewport(0, 0, 640, 480);
    camera.SetViewport(&viewport, false);
    camera.SetFOV(60.0f, 1.0f, 1000.0f);
    camera.SetCameraToWorld(mOCS::Identity(), true, false);
    const int64_t tris = scene.FillStrip();
    eDrawContext::eInfo info{};
    info.m_fOpacity = 1.0f;
    info.m_nTieBreak = 0;
    const eDrawContext::eState drawState(dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    for (auto _ : state)
    {
        eDisplayList::Flip();
        recording.Rewind();
        scene.system.Draw(dc, camera, info, drawState);
        benchmark::ClobberMemory();
    }
    eDisplayList::Uninitialize();
    state.counters["decals"] = scene.system.GetDecalCount();
    state.counters["tris"] = static_cast<double>(tris);
    state.counters["tris/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * tris), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecalDraw)->Unit(benchmark::kMicrosecond);
} // namespace
