// The air vehicle controller on a recording engine controller: the desired
// motion from root motion or throttle, what each step feeds the engine, and
// the movement records.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/physics/ePhysics.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/VehicleEntityScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Call = VehicleCall;
constexpr unsigned kSentinel = 0x5A5;
constexpr int kTicks = 10;
constexpr float kSeconds = kTicks / 600.0f;

void ExpectNear(const mVec3& got, const mVec3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

struct Buffer
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
    cOutStream out{bytes.data(), static_cast<int>(bytes.size())};
    cInStream In() const { return cInStream(bytes.data(), out.NumBytesWritten()); }
};

void ExpectSentinel(cInStream& in)
{
    unsigned sentinel = 0;
    in.Read(sentinel, 12, false);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(sentinel, kSentinel);
}

class AirVehicleTest : public VehicleEntityScene, public ::testing::Test
{
protected:
    AirVehicleTest() : VehicleEntityScene(kAir) {}

    void SetUp() override
    {
        ASSERT_TRUE(started);
        AddAirConfig(20.0f);
        AddAirConfig(40.0f);
        entity = NewEntity(mVec3(1.0f, 2.0f, 3.0f));
        air = AirOf(entity);
        engine = AirEngineOf(entity);
        ASSERT_NE(air, nullptr);
        ASSERT_NE(engine, nullptr);
        state = entity->GetCommonControllerState();
        model = static_cast<FakeMotionModel*>(entity->GetModel());
        engine->m_calls.clear();
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }
    void Stand(gcEntity* e, const mVec3& position, const mVec3& hpr = mVec3::Zero())
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(hpr);
        e->SnapTo(pose, true, true);
        AirEngineOf(e)->m_body.m_frame = pose;
    }
    static void MakeRemote(gcEntity* e)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
        gcNetGame::s_nClientId = 5;
        e->SetEntityFlags(e->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    }

    gcEntity* entity = nullptr;
    gcAirVehicleController* air = nullptr;
    RecordingAirVehicle* engine = nullptr;
    gcEntityControllerCommonState* state = nullptr;
    FakeMotionModel* model = nullptr;
};

// ---------------------------------------------------------------------------
// The desired motion

TEST_F(AirVehicleTest, DesiredMotionComesFromRootMotionOrTheThrottle)
{
    const float up = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        uint8_t animation;
        float throttle;
        float heading;      // of the entity
        float movePitch;
        float speedScale;
        mVec3 velocity;
        bool exact;
    } cases[] = {
        // Root motion of (1, 2, 3) per tick, 10 ticks a step.
        {"root translation at throttle 0 moves sideways and up only", 0x02, 0.0f, 0.0f, 0.0f, 1.0f,
         {10.0f / kSeconds, 0.0f, 30.0f / kSeconds}, false},
        {"root translation, the forward part follows the throttle", 0x02 | 0x40, 0.5f, 0.0f, 0.0f, 2.0f,
         {20.0f / kSeconds, 20.0f / kSeconds, 60.0f / kSeconds}, true},
        {"root translation in the entity's frame", 0x02, 1.0f, 90.0f, 0.0f, 1.0f,
         {-20.0f / kSeconds, 10.0f / kSeconds, 30.0f / kSeconds}, false},
        {"no animation: throttle 0.5 at move pitch 90 goes straight up", 0, 0.5f, 30.0f, 90.0f, 1.0f,
         {0.0f, 0.0f, 10.0f}, false},
        {"rotation alone: the throttle drives", 0x10 | 0x40, 1.0f, 0.0f, 45.0f, 1.0f, {0.0f, 20.0f * up, 20.0f * up},
         false},
    };
    model->m_rootPerTick = mVec3(1.0f, 2.0f, 3.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A snap updates the model at once: the animation starts after it.
        Stand(entity, mVec3::Zero(), mVec3(c.heading, 0.0f, 0.0f));
        Play(entity, c.animation);
        air->m_throttle = c.throttle;
        state->m_desiredMoveHeading = 0.0f;
        state->m_desiredMovePitch = c.movePitch;
        state->m_speedScale = c.speedScale;
        state->m_speedScaleTarget = c.speedScale;
        mVec3 velocity(0.0f, 0.0f, 0.0f);
        bool exact = false, fromAnimation = false;
        air->UpdateDesiredMotion(cTimeValue(kTicks), &velocity, &exact, &fromAnimation);
        ExpectNear(velocity, c.velocity, 2e-3f);
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(fromAnimation, (c.animation & 0x10) != 0);
    }
}

