// The simulated controller's contacts and continuous collision.
//
// BM_ContactRing: one step of a controller with 1,000 live contacts (each
// against its own geom, sliding, begun): the 1,000 reports into the ring and
// the analysis that makes their continue events. Items: contacts.
//
// BM_ContinuousCollision: 50 spheres (radius 0.25), each the one body of a
// model driven by its own activated simulated controller, in a closed 16 m
// box room of triangle meshes; per iteration each is put back at its start
// at 600 m/s in its own direction and the world takes one sub-step of
// 1/60 s (clamped to 500 m/s, 8.3 m: most spheres reach a wall or another
// sphere, are pulled back to their time of impact and keep their hit).
// Items: spheres.
//
// BM_ContinuousCollisionPass: the same room and spheres, driven by the
// tests' one-body controller; per iteration only the continuous pass:
// every sphere's 10 m step set anew, swept, pulled back, its hit turned into
// a contact row and a contact, and the contacts analysed.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eRoom.h"
#include "tests/engine/controller/SimulatedModelScene.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/support/MeshFileWriter.h"
#include "tests/support/OneBodySimulatedController.h"
#include "tests/support/TestHeap.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace eSimulatedControllerContactsBenchNs
{
// Times contact handling at three depths: one controller fed made-up reports, the sweep calls made
// by hand on fifty spheres, and a whole world step over fifty spheres with full controllers. Both
// sphere scenes turn the same triangle soup into a mesh file, read it back through a temporary
// disc, and raise a ready flag only when every stage has worked; the benchmarks skip otherwise.
// Both also need the physics world to themselves, while the contact benchmark can borrow a running
// one. Each sphere scene restores its start state between steps, so every iteration begins with
// the same motion.
constexpr float kStep = 1.0f / 60.0f;

void BM_ContactRing(benchmark::State& state)
{
    constexpr int kContacts = 1000;
    // A world another benchmark keeps running serves as well.
    const bool own = !ePhysics::Get();
    if (own && !ePhysics::Initialize())
    {
        state.SkipWithError("no physics world");
        return;
    }
    ePhysics* world = ePhysics::Get();
    {
        // Everything in this block ends before the world is shut down below. The heap comes first
        // because the template and its config are allocated from its pool and have to be gone
        // before it.
        TestHeap heap(1u << 16);
        eBoxShape shape;
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_invMass = 0.5f;
        eRigidBodyState body;
        body.SetShape(&shape);
        body.m_flags = eRigidBodyState::kFlagSimulated;
        // The velocity is at right angles to the reports' normal (0, 0, -1): their dot product is
        // 0, so the body slides along the contact and neither approaches nor leaves.
        body.m_linearVelocity = mVec3(1, 0, 0);
        eDynamicModel model;
        body.m_pModel = &model;
        model.SetColliderStates(&body, 1);
        std::unique_ptr<eSimulatedControllerTemplate> simTemplate(
            cPoolNew<eSimulatedControllerTemplate>(&heap.pool, nullptr));
        auto* config = cPoolNew<eSimulatedControllerConfig>(&heap.pool, simTemplate.get());
        config->m_flags = eSimulatedControllerConfig::kFlagContactEvents;
        simTemplate->m_configs.InsertAt(0, config);
        std::vector<char> geoms(kContacts);
        {
            OneBodySimulatedController controller(&body, &model, simTemplate.get());
            float impulse = 1.0f;
            // The report points to this row and the row to the impulse, so both stay in place,
            // unchanged by the lambda, for all steps.
            eSolverRow row = {};
            row.m_pAccumulator = &impulse;
            eSimulatedController::ContactReport report{mVec3::Zero(), mVec3(0, 0, -1), 0.0f, 0.0f, 1.0f, nullptr,
                                                       {}, {}, nullptr, nullptr, &body, nullptr, &row, 1, false, 0};
            // The events are cleared first, so the events counter read after the loop covers the
            // last step alone and not a running sum.
            auto step = [&] {
                world->ClearContactEvents();
                for (char& g : geoms)
                {
                    // Each byte of the vector lends its address, giving 1,000 different geom
                    // identities without building any geom. No eGeom lies behind these pointers,
                    // so they may be compared but not read through.
                    report.otherGeom = reinterpret_cast<const eGeom*>(&g);
                    controller.AddContact(report);
                }
                controller.AnalyzeReportedContacts(kStep);
            };
            // Old enough to have begun.
            for (int i = 0; i < 6; ++i)
                step();
            // Six untimed steps have gone before, 6/60 = 0.1 s in all, so the timed steps meet
            // contacts that already exist and not new ones.
            for (auto _ : state)
                step();
            state.counters["contacts"] = controller.GetNumContacts();
            state.counters["events"] = world->GetNumContactEvents();
        }
        // The model was given the address of a local body. It is taken back once the controller
        // has gone and before the model itself is destroyed.
        model.SetColliderStates(nullptr, 0);
    }
    // Events left from the last step stem from the model and geom addresses that have just ended,
    // so they must not stay behind in a borrowed world.
    world->ClearContactEvents();
    if (own)
        ePhysics::Uninitialize();
    state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_ContactRing)->Unit(benchmark::kMicrosecond);

// The room: six grids of 2 m cells closing the cube [-8, 8]^3, facing in.
std::vector<MeshFile::Triangle> RoomSoup()
{
    std::vector<MeshFile::Triangle> soup;
    using Map = MeshFile::Vec (*)(float, float);
    // Each map takes grid coordinates from 0 to 16 onto one face by subtracting 8. The order of u
    // and v sets the winding: on the face z = -8, u runs along x and v along y, so u cross v is
    // +z, into the room; on z = 8 they are swapped, which gives -z. Swapping them in one map would
    // turn that wall outward.
    const Map faces[] = {
        [](float u, float v) { return MeshFile::Vec{u - 8, v - 8, -8}; },
        [](float u, float v) { return MeshFile::Vec{v - 8, u - 8, 8}; },
        [](float u, float v) { return MeshFile::Vec{-8, u - 8, v - 8}; },
        [](float u, float v) { return MeshFile::Vec{8, v - 8, u - 8}; },
        [](float u, float v) { return MeshFile::Vec{v - 8, -8, u - 8}; },
        [](float u, float v) { return MeshFile::Vec{u - 8, 8, v - 8}; },
    };
    for (Map face : faces)
        for (MeshFile::Triangle t : MeshFile::Grid(8, 2.0f))
        {
            // The corner's first two coordinates are passed by value before it is overwritten, so
            // mapping in place works. Corner (16, 0) on the face z = 8 becomes (-8, 8, 8).
            for (MeshFile::Vec& c : t.corners)
                c = face(c[0], c[1]);
            soup.push_back(t);
        }
    return soup;
}

// Room and spheres for the pass that calls the controllers directly, without a world step. Any
// early return in the constructor leaves ready false, while started tells the destructor whether
// there is a world of its own to stop.
class SphereRoom
{
public:
    static constexpr int kSpheres = 50;
    // In a step of 1/60 s this is 10 m, or 40 radii of a 0.25 sphere, so a test of the end
    // positions alone would miss most of the path.
    static constexpr float kSpeed = 600.0f;

    SphereRoom()
    {
        if (ePhysics::Get())
            return;
        // Set before the world is started, so that any later early return still reaches StopWorld
        // in the destructor. A world found running above leaves it false and is not touched.
        started = true;
        if (!world.StartWorld(game.factory, &game.pool))
            return;
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(RoomSoup(), 8));
        {
            // The disc exists only within this block, so the mesh has to be read completely and
            // the file closed before the block ends.
            BenchDisc disc("bench-continuous", "room.obj", w.Finish());
            cFile file;
            if (!file.Open("room.obj") || !roomMesh.Read(file, &game.pool))
                return;
            file.Close(false);
        }
        world.AddStatic(&roomMesh);
        ball.m_shapeRadius = 0.25f;
        ball.m_mass = 1.0f;
        ball.m_invMass = 1.0f;
        // A solid sphere's inertia is 2/5 m r^2 = 0.4 * 1 * 0.0625 = 0.025, and its inverse is 40
        // about every axis. Change it together with the radius or the mass.
        ball.m_invInertia = mVec3(40.0f, 40.0f, 40.0f);
        ball.ComputeMinAxis();

        // The fixed seed repeats the same scene in every run with the same standard library, which
        // keeps timings and hit counts comparable.
        std::mt19937 random(7);
        // Starts stay at least 2 m from the walls at 8, well over the radius, so no sphere begins
        // inside a wall.
        std::uniform_real_distribution<float> place(-6.0f, 6.0f), axis(-1.0f, 1.0f);
        for (int i = 0; i < kSpheres; ++i)
        {
            mVec3 start(place(random), place(random), place(random));
            mVec3 direction;
            // Normalize returns the length before scaling, so draws shorter than 0.1 are thrown
            // away; a vector near zero has no dependable direction.
            do
                direction = mVec3(axis(random), axis(random), axis(random));
            while (direction.Normalize() < 0.1f);
            mVec3 velocity;
            velocity.Scale(direction, kSpeed);
            CollisionQueryTest::DynamicEntry& e = world.AddDynamic(
                {{&ball, mOCS(start, mBasis::Identity()),
                  eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagHardSurface |
                      eRigidBodyState::kFlagReportContinuous | eRigidBodyState::kFlagNoStillSleep}});
            e.model.SetPrimaryRoom(&room);
            eRigidBodyState& body = e.bodies[0];
            body.m_linearVelocity = velocity;
            body.SetLastLocalToWorld(body.GetLocalToWorld());
            controllers.push_back(std::make_unique<OneBodySimulatedController>(&body, &e.model));
            body.InvalidatePairs();
            world.broadphase->CheckRigidBody(&body);
            mVec3 end = start;
            end.AddScaled(velocity, kStep);
            // Pushed once for each controller, in the same order, because Step matches the two
            // lists by index.
            starts.push_back({start, end, velocity});
        }
        ready = true;
    }
    ~SphereRoom()
    {
        if (!started || !ePhysics::Get())
            return;
        for (auto& c : controllers)
        {
            // The bodies are reached through the controllers, so they leave the broadphase and the
            // room before the controllers are cleared.
            world.broadphase->RemoveRigidBody(c->m_state.m_pRigidBody);
            c->m_state.m_pRigidBody->m_pModel->SetPrimaryRoom(nullptr);
        }
        controllers.clear();
        // Members are destroyed in reverse order, so the world object outlasts the room, the ball
        // and the mesh. It is stopped here, while the shapes it uses still exist.
        world.StopWorld();
    }
    SphereRoom(const SphereRoom&) = delete;
    SphereRoom& operator=(const SphereRoom&) = delete;

    bool IsReady() const { return ready; }
    // One step's continuous collision for every sphere; the hits found.
    int Step()
    {
        // The last frame and the current one are the two ends of the sweep. All spheres are set
        // before any is swept, so none meets another at the place where the previous call left it.
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            eRigidBodyState& body = *controllers[i]->m_state.m_pRigidBody;
            body.m_linearVelocity = starts[i].velocity;
            body.SetLastLocalToWorld(mOCS(starts[i].start, mBasis::Identity()));
            body.SetLocalToWorld(mOCS(starts[i].end, mBasis::Identity()), true);
        }
        int hits = 0;
        for (auto& c : controllers)
        {
            c->CheckContinuousCollision(kStep);
            hits += c->GetNumContinuousHits();
        }
        eConstraintSolver* solver = ePhysics::Get()->GetSolver();
        // Emptied before the new rows are made, or the rows of each iteration would pile up. This
        // pass generates rows but does not solve them.
        solver->Clear();
        for (auto& c : controllers)
            c->GenerateContinuousContacts(solver, kStep);
        for (auto& c : controllers)
            c->AnalyzeReportedContacts(kStep);
        return hits;
    }

