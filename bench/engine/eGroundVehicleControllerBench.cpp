// BM_GroundVehicleStep: 20 ground vehicles (a 400 kg box of 2 x 3 x 0.5 m on
// four ray-cast supports of radius 0.25 and travel 0.5 up and down, each
// the one body of a model driven by its own activated ground vehicle
// controller, never sleeping) parked on a triangle-mesh terrain (24 x 24 m
// of 1 m cells, 1,152 triangles, level). Each has four powered supports,
// the front pair steerable, and is held by its brakes while it holds its
// heading, pitch and roll. Per iteration one whole sub-step of the physics
// world: the ground cast of every vehicle (one box cull and four rays
// against its candidates), steering, brake forces, damping and the
// attitude hold, the suspension and traction rows (four rows a support),
// the solve, the wheels' spin and the integration. Items: vehicles.
//
// BM_GroundVehicleCastAndRows: the same parked vehicles; per iteration only
// the controller's own work of a sub-step for each of them, the ground cast
// and its rows (suspension and traction: sixteen rows a vehicle) on the
// world's solver, emptied first. Items: vehicles.
//
// BM_GroundVehicleStepBullet: for reference only, the same terrain as a
// btBvhTriangleMeshShape and 20 btRaycastVehicle chassis of the same box and
// mass on four wheels at the same points, in a btDiscreteDynamicsWorld
// (btDbvtBroadphase, sequential-impulse solver at ten iterations), one fixed
// step of 1/60 s per iteration. Bullet's vehicle solves its own wheel
// friction inside its action; ours feeds the world's solver with its
// traction rows, so the two split the same work differently. Bullet is
// built in single precision.
#include "bench/BenchDisc.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "tests/engine/controller/GroundVehicleScene.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <vector>

namespace eGroundVehicleControllerBenchNs
{
constexpr int kVehicles = 20;
constexpr int kCells = 24;
constexpr float kMass = 400.0f;

// The terrain's triangles, centred on the origin, facing up: level.
float TerrainHeight(float, float)
{
    return 0.0f;
}

std::vector<MeshFile::Triangle> Terrain()
{
    std::vector<MeshFile::Triangle> soup;
    const float h = 0.5f * kCells;
    const auto at = [](float x, float y) { return MeshFile::Vec{x, y, TerrainHeight(x, y)}; };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
        {
            const float x = static_cast<float>(i) - h, y = static_cast<float>(j) - h;
            soup.push_back({{at(x, y), at(x + 1, y), at(x + 1, y + 1)}});
            soup.push_back({{at(x, y), at(x + 1, y + 1), at(x, y + 1)}});
        }
    return soup;
}

// Where vehicle v is parked: a grid of 5 x 4, 4 m apart.
mVec3 Parking(int v)
{
    const float x = -8.0f + 4.0f * static_cast<float>(v % 5);
    const float y = -6.0f + 4.0f * static_cast<float>(v / 5);
    return mVec3(x, y, TerrainHeight(x, y) + 0.55f);
}

class ParkScene : public GroundVehicleScene
{
public:
    ParkScene()
    {
        if (!started)
            return;
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) {
            disc.Write(name.c_str(), bytes);
        };
        if (!AddMesh(Terrain()))
            return;
        Body(kMass);
        Corners();
        eGroundVehicleControllerConfig& config = AddGroundConfig({"fl", "fr", "rl", "rr"});
        for (int i = 0; i < config.m_supports.GetSize(); ++i)
        {
            config.m_supports[i]->m_compressedLoad = 200.0f;
            config.m_supports[i]->m_flags =
                eGroundVehicleSupportConfig::kPowered | (i < 2 ? eGroundVehicleSupportConfig::kSteerable : 0u);
        }
        for (int v = 0; v < kVehicles; ++v)
        {
            eGroundVehicleController* c = NewVehicle(Parking(v));
            if (!c)
                return;
            c->m_driveFlags = eGroundVehicleController::kDriveHoldHeading | eGroundVehicleController::kDriveHoldPitch |
                              eGroundVehicleController::kDriveHoldRoll | eGroundVehicleController::kDriveBraking;
            vehicles.push_back(c);
        }
        ready = true;
    }
    int Grounded() const
    {
        int n = 0;
        for (const eGroundVehicleController* c : vehicles)
            n += c->m_anyGrounded ? 1 : 0;
        return n;
    }
    BenchDisc disc{"ground-vehicle-bench", "placeholder.bin", {}};
    bool ready = false;
    std::vector<eGroundVehicleController*> vehicles;
};

