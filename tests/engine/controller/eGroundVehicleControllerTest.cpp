// Ground vehicle controllers of real models in the real physics world on
// static triangle meshes: building the supports, the ground cast, the
// suspension rows, contacts going away, shape changes, following the pose,
// and the lifetime answers.
#include "core/cObject.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eFixedJoint.h"
#include "engine/physics/eSolverRow.h"
#include "tests/engine/controller/GroundVehicleScene.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace eGroundVehicleControllerTest
{
using GVC = eGroundVehicleController;
using S = eGroundVehicleSupport;
using SC = eGroundVehicleSupportConfig;
constexpr float kTol = 1e-4f;
constexpr float kG = 9.8f;

class GroundVehicleTest : public GroundVehicleScene, public ::testing::Test
{
protected:
    GroundVehicleTest()
    {
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); };
    }

    // A level floor 16 m square at height 0, centred on the origin.
    eStaticModel* Floor16() { return Floor(-8.0f, -8.0f, 8); }
    // The body (mass 400) with the four corner supports of config 0.
    eGroundVehicleControllerConfig& FourWheels(bool neverSleeps = true)
    {
        Body(400.0f);
        Corners();
        return AddGroundConfig({"fl", "fr", "rl", "rr"}, neverSleeps);
    }
    // The ground cast and suspension rows of one sub-step on the world's
    // solver, emptied first.
    static eConstraintSolver* CastAndRows(GVC* c, float dt = kDt)
    {
        eConstraintSolver* solver = ePhysics::Get()->GetSolver();
        solver->Clear();
        c->GenerateExtraContacts(dt);
        c->AddConstraints(solver, dt);
        return solver;
    }
    // The damping row chained to a suspension row.
    static const eSolverRow* DampingRow(const eSolverRow* spring) { return spring + 1; }

    TempDisc disc;
};

// Building the supports: one per config with a node, frames relative to the
// body, side and front bits, counts, track width and the defaults of a
// support whose node is missing.
TEST_F(GroundVehicleTest, SupportsAreBuiltFromTheConfig)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = FourWheels();
    config.m_supports[0]->m_flags = SC::kPowered | SC::kSteerable;
    config.m_supports[1]->m_flags = SC::kPowered | SC::kSteerable;
    config.m_supports[2]->m_brakeStrength = 0.0f;
    Support(config, "nowhere", SC::kPowered);
    Attach("wheel_on_side", mVec3(0.5f, 0.0f, 0.0f), mVec3(0.25f, 0.0f, 0.0f));
    Support(config, "wheel_on_side");

    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetNumSupports(), 6);
    EXPECT_EQ(c->GetSupport(6), nullptr);
    EXPECT_EQ(c->GetSupport(-1), nullptr);
    EXPECT_EQ(c->m_numPowered, 2);  // the missing node counts nowhere
    EXPECT_EQ(c->m_numBraking, 4);  // rl cannot brake
    EXPECT_TRUE(c->m_anySteerable);
    EXPECT_FLOAT_EQ(c->m_trackWidth, 2.0f * kCornerX);

    const struct
    {
        int index;
        mVec3 at;
        uint8_t sideBits;
    } cases[] = {
        {0, mVec3(-kCornerX, kCornerY, -kHalfZ), S::kFlagFront},
        {1, mVec3(kCornerX, kCornerY, -kHalfZ), S::kFlagFront | S::kFlagRightSide},
        {2, mVec3(-kCornerX, -kCornerY, -kHalfZ), 0},
        {3, mVec3(kCornerX, -kCornerY, -kHalfZ), S::kFlagRightSide},
        {5, mVec3(0.5f, 0.0f, 0.0f), S::kFlagRightSide},
    };
    for (const auto& k : cases)
    {
        const S* s = c->GetSupport(k.index);
        ASSERT_NE(s, nullptr) << k.index;
        EXPECT_TRUE(s->m_restFrame.position.ApproxEqual(k.at, kTol)) << k.index;
        EXPECT_TRUE(s->m_restFrame.basis.up.ApproxEqual(mVec3(0, 0, 1), kTol)) << k.index;
        EXPECT_EQ(s->m_flags, k.sideBits) << k.index;
        EXPECT_FLOAT_EQ(s->m_position, -0.5f) << k.index;
        EXPECT_GT(s->m_wheelNode, s->m_attachNode) << k.index;
    }
    // The attachment seen from its wheel node (the wheel hangs 0.25 to the
    // right of it).
    EXPECT_TRUE(c->GetSupport(5)->m_attachInWheel.position.ApproxEqual(mVec3(-0.25f, 0, 0), kTol));
    const S* missing = c->GetSupport(4);
    EXPECT_EQ(missing->m_attachNode, -1);
    EXPECT_EQ(missing->m_position, 0.0f);
    EXPECT_TRUE(missing->m_restFrame == mOCS::Identity());
}

