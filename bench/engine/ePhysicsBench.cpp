// The physics step's hot paths: the solver's sweeps over a full row array,
// each row builder per row, one frame of a world of awake controllers that
// add no rows (the fixed cost of the step's phases and hooks), and the joint
// rows of ball-and-socket chains.
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "tests/support/TestJointChain.h"
#include "tests/support/TestSimulatedController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A running world with a box shape and simulated bodies of it, each driven
// by its own controller double.
struct Scene
{
    explicit Scene(int count)
    {
        ePhysics::Initialize();
        world = ePhysics::Get();
        solver = world->GetSolver();
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_invInertia = mVec3(1.2f, 1.2f, 1.2f);
        // The array is made once at its full size, so the body addresses that controllers and
        // solver rows keep stay valid.
        bodies = std::make_unique<eRigidBodyState[]>(count);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-50.0f, 50.0f);
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& b = bodies[i];
            b.SetShape(&shape);
            b.m_flags = eRigidBodyState::kFlagSimulated;
            b.m_frame.position = mVec3(u(rng), u(rng), u(rng));
            // The controller is made but not put in the world's update list; only
            // BM_UpdateAwakeControllers does that.
            controllers.push_back(std::make_unique<TestSimulatedController>(&b, 1));
        }
    }
    ~Scene()
    {
        // Members are destroyed after this body, so the controllers outlive the world. Those still
        // listed must leave it before it is shut down.
        for (auto& c : controllers)
            if (c->IsInUpdateList())
                world->RemoveFromUpdateList(c.get());
        ePhysics::Uninitialize();
    }

    ePhysics* world;
    eConstraintSolver* solver;
    eBoxShape shape;
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::vector<std::unique_ptr<TestSimulatedController>> controllers;
};

void BM_SolverSolve(benchmark::State& state)
{
    constexpr int kBodies = 2000, kContacts = 4000, kCorrections = 1000;
    Scene scene(kBodies);
    eConstraintSolver* solver = scene.solver;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, kBodies - 1);
    std::vector<std::pair<eRigidBodyState*, eRigidBodyState*>> ends;
    // Sized up front because each contact row keeps the address of its own entry; growing the
    // vector later would leave the rows with stale pointers.
    std::vector<float> impulses(kContacts, 0.0f);
    const mVec3 up(0, 0, 1);
    for (int i = 0; i < kContacts + kCorrections; ++i)
    {
        eRigidBodyState* a = &scene.bodies[pick(rng)];
        eRigidBodyState* b = &scene.bodies[pick(rng)];
        // When both picks are the same body, the row gets no second body instead of tying the body
        // to itself.
        if (a == b)
            b = nullptr;
        mVec3 p = a->GetPosition();
        // The contact point is the centre of the box's lower face, half an extent of 0.5 below the
        // body's position.
        p.z -= 0.5f;
        if (i < kContacts)
            solver->AddNonPenetrationConstraint(a, b, 0.0f, up, p, p, 0.0f, &impulses[i], 0, 1e9f, false);
        else
            solver->AddUnembedConstraint(a, b, up, p, p, 1.0f / 60.0f, 0.01f, 0, false, true, -1.0f);
        // Remembers the bodies of each row in the order added, so that they can be assigned again
        // before every solve.
        ends.emplace_back(a, b);
    }
    solver->Solve(0, 0); // releases the records
    // Contacts and corrections are counted apart, and each call above is taken to add one row of
    // its kind: i = 4200 is correction row 200.
    const auto velocityRow = [&](int i) {
        return i < kContacts ? solver->GetVelocityRow(i) : solver->GetCorrectionRow(i - kContacts);
    };
    for (auto _ : state)
    {
        // Every iteration starts from the same linear velocities, 0 to -1.2 downward in steps of
        // 0.2, so one solve's result doesn't become the next one's input.
        for (int i = 0; i < kBodies; ++i)
            scene.bodies[i].m_linearVelocity = mVec3(0.0f, 0.0f, -0.2f * static_cast<float>(i % 7));
        for (int i = 0; i < kContacts + kCorrections; ++i)
        {
            // Solving releases the rows' records but leaves the rows in the array, so they are
            // reused: the impulse gathered last time is cleared and the bodies are assigned anew.
            // This setup is part of the measured time.
            eSolverRow* row = velocityRow(i);
            *row->m_pAccumulator = 0.0f;
            solver->AssignRBData(row, ends[i].first, ends[i].second);
        }
        solver->Solve(10, 10);
        benchmark::DoNotOptimize(scene.bodies[0].m_linearVelocity);
    }
    // An item is one row per solve, 5,000 an iteration, not one row per pass.
    state.SetItemsProcessed(state.iterations() * (kContacts + kCorrections));
}
BENCHMARK(BM_SolverSolve)->Unit(benchmark::kMicrosecond);

