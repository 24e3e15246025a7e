// The rigid-body controller on a recording simulated controller: the push
// toward the animated pose, the corrections a network record makes on the
// receiving side, the save record of every body and the group of physics
// settings.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/dcast.h"
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/RigidBodyEntityScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

C_REFLECTED_TYPE(ScriptedRigidBodyController, "Scripted Rigid Body Controller", 0x7E72000F,
                 &ScriptedRigidBodyController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(ScriptedRigidBodyControllerTemplate, "Scripted Rigid Body Controller Template", 0x7E720010,
                 &ScriptedRigidBodyControllerTemplate::New, nullptr, nullptr, 0)

namespace
{
using Request = TestSimulatedController::Request;

constexpr unsigned kSentinel = 0x5A5;

class RigidBodyControllerTest : public RigidBodyEntityScene, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started);
        UseRecordingController();
        // Two shapes: 0 and 1.
        AddConfig("box");
        AddConfig("box");
        shape.m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
        shape.m_mass = 1.0f;
        shape.m_invMass = 1.0f;
        shape.m_invInertia = mVec3(6.0f, 6.0f, 6.0f);
        writer = NewEntity(mVec3(1.0f, 2.0f, 3.0f));
        reader = NewEntity(mVec3(-4.0f, 6.0f, 3.0f));
        ASSERT_NE(Recording(writer), nullptr);
        ASSERT_NE(Recording(reader), nullptr);
        GiveBodies(writer, 1);
        GiveBodies(reader, 1);
    }

    static TestSimulatedController* Recording(const gcEntity* entity)
    {
        return static_cast<TestSimulatedController*>(PhysicsOf(entity));
    }
    // The same as the game code sees it.
    static eSimulatedController* Simulated(const gcEntity* entity) { return Recording(entity); }
    static eRigidBodyState& Body(const gcEntity* entity, int i = 0) { return Recording(entity)->Body(i); }

    // count simulated bodies of the test's shape, at rest where the entity
    // stands, for the entity's recording controller.
    eRigidBodyState* GiveBodies(gcEntity* entity, int count)
    {
        auto& bodies = storage.emplace_back(std::make_unique<eRigidBodyState[]>(static_cast<size_t>(count)));
        for (int i = 0; i < count; ++i)
        {
            eRigidBodyState& body = bodies[static_cast<size_t>(i)];
            body.m_flags = eRigidBodyState::kFlagSimulated;
            body.m_pShape = &shape;
            body.m_frame = entity->GetLocalToWorld();
            body.m_frame.position.x += static_cast<float>(i);
            body.m_lastFrame = body.m_frame;
            body.m_linearVelocity = body.m_angularVelocity = mVec3::Zero();
        }
        Recording(entity)->SetBodies(bodies.get(), count);
        Recording(entity)->m_requests.clear();
        return bodies.get();
    }

    // Places the entity, and its main body with it.
    static void Stand(gcEntity* entity, const mVec3& position, const mVec3& hpr = mVec3::Zero())
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(hpr);
        entity->SnapTo(pose, true, true);
        Body(entity).m_frame = pose;
        Body(entity).m_lastFrame = pose;
    }

    // The activated form of the network record, field by field.
    struct NetFields
    {
        int shape = 0;
        mVec3 position, hpr;
        bool asleep = false;
        mVec3 linear = mVec3::Zero(), angular = mVec3::Zero();
    };
    static void WriteFixed(cOutStream& out, const mVec3& v, int i, int f)
    {
        out.Write(v.x, i, f, false);
        out.Write(v.y, i, f, false);
        out.Write(v.z, i, f, false);
    }
    static void WriteNet(cOutStream& out, const NetFields& n)
    {
        out.Write(true);
        out.Write(n.shape, 4, true);
        WriteFixed(out, n.position, 14, 11);
        WriteFixed(out, n.hpr, 9, 2);
        out.Write(n.asleep);
        if (n.asleep)
            return;
        WriteFixed(out, n.linear, 12, 10);
        WriteFixed(out, n.angular, 12, 10);
    }

    struct Buffer
    {
        std::vector<uint8_t> bytes = std::vector<uint8_t>(16384);
        cOutStream out{bytes.data(), static_cast<int>(bytes.size())};
        cInStream In() const { return cInStream(bytes.data(), out.NumBytesWritten()); }
    };
    static void ExpectSentinel(cInStream& in)
    {
        unsigned sentinel = 0;
        in.Read(sentinel, 12, false);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(sentinel, kSentinel);
    }

    eBoxShape shape;
    std::vector<std::unique_ptr<eRigidBodyState[]>> storage;
    gcEntity* writer = nullptr;
    gcEntity* reader = nullptr;
};

