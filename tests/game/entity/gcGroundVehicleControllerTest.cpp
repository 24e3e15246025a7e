// The ground vehicle controller on a recording engine controller: selection,
// steering, what each step feeds the engine, the support reports after
// physics, the correction of remote copies, the movement records and the
// group of engine switches.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/VehicleEntityScene.h"
#include "tests/support/RecordingGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Call = VehicleCall;
// Written in 12 bits right after a record and read back after the reader is done. It fits, as
// 0x5A5 is 1445 and 12 bits hold up to 4095. A reader that takes one bit too many or too few
// shifts it and the comparison fails.
constexpr unsigned kSentinel = 0x5A5;
// The length of a normal step. At the 600 ticks a second used in the correction test this is 1/60
// of a second.
constexpr int kTicks = 10;
using G = gcGroundVehicleController;

// Compares component by component with an absolute tolerance. Angles are not wrapped, so 180 and
// -180 count as 360 apart.
void ExpectNear(const mVec3& got, const mVec3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Memory for one record with the stream that fills it. The stream is built from the vector's
// pointer and size, so the vector has to be declared first and must not be resized afterwards.
struct Buffer
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
    cOutStream out{bytes.data(), static_cast<int>(bytes.size())};
    // The input ends at the bytes written so far, not at the 4096 of the vector, so a reader that
    // takes too much overruns instead of finding zeros. Call it after the last write, and keep the
    // buffer alive while the stream is in use.
    cInStream In() const { return cInStream(bytes.data(), out.NumBytesWritten()); }
};

// Call this straight after a reader. The overrun check comes first because a value read past the
// end would say nothing about the record.
void ExpectSentinel(cInStream& in)
{
    unsigned sentinel = 0;
    in.Read(sentinel, 12, false);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(sentinel, kSentinel);
}

// Every test starts with one ground vehicle whose controller is selected and whose recording
// engine controller is installed, with an empty call list.
class GroundVehicleTest : public VehicleEntityScene, public ::testing::Test
{
protected:
    GroundVehicleTest() : VehicleEntityScene(kGround) {}