// One builder call per iteration on a pair of bodies; the solver is emptied
// (with a solve that only releases the records) when it is nearly full.
template <class Build>
void RunBuilder(benchmark::State& state, Build build)
{
    Scene scene(2);
    eConstraintSolver* solver = scene.solver;
    eRigidBodyState* a = &scene.bodies[0];
    eRigidBodyState* b = &scene.bodies[1];
    // Gives the first body some motion, so the builders have a velocity to work with.
    a->m_linearVelocity = mVec3(1.0f, 0.5f, -0.3f);
    for (auto _ : state)
    {
        // Keeps space for three more rows before each build. With room for 5,000 rows, the solver
        // is emptied once 4,997 are in.
        if (solver->GetNumVelocityRows() + solver->GetNumCorrectionRows() + 3 >= solver->GetMaxRows())
        {
            state.PauseTiming();
            // The records are released first, then the rows are dropped. Both run with the clock
            // stopped, so the result is the builder's cost alone.
            solver->Solve(0, 0);
            solver->Clear();
            state.ResumeTiming();
        }
        build(solver, a, b);
    }
    // Releases the records of the rows still held before the scene shuts the world down.
    solver->Solve(0, 0);
    state.SetItemsProcessed(state.iterations());
}

// kP and kQ differ only in z, by 0.95, so the two contact points lie apart along kUp.
const mVec3 kUp(0, 0, 1), kX(1, 0, 0), kZero(0, 0, 0), kP(0.3f, 0.2f, -0.5f), kQ(0.3f, 0.2f, 0.45f);
// Shared by the builders below. Rows keep pointers to these, so they have static storage and
// outlive every solver.
float s_accumulators[3];
eSurfacePropertyPair s_surfaces;

void BM_BuildNonPenetration(benchmark::State& state)
{
    // The lambda's type is RunBuilder's template argument, so the call can be inlined and adds
    // little to the time.
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(
            s->AddNonPenetrationConstraint(a, b, 0.3f, kUp, kP, kQ, 0.0f, s_accumulators, 0, 1e9f, false));
    });
}
void BM_BuildUnembed(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(s->AddUnembedConstraint(a, b, kUp, kP, kQ, 1.0f / 60.0f, 0.02f, 0, false, true, -1));
    });
}
void BM_BuildFriction(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        s->AddFrictionConstraint(a, b, kZero, kZero, &s_surfaces, kUp, kP, kQ, s_accumulators, 0, 0.5f, nullptr, 0);
    });
}
void BM_BuildRollingFriction(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        s->AddRollingFrictionConstraint(a, b, kZero, kZero, &s_surfaces, kX, kP, kQ, s_accumulators, 0, 0.5f,
                                        nullptr, 0);
    });
}
void BM_BuildJointLinear(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(s->AddJointLinearConstraint(a, b, kP, kQ, kUp, 1.0f / 60.0f, s_accumulators, 0, true));
    });
}
void BM_BuildJointAngularLimit(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        s->AddJointAngularLimitConstraint(a, b, kUp, kX, kX, 3.0f, 0.5f, 1.0f / 60.0f, s_accumulators, 0);
    });
}
void BM_BuildBiped(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(
            s->AddBipedConstraint(a, b, kZero, kZero, mVec3(3, 1, 0), kP, 20.0f, kUp, false, 0, 1.0f / 60.0f));
    });
}
void BM_BuildSuspension(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(
            s->AddSuspensionConstraint(a, b, kUp, kP, kQ, 0.0f, s_accumulators, 0, 5.0f, 3.0f, -1.0f));
    });
}
void BM_BuildFakeTraction(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        benchmark::DoNotOptimize(
            s->AddFakeTractionConstraint(a, b, kZero, kX, kP, kQ, 2.0f, 4.0f, 3.0f, 0x0D00, mVec3(1, 1, 1)));
    });
}
void BM_FixBipedContact(benchmark::State& state)
{
    RunBuilder(state, [](eConstraintSolver* s, eRigidBodyState* a, eRigidBodyState* b) {
        // The fix needs a row to work on, so this time includes building a contact; compare it
        // with BM_BuildNonPenetration. The normal is unit length (0.36 + 0.64 = 1) and tilted away
        // from kUp.
        eSolverRow* row = s->AddNonPenetrationConstraint(a, b, 0.0f, mVec3(0, 0.6f, 0.8f), kP, kQ, 0.0f, nullptr, 0,
                                                         1e9f, false);
        eConstraintSolver::FixBipedContact(row, kUp, 0);
    });
}
// No unit is set, so these report nanoseconds, which suits single calls.
BENCHMARK(BM_BuildNonPenetration);
BENCHMARK(BM_BuildUnembed);
BENCHMARK(BM_BuildFriction);
BENCHMARK(BM_BuildRollingFriction);
BENCHMARK(BM_BuildJointLinear);
BENCHMARK(BM_BuildJointAngularLimit);
BENCHMARK(BM_BuildBiped);
BENCHMARK(BM_BuildSuspension);
BENCHMARK(BM_BuildFakeTraction);
BENCHMARK(BM_FixBipedContact);