void ExpectNear(const mVec3& got, const mVec3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// ---------------------------------------------------------------------------
// Selection

TEST_F(RigidBodyControllerTest, SelectionInstallsTheSimulatedControllerAndDeselectionRemovesIt)
{
    gcRigidBodyController* rigid = RigidOf(reader);
    ASSERT_NE(rigid, nullptr);
    EXPECT_TRUE(rigid->HasInstalledPhysics());
    EXPECT_TRUE(Recording(reader)->IsActivated());
    reader->Activate(false);
    EXPECT_FALSE(Recording(reader)->IsActivated());
    reader->Activate(true);
    EXPECT_TRUE(Recording(reader)->IsActivated());

    eDynamicModel* model = reader->GetModel();
    ePhysicsController* installed = model->GetCurrentPhysicsController();
    reader->SetPrimaryController(-1);
    EXPECT_FALSE(rigid->HasInstalledPhysics());
    EXPECT_EQ(model->GetCurrentPhysicsController(), nullptr);
    EXPECT_FALSE(installed->IsActivated());
    EXPECT_FALSE(rigid->SetShape(1, mVec3::Zero(), false)) << "no physics controller";

    // A model without its template installs nothing.
    gcEntity* bare = cPoolNew<gcEntity>(&entityPool);
    entities.push_back(bare);
    bare->SetTemplate(entityTemplate);
    bare->Reset(&entityPool, false);
    bare->SetPrimaryController(0);
    ASSERT_NE(RigidOf(bare), nullptr);
    EXPECT_FALSE(RigidOf(bare)->HasInstalledPhysics());
}

// Whether physics is installed belongs to the controller that installed it
// on its own model: a copy of an installed controller installed nothing.
TEST_F(RigidBodyControllerTest, ACopyOfAnInstalledControllerInstalledNothing)
{
    gcRigidBodyController* rigid = RigidOf(reader);
    ASSERT_TRUE(rigid->HasInstalledPhysics());
    cBase* copy = rigid->Copy(&entityPool, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsA(gcRigidBodyController::Type()));
    EXPECT_FALSE(static_cast<gcRigidBodyController*>(copy)->HasInstalledPhysics());
    delete copy;
    EXPECT_TRUE(rigid->HasInstalledPhysics()) << "the source keeps its own";
}

// ---------------------------------------------------------------------------
// Move

// The animation drives body 0 by velocity changes: the linear part covers
// the move over the step, the angular one is half the turn in degrees
// whatever the step. Without a drive flag, or with a jointed shape, the
// body is left to physics.
TEST_F(RigidBodyControllerTest, AnimationDrivesBodyZeroTowardThePose)
{
    UseScriptedController();
    gcEntity* entity = NewEntity(mVec3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(Recording(entity), nullptr);
    GiveBodies(entity, 2);
    auto* rigid = dcast<ScriptedRigidBodyController*>(RigidOf(entity));
    ASSERT_NE(rigid, nullptr);
    rigid->animatedPose = entity->GetLocalToWorld();
    rigid->animatedPose.position.Add(mVec3(1.0f, 2.0f, 0.0f));
    rigid->animatedPose.basis.SetHPR(90.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        uint8_t flags;
        bool jointed;
        int ticks;
        bool driven;
    } cases[] = {
        {"translation drives", 0x02, false, 20, true},
        {"rotation drives, longer step", 0x10, false, 40, true},
        {"both", 0x12, false, 10, true},
        {"no drive flag", 0x40, false, 20, false},
        {"no animation", 0x00, false, 20, false},
        {"jointed shape", 0x02, true, 20, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Play(entity, c.flags);
        Recording(entity)->SetJointed(c.jointed);
        Body(entity).m_linearVelocity = mVec3(0.5f, 0.0f, 0.0f);
        Body(entity).m_angularVelocity = mVec3(0.0f, 0.0f, 1.0f);
        Recording(entity)->m_requests.clear();
        const mVec3 before = entity->GetLocalToWorld().position;
        rigid->Move(cTimeValue(c.ticks));
        EXPECT_EQ(entity->GetLocalToWorld().position, before) << "the entity follows the body later";
        const auto& requests = Recording(entity)->m_requests;
        if (!c.driven)
        {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, Request::kImpulse);
        EXPECT_EQ(requests[0].index, 0);
        const float seconds = cTimeValue(c.ticks).GetSeconds();
        ExpectNear(Body(entity).m_linearVelocity, mVec3(1.0f / seconds, 2.0f / seconds, 0.0f), 1e-3f);
        ExpectNear(Body(entity).m_angularVelocity, mVec3(0.0f, 0.0f, 45.0f), 1e-3f);
        ExpectNear(Body(entity, 1).m_linearVelocity, mVec3::Zero(), 0.0f);
    }
    Play(entity, 0x02);
    Recording(entity)->SetJointed(false);
    Recording(entity)->m_requests.clear();
    rigid->Move(cTimeValue(0));
    EXPECT_TRUE(Recording(entity)->m_requests.empty()) << "an empty step";
}

// After physics the entity takes the frame the bodies imply; a script's
// velocity goes to every body.
TEST_F(RigidBodyControllerTest, TheEntityFollowsTheBodiesAndHandsOnItsVelocity)
{
    Body(reader).m_frame.position = mVec3(5.0f, 6.0f, 7.0f);
    Body(reader).m_frame.basis.SetHPR(30.0f, 0.0f, 0.0f);
    RigidOf(reader)->PostPhysicsMove(cTimeValue(10));
    ExpectNear(reader->GetLocalToWorld().position, mVec3(5.0f, 6.0f, 7.0f));
    mVec3 hpr;
    reader->GetLocalToWorld().basis.GetHPR(&hpr);
    EXPECT_NEAR(hpr.x, 30.0f, 1e-3f);

    reader->GetCommonControllerState()->m_velocity = mVec3(1.0f, -2.0f, 3.0f);
    Recording(reader)->ForceSleepState(true, false);
    Recording(reader)->m_requests.clear();
    RigidOf(reader)->HandleSetVelocity();
    EXPECT_FALSE(Recording(reader)->IsSleeping());
    EXPECT_EQ(Recording(reader)->CountRequests(Request::kWake), 1);
}

// ---------------------------------------------------------------------------
// Network record

// The error between the received and the main body's position picks the
// correction: a spring up to 1.5, moving every body (with no velocity from
// the jump) up to 10, a snap beyond. Moved or snapped, the velocity error is
// applied as it is and the orientation and spin are taken.
TEST_F(RigidBodyControllerTest, NetworkCorrectionsTakeTheBandOfTheError)
{
    enum Band
    {
        kSpring,
        kMove,
        kSnap
    };
    const struct
    {
        float error;
        Band band;
    } cases[] = {{1.5f, kSpring}, {1.5001f, kMove}, {10.0f, kMove}, {10.0001f, kSnap}};
    GiveBodies(reader, 2);
    NetFields sent;
    sent.position = mVec3(12.0f, 0.5f, 3.0f);
    sent.hpr = mVec3(30.0f, 0.0f, 0.0f);
    sent.linear = mVec3(1.0f, 0.0f, 0.0f);
    sent.angular = mVec3(0.0f, 0.0f, 2.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "error " << c.error);
        const mVec3 start(sent.position.x - c.error, sent.position.y, sent.position.z);
        Stand(reader, start);
        Body(reader, 1).m_frame.position = mVec3(start.x + 1.0f, start.y, start.z);
        Body(reader, 1).m_lastFrame = Body(reader, 1).m_frame;
        for (int i = 0; i < 2; ++i)
            Body(reader, i).m_linearVelocity = Body(reader, i).m_angularVelocity = mVec3::Zero();
        Recording(reader)->m_requests.clear();
        const float error = sent.position.x - start.x;

        Buffer b;
        WriteNet(b.out, sent);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        RigidOf(reader)->ReadNetMovement(in, false);
        ExpectSentinel(in);

        const auto& requests = Recording(reader)->m_requests;
        mVec3 hpr;
        Body(reader).GetOrientation().GetHPR(&hpr);
        if (c.band == kSpring)
        {
            // c = 4 e + dv, longer than 1: a wake first.
            ASSERT_EQ(requests.size(), 4u);
            EXPECT_EQ(requests[0].kind, Request::kShape);
            EXPECT_EQ(requests[1].kind, Request::kWake);
            ExpectNear(requests[2].linear, mVec3(4.0f * error + 1.0f, 0.0f, 0.0f));
            ExpectNear(requests[3].linear, requests[2].linear, 0.0f);
            ExpectNear(Body(reader).GetPosition(), start, 0.0f);
            ExpectNear(reader->GetLocalToWorld().position, start, 0.0f);
            EXPECT_NEAR(hpr.x, 0.0f, 1e-4f) << "the orientation is left to the simulation";
            EXPECT_EQ(Body(reader).m_angularVelocity, mVec3::Zero());
            continue;
        }
        // The velocity error of length 1 is applied without a wake.
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].kind, Request::kImpulse);
        ExpectNear(requests[1].linear, sent.linear, 0.0f);
        ExpectNear(requests[1].angular, mVec3::Zero(), 0.0f);
        EXPECT_EQ(requests[2].index, 1);
        EXPECT_NEAR(hpr.x, 30.0f, 1e-3f);
        ExpectNear(Body(reader).m_angularVelocity, sent.angular, 0.0f);
        if (c.band == kMove)
        {
            ExpectNear(Body(reader).GetPosition(), sent.position);
            ExpectNear(Body(reader, 1).GetPosition(), mVec3(sent.position.x + 1.0f, start.y, start.z));
            for (int i = 0; i < 2; ++i)
                ExpectNear(Body(reader, i).GetLastPosition(), Body(reader, i).GetPosition(), 0.0f);
            // The entity follows the bodies after physics.
            ExpectNear(reader->GetLocalToWorld().position, start, 0.0f);
        }
        else
        {
            ExpectNear(reader->GetLocalToWorld().position, sent.position);
            ExpectNear(Body(reader, 1).GetPosition(), mVec3(start.x + 1.0f, start.y, start.z), 0.0f);
        }
    }
}