private:
    struct Start
    {
        mVec3 start, end, velocity;
    };
    PooledFactory<cTestGame> game{"continuous bench", nullptr, 1 << 20};
    CollisionQueryWorld world;
    eMeshShape roomMesh;
    eSphereShape ball;
    eRoom room;
    std::vector<std::unique_ptr<OneBodySimulatedController>> controllers;
    std::vector<Start> starts;
    bool started = false;
    bool ready = false;
};

void BM_ContinuousCollisionPass(benchmark::State& state)
{
    SphereRoom scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("the scene could not be built (or another physics world runs)");
        return;
    }
    // An untimed first step keeps one-time costs out of the measurement. The hits reported are
    // those of the last step, not a total.
    int hits = scene.Step();
    for (auto _ : state)
        hits = scene.Step();
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * SphereRoom::kSpheres);
}
BENCHMARK(BM_ContinuousCollisionPass)->Unit(benchmark::kMicrosecond);

// The sphere room with the real controllers.
class ControlledSphereRoom : public SimulatedModelScene
{
public:
    static constexpr int kSpheres = 50;
    static constexpr float kSpeed = 600.0f;

    ControlledSphereRoom()
    {
        if (!started)
            return;
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(RoomSoup(), 8));
        {
            BenchDisc disc("bench-continuous-real", "room.obj", w.Finish());
            cFile file;
            if (!file.Open("room.obj") || !roomMesh.Read(file, &game.pool))
                return;
            file.Close(false);
        }
        AddStatic(&roomMesh);
        // One node with a sphere; the config never sleeps.
        const int node = AddNode("ball", 0, mVec3::Zero());
        auto* ball = new eSphereShape(&mesh);
        ball->m_shapeRadius = 0.25f;
        ball->m_mass = 1.0f;
        ball->m_invMass = 1.0f;
        ball->m_invInertia = mVec3(40.0f, 40.0f, 40.0f);
        ball->ComputeMinAxis();
        // The node, the collider and the config all carry this name, so change it in all three
        // places together.
        ball->m_name.SetText("ball");
        ball->m_nodeIndex = node;
        mesh.m_colliders.InsertAt(mesh.m_colliders.GetSize(), ball);
        AddConfig("ball", eSimulatedControllerConfig::kFlagNeverSleeps);
        Finish();
        modelTemplate.m_maxContactImpulse = -1.0f; // nothing breaks

        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-6.0f, 6.0f), axis(-1.0f, 1.0f);
        for (int i = 0; i < kSpheres; ++i)
        {
            eSimulatedController* sc = Start(NewModel());
            // Sphere keeps only state 0, so a controller with any other number of bodies ends the
            // setup with ready still false.
            if (!sc || sc->GetNumSubObjects() != 1)
                return;
            mVec3 direction;
            do
                direction = mVec3(axis(random), axis(random), axis(random));
            while (direction.Normalize() < 0.1f);
            // The start is drawn after the direction here, the reverse of SphereRoom. The same
            // seed therefore gives another layout, and the hit counts of the two benchmarks need
            // not agree.
            Sphere s{sc, sc->GetState(0)->m_pRigidBody, mVec3(place(random), place(random), place(random)),
                     mVec3::Zero()};
            s.velocity.Scale(direction, kSpeed);
            spheres.push_back(s);
        }
        Reset();
        ready = true;
    }

    // roomMesh belongs to this class and is destroyed before the base destructor runs, whereas
    // models belongs to the base. Without the clear, the models would outlive the mesh their pairs
    // refer to.
    ~ControlledSphereRoom() override
    {
        // The models and their pairs go before the room's mesh.
        models.clear();
    }
    ControlledSphereRoom(const ControlledSphereRoom&) = delete;
    ControlledSphereRoom& operator=(const ControlledSphereRoom&) = delete;

    bool IsReady() const { return ready; }
    // Every sphere back at its start, at full speed, without old hits.
    void Reset()
    {
        for (Sphere& s : spheres)
        {
            s.controller->RemoveContinuousHits(nullptr);
            const mOCS start(s.start, mBasis::Identity());
            // Both frames are set to the start, unlike in SphereRoom, where the end is set by
            // hand: here the world step itself moves the sphere by its velocity.
            s.body->SetLastLocalToWorld(start);
            s.body->SetLocalToWorld(start, true);
            s.body->m_linearVelocity = s.velocity;
            // A hit in the previous step can leave spin behind, which would make iterations
            // differ.
            s.body->m_angularVelocity = mVec3::Zero();
        }
    }
    // One sub-step; the hits kept for the next.
    int Step()
    {
        // The frame number is advanced here because the world is stepped directly. When it wraps
        // to 0 it goes on to 1, so no step runs as frame 0.
        if (++ePhysics::s_nPhysicsFrame == 0)
            ePhysics::s_nPhysicsFrame = 1;
        ePhysics::Get()->Step(kStep);
        int hits = 0;
        for (const Sphere& s : spheres)
            hits += s.controller->GetNumContinuousHits();
        return hits;
    }

private:
    struct Sphere
    {
        // Plain pointers into the models the base scene holds; they are of no use once models has
        // been cleared.
        eSimulatedController* controller;
        eRigidBodyState* body;
        mVec3 start, velocity;
    };
    eMeshShape roomMesh;
    std::vector<Sphere> spheres;
    bool ready = false;
};

void BM_ContinuousCollision(benchmark::State& state)
{
    if (ePhysics::Get())
    {
        state.SkipWithError("another physics world runs");
        return;
    }
    ControlledSphereRoom scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    // The constructor has already called Reset, so this untimed step starts from the proper state.
    // In the loop Reset is part of the measured time.
    int hits = scene.Step();
    for (auto _ : state)
    {
        scene.Reset();
        hits = scene.Step();
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * ControlledSphereRoom::kSpheres);
}
BENCHMARK(BM_ContinuousCollision)->Unit(benchmark::kMicrosecond);
} // namespace eSimulatedControllerContactsBenchNs