// The track width spans the supports' x, from the body's origin when they
// all lie on one side; a config of more than kMaxSupports supports builds
// only that many and the config keeps the rest.
TEST_F(GroundVehicleTest, TrackWidthAndTheSupportLimit)
{
    ASSERT_TRUE(started);
    Body(400.0f);
    Corners();
    Attach("m1", mVec3(0.5f, 0.5f, -kHalfZ));
    Attach("m2", mVec3(0.5f, -0.5f, -kHalfZ));
    AddGroundConfig({"fl", "fr", "rl", "rr"});
    AddGroundConfig({"m1", "m2"});
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back(i % 2 ? "m1" : "fl");
    eGroundVehicleControllerConfig& twenty = AddGroundConfig(many);
    ASSERT_NE(Floor16(), nullptr);

    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 0.5f));
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->m_trackWidth, 1.6f);
    ASSERT_TRUE(c->ChangeShape(1, mVec3::Zero(), false));
    EXPECT_EQ(c->GetNumSupports(), 2);
    EXPECT_FLOAT_EQ(c->m_trackWidth, 0.5f);

    ASSERT_TRUE(c->ChangeShape(2, mVec3::Zero(), false));
    EXPECT_EQ(twenty.m_supports.GetSize(), 20);
    ASSERT_EQ(c->GetNumSupports(), GVC::kMaxSupports);
    EXPECT_EQ(c->GetSupport(GVC::kMaxSupports), nullptr);
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 0.5f));
    CastAndRows(c);
    for (int i = 0; i < c->GetNumSupports(); ++i)
        EXPECT_TRUE(c->GetSupport(i)->IsGrounded()) << i;
}

// The ray of a support with the default travels and radius runs from 0.75
// above to 0.75 below the attachment point; the position found is the
// wheel centre's height above it (-0.5 at the far end, 1.0 at the start).
TEST_F(GroundVehicleTest, RayCastPositions)
{
    ASSERT_TRUE(started);
    FourWheels();
    ASSERT_NE(Floor16(), nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 2.0f));
    ASSERT_NE(c, nullptr);
    const struct
    {
        float floorBelowAttachment; // negative: above it
        bool grounded;
        float position;
    } cases[] = {
        {0.25f, true, 0.0f},    // the wheel rests on the floor
        {0.7499f, true, -0.4999f}, // the far end of the ray
        {0.7501f, false, -0.5f},
        {-0.7499f, true, 0.9999f}, // the start of the ray
        {-0.7501f, false, -0.5f},
        {0.0f, true, 0.25f},
    };
    for (const auto& k : cases)
    {
        // The attachment points lie kHalfZ below the body's centre.
        GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, k.floorBelowAttachment + kHalfZ));
        c->m_averageGroundNormal = mVec3(9, 9, 9);
        c->GenerateExtraContacts(kDt);
        EXPECT_EQ(c->m_anyGrounded, k.grounded) << k.floorBelowAttachment;
        for (int i = 0; i < 4; ++i)
        {
            const S* s = c->GetSupport(i);
            EXPECT_EQ(s->IsGrounded(), k.grounded) << k.floorBelowAttachment;
            EXPECT_NEAR(s->m_groundPosition, k.position, 2e-4f) << k.floorBelowAttachment;
            if (!k.grounded)
                continue;
            EXPECT_NEAR(s->m_contactPoint.z, 0.0f, kTol);
            EXPECT_TRUE(s->m_groundNormal.ApproxEqual(mVec3(0, 0, 1), kTol));
            EXPECT_NE(s->m_pHitGeom, nullptr);
            EXPECT_EQ(s->m_pHitBody, nullptr); // static ground
        }
        // Found ground averages the normals; none found keeps the last.
        EXPECT_TRUE(c->m_averageGroundNormal.ApproxEqual(k.grounded ? mVec3(0, 0, 1) : mVec3(0, 0, 0), kTol))
            << k.floorBelowAttachment;
    }
    // Nothing at all in the cull box: no support grounded, the average
    // normal kept.
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 5.0f));
    c->m_averageGroundNormal = mVec3(0, 1, 0);
    c->GenerateExtraContacts(kDt);
    EXPECT_FALSE(c->m_anyGrounded);
    EXPECT_TRUE(c->m_averageGroundNormal.ApproxEqual(mVec3(0, 1, 0), kTol));
}