    void SetUp() override
    {
        ASSERT_TRUE(started);
        // Two configs make shapes 0 and 1 valid, which the shape tests rely on. The kept pointer
        // is to the first, with four supports and a top speed of 20; tests change its values in
        // place.
        config = &AddGroundConfig(20.0f, {{}, {}, {}, {}});
        AddGroundConfig(30.0f);
        entity = NewEntity(mVec3(1.0f, 2.0f, 3.0f));
        ground = GroundOf(entity);
        engine = GroundEngineOf(entity);
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(engine, nullptr);
        state = entity->GetCommonControllerState();
        // In each pair the first value is powered and the second steerable, as the rows of the
        // steering table show. Here two supports have both and two have neither.
        engine->SetSupports({{true, true}, {true, true}, {false, false}, {false, false}});
        // Calls recorded while the vehicle was being built would otherwise be counted by the
        // tests.
        engine->m_calls.clear();
    }
    void TearDown() override
    {
        // MakeRemote sets these statics, which outlive the fixture. Without the reset the next
        // test would start inside a network game.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }

    // Places the entity and its vehicle body, turned to hpr, the body
    // moving along its forward axis at speed.
    void Stand(gcEntity* e, const mVec3& position, const mVec3& hpr = mVec3::Zero(), float speed = 0.0f)
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(hpr);
        // The entity and the engine's body hold separate poses, so both are set here. Setting one
        // alone would leave steering and records working from two different places.
        e->SnapTo(pose, true, true);
        RecordingGroundVehicle* recording = GroundEngineOf(e);
        recording->m_body.m_frame = pose;
        // This overwrites the linear velocity, with zero when no speed is given, and leaves the
        // angular velocity alone. Tests that need another velocity set it after this call.
        recording->m_body.m_linearVelocity.Scale(pose.basis.forward, speed);
    }
    // The entity is another peer's.
    static void MakeRemote(gcEntity* e)
    {
        // The first two values are shared by all entities, while the flag belongs to this one.
        // Clearing the static flags is enough to make the entity locally controlled again, which
        // the full record test uses.
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
        gcNetGame::s_nClientId = 5;
        e->SetEntityFlags(e->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    }
    // A second vehicle entity and its parts.
    gcEntity* Other(const mVec3& position)
    {
        gcEntity* e = NewEntity(position);
        GroundEngineOf(e)->SetSupports({{true, true}});
        GroundEngineOf(e)->m_calls.clear();
        return e;
    }

    // These all point into the one vehicle made in SetUp and own nothing. State is the part of the
    // controller's data that holds the desired orientation, the move direction and the pending
    // correction.
    eGroundVehicleControllerConfig* config = nullptr;
    gcEntity* entity = nullptr;
    G* ground = nullptr;
    RecordingGroundVehicle* engine = nullptr;
    gcEntityControllerCommonState* state = nullptr;
};

// ---------------------------------------------------------------------------
// Selection

TEST_F(GroundVehicleTest, SelectionInstallsTheEngineControllerAndHoldsThePresentOrientation)
{
    // The scene has selected the controller by now, so installation is checked without a further
    // call. Activating or deactivating the entity must reach the engine controller as well.
    EXPECT_TRUE(ground->HasInstalledPhysics());
    EXPECT_EQ(entity->GetModel()->GetCurrentPhysicsController(), engine);
    EXPECT_TRUE(engine->IsActivated());
    entity->Activate(false);
    EXPECT_FALSE(engine->IsActivated());
    entity->Activate(true);
    EXPECT_TRUE(engine->IsActivated());

    // Selecting again with the controller installed keeps it and takes the
    // orientation of the moment.
    Stand(entity, mVec3(1.0f, 2.0f, 3.0f), mVec3(40.0f, 5.0f, -3.0f));
    // A stale value that the reselection has to replace with the entity's own 40, 5, -3. If it
    // stayed, the vehicle would start turning towards an old orientation.
    state->m_desiredWorldHPR = mVec3(1.0f, 1.0f, 1.0f);
    ground->OnSelected();
    EXPECT_TRUE(ground->HasInstalledPhysics());
    EXPECT_EQ(entity->GetModel()->GetCurrentPhysicsController(), engine);
    ExpectNear(state->m_desiredWorldHPR, mVec3(40.0f, 5.0f, -3.0f), 1e-3f);
    EXPECT_TRUE(ground->SetShape(1, mVec3::Zero(), false));
    EXPECT_EQ(engine->GetCurrentShape(), 1);

    // Deselecting takes the engine controller off the model and deactivates it. The object is
    // still read below, so it must outlive its removal.
    entity->SetPrimaryController(-1);
    EXPECT_FALSE(ground->HasInstalledPhysics());
    EXPECT_EQ(entity->GetModel()->GetCurrentPhysicsController(), nullptr);
    EXPECT_FALSE(engine->IsActivated());
    EXPECT_FALSE(ground->SetShape(0, mVec3::Zero(), false)) << "no physics controller";

    // A model without its template gets no engine controller.
    gcEntity* bare = NewEntity(mVec3::Zero(), mVec3::Zero(), true, false);
    ASSERT_NE(GroundOf(bare), nullptr);
    EXPECT_FALSE(GroundOf(bare)->HasInstalledPhysics());
    // With a throttle set, Move has something to pass on. The check is simply that it returns
    // without an engine controller to pass it to.
    GroundOf(bare)->m_throttle = 1.0f;
    GroundOf(bare)->Move(cTimeValue(kTicks));
}

// A step of zero or fewer ticks does nothing, not even the motion-scale step.
TEST_F(GroundVehicleTest, AnEmptyStepDoesNothing)
{
    // The throttle would wake the engine and the scale would start moving if the step were treated
    // as a real one, so both show up a missing early return.
    ground->m_throttle = 1.0f;
    state->m_speedScale = 0.0f;
    state->m_speedScaleTarget = 1.0f;
    for (int ticks : {0, -10})
    {
        ground->Move(cTimeValue(ticks));
        EXPECT_TRUE(engine->m_calls.empty());
        EXPECT_EQ(state->m_speedScale, 0.0f);
    }
    ground->Move(cTimeValue(kTicks));
    // One ten-tick step carries the scale the whole way from 0 to 1, which proves that the zeros
    // above came from the empty steps and not from a slow rate.
    EXPECT_EQ(state->m_speedScale, 1.0f);
    EXPECT_FALSE(engine->m_calls.empty());
}

// ---------------------------------------------------------------------------
// Steering

TEST_F(GroundVehicleTest, HeadingSteeringTable)
{
    using Supports = std::vector<RecordingGroundVehicle::SupportScript>;
    // Reversing negates the steering when a powered set has a steerable support; the next set has
    // powered supports but no steerable one.
    const Supports steerable = {{true, true}, {true, false}};
    const Supports fixed = {{true, false}, {true, false}};
    // No support is powered, which switches the target from the move heading to the desired
    // heading and rules out reversing.
    const Supports unpowered = {{false, true}, {false, false}};
    const struct
    {
        const char* name;
        Supports supports;
        float maxSpeed;
        float speed;       // along the body's forward axis
        float moveOff;     // move heading minus the vehicle's heading
        float desiredOff;  // desired heading minus the vehicle's heading
        // Steering is the heading error over 20 degrees, held to -1 to 1: 10 gives 0.5 and 25
        // gives 1. In reverse the error is measured from the rear: 170 - 180 = -10 gives -0.5, and
        // steerable supports turn that into 0.5.
        float steering;
        // A negative value means reversing. At rest the limit is 90 degrees off; at top speed it
        // has widened to somewhere between 130 and 140, so a fast vehicle turns round rather than
        // backing. Moving backwards does not widen it past 100.
        float power;       // for a throttle of 0.8
    } cases[] = {
        {"170 off at rest reverses, steering from the rear negated", steerable, 20.0f, 0.0f, 170.0f, 0.0f, 0.5f, -0.8f},
        {"without steerable supports the rear steering stays", fixed, 20.0f, 0.0f, 170.0f, 0.0f, -0.5f, -0.8f},
        {"10 degrees", steerable, 20.0f, 0.0f, 10.0f, 0.0f, 0.5f, 0.8f},
        {"25 degrees is full", steerable, 20.0f, 0.0f, 25.0f, 0.0f, 1.0f, 0.8f},
        {"-30 degrees is full the other way", steerable, 20.0f, 0.0f, -30.0f, 0.0f, -1.0f, 0.8f},
        {"at rest 100 off reverses", steerable, 20.0f, 0.0f, 100.0f, 0.0f, 1.0f, -0.8f},
        {"at top speed 130 off drives on", steerable, 20.0f, 20.0f, 130.0f, 0.0f, 1.0f, 0.8f},
        {"at top speed 140 off reverses", steerable, 20.0f, 20.0f, 140.0f, 0.0f, 1.0f, -0.8f},
        {"backing up, a target behind keeps reversing", steerable, 20.0f, -10.0f, 100.0f, 0.0f, 1.0f, -0.8f},
        {"backing up, a target ahead drives forward", steerable, 20.0f, -10.0f, 10.0f, 0.0f, 0.5f, 0.8f},
        {"unpowered supports steer to the desired heading", unpowered, 20.0f, 0.0f, 170.0f, 10.0f, 0.5f, 0.8f},
        {"unpowered supports never reverse", unpowered, 20.0f, 0.0f, 0.0f, -170.0f, -1.0f, 0.8f},
        {"no top speed: the limit stays 90", steerable, 0.0f, 5.0f, 100.0f, 0.0f, 1.0f, -0.8f},
        {"a negative top speed likewise", steerable, -4.0f, 5.0f, 100.0f, 0.0f, 1.0f, -0.8f},
        {"an error across the seam wraps", steerable, 20.0f, 0.0f, 350.0f, 0.0f, -0.5f, 0.8f},
    };
    // Near the seam on purpose, so that many targets lie beyond 180 and the error must be wrapped.
    // The last row asks for 170 + 350 = 520, which is 10 degrees to the other side.
    const float heading = 170.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine->SetSupports(c.supports);
        // The config is changed after the vehicle was built, so the top speed has to be read from
        // it on each call. Zero and negative values must not be used as a divisor.
        config->m_maxSpeed = c.maxSpeed;
        Stand(entity, mVec3::Zero(), mVec3(heading, 0.0f, 0.0f), c.speed);
        state->m_desiredMoveHeading = heading + c.moveOff;
        state->m_desiredWorldHPR.x = heading + c.desiredOff;
        ground->m_throttle = 0.8f;
        // No row expects 0.25, so a steering value that was never written cannot pass.
        ground->m_steering = 0.25f;
        // Power goes in with the throttle's value and comes back with its sign turned when the
        // vehicle is to reverse. The size stays the same in every row.
        float power = 0.8f;
        ground->ComputeHeadingSteering(&power);
        EXPECT_NEAR(ground->m_steering, c.steering, 1e-4f);
        EXPECT_FLOAT_EQ(power, c.power);
    }
    // Without the engine controller nothing changes.
    entity->GetModel()->SetPhysicsController(nullptr);
    // Both values are set afresh, because the last row left its own results in the steering.
    ground->m_steering = 0.25f;
    float power = 0.8f;
    ground->ComputeHeadingSteering(&power);
    EXPECT_EQ(ground->m_steering, 0.25f);
    EXPECT_EQ(power, 0.8f);
}