// The root rotation turns the desired orientation of a locally controlled
// vehicle; a remote copy only hands the flag on.
TEST_F(AirVehicleTest, RootRotationTurnsOnlyALocallyControlledVehicle)
{
    mBasis turn;
    turn.SetHPR(20.0f, 0.0f, 0.0f);
    turn.GetQuat(&model->m_rootTurn);
    for (bool remote : {false, true})
    {
        SCOPED_TRACE(remote ? "remote" : "local");
        if (remote)
            MakeRemote(entity);
        Stand(entity, mVec3::Zero(), mVec3(30.0f, 0.0f, 0.0f));
        Play(entity, 0x10);
        state->m_desiredWorldHPR = mVec3(5.0f, 6.0f, 7.0f);
        engine->m_calls.clear();
        air->Move(cTimeValue(kTicks));
        EXPECT_TRUE(engine->m_setOrientationDirectly);
        if (remote)
            EXPECT_EQ(state->m_desiredWorldHPR, mVec3(5.0f, 6.0f, 7.0f));
        else
            ExpectNear(state->m_desiredWorldHPR, mVec3(50.0f, 0.0f, 0.0f), 1e-3f);
        ExpectNear(engine->m_desiredHPR, state->m_desiredWorldHPR);
    }
}

// ---------------------------------------------------------------------------
// Move

TEST_F(AirVehicleTest, MoveWakesOnMotionOrAnyAxisOffAndFeedsTheEngine)
{
    const struct
    {
        const char* name;
        float throttle;
        mVec3 hpr, desired;
        bool power;
        bool wakes;
    } cases[] = {
        {"hovering at rest", 0.0f, {10.0f, 2.0f, 1.0f}, {10.05f, 2.05f, 0.95f}, true, false},
        {"holding about 180", 0.0f, {179.98f, 0, 0}, {-179.98f, 0, 0}, true, false},
        {"roll off", 0.0f, {0, 0, 0}, {0, 0, 0.2f}, true, true},
        {"throttle", 0.5f, {0, 0, 0}, {0, 0, 0}, true, true},
        {"throttle with power off", 0.5f, {0, 0, 0}, {0, 0, 0}, false, false},
    };
    Play(entity, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stand(entity, mVec3::Zero(), c.hpr);
        engine->SetSleeping(true);
        engine->m_calls.clear();
        state->m_desiredWorldHPR = c.desired;
        state->m_desiredMovePitch = 0.0f;
        state->m_desiredMoveHeading = 0.0f;
        air->m_throttle = c.throttle;
        air->m_powerEnabled = c.power;
        air->Move(cTimeValue(kTicks));
        EXPECT_EQ(engine->Count(Call::kWake), c.wakes ? 1 : 0);
        ASSERT_NE(engine->Last(Call::kEnablePower), nullptr);
        EXPECT_EQ(engine->Last(Call::kEnablePower)->flag, c.power);
        ExpectNear(engine->m_desiredHPR, c.desired);
        ExpectNear(engine->m_desiredVelocity, mVec3(0.0f, c.throttle * 20.0f, 0.0f));
        EXPECT_FALSE(engine->m_setVelocityDirectly);
        EXPECT_FALSE(engine->m_setOrientationDirectly);
    }
    // An empty step feeds nothing; without the engine controller nothing is
    // fed either.
    engine->m_calls.clear();
    air->Move(cTimeValue(0));
    EXPECT_TRUE(engine->m_calls.empty());
    entity->GetModel()->SetPhysicsController(nullptr);
    air->Move(cTimeValue(kTicks));
    EXPECT_TRUE(engine->m_calls.empty());
}

// ---------------------------------------------------------------------------
// Records