// A sphere-cast support finds the ground with its sphere, less the contact
// offset, and touches it a radius below the sphere's centre; a sphere that
// meets a face turned toward its axle (closer than 60 degrees) is replaced
// by the ray, which passes the face and finds the floor under it.
TEST_F(GroundVehicleTest, SphereCastAndItsRayFallback)
{
    ASSERT_TRUE(started);
    Body(400.0f);
    Attach("w", mVec3(0.0f, 0.0f, -kHalfZ));
    eGroundVehicleControllerConfig& config = AddGroundConfig({"w"});
    config.m_supports[0]->m_flags = SC::kSphereCast;
    config.m_sphereContactOffset = 0.1f;
    // Floor at 0 under x < 2; from x = 2 on a ramp rising toward +x from
    // height 0 with a slope of 20 degrees, from x = 6 one of 50 degrees.
    std::vector<MeshFile::Triangle> soup;
    Square(&soup, -2.0f, 0.0f, 4.0f, 0.0f);
    Square(&soup, 9.0f, 0.0f, 4.0f, 0.0f);
    const auto ramp = [&](float x0, float degrees) {
        const float t = std::tan(degrees * 0.017453292f);
        const MeshFile::Vec a{x0, -1, 0}, b{x0 + 1, -1, t}, cc{x0 + 1, 1, t}, d{x0, 1, 0};
        soup.push_back({{a, b, cc}});
        soup.push_back({{a, cc, d}});
    };
    ramp(2.0f, 20.0f);
    ramp(6.0f, 50.0f);
    ASSERT_NE(AddMesh(soup), nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 2.0f));
    ASSERT_NE(c, nullptr);
    const S* s = c->GetSupport(0);

    // Level floor 0.35 below the attachment: the sphere's centre stops 0.25
    // above it, 0.1 below the attachment point.
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 0.35f + kHalfZ));
    c->GenerateExtraContacts(kDt);
    ASSERT_TRUE(s->IsGrounded());
    EXPECT_NEAR(s->m_groundPosition, -0.1f - 0.1f, 1e-3f);
    EXPECT_TRUE(s->m_contactPoint.ApproxEqual(mVec3(0, 0, 0), 1e-3f));

    const struct
    {
        float x;
        float attachmentHeight;
        bool sphere; // the sphere's hit is used
    } cases[] = {
        // Over the gentle ramp (its surface 0.18 below): the sphere meets
        // it with its centre at 0.448, a travel of 0.552.
        {2.5f, 0.5f, true},
        // Just short of the steep ramp: the sphere meets its foot from the
        // side before the floor; the ray passes it to the floor, 1.1 down.
        {5.95f, 0.35f, false},
    };
    for (const auto& k : cases)
    {
        GroundVehicleScene::Place(c, mVec3(k.x, 0.0f, k.attachmentHeight + kHalfZ));
        c->GenerateExtraContacts(kDt);
        ASSERT_TRUE(s->IsGrounded()) << k.x;
        if (k.sphere)
        {
            EXPECT_TRUE(s->m_groundNormal.ApproxEqual(mVec3(-0.34202f, 0.0f, 0.93969f), 1e-3f)) << k.x;
            EXPECT_NEAR(s->m_groundPosition, 0.5f - 0.552f - 0.1f, 2e-3f) << k.x;
            // A radius below the centre, on the ramp.
            EXPECT_NEAR(s->m_contactPoint.x, k.x + 0.25f * 0.34202f, 2e-3f) << k.x;
            EXPECT_NEAR(s->m_contactPoint.z, (s->m_contactPoint.x - 2.0f) * 0.36397f, 2e-3f) << k.x;
        }
        else
        {
            // The ray: straight down onto the floor, no offset, no radius.
            EXPECT_TRUE(s->m_groundNormal.ApproxEqual(mVec3(0, 0, 1), kTol)) << k.x;
            EXPECT_TRUE(s->m_contactPoint.ApproxEqual(mVec3(k.x, 0, 0), 1e-3f)) << k.x;
            EXPECT_NEAR(s->m_groundPosition, 0.5f + 0.5f - 1.1f, 1e-3f) << k.x;
        }
    }
}

