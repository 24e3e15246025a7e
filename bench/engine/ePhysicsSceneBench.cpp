// Whole physics frames beside Bullet: one Update (two steps of 1/60 s, ten
// solver passes) of 1,000 unit boxes settling on a mesh floor, and of a
// ten-level square pyramid of 385 boxes standing on it. Our bodies are driven by the
// tests' controller double (each box a model and controller of its own,
// never sleeping); the peer is a btDiscreteDynamicsWorld with a
// btDbvtBroadphase and the sequential-impulse solver at ten iterations, the
// same gravity, masses, friction (0.5) and restitution (0.3), the floor a
// btBvhTriangleMeshShape of the same triangles, its boxes never deactivated;
// Bullet is built in single precision. Each scene sets the capacities it
// needs (the defaults are the console's budget). The ratio benchmarks step
// both worlds in every iteration and report ours/peer.
#include "bench/BenchDisc.h"
#include "bench/BenchRatio.h"
#include "core/cFile.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/physics/ePhysics.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/engine/physics/PhysicsSceneBodies.h"
#include "tests/support/MeshFileWriter.h"
#include "tests/support/TestStored.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace ePhysicsSceneBenchNs
{
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFriction = 0.5f;
constexpr float kRestitution = 0.3f;
constexpr float kBoxMass = 2.0f;

// A box of the scene: its centre and its turn about z (degrees).
struct Placement
{
    mVec3 centre;
    float turn;
};

// Our world and Bullet's, each with the floor and the boxes.
class SceneWorlds
{
public:
    // A floor of cells x cells square cells of the given size centred on the
    // origin, in tri-lists of 8.
    SceneWorlds(const std::vector<Placement>& boxes, int cells, float cell)
    {
        config.emplace();
        const int count = static_cast<int>(boxes.size());
        config->m_nPhysicsMemPoolBaseSize = 48 << 20;
        config->m_nMaxSolverRows = 64 * count + 1024;
        config->m_nMaxSolverBodies = 2 * count + 64;
        config->m_nMaxSolverIslands = 2 * count + 64;
        if (ePhysics::Get() || !world.StartWorld(game.factory, &game.pool))
            return;

        const std::vector<MeshFile::Triangle> soup = MeshFile::Grid(cells, cell);
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(soup, 8));
        {
            BenchDisc disc("bench-physics-scene", "floor.obj", w.Finish());
            cFile file;
            if (!file.Open("floor.obj") || !floor.Read(file, &game.pool))
                return;
            file.Close(false);
        }
        const float half = 0.5f * static_cast<float>(cells) * cell;
        world.AddStatic(&floor, mOCS(mVec3(-half, -half, 0.0f), mBasis::Identity()));
        cube.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        cube.m_mass = kBoxMass;
        cube.m_invMass = 1.0f / kBoxMass;
        cube.m_invInertia = mVec3(3.0f, 3.0f, 3.0f); // 1 / (m (1 + 1) / 12)
        bodies.emplace(world);

        peerWorld.setGravity(btVector3(0.0f, 0.0f, -ePhysics::Get()->GetGravity()));
        peerWorld.getSolverInfo().m_numIterations = ePhysics::kDefaultPasses;
        for (const MeshFile::Triangle& t : soup)
        {
            btVector3 c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = btVector3(t.corners[k][0] - half, t.corners[k][1] - half, t.corners[k][2]);
            peerTriangles.addTriangle(c[0], c[1], c[2], false);
        }
        peerFloorShape = std::make_unique<btBvhTriangleMeshShape>(&peerTriangles, true);
        peerFloor = std::make_unique<btRigidBody>(0.0f, nullptr, peerFloorShape.get());
        Material(*peerFloor);
        peerWorld.addRigidBody(peerFloor.get());
        btVector3 inertia;
        peerBox.calculateLocalInertia(kBoxMass, inertia);

        for (const Placement& p : boxes)
        {
            mBasis turn;
            turn.SetAxisAngle(mVec3::ZAxis(), p.turn);
            bodies->Add(&cube, mOCS(p.centre, turn));

            btTransform frame(btQuaternion(btVector3(0, 0, 1), p.turn * 0.017453293f),
                              btVector3(p.centre.x, p.centre.y, p.centre.z));
            peerStates.push_back(std::make_unique<btDefaultMotionState>(frame));
            auto body = std::make_unique<btRigidBody>(kBoxMass, peerStates.back().get(), &peerBox, inertia);
            Material(*body);
            body->setActivationState(DISABLE_DEACTIVATION);
            peerWorld.addRigidBody(body.get());
            peerBodies.push_back(std::move(body));
        }
        ready = true;
    }
    ~SceneWorlds()
    {
        for (auto& body : peerBodies)
            peerWorld.removeRigidBody(body.get());
        if (peerFloor)
            peerWorld.removeRigidBody(peerFloor.get());
        if (ePhysics::Get() && bodies)
        {
            bodies.reset();
            world.StopWorld();
        }
    }
    SceneWorlds(const SceneWorlds&) = delete;
    SceneWorlds& operator=(const SceneWorlds&) = delete;

    bool IsReady() const { return ready; }
    void Ours() { ePhysics::Get()->Update(cTimeValue(20)); }
    void Peer()
    {
        // Two fixed steps, as our frame's two sub-steps.
        peerWorld.stepSimulation(kStep, 0);
        peerWorld.stepSimulation(kStep, 0);
    }
    // The mean height of the boxes (a check that both stand on the floor).
    float OurMeanHeight() const
    {
        float sum = 0.0f;
        for (int i = 0; i < bodies->Count(); ++i)
            sum += bodies->Body(i).GetPosition().z;
        return sum / static_cast<float>(bodies->Count());
    }
    float PeerMeanHeight() const
    {
        float sum = 0.0f;
        for (const auto& body : peerBodies)
            sum += body->getCenterOfMassPosition().z();
        return sum / static_cast<float>(peerBodies.size());
    }

private:
    // Bullet multiplies the two bodies' coefficients.
    static void Material(btRigidBody& body)
    {
        body.setFriction(std::sqrt(kFriction));
        body.setRestitution(std::sqrt(kRestitution));
    }

    std::optional<eConfigBase> config;
    PooledFactory<cTestGame> game{"physics scene bench", nullptr, 1 << 20};
    CollisionQueryWorld world;
    eMeshShape floor;
    eBoxShape cube;
    std::optional<PhysicsSceneBodies> bodies;
    bool ready = false;

    btDefaultCollisionConfiguration peerConfiguration;
    btCollisionDispatcher peerDispatcher{&peerConfiguration};
    btDbvtBroadphase peerBroadphase;
    btSequentialImpulseConstraintSolver peerSolver;
    btDiscreteDynamicsWorld peerWorld{&peerDispatcher, &peerBroadphase, &peerSolver, &peerConfiguration};
    btTriangleMesh peerTriangles;
    std::unique_ptr<btBvhTriangleMeshShape> peerFloorShape;
    std::unique_ptr<btRigidBody> peerFloor;
    btBoxShape peerBox{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> peerStates;
    std::vector<std::unique_ptr<btRigidBody>> peerBodies;
};

// 1,000 boxes in two layers of 25 x 20, 1.25 apart, every other one turned;
// the lower layer dropped 10 cm onto the floor, the upper 20 cm onto it.
std::vector<Placement> SettlingBoxes()
{
    std::vector<Placement> boxes;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 20; ++j)
                boxes.push_back({mVec3((static_cast<float>(i) - 12.0f) * 1.25f, (static_cast<float>(j) - 9.5f) * 1.25f,
                                       layer == 0 ? 0.6f : 1.8f),
                                 (i + j + layer) % 2 ? 15.0f : 0.0f});
    return boxes;
}