TEST_F(AirVehicleTest, NetworkRecordsRoundTripAndSendTheMoveDirectionForAnEncodedThrottle)
{
    gcEntity* writer = NewEntity(mVec3::Zero());
    gcAirVehicleController* w = AirOf(writer);
    RecordingAirVehicle* we = AirEngineOf(writer);
    gcEntityControllerCommonState* ws = writer->GetCommonControllerState();
    const struct
    {
        float throttle;
        bool sendsMove;
        bool asleep;
    } cases[] = {{0.5f, true, false}, {0.003f, true, false}, {0.001f, false, false}, {-0.003f, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.throttle);
        Stand(writer, mVec3(3.25f, -2.5f, 10.0f), mVec3(30.0f, 5.0f, -2.0f));
        we->m_body.m_linearVelocity = mVec3(1.5f, 0.0f, -2.0f);
        we->SetSleeping(c.asleep);
        we->ChangeShape(1, mVec3::Zero(), false);
        w->m_throttle = c.throttle;
        ws->m_desiredMoveHeading = 45.0f;
        ws->m_desiredMovePitch = -10.0f;
        ws->m_desiredWorldHPR = mVec3(60.0f, 1.0f, 2.0f);

        Stand(entity, mVec3::Zero());
        engine->m_body.m_linearVelocity = mVec3(1.0f, 1.0f, 1.0f);
        engine->ChangeShape(0, mVec3::Zero(), false);
        engine->m_calls.clear();
        state->m_desiredMoveHeading = 7.0f;
        state->m_desiredMovePitch = 7.0f;

        Buffer b;
        w->WriteNetMovement(b.out, false);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        air->ReadNetMovement(in, false);
        ExpectSentinel(in);

        ExpectNear(state->m_positionCorrection, mVec3(3.25f, -2.5f, 10.0f), 1e-3f);
        EXPECT_EQ(state->m_correctionSteps, 3);
        EXPECT_NEAR(air->m_throttle, std::round(c.throttle * 256.0f) / 256.0f, 1e-6f);
        ExpectNear(state->m_desiredWorldHPR, mVec3(60.0f, 1.0f, 2.0f), 0.25f);
        EXPECT_EQ(state->m_desiredMoveHeading, c.sendsMove ? 45.0f : 7.0f);
        EXPECT_EQ(state->m_desiredMovePitch, c.sendsMove ? -10.0f : 7.0f);
        EXPECT_EQ(engine->GetCurrentShape(), 1);
        // The velocity change goes in, linear only, without waking.
        const Call* impulse = engine->Last(Call::kImpulse);
        ASSERT_NE(impulse, nullptr);
        EXPECT_EQ(impulse->angular, mVec3::Zero());
        ExpectNear(engine->m_body.m_linearVelocity, c.asleep ? mVec3::Zero() : mVec3(1.5f, 0.0f, -2.0f), 2e-3f);
        EXPECT_EQ(engine->Count(Call::kWake), 0);
    }
}