// The suspension rows: the spring pushes with the force of its position
// (300 x g x gravity scale at the attachment point with the default loads),
// toward a separation of 5.0; the damping row brakes a compression with a
// positive impulse and an extension with a negative one no larger than the
// spring's. Empty or inverted travel takes the compressed load.
TEST_F(GroundVehicleTest, SuspensionRows)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = FourWheels();
    Attach("short", mVec3(0.0f, 0.0f, -kHalfZ - 0.1f));
    SC* flat = Support(config, "short");
    flat->m_upTravel = 0.0f;
    flat->m_downTravel = 0.0f;
    ground->m_gravityScale = 0.5f;
    ASSERT_NE(Floor16(), nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 0.25f + kHalfZ));
    ASSERT_NE(c, nullptr);
    const float gs = 0.5f;

    // At rest height (position 0) from full extension: compressing.
    eConstraintSolver* solver = CastAndRows(c);
    const S* s = c->GetSupport(0);
    ASSERT_TRUE(s->IsGrounded());
    EXPECT_NEAR(s->m_position, 0.0f, kTol);
    const eSolverRow* spring = s->m_pSuspensionRow;
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->GetMode(), eSolverRow::kModePositiveLimit);
    EXPECT_NEAR(spring->m_limit, 300.0f * kG * gs * kDt, 1e-3f);
    EXPECT_FLOAT_EQ(spring->m_target, GVC::kSuspensionSeparationSpeed);
    EXPECT_TRUE(spring->m_axis.ApproxEqual(mVec3(0, 0, 1), kTol));
    const eSolverRow* damp = DampingRow(spring);
    EXPECT_EQ(damp->m_pTiedRows, spring);
    EXPECT_EQ(damp->GetMode(), eSolverRow::kModePositiveLimit);
    EXPECT_FLOAT_EQ(damp->m_target, 0.0f);
    // Frest x damping x speed x dt, the speed 0.5 / dt.
    EXPECT_NEAR(damp->m_limit, 300.0f * kG * gs * 0.7f * 0.5f, 1e-2f);
    // The support with no travel: the compressed load's force, finite.
    const S* stiff = c->GetSupport(4);
    ASSERT_TRUE(stiff->IsGrounded());
    ASSERT_NE(stiff->m_pSuspensionRow, nullptr);
    EXPECT_NEAR(stiff->m_pSuspensionRow->m_limit, 600.0f * kG * gs * kDt, 1e-3f);
    EXPECT_TRUE(std::isfinite(DampingRow(stiff->m_pSuspensionRow)->m_limit));

    // Lifted 0.45: extending fast; the damping is held to the spring's
    // impulse, F(-0.45) x dt.
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 0.70f + kHalfZ));
    solver = CastAndRows(c);
    ASSERT_TRUE(s->IsGrounded());
    EXPECT_NEAR(s->m_position, -0.45f, 1e-3f);
    spring = s->m_pSuspensionRow;
    ASSERT_NE(spring, nullptr);
    EXPECT_NEAR(spring->m_limit, 600.0f * 0.05f * kG * gs * kDt, 1e-2f);
    damp = DampingRow(spring);
    EXPECT_EQ(damp->GetMode(), eSolverRow::kModeNegativeLimit);
    EXPECT_NEAR(damp->m_limit, spring->m_limit, 1e-6f);

    // Extending slowly: the plain damping impulse, below the spring's.
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 0.701f + kHalfZ));
    CastAndRows(c);
    damp = DampingRow(s->m_pSuspensionRow);
    EXPECT_EQ(damp->GetMode(), eSolverRow::kModeNegativeLimit);
    EXPECT_NEAR(damp->m_limit, 300.0f * kG * gs * 0.7f * 0.001f, 2e-2f);
    EXPECT_LT(damp->m_limit, s->m_pSuspensionRow->m_limit);

    // Out of reach: not grounded, no row, and the position falls to full
    // extension.
    GroundVehicleScene::Place(c, mVec3(0.0f, 0.0f, 3.0f));
    solver = CastAndRows(c);
    EXPECT_EQ(s->m_pSuspensionRow, nullptr);
    EXPECT_FLOAT_EQ(s->m_position, -0.5f);
    EXPECT_EQ(solver->GetNumVelocityRows(), 0);
    solver->Clear();
}