std::vector<Placement> Pyramid()
{
    std::vector<Placement> boxes;
    for (const mVec3& c : PyramidCentres(10, 0.02f))
        boxes.push_back({c, 0.0f});
    return boxes;
}

// Frames stepped before timing: the settling boxes have landed, the pyramid
// has taken up its contacts.
constexpr int kWarmUpFrames = 15;

// One frame per iteration of ours (argument 0) or the peer's (1).
void RunSide(benchmark::State& state, const std::vector<Placement>& boxes, int cells)
{
    SceneWorlds scene(boxes, cells, 2.0f);
    if (!scene.IsReady())
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const bool peer = state.range(0) != 0;
    for (int i = 0; i < kWarmUpFrames; ++i)
        peer ? scene.Peer() : scene.Ours();
    for (auto _ : state)
        peer ? scene.Peer() : scene.Ours();
    state.counters["mean z"] = peer ? scene.PeerMeanHeight() : scene.OurMeanHeight();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}

// Both in every iteration, with the ratio of their times.
void RunRatio(benchmark::State& state, const std::vector<Placement>& boxes, int cells)
{
    SceneWorlds scene(boxes, cells, 2.0f);
    if (!scene.IsReady())
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        scene.Ours();
        scene.Peer();
    }
    TimeBesidePeer(
        state, [] {}, [&] { scene.Ours(); }, [&] { scene.Peer(); });
}

void BM_UpdateSettlingBoxes(benchmark::State& state)
{
    RunSide(state, SettlingBoxes(), 20);
}
BENCHMARK(BM_UpdateSettlingBoxes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UpdateSettlingBoxesRatio(benchmark::State& state)
{
    RunRatio(state, SettlingBoxes(), 20);
}
BENCHMARK(BM_UpdateSettlingBoxesRatio)->Unit(benchmark::kMicrosecond);

void BM_UpdatePyramid(benchmark::State& state)
{
    RunSide(state, Pyramid(), 8);
}
BENCHMARK(BM_UpdatePyramid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UpdatePyramidRatio(benchmark::State& state)
{
    RunRatio(state, Pyramid(), 8);
}
BENCHMARK(BM_UpdatePyramidRatio)->Unit(benchmark::kMicrosecond);
} // namespace ePhysicsSceneBenchNs