void BM_UpdateAwakeControllers(benchmark::State& state)
{
    Scene scene(1000);
    // The scene leaves its controllers unlisted, so they are added here; its destructor takes them
    // out again.
    for (auto& c : scene.controllers)
        scene.world->AddToUpdateList(c.get());
    for (auto _ : state)
        scene.world->Update(cTimeValue(20));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UpdateAwakeControllers)->Unit(benchmark::kMicrosecond);

// Chains of ball-and-socket joints with hard and soft limits and friction,
// each link bent past the limits of the one before, every link turning.
struct JointChains
{
    static constexpr int kLinks = 20;

    explicit JointChains(int chains) : scene(chains * kLinks), states(chains * kLinks), count(chains)
    {
        // The joint is set up first, because its local frames are used for the links below.
        TestSetChainJoint(joint);
        for (int c = 0; c < chains; ++c)
            for (int i = 0; i < kLinks; ++i)
            {
                // Chain c owns the slots from c * 20: link 3 of chain 2 is body and state 43.
                eRigidBodyState& body = scene.bodies[c * kLinks + i];
                body.m_frame.position = mVec3(static_cast<float>(i), static_cast<float>(c) * 3.0f, 10.0f);
                // Each link is turned 50 further than the one before about the same unit axis,
                // which gives every joint the same bend.
                body.m_frame.basis.SetAxisAngle(mVec3(0.6f, 0.8f, 0.0f), 50.0f * static_cast<float>(i));
                body.m_angularVelocity = mVec3(0.1f * static_cast<float>(i % 5), -0.2f, 0.3f);
                eJointState& s = states[c * kLinks + i];
                s.m_pJoint = &joint;
                s.Reset(nullptr, true);
                // For the first link this is the final value: it has no body before it, so
                // StepChain leaves this frame alone and the chain hangs from where the link
                // started. For the other links StepChain overwrites it.
                s.m_worldFrameB.Xform(joint.m_localFrameA, body.GetLocalToWorld());
            }
    }

    // One step of chain c: the joints measure themselves and add their
    // rows, and the solver solves them (chain by chain: the default solver
    // holds 5,000 rows and fifty chains add up to 15,000).
    void StepChain(int c)
    {
        // Solving leaves the rows in the solver, so the previous chain's rows are dropped before
        // this one adds its own.
        scene.solver->Clear();
        for (int i = 0; i < kLinks; ++i)
        {
            eRigidBodyState* a = &scene.bodies[c * kLinks + i];
            // The body before a in the array is the previous link. The first link gets none, since
            // that slot would belong to another chain or lie before the array.
            eRigidBodyState* b = i > 0 ? a - 1 : nullptr;
            eJointState& s = states[c * kLinks + i];
            s.m_worldFrameA.Xform(joint.m_localFrameA, a->GetLocalToWorld());
            if (b)
                s.m_worldFrameB.Xform(joint.m_localFrameB, b->GetLocalToWorld());
            // The order matters: the joint is measured from the two world frames just computed,
            // and AddConstraints then reads the measured state.
            joint.ComputeJointState(s.m_values, a, b, s.m_worldFrameA, s.m_worldFrameB, false, false);
            joint.AddConstraints(scene.solver, a, b, &s, 1.0f / 120.0f);
        }
        // Runs once all the chain's rows are in, so its links are solved together.
        scene.solver->Solve(ePhysics::kDefaultPasses, ePhysics::kDefaultPasses);
    }

    Scene scene;
    // One joint serves every link, and the states point to it, so a JointChains must not be copied
    // or moved.
    eBallSocketJoint joint;
    std::vector<eJointState> states;
    int count;
};

void BM_JointChainStep(benchmark::State& state)
{
    JointChains chains(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // By the numbers above a chain adds about 300 rows, 15 a link, so the 5,000-row solver has
        // ample room for one chain at a time.
        for (int c = 0; c < chains.count; ++c)
            chains.StepChain(c);
        benchmark::DoNotOptimize(chains.scene.bodies[0].m_angularVelocity);
    }
    // An item is one link. The runs with 1 and 50 chains (20 and 1,000 links) can thus be compared
    // per link to see how the cost grows with the data.
    state.SetItemsProcessed(state.iterations() * chains.count * JointChains::kLinks);
}
BENCHMARK(BM_JointChainStep)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
} // namespace