// A spring correction of at most 0.1 is not applied; up to 1.0 it is
// applied to a sleeping controller without waking it; above 1.0 the
// controller wakes first. A full record takes the orientation and spin even
// without an error.
TEST_F(RigidBodyControllerTest, SpringCorrectionsApplyAboveATenthAndWakeAboveOne)
{
    NetFields sent;
    sent.position = mVec3(3.0f, 4.0f, 5.0f);
    sent.hpr = mVec3(45.0f, 10.0f, 0.0f);
    sent.angular = mVec3(0.0f, 0.0f, 3.0f);
    const struct
    {
        float length;
        bool full, applied, wakes, turns;
    } cases[] = {
        {0.1f, false, false, false, false},
        {0.5f, false, true, false, false},
        {2.0f, false, true, true, false},
        {0.0f, true, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << (c.full ? " full" : ""));
        Stand(reader, sent.position);
        Recording(reader)->ForceSleepState(true, false);
        // The body moves against the received velocity (0).
        Body(reader).m_linearVelocity = mVec3(-c.length, 0.0f, 0.0f);
        Recording(reader)->m_requests.clear();
        Buffer b;
        WriteNet(b.out, sent);
        cInStream in = b.In();
        RigidOf(reader)->ReadNetMovement(in, c.full);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(Recording(reader)->CountRequests(Request::kImpulse), c.applied ? 1 : 0);
        EXPECT_EQ(Recording(reader)->IsSleeping(), !c.wakes);
        EXPECT_NEAR(Body(reader).m_linearVelocity.x, c.applied ? 0.0f : -c.length, 1e-6f);
        mVec3 hpr;
        Body(reader).GetOrientation().GetHPR(&hpr);
        EXPECT_NEAR(hpr.x, c.turns ? 45.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(hpr.y, c.turns ? 10.0f : 0.0f, 1e-3f);
        ExpectNear(Body(reader).m_angularVelocity, c.turns ? sent.angular : mVec3::Zero(), 0.0f);
    }
}

// What one side writes the other reads to the bit, in each form: awake,
// asleep (no velocities) and not activated (the entity's own pose, which
// the reader snaps to).
TEST_F(RigidBodyControllerTest, NetworkRecordsRoundTrip)
{
    const struct
    {
        const char* name;
        bool asleep, activated;
    } cases[] = {{"awake", false, true}, {"asleep", true, true}, {"not activated", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writer->Activate(true);
        Stand(writer, mVec3(3.25f, -2.5f, 1.0f), mVec3(30.0f, 0.0f, 0.0f));
        Recording(writer)->ForceSleepState(c.asleep, false);
        Body(writer).m_linearVelocity = mVec3(1.5f, 0.0f, -2.0f);
        Body(writer).m_angularVelocity = mVec3(0.0f, 0.0f, 0.5f);
        if (!c.activated)
            writer->Activate(false);
        Stand(reader, mVec3(3.25f, -2.5f, 1.0f));
        Recording(reader)->ForceSleepState(false, false);
        Body(reader).m_linearVelocity = Body(reader).m_angularVelocity = mVec3::Zero();

        Buffer b;
        RigidOf(writer)->WriteMovement(b.out, false, true, true);
        const int bits = b.out.GetCurrentOffset();
        b.out.Write(kSentinel, 12, false);
        EXPECT_EQ(bits, c.activated ? (c.asleep ? 1 + 2 + 3 * 25 + 3 * 11 + 1 : 1 + 2 + 3 * 25 + 3 * 11 + 1 + 6 * 22)
                                    : 1 + 3 * 25 + 3 * 11);
        cInStream skipped = b.In();
        RigidOf(reader)->SkipMovement(skipped, false, true, true);
        EXPECT_EQ(skipped.GetCurrentOffset(), bits);

        cInStream in = b.In();
        RigidOf(reader)->ReadMovement(in, false, true, true);
        ExpectSentinel(in);
        mVec3 hpr;
        if (c.activated)
        {
            Body(reader).GetOrientation().GetHPR(&hpr);
            ExpectNear(Body(reader).m_linearVelocity, c.asleep ? mVec3::Zero() : Body(writer).m_linearVelocity);
            ExpectNear(Body(reader).m_angularVelocity, c.asleep ? mVec3::Zero() : Body(writer).m_angularVelocity);
        }
        else
        {
            ExpectNear(reader->GetLocalToWorld().position, mVec3(3.25f, -2.5f, 1.0f), 0.0f);
            reader->GetLocalToWorld().basis.GetHPR(&hpr);
        }
        EXPECT_NEAR(hpr.x, 30.0f, 0.25f);
    }
    writer->Activate(true);
}

// ---------------------------------------------------------------------------
// Save record

// Exact: the same floats come back in every body, the entity stands where it
// stood, and the shape, joint lock and sleep state are restored. Raw floats
// are stored as their big-endian image.
TEST_F(RigidBodyControllerTest, SaveRecordsRestoreEveryBodyExactly)
{
    GiveBodies(writer, 2);
    GiveBodies(reader, 2);
    Stand(writer, mVec3(1.2345f, -6.789f, 0.1f), mVec3(33.3f, 4.4f, -5.5f));
    for (int i = 0; i < 2; ++i)
    {
        eRigidBodyState& body = Body(writer, i);
        body.m_frame.position = mVec3(0.1f * static_cast<float>(i + 1), 1.0f / 3.0f, -7.77f);
        body.m_frame.basis.SetHPR(17.0f * static_cast<float>(i + 1), -3.0f, 9.0f);
        body.m_linearVelocity = mVec3(0.3f, -0.7f, 1e-7f);
        body.m_angularVelocity = mVec3(2.5f, 0.0f, -1.0f / 7.0f);
        Body(reader, i).SetFlagsOnOff(eRigidBodyState::kFlagForcedWakeOnly, 0);
    }
    Recording(writer)->ChangeShape(1, mVec3::Zero(), false);
    Simulated(writer)->LockJoints(true, true);
    Recording(writer)->ForceSleepState(true, false);
    // Asleep bodies stop: give them their velocities back.
    for (int i = 0; i < 2; ++i)
    {
        Body(writer, i).m_linearVelocity = mVec3(0.3f, -0.7f, 1e-7f);
        Body(writer, i).m_angularVelocity = mVec3(2.5f, 0.0f, -1.0f / 7.0f);
    }

    Buffer b;
    RigidOf(writer)->WriteMovement(b.out, true, false, false);
    const int bits = b.out.GetCurrentOffset();
    b.out.Write(kSentinel, 12, false);
    EXPECT_EQ(b.bytes[0], static_cast<uint8_t>(std::bit_cast<uint32_t>(1.2345f) >> 24));
    EXPECT_EQ(cLoadBEFloat(b.bytes.data() + 4), -6.789f);

    cInStream skipped = b.In();
    RigidOf(reader)->SkipMovement(skipped, true, false, false);
    EXPECT_EQ(skipped.GetCurrentOffset(), bits);
    Recording(reader)->m_requests.clear();
    cInStream in = b.In();
    RigidOf(reader)->ReadMovement(in, true, false, false);
    ExpectSentinel(in);

    EXPECT_EQ(reader->GetLocalToWorld().position, writer->GetLocalToWorld().position);
    EXPECT_EQ(reader->GetLocalToWorld().basis.forward, writer->GetLocalToWorld().basis.forward);
    EXPECT_EQ(Recording(reader)->GetCurrentShape(), 1);
    EXPECT_TRUE(Recording(reader)->AreJointsLocked());
    EXPECT_TRUE(Recording(reader)->IsSleeping());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const eRigidBodyState& got = Body(reader, i);
        const eRigidBodyState& want = Body(writer, i);
        EXPECT_EQ(got.GetPosition(), want.GetPosition());
        EXPECT_EQ(got.GetOrientation().right, want.GetOrientation().right);
        EXPECT_EQ(got.GetOrientation().forward, want.GetOrientation().forward);
        EXPECT_EQ(got.GetOrientation().up, want.GetOrientation().up);
        EXPECT_EQ(got.m_linearVelocity, want.m_linearVelocity);
        EXPECT_EQ(got.m_angularVelocity, want.m_angularVelocity);
        EXPECT_FALSE(got.CheckFlags(eRigidBodyState::kFlagForcedWakeOnly));
    }
}

struct SaveHeader
{
    int shape = 0;
    unsigned count = 0;
    bool locked = false, asleep = false;
    std::vector<bool> present;
};
// Parses a save record past the entity frame.
SaveHeader ParseSave(cInStream& in)
{
    SaveHeader h;
    uint8_t frame[48];
    in.ReadRaw(48, frame);
    in.Read(h.shape, 4, true);
    in.Read(h.count, 6, true);
    in.Read(h.locked);
    in.Read(h.asleep);
    for (unsigned i = 0; i < h.count && !in.HasOverrun(); ++i)
    {
        bool present = false;
        in.Read(present);
        h.present.push_back(present);
        uint8_t body[72];
        if (present)
            in.ReadRaw(72, body);
    }
    return h;
}

// A body the controller does not drive is marked absent; the count keeps
// to its 6 bits (63 bodies at most, and exactly that many presence bits),
// so the stream reads on after a controller of 70 bodies.
TEST_F(RigidBodyControllerTest, SaveRecordsMarkForeignBodiesAndKeepTheCountToSixBits)
{
    GiveBodies(writer, 3);
    eRigidBodyState foreign;
    foreign.m_pController = Recording(reader);
    Recording(writer)->SetForeignBody(1, &foreign);
    Buffer b;
    RigidOf(writer)->WriteMemCardMovement(b.out);
    b.out.Write(kSentinel, 12, false);
    cInStream in = b.In();
    SaveHeader h = ParseSave(in);
    EXPECT_EQ(h.count, 3u);
    EXPECT_EQ(h.present, (std::vector<bool>{true, false, true}));
    ExpectSentinel(in);

    eRigidBodyState* written = GiveBodies(writer, 70);
    eRigidBodyState* read = GiveBodies(reader, 70);
    for (int i = 0; i < 70; ++i)
        written[i].m_linearVelocity = mVec3(static_cast<float>(i), 0.0f, 0.0f);
    Buffer many;
    RigidOf(writer)->WriteMemCardMovement(many.out);
    many.out.Write(kSentinel, 12, false);
    cInStream parsed = many.In();
    h = ParseSave(parsed);
    EXPECT_EQ(h.count, 63u);
    EXPECT_EQ(h.present.size(), 63u);
    ExpectSentinel(parsed);
    cInStream restored = many.In();
    RigidOf(reader)->ReadMemCardMovement(restored);
    ExpectSentinel(restored);
    EXPECT_EQ(read[62].m_linearVelocity.x, 62.0f);
    EXPECT_EQ(read[63].m_linearVelocity.x, 0.0f) << "past the count";
}

// Without a simulated controller the save holds shape 0, no bodies, joints
// unlocked and awake; a reader with one takes that like any record.
TEST_F(RigidBodyControllerTest, SaveRecordsWithoutASimulatedControllerReadLikeAnyOther)
{
    gcEntity* plain = NewEntity(mVec3(7.0f, 8.0f, 9.0f), mVec3::Zero(), false);
    ASSERT_NE(plain, nullptr);
    plain->SetPrimaryController(0);
    plain->GetModel()->SetPhysicsController(nullptr);
    ASSERT_EQ(RigidOf(plain)->GetSimulatedController(), nullptr);
    Buffer b;
    RigidOf(plain)->WriteMemCardMovement(b.out);
    b.out.Write(kSentinel, 12, false);
    cInStream parsed = b.In();
    const SaveHeader h = ParseSave(parsed);
    EXPECT_EQ(h.shape, 0);
    EXPECT_EQ(h.count, 0u);
    EXPECT_FALSE(h.locked);
    EXPECT_FALSE(h.asleep);
    ExpectSentinel(parsed);

    Simulated(reader)->LockJoints(true, true);
    Recording(reader)->ForceSleepState(true, false);
    cInStream in = b.In();
    RigidOf(reader)->ReadMemCardMovement(in);
    ExpectSentinel(in);
    EXPECT_EQ(reader->GetLocalToWorld().position, mVec3(7.0f, 8.0f, 9.0f));
    EXPECT_FALSE(Recording(reader)->AreJointsLocked());
    EXPECT_FALSE(Recording(reader)->IsSleeping());
}

// A shape index from a peer or a save is applied only when the template has
// a config for it (2 here); any other is read and ignored.
TEST_F(RigidBodyControllerTest, ShapeIndicesOutsideTheTemplateAreIgnored)
{
    const struct
    {
        int shape;
        bool applied;
    } cases[] = {{1, true}, {7, false}, {-1, false}, {2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shape);
        for (bool save : {false, true})
        {
            Recording(reader)->ChangeShape(0, mVec3::Zero(), false);
            Recording(reader)->m_requests.clear();
            Buffer b;
            if (save)
            {
                uint8_t frame[48] = {};
                // Position 0, then the rows right, forward and up.
                cStoreBEFloat(frame + 12, 1.0f);
                cStoreBEFloat(frame + 28, 1.0f);
                cStoreBEFloat(frame + 44, 1.0f);
                b.out.WriteRaw(48, frame);
                b.out.Write(c.shape, 4, true);
                b.out.Write(0u, 6, true);
                b.out.Write(false);
                b.out.Write(false);
            }
            else
            {
                NetFields sent;
                sent.shape = c.shape;
                sent.position = Body(reader).GetPosition();
                sent.hpr = mVec3::Zero();
                WriteNet(b.out, sent);
            }
            b.out.Write(kSentinel, 12, false);
            cInStream in = b.In();
            RigidOf(reader)->ReadMovement(in, save, !save, false);
            ExpectSentinel(in);
            EXPECT_EQ(Recording(reader)->CountRequests(Request::kShape), c.applied ? 1 : 0) << save;
            EXPECT_EQ(Recording(reader)->GetCurrentShape(), c.applied ? c.shape : 0) << save;
        }
    }
}

// ---------------------------------------------------------------------------
// The group and readers without a simulated controller

// Writes the entity's group through a save visitor, then the sentinel.
void WriteGroup(gcEntity* entity, uint8_t* bytes, int size)
{
    cOutStream out(bytes, size);
    gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
    RigidBodyEntityScene::RigidOf(entity)->Replicate(&visitor);
    out.Write(kSentinel, 12, false);
}

// The masks (the ignore mask only when it is not 0) and the gravity switch
// travel; a side without a simulated controller reads them and drops them.
TEST_F(RigidBodyControllerTest, TheGroupCarriesMasksAndGravity)
{
    const struct
    {
        unsigned collision, ignore;
        bool gravity;
    } cases[] = {{0x1234u, 0u, false}, {0x1234u, 0x80u, true}, {1u, 1u, true}};
    gcEntity* plain = NewEntity(mVec3(7.0f, 8.0f, 9.0f), mVec3::Zero(), false);
    plain->SetPrimaryController(0);
    plain->GetModel()->SetPhysicsController(nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.collision << " " << c.ignore);
        Recording(writer)->SetCollisionMask(c.collision);
        Recording(writer)->SetIgnoreMask(c.ignore);
        Recording(writer)->m_bGravityEnabled = c.gravity;
        Recording(reader)->SetCollisionMask(0xFFu);
        Recording(reader)->SetIgnoreMask(0xFFu);
        Recording(reader)->m_bGravityEnabled = !c.gravity;
        Recording(reader)->m_requests.clear();
        uint8_t bytes[64] = {};
        WriteGroup(writer, bytes, sizeof bytes);
        for (gcEntity* into : {reader, plain})
        {
            cInStream in(bytes, sizeof bytes);
            gcReplicationVisitor read(gcReplicationVisitor::kMemCardRead, &in);
            RigidOf(into)->Replicate(&read);
            ExpectSentinel(in);
        }
        EXPECT_EQ(Recording(reader)->GetCollisionMask(), c.collision);
        EXPECT_EQ(Recording(reader)->GetIgnoreMask(), c.ignore);
        EXPECT_EQ(Recording(reader)->m_bGravityEnabled, c.gravity);
        EXPECT_EQ(Recording(reader)->CountRequests(Request::kCollisionMask), 1);
        EXPECT_EQ(Recording(reader)->CountRequests(Request::kIgnoreMask), 1);
    }
    // A model without a simulated controller sends the clear first bit alone.
    gcEntity* bare = cPoolNew<gcEntity>(&entityPool);
    entities.push_back(bare);
    bare->SetTemplate(entityTemplate);
    bare->Reset(&entityPool, false);
    bare->SetPrimaryController(0);
    ASSERT_NE(RigidOf(bare), nullptr);
    Recording(reader)->m_requests.clear();
    uint8_t bytes[64] = {};
    WriteGroup(bare, bytes, sizeof bytes);
    cInStream in(bytes, sizeof bytes);
    gcReplicationVisitor read(gcReplicationVisitor::kMemCardRead, &in);
    RigidOf(reader)->Replicate(&read);
    ExpectSentinel(in);
    EXPECT_TRUE(Recording(reader)->m_requests.empty());
}