// The suspension holds the body on the ground of another model too: the
// hit body is that model's collider, and the rows wake its controller.
TEST_F(GroundVehicleTest, GroundOfAnotherModelWakesIt)
{
    ASSERT_TRUE(started);
    FourWheels(false);
    ASSERT_NE(Floor16(), nullptr);
    GVC* below = NewVehicle(mVec3(0.0f, 0.0f, kHalfZ));
    ASSERT_NE(below, nullptr);
    below->ForceSleepState(true, false);
    ASSERT_TRUE(below->IsSleeping());
    // Above it, the supports 0.25 over its top face.
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 2.0f * kHalfZ + 0.25f + kHalfZ));
    ASSERT_NE(c, nullptr);
    eConstraintSolver* solver = CastAndRows(c);
    const S* s = c->GetSupport(0);
    ASSERT_TRUE(s->IsGrounded());
    EXPECT_EQ(s->m_pHitGeom, below->GetModel());
    EXPECT_EQ(s->m_pHitBody, below->GetVehicleBody());
    EXPECT_NE(s->m_pSuspensionRow, nullptr);
    EXPECT_FALSE(below->IsSleeping());
    solver->Clear();
}

// A four-support vehicle dropped on a mesh floor comes to rest where each
// spring carries its share of the weight: with loads 0 and 200 over equal
// travels, a quarter of 400 rests at position 0, the wheel centre at the
// attachment point, a radius above the floor.
TEST_F(GroundVehicleTest, DroppedVehicleSettlesAtItsRestHeight)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = FourWheels();
    for (int i = 0; i < 4; ++i)
        config.m_supports[i]->m_compressedLoad = 200.0f;
    ASSERT_NE(Floor16(), nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 1.2f));
    ASSERT_NE(c, nullptr);
    const float rest = 0.25f + kHalfZ;
    float lowest = 10.0f;
    for (int i = 0; i < 300; ++i)
    {
        Step();
        lowest = std::min(lowest, c->GetVehicleBody()->GetPosition().z);
    }
    const eRigidBodyState* body = c->GetVehicleBody();
    EXPECT_NEAR(body->GetPosition().z, rest, 0.01f);
    EXPECT_NEAR(body->GetPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(body->GetPosition().y, 0.0f, 0.01f);
    EXPECT_LT(body->m_linearVelocity.Length(), 0.02f);
    EXPECT_LT(body->m_angularVelocity.Length(), 0.02f);
    EXPECT_TRUE(body->GetLocalToWorld().basis.up.ApproxEqual(mVec3(0, 0, 1), 1e-3f));
    // It sank below the rest height on landing, but never onto the floor.
    EXPECT_LT(lowest, rest - 0.01f);
    EXPECT_GT(lowest, kHalfZ);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(c->GetSupport(i)->IsGrounded()) << i;
        EXPECT_NEAR(c->GetSupport(i)->m_position, 0.0f, 0.02f) << i;
    }
    EXPECT_TRUE(c->m_anyGrounded);
    EXPECT_TRUE(c->m_averageGroundNormal.ApproxEqual(mVec3(0, 0, 1), kTol));
}