void BM_GroundVehicleStep(benchmark::State& state)
{
    ParkScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    for (int s = 0; s < 60; ++s)
        GroundVehicleScene::Step();
    for (auto _ : state)
        GroundVehicleScene::Step();
    if (scene.Grounded() < kVehicles)
        state.SkipWithError("a vehicle lost its ground");
    state.SetItemsProcessed(state.iterations() * kVehicles);
    state.counters["us_per_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kVehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundVehicleStep)->Unit(benchmark::kMicrosecond);

void BM_GroundVehicleCastAndRows(benchmark::State& state)
{
    ParkScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    for (int s = 0; s < 60; ++s)
        GroundVehicleScene::Step();
    eConstraintSolver* solver = ePhysics::Get()->GetSolver();
    for (auto _ : state)
    {
        solver->Clear();
        for (eGroundVehicleController* c : scene.vehicles)
        {
            c->GenerateExtraContacts(GroundVehicleScene::kDt);
            c->AddConstraints(solver, GroundVehicleScene::kDt);
        }
    }
    const int rows = solver->GetNumVelocityRows();
    solver->Clear();
    if (scene.Grounded() < kVehicles || rows != 4 * 4 * kVehicles)
        state.SkipWithError("a vehicle lost its ground");
    state.SetItemsProcessed(state.iterations() * kVehicles);
    state.counters["us_per_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kVehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundVehicleCastAndRows)->Unit(benchmark::kMicrosecond);

class BulletPark
{
public:
    BulletPark()
    {
        world.setGravity(btVector3(0.0f, 0.0f, -9.8f));
        world.getSolverInfo().m_numIterations = 10;
        for (const MeshFile::Triangle& t : Terrain())
        {
            btVector3 c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = btVector3(t.corners[k][0], t.corners[k][1], t.corners[k][2]);
            triangles.addTriangle(c[0], c[1], c[2], false);
        }
        terrainShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        terrain = std::make_unique<btRigidBody>(0.0f, nullptr, terrainShape.get());
        world.addRigidBody(terrain.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);

        btVector3 inertia;
        chassisShape.calculateLocalInertia(kMass, inertia);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 20.0f;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_maxSuspensionTravelCm = 100.0f;
        tuning.m_frictionSlip = 1000.0f;
        for (int v = 0; v < kVehicles; ++v)
        {
            const mVec3 p = Parking(v);
            states.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            auto chassis = std::make_unique<btRigidBody>(kMass, states.back().get(), &chassisShape, inertia);
            chassis->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(chassis.get());
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
            vehicle->setCoordinateSystem(0, 2, 1);
            const float x = GroundVehicleScene::kCornerX, y = GroundVehicleScene::kCornerY;
            const float z = -GroundVehicleScene::kHalfZ;
            for (const btVector3& at : {btVector3(-x, y, z), btVector3(x, y, z), btVector3(-x, -y, z), btVector3(x, -y, z)})
                vehicle->addWheel(at, btVector3(0, 0, -1), btVector3(1, 0, 0), 0.5f, 0.25f, tuning, at.y() > 0.0f);
            world.addVehicle(vehicle.get());
            chassisBodies.push_back(std::move(chassis));
            vehicles.push_back(std::move(vehicle));
        }
    }
    ~BulletPark()
    {
        for (auto& v : vehicles)
            world.removeVehicle(v.get());
        for (auto& b : chassisBodies)
            world.removeRigidBody(b.get());
        world.removeRigidBody(terrain.get());
    }
    BulletPark(const BulletPark&) = delete;
    BulletPark& operator=(const BulletPark&) = delete;

    void Step() { world.stepSimulation(1.0f / 60.0f, 0); }
    int Grounded() const
    {
        int n = 0;
        for (const auto& v : vehicles)
            n += v->getWheelInfo(0).m_raycastInfo.m_isInContact ? 1 : 0;
        return n;
    }

private:
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> terrainShape;
    std::unique_ptr<btRigidBody> terrain;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    btBoxShape chassisShape{btVector3(GroundVehicleScene::kHalfX, GroundVehicleScene::kHalfY,
                                      GroundVehicleScene::kHalfZ)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> chassisBodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

void BM_GroundVehicleStepBullet(benchmark::State& state)
{
    BulletPark park;
    for (int s = 0; s < 60; ++s)
        park.Step();
    for (auto _ : state)
        park.Step();
    if (park.Grounded() < kVehicles)
        state.SkipWithError("a vehicle lost its ground");
    state.SetItemsProcessed(state.iterations() * kVehicles);
    state.counters["us_per_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kVehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GroundVehicleStepBullet)->Unit(benchmark::kMicrosecond);
} // namespace eGroundVehicleControllerBenchNs