// The group describes the simulated controller this controller installed:
// while another controller of the entity holds the model (here none), the
// group sends nothing of the model's simulated controller and changes
// nothing of it when read.
TEST_F(RigidBodyControllerTest, TheGroupIsTheInstalledControllers)
{
    gcRigidBodyController* writing = RigidOf(writer);
    gcRigidBodyController* reading = RigidOf(reader);
    TestSimulatedController* model = Recording(reader);
    Recording(writer)->SetCollisionMask(0x1234u);
    model->SetCollisionMask(0xFFu);
    const auto pass = [](gcRigidBodyController* from, gcRigidBodyController* into) {
        uint8_t bytes[64] = {};
        cOutStream out(bytes, sizeof bytes);
        gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
        from->Replicate(&write);
        out.Write(kSentinel, 12, false);
        cInStream in(bytes, sizeof bytes);
        gcReplicationVisitor read(gcReplicationVisitor::kMemCardRead, &in);
        into->Replicate(&read);
        ExpectSentinel(in);
    };
    reader->SetPrimaryController(-1);
    ASSERT_FALSE(reading->HasInstalledPhysics());
    ASSERT_EQ(reader->GetModel()->GetPhysicsControllerByType(eSimulatedController::Type()), model)
        << "the model still holds its simulated controller";
    pass(writing, reading);
    EXPECT_EQ(model->GetCollisionMask(), 0xFFu) << "read and dropped";

    reader->SetPrimaryController(0);
    ASSERT_TRUE(reading->HasInstalledPhysics());
    writer->SetPrimaryController(-1);
    pass(writing, reading);
    EXPECT_EQ(model->GetCollisionMask(), 0xFFu) << "the writer sent no settings";
}