// The model's joints get no rows from a ground vehicle: its AddConstraints
// adds the suspension alone.
TEST_F(GroundVehicleTest, JointsGetNoRows)
{
    ASSERT_TRUE(started);
    FourWheels();
    AddJoint<eFixedJoint>(0, -1, mVec3::Zero());
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(c, nullptr);
    eConstraintSolver* solver = CastAndRows(c);
    EXPECT_EQ(solver->GetNumVelocityRows() + solver->GetNumCorrectionRows(), 0);
    // The simulated controller's own pass would have added the joint's.
    c->eSimulatedController::AddConstraints(solver, kDt);
    EXPECT_GT(solver->GetNumVelocityRows() + solver->GetNumCorrectionRows(), 0);
    solver->Clear();
}

// Ground that goes away: its supports forget it; null or the own model
// clears every support.
TEST_F(GroundVehicleTest, RemoveContactsUngroundsSupports)
{
    ASSERT_TRUE(started);
    FourWheels();
    eStaticModel* floor = Floor16();
    ASSERT_NE(floor, nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 0.25f + kHalfZ));
    ASSERT_NE(c, nullptr);
    eStaticModel* other = Floor(20.0f, 20.0f, 1);
    ASSERT_NE(other, nullptr);
    const struct
    {
        const char* what;
        eGeom* geom;
        bool cleared;
    } cases[] = {
        {"another geom", other, false},
        {"the floor", floor, true},
        {"null", nullptr, true},
        {"the own model", c->GetModel(), true},
    };
    for (const auto& k : cases)
    {
        eConstraintSolver* solver = CastAndRows(c);
        ASSERT_TRUE(c->GetSupport(0)->IsGrounded()) << k.what;
        c->RemoveContacts(k.geom);
        for (int i = 0; i < 4; ++i)
        {
            const S* s = c->GetSupport(i);
            EXPECT_EQ(s->IsGrounded(), !k.cleared) << k.what;
            EXPECT_EQ(s->m_pHitGeom == nullptr, k.cleared) << k.what;
            EXPECT_EQ(s->m_pSuspensionRow == nullptr, k.cleared) << k.what;
        }
        solver->Clear();
    }
}

// A shape change rebuilds the supports; a wheel on an attachment node of
// both shapes keeps its suspension position, spin and steering, and its
// spin angle when the wheel node is the same too; a new wheel starts fully
// extended and still.
TEST_F(GroundVehicleTest, ChangeShapeCarriesSupportsOver)
{
    ASSERT_TRUE(started);
    Body(400.0f);
    Corners();
    AddNode("other_tyre", 0, mVec3::Zero());
    Attach("mid", mVec3(0.0f, 0.0f, -kHalfZ));
    AddGroundConfig({"fl", "fr"});
    eGroundVehicleControllerConfig& second = AddGroundConfig({"mid", "fr", "fl"});
    second.m_supports[1]->m_wheelNodeName.SetText("other_tyre");
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        S* s = c->GetSupport(i);
        s->m_position = 0.1f * (i + 1);
        s->m_spinRate = 2.0f * (i + 1);
        s->m_steerAngle = 5.0f * (i + 1);
        s->m_spinAngle = 30.0f * (i + 1);
    }
    ASSERT_TRUE(c->ChangeShape(1, mVec3::Zero(), false));
    EXPECT_NE(c->GetModel()->GetUpdateFlags() & 0x40u, 0u);
    ASSERT_EQ(c->GetNumSupports(), 3);
    const S* mid = c->GetSupport(0);
    EXPECT_FLOAT_EQ(mid->m_position, -0.5f);
    EXPECT_EQ(mid->m_spinRate, 0.0f);
    EXPECT_EQ(mid->m_spinAngle, 0.0f);
    const S* fr = c->GetSupport(1); // the same node, another wheel node
    EXPECT_FLOAT_EQ(fr->m_position, 0.2f);
    EXPECT_FLOAT_EQ(fr->m_spinRate, 4.0f);
    EXPECT_FLOAT_EQ(fr->m_steerAngle, 10.0f);
    EXPECT_EQ(fr->m_spinAngle, 0.0f);
    const S* fl = c->GetSupport(2); // the same nodes
    EXPECT_FLOAT_EQ(fl->m_position, 0.1f);
    EXPECT_FLOAT_EQ(fl->m_spinRate, 2.0f);
    EXPECT_FLOAT_EQ(fl->m_steerAngle, 5.0f);
    EXPECT_FLOAT_EQ(fl->m_spinAngle, 30.0f);

    EXPECT_TRUE(c->ChangeShape(1, mVec3::Zero(), false)); // the current one
    EXPECT_FALSE(c->ChangeShape(2, mVec3::Zero(), false));
    EXPECT_FALSE(c->ChangeShape(-1, mVec3::Zero(), false));
    EXPECT_EQ(c->GetNumSupports(), 3);
}

