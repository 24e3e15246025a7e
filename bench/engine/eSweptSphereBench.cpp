// Swept spheres.
//
// A sliding sweep over full cull bins: 2,000 tri-lists of a rolling
// terrain (one triangle each) and 500 box colliders, a sphere heading down
// into the hills at a slant so that it lands, slides and meets new slopes
// for all 9 passes. Filing a contact into a full blocking list of 32 tied
// edge contacts (each one validated against all the others). The
// contact-force solver with 32 contacts facing the move.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eContactCollector.h"
#include "engine/physics/eContactForceSolver.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"
#include "tests/support/CountingSweptHandler.h"
#include "tests/support/MeshFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Times three parts of moving a sphere against the world: a whole sliding sweep, filing one more
// contact into a full list, and solving the forces of a full set of contacts. SweepScene serves
// the sweep alone: it reads a generated terrain, fills the static bin with tri-lists and the
// dynamic bin with boxes, and hands out a fresh handler for each run. The other two make their
// contacts by hand and need no scene.
struct SweepScene
{
    // The figures below lie inside 0 to 48 and have to move with this one: the middle at (24, 24),
    // the boxes from 4 to 44 and the path from (10, 12) to (40, 40).
    static constexpr int kTerrain = 48;

    SweepScene()
    {
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(MeshFile::HeightField(kTerrain), 1));
        BenchDisc disc("bench-swept", "terrain.obj", w.Finish());
        cFile file;
        if (file.Open("terrain.obj"))
        {
            terrain.Read(file, &pool);
            file.Close(false);
        }
        // The tri-lists nearest the middle fill the static bin.
        std::vector<std::pair<float, int>> lists;
        for (int i = 0; i < terrain.m_triLists.GetSize(); ++i)
        {
            const mBox& box = terrain.m_boxes[static_cast<int>(terrain.m_triLists[i].box)];
            // The list's index rides along with its distance because the sort changes the
            // positions; it also settles ties, so the choice is repeatable.
            lists.push_back({box.GetCenter().DistanceSquared(mVec3(24, 24, 0)), i});
        }
        std::sort(lists.begin(), lists.end());
        bins = std::make_unique<eCollisionCullBins>();
        for (int i = 0; i < eCollisionCullBins::kMaxStatic && i < static_cast<int>(lists.size()); ++i)
        {
            eCollisionInfo info;
            info.geom = &ground;
            info.shape = &terrain;
            // The index in the mesh, not the place in the sorted order.
            info.subShapeIndex = static_cast<uint32_t>(lists[i].second);
            bins->Add(info, true);
        }

        // Small boxes standing around, away from the path.
        std::mt19937 rng(57);
        std::uniform_real_distribution<float> across(4.0f, 44.0f);
        box.m_halfExtents = mVec3(0.2f, 0.2f, 0.2f);
        bodies = std::make_unique<eRigidBodyState[]>(eCollisionCullBins::kMaxDynamic);
        for (int i = 0; i < eCollisionCullBins::kMaxDynamic; ++i)
        {
            eRigidBodyState& body = bodies[i];
            body.m_pModel = &boxes;
            body.SetShape(&box);
            // At height 12 with half extents of 0.2, a box reaches down to 11.8. The sphere's top
            // starts at 6.5 and the move heads down, so the boxes add records to go through but do
            // not stand in the way.
            body.m_frame = mOCS(mVec3(across(rng), across(rng), 12.0f), mBasis::Identity());
            body.m_colliderIndex = static_cast<uint8_t>(i);
            eCollisionInfo info;
            info.geom = &boxes;
            info.shape = &box;
            // The position in bodies, the array given to boxes after the loop, so bin record and
            // body state must keep the same index.
            info.colliderIndex = static_cast<uint16_t>(i);
            bins->Add(info, false);
        }
        boxes.SetColliderStates(bodies.get(), eCollisionCullBins::kMaxDynamic);
    }

    // Returns a new handler each time, so every run starts from the same place. It holds a plain
    // pointer to bins and must not outlive the scene.
    CountingSweptHandler Sweep() const
    {
        const mVec3 from(10, 12, 6), to(40, 40, -30);
        return CountingSweptHandler(eSweptVolumeCollisionHandler::kFlagSliding, bins.get(), mSphere(from, 0.5f),
                           mCollideInfo(from, to), nullptr, nullptr);
    }

    // Declared first, so it is destroyed after the terrain that was read into it.
    cDynamicMemPool pool{"bench swept sphere", 16 * 1024 * 1024, 0};
    eMeshShape terrain;
    eStaticModel ground;
    eBoxShape box;
    eDynamicModel boxes;
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::unique_ptr<eCollisionCullBins> bins;
};