// ---------------------------------------------------------------------------
// Move

// The inputs go in order: orientation, power, steering, velocity scale,
// the supports' lock, then the hold and brake flags.
TEST_F(GroundVehicleTest, MoveFeedsTheEngineInOrder)
{
    Stand(entity, mVec3::Zero(), mVec3(30.0f, 0.0f, 0.0f));
    // The pitch differs from the entity's, so the orientation seen by the engine can only match if
    // Move passed the desired one.
    state->m_desiredWorldHPR = mVec3(30.0f, 2.0f, 0.0f);
    state->m_desiredMoveHeading = 40.0f;
    state->m_desiredMovePitch = 10.0f;
    ground->m_throttle = 0.5f;
    ground->m_controlFlags = G::kSteerToMoveHeading | G::kHoldHeading | G::kBrake;
    // The old flags hold one bit that Move must drop, since roll is no longer held, and one bit,
    // 0x8, that it does not manage and must keep.
    engine->m_driveFlags = eGroundVehicleController::kDriveHoldRoll | 0x8;
    ground->Move(cTimeValue(kTicks));

    // The whole sequence is compared, so an extra call fails as much as a missing or misplaced
    // one. The orientation and the steering have no entry of their own; they are checked through
    // what later calls saw.
    std::vector<Call::Kind> kinds;
    for (const Call& call : engine->m_calls)
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<Call::Kind>{Call::kWake, Call::kEnablePower, Call::kVelocityScale,
                                              Call::kLockSupports}));
    EXPECT_TRUE(engine->m_calls[0].flag) << "woken with the sleep counters reset";
    // Each recorded call keeps a copy of the engine's inputs at that moment. Finding the new
    // orientation in the power call shows that it was set before the power.
    ExpectNear(engine->m_calls[1].desiredHPR, state->m_desiredWorldHPR);
    EXPECT_TRUE(engine->m_calls[1].flag);
    const Call& scale = engine->m_calls[2];
    EXPECT_FLOAT_EQ(scale.steering, 0.5f) << "10 degrees to the move heading";
    EXPECT_FLOAT_EQ(scale.scale, 0.5f);
    // Degrees to radians. Heading 0 points along +y, a positive heading turns towards -x and a
    // positive pitch points up: 40 and 10 degrees give about (-0.633, 0.754, 0.174).
    const float h = 40.0f * 0.017453292f, p = 10.0f * 0.017453292f;
    ExpectNear(scale.vector, mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p)));
    // The supports were locked while the engine still had the flags of the previous step.
    EXPECT_EQ(engine->m_calls[3].driveFlags, eGroundVehicleController::kDriveHoldRoll | 0x8)
        << "the flags come last";
    // The hold and brake bits are replaced as a group from the control flags, and the bit outside
    // the group survives.
    EXPECT_EQ(engine->m_driveFlags, eGroundVehicleController::kDriveHoldHeading | eGroundVehicleController::kDriveBraking |
                                        0x8);

    // Without bit 0 the steering is the script's and the drive runs along
    // the entity's forward axis.
    engine->m_calls.clear();
    // Clearing all control flags also has to take back the heading hold and the brake set by the
    // first Move. The throttle stays at 0.5.
    ground->m_controlFlags = 0;
    ground->m_steering = -0.75f;
    ground->Move(cTimeValue(kTicks));
    const Call* plain = engine->Last(Call::kVelocityScale);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->steering, -0.75f);
    // The move heading is still 40 while the vehicle faces 30, so the two directions cannot be
    // confused.
    ExpectNear(plain->vector, entity->GetLocalToWorld().basis.forward);
    EXPECT_EQ(engine->m_driveFlags, 0x8);
}