// LockSupportPositions takes the attachment frames from the current pose,
// so a support follows its node when the pose moves it; a wheel node that
// the support drives stays under its attachment node as the pose puts it.
TEST_F(GroundVehicleTest, LockSupportPositionsFollowsThePose)
{
    ASSERT_TRUE(started);
    eGroundVehicleControllerConfig& config = FourWheels();
    config.m_supports[0]->m_flags = SC::kMeshRotation;
    mesh.m_nodes[2].m_restTransform.position = mVec3(0.0f, 0.0f, -0.1f); // tyre_fl under fl
    OrderNodes();
    Finish();
    modelTemplate.InitializeNodeControllers(&mesh);
    GVC* c = NewVehicle(mVec3::Zero());
    ASSERT_NE(c, nullptr);
    const S* fl = c->GetSupport(0);
    ASSERT_EQ(fl->m_flags, S::kFlagFront);

    // The first update is the snap of the new model (no node controllers).
    eDynamicModel* model = c->GetModel();
    model->Update(cTimeValue(10), cTimeValue(10));

    // The pose carries the front-left node across to the right, lower and
    // turned about the vertical.
    eDynamicMeshNode& node = mesh.m_nodes[fl->m_attachNode];
    node.m_restTransform.position = mVec3(0.3f, 1.2f, -0.4f);
    node.m_restTransform.basis.SetAxisAngle(mVec3(0, 0, 1), 30.0f);
    model->DirtyUpdateFlag(eDynamicModel::kUpdatePose | eDynamicModel::kUpdateNodeControllers);
    model->Update(cTimeValue(10), cTimeValue(20));
    // The template drives the wheel node through the controller.
    int wheelControllers = 0;
    for (int k = 0; k < modelTemplate.GetNodeControllers().GetSize(); ++k)
    {
        const eNodeControllerInfo& info = modelTemplate.GetNodeControllers()[k];
        if (info.m_controllerType != eNodeControllerInfo::kVehicleSupport)
            continue;
        ++wheelControllers;
        EXPECT_EQ(info.m_nodeOrderPos, fl->m_wheelNode);
        EXPECT_EQ(info.m_partIndex, 0);
    }
    EXPECT_EQ(wheelControllers, 1);
    mOCS tyre;
    model->GetSubObjectToWorld(fl->m_wheelNode, &tyre);
    EXPECT_TRUE(tyre.position.ApproxEqual(mVec3(0.3f, 1.2f, -0.5f), kTol));
    EXPECT_TRUE(tyre.basis.forward.ApproxEqual(node.m_restTransform.basis.forward, kTol));
    c->LockSupportPositions();
    EXPECT_TRUE(fl->m_restFrame.position.ApproxEqual(mVec3(0.3f, 1.2f, -0.4f), kTol));
    EXPECT_TRUE(fl->m_restFrame.basis.forward.ApproxEqual(node.m_restTransform.basis.forward, kTol));
    EXPECT_EQ(fl->m_flags, S::kFlagFront | S::kFlagRightSide);
    // Only the frame and the side bits change.
    EXPECT_FLOAT_EQ(fl->m_position, -0.5f);
    EXPECT_TRUE(c->GetSupport(1)->m_restFrame.position.ApproxEqual(mVec3(kCornerX, kCornerY, -kHalfZ), kTol));
}