// A reader without a simulated controller consumes the records whole: the
// network record's activated form changes nothing, the save applies the
// entity's frame alone.
TEST_F(RigidBodyControllerTest, ReadersWithoutASimulatedControllerConsumeEverything)
{
    gcEntity* plain = NewEntity(mVec3(7.0f, 8.0f, 9.0f), mVec3::Zero(), false);
    plain->SetPrimaryController(0);
    plain->GetModel()->SetPhysicsController(nullptr);
    GiveBodies(writer, 3);
    Stand(writer, mVec3(1.0f, 1.0f, 1.0f));
    for (bool save : {false, true})
    {
        SCOPED_TRACE(save ? "save" : "network");
        Buffer b;
        RigidOf(writer)->WriteMovement(b.out, save, !save, false);
        b.out.Write(kSentinel, 12, false);
        cInStream in = b.In();
        RigidOf(plain)->ReadMovement(in, save, !save, false);
        ExpectSentinel(in);
        EXPECT_EQ(plain->GetLocalToWorld().position, save ? mVec3(1.0f, 1.0f, 1.0f) : mVec3(7.0f, 8.0f, 9.0f));
    }
}

// Damaged records change nothing: cut short anywhere, a body count in the
// short form no writer sends, a float that is not a number.
TEST_F(RigidBodyControllerTest, CorruptRecordsChangeNothing)
{
    GiveBodies(writer, 2);
    GiveBodies(reader, 2);
    Stand(writer, mVec3(2.0f, 3.0f, 4.0f), mVec3(10.0f, 0.0f, 0.0f));
    Body(writer).m_linearVelocity = mVec3(5.0f, 0.0f, 0.0f);
    Buffer net, save;
    RigidOf(writer)->WriteNetMovement(net.out, true);
    RigidOf(writer)->WriteMemCardMovement(save.out);
    Buffer shortCount;
    shortCount.out.WriteRaw(48, save.bytes.data());
    shortCount.out.Write(0, 4, true);
    shortCount.out.Write(0x01000000u, 6, true);
    shortCount.out.Write(false);
    shortCount.out.Write(false);
    // The first body's position x: past the frame, shape, count, two bits
    // and the presence bit, at the next byte.
    std::vector<uint8_t> nanBytes(save.bytes.begin(), save.bytes.begin() + save.out.NumBytesWritten());
    const int bodyByte = (48 * 8 + 2 + 7 + 2 + 1 + 7) / 8;
    cStoreBEFloat(nanBytes.data() + bodyByte, std::numeric_limits<float>::quiet_NaN());

    struct Case
    {
        const char* name;
        const uint8_t* bytes;
        int size;
        bool save;
    };
    std::vector<Case> cases;
    for (int cut : {1, 6, 20})
        cases.push_back({"net cut", net.bytes.data(), net.out.NumBytesWritten() - cut, false});
    for (int cut : {1, 70, 100})
        cases.push_back({"save cut", save.bytes.data(), save.out.NumBytesWritten() - cut, true});
    cases.push_back({"save cut in the entity frame", save.bytes.data(), 20, true});
    cases.push_back({"short-form count", shortCount.bytes.data(), shortCount.out.NumBytesWritten(), true});
    cases.push_back({"not a number", nanBytes.data(), static_cast<int>(nanBytes.size()), true});

    Stand(reader, mVec3(-1.0f, -2.0f, -3.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recording(reader)->m_requests.clear();
        const mOCS entityBefore = reader->GetLocalToWorld();
        const mOCS bodyBefore = Body(reader).GetLocalToWorld();
        cInStream in(c.bytes, c.size);
        RigidOf(reader)->ReadMovement(in, c.save, !c.save, true);
        EXPECT_TRUE(Recording(reader)->m_requests.empty());
        EXPECT_EQ(reader->GetLocalToWorld().position, entityBefore.position);
        EXPECT_EQ(Body(reader).GetPosition(), bodyBefore.position);
        EXPECT_EQ(Body(reader).m_linearVelocity, mVec3::Zero());
    }
}

// ---------------------------------------------------------------------------
// On the real simulated controller

class RigidBodyControllerWorldTest : public RigidBodyEntityScene, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started);
        AddBox("box", 0);
        AddConfig("box");
    }
};