TEST_F(AirVehicleTest, SaveRecordsRoundTripAndKeepTheSleepCounters)
{
    gcEntity* writer = NewEntity(mVec3::Zero());
    gcAirVehicleController* w = AirOf(writer);
    RecordingAirVehicle* we = AirEngineOf(writer);
    gcEntityControllerCommonState* ws = writer->GetCommonControllerState();
    Stand(writer, mVec3(1.5f, 2.5f, 3.5f), mVec3(30.0f, 5.0f, -2.0f));
    we->m_body.m_linearVelocity = mVec3(1.0f, 2.0f, 3.0f);
    we->m_body.m_angularVelocity = mVec3(0.1f, 0.2f, 0.3f);
    we->SetSleeping(true);
    we->ChangeShape(1, mVec3::Zero(), false);
    w->m_throttle = 0.3f;
    ws->m_desiredWorldHPR = mVec3(10.0f, 20.0f, 30.0f);
    ws->m_desiredMoveHeading = 40.0f;
    ws->m_desiredMovePitch = 50.0f;

    Buffer b;
    w->WriteMemCardMovement(b.out);
    b.out.Write(kSentinel, 12, false);
    cInStream in = b.In();
    air->ReadMemCardMovement(in);
    ExpectSentinel(in);
    EXPECT_EQ(entity->GetLocalToWorld().position, mVec3(1.5f, 2.5f, 3.5f));
    EXPECT_FLOAT_EQ(air->m_throttle, 0.3f);
    EXPECT_EQ(state->m_desiredWorldHPR, mVec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(state->m_desiredMoveHeading, 40.0f);
    EXPECT_EQ(state->m_desiredMovePitch, 50.0f);
    EXPECT_EQ(engine->GetCurrentShape(), 1);
    const Call* sleep = engine->Last(Call::kSleep);
    ASSERT_NE(sleep, nullptr);
    EXPECT_FALSE(sleep->flag) << "the air vehicle keeps the sleep counters";
    EXPECT_EQ(engine->m_body.m_linearVelocity, mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(engine->m_body.m_angularVelocity, mVec3(0.1f, 0.2f, 0.3f));
}

// A shape outside the template is read and ignored; a reader without its
// engine controller consumes the record; damaged records change nothing.
TEST_F(AirVehicleTest, ForeignShapesMissingEnginesAndDamagedRecords)
{
    // Position, orientation, throttle 0 (no move direction), desired
    // orientation, shape, awake, velocity.
    auto net = [](cOutStream& out, int shape) {
        for (int i = 0; i < 6; ++i)
            out.Write(1.0f + i, i < 3 ? 14 : 9, i < 3 ? 11 : 2, true);
        out.Write(0.0f, 3, 8, true);
        for (int i = 0; i < 3; ++i)
            out.Write(10.0f + i, 9, 2, true);
        out.Write(shape, 4, true);
        out.Write(false);
        for (int i = 0; i < 3; ++i)
            out.Write(0.5f, 12, 10, false);
    };
    for (int shape : {1, 9})
    {
        SCOPED_TRACE(shape);
        engine->m_calls.clear();
        Buffer b;
        net(b.out, shape);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        air->ReadNetMovement(in, false);
        ExpectSentinel(in);
        EXPECT_EQ(engine->Count(Call::kShape), shape == 1 ? 1 : 0);
    }

    gcEntity* plain = NewEntity(mVec3(7.0f, 8.0f, 9.0f));
    plain->GetModel()->SetPhysicsController(nullptr);
    Buffer b;
    net(b.out, 1);
    b.out.Write(kSentinel, 12, false);
    cInStream in = b.In();
    AirOf(plain)->ReadMovement(in, false, true, false);
    ExpectSentinel(in);
    EXPECT_EQ(plain->GetLocalToWorld().position, mVec3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(plain->GetCommonControllerState()->m_correctionSteps, 0);

    // Damaged: cut short, or a position that is not a number.
    Buffer save;
    air->WriteMemCardMovement(save.out);
    std::vector<uint8_t> nanBytes(save.bytes.begin(), save.bytes.begin() + save.out.NumBytesWritten());
    cStoreBEFloat(nanBytes.data() + 4, std::numeric_limits<float>::quiet_NaN());
    const struct
    {
        const char* name;
        const uint8_t* bytes;
        int size;
        bool save;
    } cases[] = {
        {"net cut", b.bytes.data(), b.out.NumBytesWritten() - 3, false},
        {"save cut", save.bytes.data(), save.out.NumBytesWritten() - 1, true},
        {"save not a number", nanBytes.data(), static_cast<int>(nanBytes.size()), true},
    };
    Stand(entity, mVec3(-1.0f, -1.0f, -1.0f));
    air->m_throttle = 0.25f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine->m_calls.clear();
        cInStream damaged(c.bytes, c.size);
        air->ReadMovement(damaged, c.save, !c.save, false);
        EXPECT_EQ(entity->GetLocalToWorld().position, mVec3(-1.0f, -1.0f, -1.0f));
        EXPECT_EQ(air->m_throttle, 0.25f);
        EXPECT_EQ(state->m_correctionSteps, 0);
        EXPECT_TRUE(engine->m_calls.empty());
    }
}

// ---------------------------------------------------------------------------
// Corrections of a remote copy, flown in the physics world

class FlownAirVehicleTest : public VehicleEntityScene, public ::testing::Test
{
protected:
    FlownAirVehicleTest() : VehicleEntityScene(kAir, kPhysicsEngine) {}

    void SetUp() override
    {
        ASSERT_TRUE(started);
        // One unit box on the root node, flown as the vehicle body, never
        // sleeping, with no gravity: only the correction moves it.
        AddBox("hull", 0);
        eAirVehicleControllerConfig& config = AddAirConfig(20.0f);
        config.m_name.SetText("hull");
        config.m_bodyName.SetText("hull");
        config.m_flags = eSimulatedControllerConfig::kFlagNeverSleeps;
        simulated->m_gravityScale = 0.0f;
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }
};

// A remote vehicle works the position and the turn it is off by off over
// the next three moves, a third, a half and then all of what is left, so
// that each whole frame in the physics world (two sub-steps) carries it a
// third of the way and the third leaves it at its owner's pose.
TEST_F(FlownAirVehicleTest, ARemoteVehicleReachesItsOwnersPoseInThreeWholeSteps)
{
    // The owner's pose: representable in the record (positions in 1/2048,
    // angles in quarter degrees), a turn about the up axis only.
    const mVec3 from(1.0f, 2.0f, 3.0f), to(3.5f, 0.75f, 3.75f);
    const float fromHeading = 20.0f, toHeading = 50.0f;
    gcEntity* owner = NewEntity(to, mVec3(toHeading, 0.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    Buffer record;
    AirOf(owner)->WriteNetMovement(record.out, false);
    // The owner's copy leaves the world so that it does not meet this one.
    owner->SetPrimaryController(-1);

    gcEntity* entity = NewEntity(from, mVec3(fromHeading, 0.0f, 0.0f));
    ASSERT_NE(entity, nullptr);
    gcAirVehicleController* air = AirOf(entity);
    ASSERT_NE(air, nullptr);
    ASSERT_NE(air->GetAirVehicle(), nullptr);
    ASSERT_NE(air->GetAirVehicle()->GetVehicleBody(), nullptr);
    gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
    gcNetGame::s_nClientId = 5;
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    ASSERT_FALSE(entity->IsLocallyControlled());
    // Its own drive stays out of it.
    air->m_powerEnabled = false;
    cInStream in = record.In();
    air->ReadNetMovement(in, false);
    ASSERT_EQ(state->m_correctionSteps, 3);

    // Tolerances: the move is the correction velocity times the sub-step,
    // exact but for rounding; the turn is integrated to first order, which
    // turns a step of a radians by 2 atan(a / 2), about a^3 / 12 short:
    // 0.025 degrees for each 10 degree step, under 0.1 over all three.
    const float kPositionTolerance = 1e-3f;
    const float kHeadingTolerance = 0.1f;
    for (int move = 1; move <= 3; ++move)
    {
        SCOPED_TRACE(move);
        air->Move(cTimeValue(kTicks));
        EXPECT_EQ(state->m_correctionSteps, 3 - move);
        ePhysics::Get()->Update(cTimeValue(kTicks));
        air->PostPhysicsMove(cTimeValue(kTicks));
        const float share = static_cast<float>(move) / 3.0f;
        mVec3 expected;
        expected.Lerp(from, to, share);
        ExpectNear(entity->GetLocalToWorld().position, expected, kPositionTolerance);
        mVec3 hpr;
        entity->GetLocalToWorld().basis.GetHPR(&hpr);
        EXPECT_NEAR(hpr.x, fromHeading + share * (toHeading - fromHeading), kHeadingTolerance);
        EXPECT_NEAR(hpr.y, 0.0f, kHeadingTolerance);
        EXPECT_NEAR(hpr.z, 0.0f, kHeadingTolerance);
    }
    // Nothing is left to work off, and the body does not drift on.
    ePhysics::Get()->Update(cTimeValue(kTicks));
    air->PostPhysicsMove(cTimeValue(kTicks));
    ExpectNear(entity->GetLocalToWorld().position, to, kPositionTolerance);
}
} // namespace