// A sleeping vehicle is woken only by its own throttle or a held axis that
// is off by more than 0.1 degree, and never while power is off.
TEST_F(GroundVehicleTest, WakeTable)
{
    const struct
    {
        const char* name;
        float throttle;
        uint8_t flags;
        // The vehicle's orientation, then the wanted one. The first row is off by 0.05 on each
        // axis, below the 0.1 limit. In the second, 179.98 and -179.98 are 0.04 apart once
        // wrapped; a plain difference of 359.96 would wake the vehicle at every step.
        mVec3 hpr, desired;
        // Power off overrides both reasons to wake: the last row has a throttle and a held heading
        // that is 90 degrees off.
        bool power;
        bool wakes;
    } cases[] = {
        {"at rest, every hold met", 0.0f, G::kHoldMask, {20.0f, 3.0f, 1.0f}, {20.05f, 3.05f, 0.95f}, true, false},
        {"heading held across the seam", 0.0f, G::kHoldHeading, {179.98f, 0, 0}, {-179.98f, 0, 0}, true, false},
        {"pitch held and off", 0.0f, G::kHoldPitch, {0, 0, 0}, {0, 0.2f, 0}, true, true},
        {"pitch off but not held", 0.0f, G::kHoldHeading, {0, 0, 0}, {0, 0.2f, 0}, true, false},
        {"roll held and off", 0.0f, G::kHoldRoll, {0, 0, 0}, {0, 0, -5.0f}, true, true},
        {"throttle", 0.1f, 0, {0, 0, 0}, {0, 0, 0}, true, true},
        {"throttle with power off", 0.1f, G::kHoldHeading, {0, 0, 0}, {90.0f, 0, 0}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stand(entity, mVec3::Zero(), c.hpr);
        // An earlier row may have woken the engine, so sleep is set again for each. The calls are
        // cleared after it, leaving those of this Move.
        engine->SetSleeping(true);
        engine->m_calls.clear();
        state->m_desiredWorldHPR = c.desired;
        ground->m_throttle = c.throttle;
        ground->m_controlFlags = c.flags;
        ground->m_powerEnabled = c.power;
        ground->Move(cTimeValue(kTicks));
        // The recorded call and the resulting sleep state are both checked, so waking by another
        // route is noticed too.
        EXPECT_EQ(engine->Count(Call::kWake), c.wakes ? 1 : 0);
        EXPECT_EQ(engine->IsSleeping(), !c.wakes);
    }
}

// ---------------------------------------------------------------------------
// After physics

TEST_F(GroundVehicleTest, UnheldAxesFollowTheBodyAndEverySupportReports)
{
    // Supports: 0 touches the ground of another object, 1 touches nothing,
    // 2 has a steering range that is not a range, 3 has no travel.
    config->m_supports[2]->m_minSteer = 10.0f;
    config->m_supports[2]->m_maxSteer = 5.0f;
    // With no travel up or down, the compression would be a division by zero; 0 is reported
    // instead.
    config->m_supports[3]->m_downTravel = 0.0f;
    config->m_supports[3]->m_upTravel = 0.0f;
    gcEntity* groundOwner = Other(mVec3(0.0f, 0.0f, -5.0f));
    // The message names the owner of the geom that was hit, not the geom itself.
    RecordingGeom groundGeom(groundOwner);
    eGroundVehicleSupport* s0 = engine->GetSupport(0);
    s0->m_position = -0.25f; // a quarter of the travel above full extension
    s0->m_spinRate = 3.0f;
    s0->m_steerAngle = 0.0f;
    s0->m_contactPoint = mVec3(1.0f, 2.0f, 0.0f);
    s0->m_pHitGeom = &groundGeom;
    eGroundVehicleSupport* s1 = engine->GetSupport(1);
    s1->m_position = -0.5f;
    // A full turn to the negative side is reported as a share of 1, and the middle as 0.5, so the
    // share falls as the angle rises.
    s1->m_steerAngle = -25.0f;
    s1->m_spinRate = -1.0f;
    engine->GetSupport(2)->m_position = 0.5f;
    engine->GetSupport(2)->m_steerAngle = 7.0f;
    engine->GetSupport(3)->m_position = 0.2f;

    mOCS pose = mOCS::Identity();
    pose.position = mVec3(4.0f, 5.0f, 6.0f);
    pose.basis.SetHPR(30.0f, 5.0f, 2.0f);
    // This moves the engine's side alone. The entity is still where SetUp put it and must be
    // brought here by PostPhysicsMove.
    engine->SetPose(pose);
    // The heading alone is held, so -60 must survive although the body faces 30, while pitch and
    // roll take the body's 5 and 2.
    engine->m_driveFlags = eGroundVehicleController::kDriveHoldHeading;
    state->m_desiredWorldHPR = mVec3(-60.0f, 0.0f, 0.0f);
    // The cast relies on the scene creating its entities as this recording type. Recording starts
    // here so that earlier messages are not among the four.
    auto* recorder = static_cast<MessageRecordingEntity*>(entity);
    recorder->recording = true;
    ground->PostPhysicsMove(cTimeValue(kTicks));

    ExpectNear(entity->GetLocalToWorld().position, pose.position);
    ExpectNear(state->m_desiredWorldHPR, mVec3(-60.0f, 5.0f, 2.0f), 1e-3f);

    const struct
    {
        cBase* other;
        mVec3 contact;
        // Compression is the place within the travel: -0.5 is fully extended and gives 0, -0.25
        // gives 0.25 and 0.5 gives 1. The support without travel gives 0 in spite of its position
        // of 0.2.
        float compression, spin, steerShare;
    } want[] = {
        {groundOwner, {1.0f, 2.0f, 0.0f}, 0.25f, 3.0f, 0.5f},
        {nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, -1.0f, 1.0f},
        {nullptr, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 1.0f},
        {nullptr, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.5f},
    };
    // A failed count has to end the test, as the loop indexes the list. Supports without contact
    // send a report too, with no second object and a zero contact point.
    ASSERT_EQ(recorder->sent_.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const MessageRecordingEntity::Sent& sent = recorder->sent_[static_cast<size_t>(i)];
        EXPECT_EQ(sent.message, gcStateMessages::kVehicleSupport);
        EXPECT_EQ(sent.objects[0], entity);
        EXPECT_EQ(sent.objects[1], want[i].other);
        EXPECT_EQ(sent.objects[2], nullptr);
        ASSERT_TRUE(sent.hasTransform);
        ExpectNear(sent.transform.position, want[i].contact);
        // The transform carries the contact point with an unturned basis, even though the vehicle
        // itself is turned.
        ExpectNear(sent.transform.basis.forward, mVec3(0.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(sent.arguments[0], static_cast<float>(i));
        EXPECT_FLOAT_EQ(sent.arguments[1], want[i].compression);
        EXPECT_FLOAT_EQ(sent.arguments[2], want[i].spin);
        EXPECT_FLOAT_EQ(sent.arguments[3], want[i].steerShare);
    }
}

// ---------------------------------------------------------------------------
// Corrections of a remote copy

// Each step adds its third as a correction velocity over one sub-step's
// time (the physics world moves the body by it in the first of a frame's
// two sub-steps only), so that the whole third is carried; the recording
// body keeps what it is given, so the velocities add up.
TEST_F(GroundVehicleTest, CorrectionsSpreadOverThreeStepsUpToTenUnitsAndSnapBeyond)
{
    // The expected velocity for 10 units is a third, 3.333, times 2 sub-steps over 1/60 second:
    // 400 for each step, so 400, 800 and 1200 as they add up.
    const float seconds = kTicks / 600.0f;
    constexpr float kSubSteps = 2.0f;
    // One distance on each side of the limit; exactly 10 still spreads.
    for (float distance : {10.0f, 10.01f})
    {
        SCOPED_TRACE(distance);
        gcEntity* writer = Other(mVec3(distance, 0.0f, 3.0f));
        Stand(entity, mVec3(0.0f, 0.0f, 3.0f));
        MakeRemote(entity);
        // The recording body never uses up this velocity, so the sum of the first distance would
        // carry over into the second.
        engine->m_body.m_errcLinearVelocity = mVec3::Zero();
        Buffer b;
        GroundOf(writer)->WriteNetMovement(b.out, false);
        cInStream in = b.In();
        ground->ReadNetMovement(in, false);
        // Reading stores the difference to the sender's position and the number of steps. The
        // entity has not moved yet; Move decides whether to spread or snap.
        ASSERT_EQ(state->m_correctionSteps, 3);
        // The position is rounded when it is sent, so the further checks use the value that
        // arrived and not the ideal distance.
        const float sent = state->m_positionCorrection.x;
        EXPECT_NEAR(sent, distance, 1e-3f);
        ground->Move(cTimeValue(kTicks));
        if (distance > 10.0f)
        {
            // A snap uses up the whole correction in one step and gives the body no velocity,
            // which would otherwise carry it past the target.
            EXPECT_EQ(state->m_correctionSteps, 0);
            EXPECT_EQ(state->m_positionCorrection, mVec3::Zero());
            EXPECT_NEAR(entity->GetLocalToWorld().position.x, sent, 1e-4f) << "snapped";
            EXPECT_EQ(engine->m_body.m_errcLinearVelocity, mVec3::Zero());
            continue;
        }
        // The Move above was the first step, so each pass checks before it moves again. The Move
        // at the end of the third pass finds no steps left.
        for (int step = 1; step <= 3; ++step)
        {
            SCOPED_TRACE(step);
            EXPECT_EQ(state->m_correctionSteps, 3 - step);
            EXPECT_NEAR(engine->m_body.m_errcLinearVelocity.x, step * (sent / 3.0f) * kSubSteps / seconds, 1e-2f);
            EXPECT_NEAR(state->m_positionCorrection.x, sent - step * sent / 3.0f, 1e-4f);
            ground->Move(cTimeValue(kTicks));
        }
        EXPECT_NEAR(entity->GetLocalToWorld().position.x, 0.0f, 1e-6f) << "the body moves it, not the step";
        // A sleeping body would not be carried by the correction velocity, so each correcting step
        // wakes it. Reading the record wakes it once too, hence a lower bound.
        EXPECT_GE(engine->Count(Call::kWake), 3);
    }
}

// A full record snaps and leaves nothing to work off; a locally controlled
// entity never applies a correction.
TEST_F(GroundVehicleTest, AFullRecordSnapsAndLeavesNoCorrectionSteps)
{
    gcEntity* writer = Other(mVec3(4.0f, 0.0f, 3.0f));
    Stand(writer, mVec3(4.0f, 0.0f, 3.0f), mVec3(90.0f, 0.0f, 0.0f));
    MakeRemote(entity);
    // Leftovers of an earlier correction. If the full record did not clear them, the next two
    // steps would pull the entity away from the position it was just given.
    state->m_correctionSteps = 2;
    state->m_positionCorrection = mVec3(5.0f, 0.0f, 0.0f);
    state->m_rotationCorrection = mVec3(0.0f, 0.0f, 1.0f);
    Buffer b;
    GroundOf(writer)->WriteNetMovement(b.out, true);
    cInStream in = b.In();
    ground->ReadNetMovement(in, true);
    ExpectNear(entity->GetLocalToWorld().position, mVec3(4.0f, 0.0f, 3.0f), 1e-3f);
    EXPECT_EQ(state->m_correctionSteps, 0);
    EXPECT_EQ(state->m_positionCorrection, mVec3::Zero());
    EXPECT_EQ(state->m_rotationCorrection, mVec3::Zero());
    // Cleared before Move, so a velocity found afterwards can only come from a correction step.
    engine->m_body.m_errcLinearVelocity = mVec3::Zero();
    ground->Move(cTimeValue(kTicks));
    ExpectNear(entity->GetLocalToWorld().position, mVec3(4.0f, 0.0f, 3.0f), 1e-3f);
    EXPECT_EQ(engine->m_body.m_errcLinearVelocity, mVec3::Zero());

    // The same record read non-full on a locally controlled copy sets the
    // correction, which Move leaves alone.
    gcNetGame::s_nFlags = 0;
    // The entity is local again and back at the origin with no turn, so the record's heading of 90
    // is the whole rotation to correct: 1.571 radians about z.
    Stand(entity, mVec3(0.0f, 0.0f, 3.0f));
    // The first stream has been read to its end. The same bytes serve both readings, as full or
    // not is told to the reader and changes how the record is applied, not its layout.
    cInStream again = b.In();
    ground->ReadNetMovement(again, false);
    EXPECT_EQ(state->m_correctionSteps, 3);
    EXPECT_NEAR(state->m_rotationCorrection.z, 90.0f * 0.017453292f, 1e-3f) << "axis times radians";
    ground->Move(cTimeValue(kTicks));
    // Neither counted down nor applied, since a local entity is not pulled towards what another
    // peer sent.
    EXPECT_EQ(state->m_correctionSteps, 3);
    EXPECT_EQ(engine->m_body.m_errcLinearVelocity, mVec3::Zero());
}

// ---------------------------------------------------------------------------
// Records

TEST_F(GroundVehicleTest, NetworkRecordsRoundTrip)
{
    gcEntity* writer = Other(mVec3::Zero());
    G* w = GroundOf(writer);
    RecordingGroundVehicle* we = GroundEngineOf(writer);
    gcEntityControllerCommonState* ws = writer->GetCommonControllerState();
    const struct
    {
        const char* name;
        // 0xFF also sets bits with no name here, which is why the comparison below masks both
        // sides.
        uint8_t flags;
        bool asleep;
    } cases[] = {
        {"steering to the move heading, every hold, brake", 0xFF, false},
        {"script steering, no holds", 0, false},
        {"asleep", G::kHoldPitch, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stand(writer, mVec3(3.25f, -2.5f, 1.0f), mVec3(30.0f, 5.0f, -2.0f), 4.0f);
        // Set after Stand, which gives the linear velocity of 4 along the forward axis but does
        // not touch this one.
        we->m_body.m_angularVelocity = mVec3(0.0f, 0.0f, 0.5f);
        we->SetSleeping(c.asleep);
        we->ChangeShape(1, mVec3::Zero(), false);
        w->m_throttle = -0.75f;
        w->m_steering = 0.25f;
        w->m_controlFlags = c.flags;
        ws->m_desiredMoveHeading = 45.0f;
        ws->m_desiredMovePitch = -10.0f;
        ws->m_desiredWorldHPR = mVec3(60.0f, 1.0f, 2.0f);

        Stand(entity, mVec3::Zero());
        // A velocity the record must replace. In the sleeping case it has to become zero, not
        // merely stay unsent.
        engine->m_body.m_linearVelocity = mVec3(1.0f, 0.0f, 0.0f);
        engine->m_body.m_angularVelocity = mVec3::Zero();
        engine->ChangeShape(0, mVec3::Zero(), false);
        // The shape change just above would otherwise be found as the latest shape call and hide a
        // record that did not apply its shape.
        engine->m_calls.clear();
        // The reader starts with the opposite of the writer's bit 0, so the bit is seen to change
        // in both directions.
        ground->m_controlFlags = G::kSteerToMoveHeading ^ (c.flags & G::kSteerToMoveHeading);
        ground->m_steering = 0.0f;
        // The values 7 and 8 mark fields the record does not carry: if they are still there after
        // the read, the field was left alone.
        state->m_desiredMoveHeading = 7.0f;
        state->m_desiredMovePitch = 7.0f;
        state->m_desiredWorldHPR = mVec3(8.0f, 8.0f, 8.0f);

        Buffer b;
        w->WriteNetMovement(b.out, false);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        ground->ReadNetMovement(in, false);
        ExpectSentinel(in);

        ExpectNear(state->m_positionCorrection, mVec3(3.25f, -2.5f, 1.0f), 1e-3f);
        // A record that is not full leaves the pose to the correction steps, while throttle,
        // flags, shape and velocities are applied at once.
        EXPECT_EQ(state->m_correctionSteps, 3);
        EXPECT_FLOAT_EQ(ground->m_throttle, -0.75f);
        EXPECT_EQ(ground->m_controlFlags & (G::kSteerToMoveHeading | G::kHoldMask | G::kBrake),
                  c.flags & (G::kSteerToMoveHeading | G::kHoldMask | G::kBrake));
        if (c.flags & G::kSteerToMoveHeading)
        {
            EXPECT_FLOAT_EQ(state->m_desiredMoveHeading, 45.0f);
            EXPECT_FLOAT_EQ(state->m_desiredMovePitch, -10.0f);
            // Bit 0 decides which inputs are sent. When set, the move heading and pitch go out and
            // the steering does not, since the receiver works it out for itself.
            EXPECT_EQ(ground->m_steering, 0.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(ground->m_steering, 0.25f);
            EXPECT_EQ(state->m_desiredMoveHeading, 7.0f) << "the move heading is not sent";
        }
        // One held axis is enough to send all three angles, as the sleeping case with only pitch
        // shows. The wide tolerance allows for rounding in the record.
        if (c.flags & G::kHoldMask)
            ExpectNear(state->m_desiredWorldHPR, mVec3(60.0f, 1.0f, 2.0f), 0.25f);
        else
            EXPECT_EQ(state->m_desiredWorldHPR, mVec3(8.0f, 8.0f, 8.0f));
        const Call* shape = engine->Last(Call::kShape);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->index, 1);
        const Call* impulse = engine->Last(Call::kImpulse);
        ASSERT_NE(impulse, nullptr);
        EXPECT_EQ(impulse->index, 0);
        // A sleeping writer's velocities arrive as zero, even though its body still holds 4 units
        // of speed.
        const mVec3 sentLinear = c.asleep ? mVec3::Zero() : we->m_body.m_linearVelocity;
        ExpectNear(engine->m_body.m_linearVelocity, sentLinear, 2e-3f);
        ExpectNear(engine->m_body.m_angularVelocity, c.asleep ? mVec3::Zero() : mVec3(0.0f, 0.0f, 0.5f), 2e-3f);
        // The reader wakes the engine once for the whole record, whether or not the writer was
        // asleep.
        EXPECT_EQ(engine->Count(Call::kWake), 1);
    }
}

TEST_F(GroundVehicleTest, SaveRecordsRoundTrip)
{
    gcEntity* writer = Other(mVec3::Zero());
    G* w = GroundOf(writer);
    RecordingGroundVehicle* we = GroundEngineOf(writer);
    gcEntityControllerCommonState* ws = writer->GetCommonControllerState();
    Stand(writer, mVec3(1.5f, 2.5f, 3.5f), mVec3(30.0f, 5.0f, -2.0f), 2.0f);
    we->m_body.m_angularVelocity = mVec3(0.1f, 0.2f, 0.3f);
    we->SetSleeping(true);
    we->ChangeShape(1, mVec3::Zero(), false);
    w->m_throttle = 0.3f;
    w->m_steering = -0.4f;
    w->m_controlFlags = G::kSteerToMoveHeading | G::kHoldRoll | G::kBrake;
    // All four groups of values differ from one another, so two fields swapped between writer and
    // reader would show.
    ws->m_desiredWorldHPR = mVec3(10.0f, 20.0f, 30.0f);
    ws->m_desiredMoveHeading = 40.0f;
    ws->m_desiredMovePitch = 50.0f;
    ws->m_desiredLocalMoveHeading = 60.0f;

    // A flag the writer does not have. The read must clear it, as the saved body flags replace it
    // rather than add to it.
    engine->m_body.m_flags |= eRigidBodyState::kFlagForcedWakeOnly;
    Buffer b;
    w->WriteMemCardMovement(b.out);
    b.out.Write(kSentinel, 12, false);
    cInStream in = b.In();
    ground->ReadMemCardMovement(in);
    ExpectSentinel(in);

    // Saved floats keep their full precision, so positions, angles and velocities are compared
    // exactly, unlike those of network records.
    EXPECT_EQ(entity->GetLocalToWorld().position, mVec3(1.5f, 2.5f, 3.5f));
    EXPECT_FLOAT_EQ(ground->m_throttle, 0.3f);
    EXPECT_FLOAT_EQ(ground->m_steering, -0.4f);
    EXPECT_EQ(ground->m_controlFlags, G::kSteerToMoveHeading | G::kHoldRoll | G::kBrake);
    EXPECT_EQ(state->m_desiredWorldHPR, mVec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(state->m_desiredMoveHeading, 40.0f);
    EXPECT_EQ(state->m_desiredMovePitch, 50.0f);
    EXPECT_EQ(state->m_desiredLocalMoveHeading, 60.0f) << "the value after them is kept as it was";
    EXPECT_EQ(engine->GetCurrentShape(), 1);
    const Call* sleep = engine->Last(Call::kSleep);
    ASSERT_NE(sleep, nullptr);
    EXPECT_TRUE(sleep->flag) << "the ground vehicle resets the sleep counters";
    EXPECT_EQ(engine->m_body.m_frame.position, we->m_body.m_frame.position);
    EXPECT_EQ(engine->m_body.m_frame.basis.forward, we->m_body.m_frame.basis.forward);
    // A sleeping body keeps its velocities in a save, where the network record sends zeros.
    EXPECT_EQ(engine->m_body.m_linearVelocity, we->m_body.m_linearVelocity);
    EXPECT_EQ(engine->m_body.m_angularVelocity, we->m_body.m_angularVelocity);
    EXPECT_EQ(engine->m_body.m_flags & eRigidBodyState::kFlagForcedWakeOnly, 0u);
}

// The body count has six bits: a controller of more bodies saves its first
// 63 with exactly as many presence bits, and the record reads back whole.
TEST_F(GroundVehicleTest, SaveRecordsKeepTheBodyCountToSixBits)
{
    // The largest count that fits, the first that does not, and one far beyond. Cut to six bits,
    // 64 would be saved as 0 and 200 as 8, and the presence bits after it would no longer match.
    for (int bodies : {63, 64, 200})
    {
        SCOPED_TRACE(bodies);
        engine->m_subObjects = bodies;
        Buffer b;
        ground->WriteMemCardMovement(b.out);
        const int withBodies = b.out.bitPos;
        // From here the engine has one body again, so the read below has to get through 63
        // presence bits with a single body to apply them to.
        engine->m_subObjects = 1;
        Buffer one;
        // The difference cancels everything the two records share, including the one body that is
        // present: 63 - 1 = 62 bits in all three cases.
        ground->WriteMemCardMovement(one.out);
        // One body present (6 vectors), the others absent: one bit each.
        EXPECT_EQ(withBodies - one.out.bitPos, 62);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        ground->ReadMemCardMovement(in);
        ExpectSentinel(in);
    }
}

// Hand-made records: a shape past the template's configs is read and
// ignored; the readers of a vehicle without its engine controller consume
// the record and change nothing.
TEST_F(GroundVehicleTest, ShapesOutsideTheTemplateAndMissingEnginesAreReadAndIgnored)
{
    // A network record in writing order: six rounded numbers, the throttle, bit 0 clear and so the
    // steering, four clear flag bits, the shape and a set bit after which no velocities follow.
    auto net = [](cOutStream& out, int shape) {
        for (int i = 0; i < 6; ++i)
            out.Write(1.0f + i, i < 3 ? 14 : 9, i < 3 ? 11 : 2, true);
        out.Write(0.5f, 3, 8, true);
        out.Write(false);
        out.Write(0.25f, 2, 8, true);
        out.Write(false);
        out.Write(false);
        out.Write(false);
        out.Write(false);
        // Four bits with a sign hold -8 to 7, so both 7 and -1 arrive as sent and must be refused
        // by the reader's range check.
        out.Write(shape, 4, true);
        out.Write(true);
    };
    // A save record in writing order. The frame is twelve big-endian floats, the position and then
    // three axes. All seven floats follow whichever way bit 0 is set, unlike in the network form.
    // No bodies are listed, so the count is 0.
    auto save = [](cOutStream& out, int shape) {
        uint8_t raw[48];
        const float frame[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 12; ++i)
            cStoreBEFloat(raw + 4 * i, frame[i]);
        out.WriteRaw(48, raw);
        out.Write(0.5f, true);
        out.Write(true);
        for (int i = 0; i < 7; ++i)
            out.Write(0.5f, true);
        for (int i = 0; i < 4; ++i)
            out.Write(false);
        out.Write(shape, 4, true);
        out.Write(0u, 6, true);
        out.Write(false);
    };
    for (bool isSave : {false, true})
        for (int shape : {1, 7, -1})
        {
            SCOPED_TRACE(testing::Message() << (isSave ? "save " : "net ") << shape);
            engine->m_calls.clear();
            Buffer b;
            (isSave ? save : net)(b.out, shape);
            b.out.Write(kSentinel, 12, false);
            cInStream in = b.In();
            // The arguments say whether this is a save record, whether it is a network record and
            // whether it is full.
            ground->ReadMovement(in, isSave, !isSave, false);
            ExpectSentinel(in);
            EXPECT_EQ(engine->Count(Call::kShape), shape == 1 ? 1 : 0);
            // An unknown shape does not spoil the record: the throttle is still taken.
            EXPECT_EQ(ground->m_throttle, 0.5f);
            // Reset so that the next record must set it again.
            ground->m_throttle = 0.0f;
        }

    // No engine controller: consumed, nothing applied.
    gcEntity* plain = Other(mVec3(7.0f, 8.0f, 9.0f));
    // The controller stays selected but has lost its engine, a different case from an entity that
    // never had one.
    plain->GetModel()->SetPhysicsController(nullptr);
    for (bool isSave : {false, true})
    {
        Buffer b;
        (isSave ? save : net)(b.out, 1);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        GroundOf(plain)->ReadMovement(in, isSave, !isSave, false);
        // Even with nothing to apply, the bits must be consumed, or whatever follows in the stream
        // would be misread.
        ExpectSentinel(in);
        EXPECT_EQ(plain->GetLocalToWorld().position, mVec3(7.0f, 8.0f, 9.0f));
        EXPECT_EQ(GroundOf(plain)->m_throttle, 0.0f);
        // And it writes nothing.
        Buffer none;
        GroundOf(plain)->WriteMovement(none.out, isSave, !isSave, false);
        EXPECT_EQ(none.out.NumBytesWritten(), 0);
    }
}

// Damaged records change nothing: cut short anywhere, a body count in the
// short form no writer sends, a float that is not a number.
TEST_F(GroundVehicleTest, CorruptRecordsChangeNothing)
{
    gcEntity* writer = Other(mVec3(2.0f, 3.0f, 4.0f));
    // Values that differ from the reader's zeros, so that a damaged record applied even in part
    // leaves a trace.
    GroundOf(writer)->m_throttle = 0.5f;
    GroundOf(writer)->m_controlFlags = G::kHoldMask;
    GroundEngineOf(writer)->SetSleeping(false);
    Buffer net, save;
    GroundOf(writer)->WriteNetMovement(net.out, true);
    GroundOf(writer)->WriteMemCardMovement(save.out);
    // The frame, the throttle, bit 0, seven floats and four bits as a
    // writer makes them, then the shape and a count in its short form.
    Buffer shortCount;
    // The frame takes exactly 48 bytes at the start of a save, so it can be copied from a real
    // one.
    shortCount.out.WriteRaw(48, save.bytes.data());
    shortCount.out.Write(0.5f, true);
    shortCount.out.Write(false);
    for (int i = 0; i < 7; ++i)
        shortCount.out.Write(0.5f, true);
    for (int i = 0; i < 4; ++i)
        shortCount.out.Write(false);
    // Shape 0 is valid, so the count is left as the reason to refuse this record.
    shortCount.out.Write(0, 4, true);
    shortCount.out.Write(0x01000000u, 6, true);
    shortCount.out.Write(false);
    Buffer notANumber;
    {
        uint8_t raw[48];
        // One component of the position is not a number. The frame must be checked before it is
        // used, as such a value would spread through every later calculation.
        for (int i = 0; i < 12; ++i)
            cStoreBEFloat(raw + 4 * i, i == 1 ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
        notANumber.out.WriteRaw(48, raw);
        // The frame ends on a byte boundary, so the rest of the genuine record can be appended as
        // it is.
        notANumber.out.WriteRaw(static_cast<int>(save.out.NumBytesWritten()) - 48, save.bytes.data() + 48);
    }
    struct Case
    {
        const char* name;
        const Buffer* buffer;
        bool save;
        // Removing all bytes gives an empty stream, which must be refused in the same way.
        int cut; // bytes taken off the end
    };
    const Case cases[] = {
        {"net cut by one byte", &net, false, 1},   {"net cut in half", &net, false, net.out.NumBytesWritten() / 2},
        {"net empty", &net, false, net.out.NumBytesWritten()}, {"save cut by one byte", &save, true, 1},
        {"save cut in half", &save, true, save.out.NumBytesWritten() / 2}, {"save count short form", &shortCount, true, 0},
        {"save position not a number", &notANumber, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // None of the records holds this position, so any movement shows.
        Stand(entity, mVec3(-1.0f, -1.0f, -1.0f));
        ground->m_throttle = 0.0f;
        ground->m_controlFlags = 0;
        state->m_correctionSteps = 0;
        engine->m_calls.clear();
        const int size = c.buffer->out.NumBytesWritten() - c.cut;
        cInStream in(c.buffer->bytes.data(), size);
        // In a cut record the throttle and flags may still be readable. They must stay unapplied,
        // so the reader has to collect and check the whole record before it changes anything.
        ground->ReadMovement(in, c.save, !c.save, false);
        cInStream skipped(c.buffer->bytes.data(), size);
        // Skipping runs over the same damaged bytes and must also return without touching the
        // vehicle, so the checks follow both calls.
        ground->SkipMovement(skipped, c.save, !c.save, false);
        EXPECT_EQ(entity->GetLocalToWorld().position, mVec3(-1.0f, -1.0f, -1.0f));
        EXPECT_EQ(ground->m_throttle, 0.0f);
        EXPECT_EQ(ground->m_controlFlags, 0);
        EXPECT_EQ(state->m_correctionSteps, 0);
        EXPECT_TRUE(engine->m_calls.empty());
    }
}

// ---------------------------------------------------------------------------
// The engine switches

TEST_F(GroundVehicleTest, TheSwitchGroupCarriesMasksGravityAndPower)
{
    // Both vehicles take their default masks from this template. The default is what lets a mask
    // be sent as a single bit.
    ePhysicsControllerTemplate* engineTemplate = simulated;
    engineTemplate->m_collisionMask = 0x11u;
    engineTemplate->m_ignoreMask = 0x2u;
    gcEntity* writer = Other(mVec3::Zero());
    RecordingGroundVehicle* we = GroundEngineOf(writer);
    auto write = [&](gcEntity* from, Buffer& b, bool checkBytes) {
        // Byte checking has to be the same for writing and reading, or the two sides disagree on
        // the layout. It is turned off before the sentinel, which is written and read plain.
        b.out.checkBytes = checkBytes;
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &b.out);
        GroundOf(from)->Replicate(&visitor);
        b.out.checkBytes = false;
        b.out.Write(kSentinel, 12, false);
    };
    auto read = [&](gcEntity* into, const Buffer& b, bool checkBytes) {
        cInStream in = b.In();
        in.checkBytes = checkBytes;
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        GroundOf(into)->Replicate(&visitor);
        in.checkBytes = false;
        ExpectSentinel(in);
    };
    const struct
    {
        // The first row has both masks at their defaults, the next two change one each, and the
        // last uses all 32 bits of one and none of the other with byte checking on.
        unsigned collision, ignore;
        bool gravity, power, checkBytes;
    } cases[] = {
        {0x11u, 0x2u, true, true, false},
        {0x1234u, 0x2u, false, true, false},
        {0x11u, 0x80u, true, false, false},
        {0xFFFFFFFFu, 0u, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.collision << " " << c.ignore << " " << c.checkBytes);
        we->SetCollisionMask(c.collision);
        we->SetIgnoreMask(c.ignore);
        we->m_bGravityEnabled = c.gravity;
        we->EnablePower(c.power);
        // The reader starts with the opposite switches and with masks that no row uses. A mask
        // sent as a single default bit must therefore still be set, not left as it was.
        engine->SetCollisionMask(0x5u);
        engine->SetIgnoreMask(0x5u);
        engine->m_bGravityEnabled = !c.gravity;
        engine->EnablePower(!c.power);
        Buffer b;
        write(writer, b, c.checkBytes);
        read(entity, b, c.checkBytes);
        EXPECT_EQ(engine->GetCollisionMask(), c.collision);
        EXPECT_EQ(engine->GetIgnoreMask(), c.ignore);
        EXPECT_EQ(engine->m_bGravityEnabled, c.gravity);
        EXPECT_EQ(engine->IsPowerEnabled(), c.power);
    }

    // Masks equal to the defaults cost one bit each; a side without the
    // engine controller sends the clear first bit alone.
    we->SetCollisionMask(0x11u);
    we->SetIgnoreMask(0x2u);
    Buffer defaults;
    write(writer, defaults, false);
    gcEntity* plain = NewEntity(mVec3::Zero(), mVec3::Zero(), true, false);
    Buffer none;
    write(plain, none, false);
    // Both buffers hold the first bit and the 12-bit sentinel, which cancel out.
    EXPECT_EQ(defaults.out.bitPos - none.out.bitPos, 4) << "two mask bits, gravity and power";
    // Neither the default nor a value from the group, so it shows whether the lone clear bit
    // changed anything.
    engine->SetCollisionMask(0x5u);
    read(entity, none, false);
    EXPECT_EQ(engine->GetCollisionMask(), 0x5u) << "nothing to apply";
    // The opposite mismatch: a side without an engine controller receives a full group and must
    // still consume all of it, which the sentinel inside read checks.
    read(plain, defaults, false);
}
} // namespace