// A copy more than 10 away snaps, and its bodies go with it: after the next
// frame of the world the entity is still where the record put it.
TEST_F(RigidBodyControllerWorldTest, ASnappedCopyStaysWhereTheRecordPutIt)
{
    gcEntity* sender = NewEntity(mVec3(20.0f, 0.0f, 5.0f));
    gcEntity* copy = NewEntity(mVec3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(PhysicsOf(sender), nullptr);
    ASSERT_NE(PhysicsOf(copy), nullptr);
    ASSERT_TRUE(PhysicsOf(copy)->IsActivated());
    const eRigidBodyState* body = PhysicsOf(copy)->GetRootBody();
    ASSERT_NE(body, nullptr);
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    RigidOf(sender)->WriteNetMovement(out, false);
    cInStream in(bytes, out.NumBytesWritten());
    RigidOf(copy)->ReadNetMovement(in, false);
    EXPECT_NEAR(body->GetPosition().x, 20.0f, 1e-3f);
    RigidOf(copy)->Move(cTimeValue(kFrameTicks));
    ePhysics::Get()->Update(cTimeValue(kFrameTicks));
    RigidOf(copy)->PostPhysicsMove(cTimeValue(kFrameTicks));
    EXPECT_NEAR(copy->GetLocalToWorld().position.x, 20.0f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().x, 20.0f, 1e-3f);
}
} // namespace