// Lifetime: activation answers, deactivation, reset, a copy that owns its
// own empty supports and no body, and the name.
TEST_F(GroundVehicleTest, LifetimeCopyAndName)
{
    ASSERT_TRUE(started);
    FourWheels();
    eGroundVehicleControllerConfig& none = AddGroundConfig({"fl"});
    none.m_bodyName.SetText("nothing");
    ASSERT_NE(Floor16(), nullptr);
    GVC* c = NewVehicle(mVec3(0.0f, 0.0f, 0.5f));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Activate()); // already active
    CastAndRows(c)->Clear();
    c->m_steerInput = 0.5f;
    c->m_driveFlags = GVC::kDriveBraking;
    c->SetVelocityScale(0.75f, mVec3(0, 1, 0));
    EXPECT_TRUE(c->IsBraking());
    EXPECT_FLOAT_EQ(c->GetVelocityScale(), 0.75f);

    {
        GVC copy;
        copy.AssignCopy(c);
        EXPECT_EQ(copy.GetVehicleBody(), nullptr);
        EXPECT_EQ(copy.GetNumSupports(), 0);
        EXPECT_EQ(copy.GetSupport(0), nullptr);
        EXPECT_FLOAT_EQ(copy.m_steerInput, 0.5f);
        EXPECT_FLOAT_EQ(copy.m_trackWidth, c->m_trackWidth);
        EXPECT_EQ(copy.m_numBraking, 4);
    }
    // The copy went with its own array: the source's supports are whole.
    ASSERT_EQ(c->GetNumSupports(), 4);
    EXPECT_TRUE(c->GetSupport(3)->IsGrounded());

    c->Deactivate();
    EXPECT_FALSE(c->IsActivated());
    EXPECT_EQ(c->GetVehicleBody(), nullptr);
    EXPECT_EQ(c->GetNumSupports(), 0);
    EXPECT_EQ(c->m_numBraking, 0);
    EXPECT_FALSE(c->m_anyGrounded);

    // A config naming no collider: active, but no body and no supports.
    EXPECT_FALSE(c->ChangeShape(1, mVec3::Zero(), false));
    ASSERT_TRUE(c->Activate());
    EXPECT_EQ(c->GetVehicleBody(), nullptr);
    EXPECT_EQ(c->GetNumSupports(), 0);
    c->GenerateExtraContacts(kDt);
    EXPECT_FALSE(c->m_anyGrounded);

    c->m_averageGroundNormal = mVec3(0, 0, 1);
    c->Reset(&game.pool, false);
    EXPECT_EQ(c->m_steerInput, 0.0f);
    EXPECT_EQ(c->m_driveFlags, 0);
    EXPECT_EQ(c->GetVelocityScale(), 0.0f);
    EXPECT_TRUE(c->m_averageGroundNormal.ApproxEqual(mVec3(0, 0, 1), kTol));

    char name[cHandle::kNameCapacity];
    GVC lone;
    lone.GetName(name);
    EXPECT_STREQ(name, "VC No Entity");
    cObject owner;
    c->GetModel()->SetOwner(&owner);
    owner.SetName("Truck");
    c->GetName(name);
    EXPECT_STREQ(name, "VC Truck");
    // The longest name an object keeps still fits with the prefix.
    owner.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGH");
    char kept[cHandle::kNameCapacity];
    owner.GetName(kept);
    c->GetName(name);
    EXPECT_EQ(std::string(name), "VC " + std::string(kept));
    EXPECT_LT(std::strlen(name), static_cast<size_t>(cHandle::kNameCapacity));
    c->GetModel()->SetOwner(nullptr);
}
} // namespace eGroundVehicleControllerTest