void BM_SlidingSphereSweepFullBins(benchmark::State& state)
{
    SweepScene scene;
    int records = scene.bins->GetNumStatic() + scene.bins->GetNumDynamic();
    // One untimed run supplies the counters, which leaves the timed loop free of bookkeeping.
    CountingSweptHandler probe = scene.Sweep();
    probe.Run();
    for (auto _ : state)
    {
        CountingSweptHandler h = scene.Sweep();
        benchmark::DoNotOptimize(h.Run());
    }
    state.counters["records"] = records;
    // Visits divided by records gives the passes: 22,500 visits over 2,500 records would be 9.
    state.counters["passes"] = static_cast<double>(probe.visits) / records;
    state.counters["hit"] = probe.Hit();
}
BENCHMARK(BM_SlidingSphereSweepFullBins)->Unit(benchmark::kMicrosecond);

// 32 tied contacts on the edges of 32 separate triangles.
void BM_AddContactPointFullBlockingList(benchmark::State& state)
{
    eContactCollector collector;
    collector.SetMove(mVec3(0, 0, -1), 10.0f);
    // One more than the list holds: the first 32 fill it and the last is the one offered in the
    // timed loop.
    std::vector<eContact> contacts(eContactCollector::kMaxContacts + 1);
    for (int i = 0; i <= eContactCollector::kMaxContacts; ++i)
    {
        eContact& c = contacts[i];
        c = eContact{};
        c.normal = mVec3(0, 0, 1);
        c.distance = 1.0f;
        c.feature = mTriangle::kEdge01;
        // Each triangle is one unit wide and starts two units after the last, so no two share an
        // edge or a corner.
        const float x = static_cast<float>(2 * i);
        c.triangle.Set(mVec3(x, 0, 0), mVec3(x + 1, 0, 0), mVec3(x, 1, 0), 0x3F);
        c.triangle.plane.Set(mVec3(0, 0, 1), 0.0f);
        collector.AddContactPoint(eContactCollector::kBlocking, c, false);
    }
    const eContact& extra = contacts.back();
    for (auto _ : state)
    {
        collector.AddContactPoint(eContactCollector::kBlocking, extra, false);
        benchmark::DoNotOptimize(collector.GetNumContacts(eContactCollector::kBlocking));
    }
    // Shows how many contacts the list held at the end; a value below the maximum would mean the
    // loop no longer measured a full list.
    state.counters["kept"] = collector.GetNumContacts(eContactCollector::kBlocking);
}
BENCHMARK(BM_AddContactPointFullBlockingList);

// 32 contacts whose normals face the move from within 60 degrees.
void BM_ComputeForces32(benchmark::State& state)
{
    std::mt19937 rng(32);
    std::uniform_real_distribution<float> spread(-0.6f, 0.6f);
    std::vector<eContact> contacts(eContactForceSolver::kMaxContacts);
    for (eContact& c : contacts)
    {
        c = eContact{};
        // Against the move (0.3, 0.2, -1) the dot product before normalizing lies between -1.3 and
        // -0.7, so every contact opposes the move clearly.
        c.normal = mVec3(spread(rng), spread(rng), 1.0f);
        c.normal.Normalize();
    }
    const mVec3 move(0.3f, 0.2f, -1.0f);
    bool failed = false;
    mVec3 slide = move;
    for (auto _ : state)
    {
        eContactForceSolver solver;
        // ComputeForces writes its result into slide, so the move is restored each time; otherwise
        // an iteration would start from the previous answer.
        slide = move;
        solver.ComputeForces(&slide, contacts.data(), eContactForceSolver::kMaxContacts);
        failed = solver.Failed();
        benchmark::DoNotOptimize(slide);
    }
    // Both counters describe the last iteration, which had the same input as the others.
    state.counters["failed"] = failed;
    state.counters["slide"] = slide.Length();
}
BENCHMARK(BM_ComputeForces32)->Unit(benchmark::kMicrosecond);
} // namespace