namespace
{
// One frame of the world as the map runs it: the entities' update (the first
// one makes them movable), then their moves with the physics step.
void WorldFrame()
{
    gcEntity::UpdateAll(cTimeValue(RigidBodyEntityScene::kFrameTicks));
    gcEntity::MoveAll(cTimeValue(RigidBodyEntityScene::kFrameTicks));
}

// A crate that is picked up is carried by its parent, not simulated: its
// root body follows the parent frame by frame. Put down, it is simulated
// again and falls. A crate whose controller was installed while it was
// carried is carried and put down the same way.
TEST_F(RigidBodyControllerWorldTest, ACarriedCrateFollowsItsParentAndFallsWhenPutDown)
{
    gcEntity* carrier = NewEntity(mVec3(0.0f, 0.0f, 10.0f), mVec3::Zero(), false);
    ASSERT_NE(carrier, nullptr);
    for (const bool installedWhileCarried : {false, true})
    {
        SCOPED_TRACE(installedWhileCarried ? "installed while carried" : "picked up");
        mOCS home = mOCS::Identity();
        home.position = mVec3(0.0f, 0.0f, 10.0f);
        carrier->SnapTo(home, true, true);
        gcEntity* crate = NewEntity(mVec3(4.0f, 0.0f, 10.0f), mVec3::Zero(), !installedWhileCarried);
        ASSERT_NE(crate, nullptr);
        WorldFrame();
        mOCS above = mOCS::Identity();
        above.position = mVec3(0.0f, 0.0f, 2.0f);
        crate->AttachToParent(carrier, -1, above, false);
        ASSERT_EQ(crate->GetParent(), carrier);
        if (installedWhileCarried)
            crate->SetPrimaryController(0);
        eSimulatedController* physics = PhysicsOf(crate);
        ASSERT_NE(physics, nullptr);
        ASSERT_TRUE(physics->IsActivated());
        EXPECT_TRUE(physics->IsExternallyControlled());
        const eRigidBodyState* root = physics->GetRootBody();
        ASSERT_NE(root, nullptr);

        // The carrier walks along x; the crate rides two above it.
        for (int frame = 1; frame <= 12; ++frame)
        {
            mOCS step = home;
            step.position.x = 0.25f * static_cast<float>(frame);
            carrier->SnapTo(step, true, true);
            WorldFrame();
            EXPECT_NEAR(root->GetPosition().x, step.position.x, 1e-3f) << frame;
            EXPECT_NEAR(root->GetPosition().y, 0.0f, 1e-3f) << frame;
            EXPECT_NEAR(root->GetPosition().z, 12.0f, 1e-3f) << frame;
        }

        // Put down: simulated again, it falls.
        crate->Detach(false);
        EXPECT_FALSE(physics->IsExternallyControlled());
        EXPECT_TRUE(root->GetsPhysicsIntegration());
        const mVec3 dropped = root->GetPosition();
        for (int frame = 0; frame < 20; ++frame)
            WorldFrame();
        EXPECT_LT(root->GetPosition().z, dropped.z - 0.2f);
        EXPECT_LT(crate->GetLocalToWorld().position.z, dropped.z - 0.2f) << "the crate goes with its body";
        // Out of the next crate's way.
        mOCS away = mOCS::Identity();
        away.position = mVec3(installedWhileCarried ? -40.0f : 40.0f, 40.0f, 10.0f);
        crate->SnapTo(away, true, true);
    }
}

// Snapping a falling crate puts its bodies where it now stands, at rest.
TEST_F(RigidBodyControllerWorldTest, ASnapPutsTheBodiesWhereTheCrateNowStandsAtRest)
{
    gcEntity* crate = NewEntity(mVec3(0.0f, 0.0f, 10.0f));
    ASSERT_NE(crate, nullptr);
    const eRigidBodyState* root = PhysicsOf(crate) ? PhysicsOf(crate)->GetRootBody() : nullptr;
    ASSERT_NE(root, nullptr);
    PhysicsOf(crate)->ForceSleepState(false, true);
    for (int frame = 0; frame < 10; ++frame)
        WorldFrame();
    ASSERT_LT(root->m_linearVelocity.z, -0.5f) << "falling";

    mOCS there = mOCS::Identity();
    there.position = mVec3(6.0f, -3.0f, 20.0f);
    crate->SnapTo(there, true, true);
    EXPECT_NEAR(root->GetPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(root->GetPosition().y, -3.0f, 1e-4f);
    EXPECT_NEAR(root->GetPosition().z, 20.0f, 1e-4f);
    EXPECT_EQ(root->m_linearVelocity, mVec3::Zero());
    // The next frame starts from there, not from where the body fell to.
    WorldFrame();
    EXPECT_NEAR(crate->GetLocalToWorld().position.x, 6.0f, 1e-3f);
    EXPECT_GT(crate->GetLocalToWorld().position.z, 19.9f);
}
} // namespace
