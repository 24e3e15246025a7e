// Contact handling and the sleep and wake passes: the narrow phase and
// contact handling of 1,000 resting box pairs, the sleep pass over 1,024
// awake controllers, a wake box against a full queue, and the filter over
// a full buffer of contact events.
#include "core/cManager.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "tests/support/TestSimulatedController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// A world with room for the rows of 1,000 pairs, and a surface table whose
// default pair every contact meets.
struct ContactWorld
{
    ContactWorld()
    {
        config.m_nPhysicsMemPoolBaseSize = 16 << 20;
        config.m_nMaxSolverRows = 16384;
        config.m_nMaxSolverBodies = 4096;
        ePhysics::Initialize();
        world = ePhysics::Get();
        table = std::make_unique<eSurfacePropertyTable>(nullptr);
        cManager::Add(table.get());
        table->m_defaultPair.Set(new eSurfacePropertyPair(table.get())); // the table's to free
        mask.m_bits = 1;
        cManager::Add(&mask);
        masks.m_masks.SetSize(1);
        masks.m_masks[0] = &mask;
        cManager::Add(&masks);
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_invInertia = mVec3(1.2f, 1.2f, 1.2f);
    }
    ~ContactWorld()
    {
        cManager::Remove(&masks);
        cManager::Remove(&mask);
        cManager::Remove(table.get());
        ePhysics::Uninitialize();
    }

    eConfigBase config;
    ePhysics* world = nullptr;
    std::unique_ptr<eSurfacePropertyTable> table;
    eCollisionMask mask;
    eCollisionMaskSet masks;
    eBoxShape shape;
};

// Awake simulated unit boxes, each in its own model with its own controller.
struct BoxBodies
{
    BoxBodies(ContactWorld& w, int count) : models(count), bodies(count)
    {
        for (int i = 0; i < count; ++i)
        {
            eDynamicModel& m = models[i];
            m.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(&w.masks);
            eRigidBodyState& b = bodies[i];
            b.m_pModel = &m;
            b.SetShape(&w.shape);
            b.m_flags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagHardSurface;
            b.m_collisionMask = 1;
            b.CacheCollisionMask();
            controllers.push_back(std::make_unique<TestSimulatedController>(&b, 1));
        }
    }

    std::vector<eDynamicModel> models;
    std::vector<eRigidBodyState> bodies;
    std::vector<std::unique_ptr<TestSimulatedController>> controllers;
};

void BM_CollideAndHandleContacts(benchmark::State& state)
{
    constexpr int kPairs = 1000;
    ContactWorld w;
    BoxBodies boxes(w, 2 * kPairs);
    std::vector<eCollisionPair> pairs;
    pairs.reserve(kPairs);
    for (int i = 0; i < kPairs; ++i)
    {
        eRigidBodyState& lower = boxes.bodies[2 * i];
        eRigidBodyState& upper = boxes.bodies[2 * i + 1];
        lower.m_frame.position = mVec3(3.0f * static_cast<float>(i % 40), 3.0f * static_cast<float>(i / 40), 0.5f);
        upper.m_frame.position = lower.m_frame.position;
        upper.m_frame.position.z += 0.99f;
        pairs.emplace_back(&lower, &upper, 0, 0);
    }
    eConstraintSolver* solver = w.world->GetSolver();
    uint16_t stamp = 0;
    for (auto _ : state)
    {
        solver->Clear();
        if (++stamp == 0)
            stamp = 1;
        for (eCollisionPair& p : pairs)
            benchmark::DoNotOptimize(p.Collide(stamp, solver, 1.0f / 60.0f));
        for (auto& c : boxes.controllers)
            c->AnalyzeReportedContacts(1.0f / 60.0f);
    }
    w.world->ClearContactEvents();
    for (eCollisionPair& p : pairs)
        p.RemoveContacts();
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CollideAndHandleContacts)->Unit(benchmark::kMicrosecond);

void BM_CheckForSleeping(benchmark::State& state)
{
    constexpr int kControllers = 1024;
    ContactWorld w;
    BoxBodies boxes(w, kControllers);
    for (auto& c : boxes.controllers)
        w.world->AddToUpdateList(c.get());
    // Still, but never long enough: every island is built and stays awake.
    for (auto _ : state)
        w.world->CheckForSleeping(1.0f / 60.0f);
    for (auto& c : boxes.controllers)
        w.world->RemoveFromUpdateList(c.get());
    state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(BM_CheckForSleeping)->Unit(benchmark::kMicrosecond);

// A box far from every queued one against a full queue: every slot is
// measured and the box is dropped, so the queue stays as it is.
void BM_AddWakeBoxFullQueue(benchmark::State& state)
{
    ContactWorld w;
    for (int i = 0; i < ePhysics::kMaxWakeBoxes; ++i)
    {
        const float x = 10.0f * static_cast<float>(i);
        w.world->AddWakeBox(mBox(mVec3(x, 0, 0), mVec3(x + 1, 1, 1)), i % 2 == 0);
    }
    const mBox far(mVec3(1000, 1000, 1000), mVec3(1005, 1005, 1005));
    for (auto _ : state)
    {
        w.world->AddWakeBox(far, false);
        benchmark::DoNotOptimize(w.world->m_nWakeBoxes);
    }
}
BENCHMARK(BM_AddWakeBoxFullQueue);

void BM_FilterContactEvents(benchmark::State& state)
{
    ContactWorld w;
    std::vector<eDynamicModel> geoms(64);
    eSimulatedContact contact;
    const auto fill = [&] {
        w.world->ClearContactEvents();
        for (int i = 0; i < ePhysics::kMaxContactEvents; ++i)
        {
            contact.m_pOtherGeom = &geoms[(i * 7) % geoms.size()];
            contact.m_kind = i % 3 == 0 ? eContactEvent::kKindImpact : eContactEvent::kKindResting;
            w.world->AddContactEvent(i % 4 == 0 ? eContactEvent::kTypeStarted : eContactEvent::kTypeContinuing,
                                     &geoms[i % geoms.size()], contact);
        }
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        w.world->FilterContactEvents();
    }
    state.SetItemsProcessed(state.iterations() * ePhysics::kMaxContactEvents);
}
BENCHMARK(BM_FilterContactEvents)->Unit(benchmark::kMicrosecond);
} // namespace
