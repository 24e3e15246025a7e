// The character controller's replication on the real character physics
// controller: its group (masks, and in saves the wall-walk gravity), the
// network movement record that remote peers correct toward, and the save
// record that restores a character exactly.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eSimulatedState.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/BipedEntityScene.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace
{
class BipedReplicationTest : public BipedEntityScene, public ::testing::Test
{
protected:
    // Two shapes on the same box: 0 plain, 1 wall-walking.
    static constexpr int kPlainShape = 0;
    static constexpr int kWallWalkShape = 1;

    void SetUp() override
    {
        ASSERT_TRUE(started);
        Config();
        AddBipedConfig(eSimulatedBipedControllerConfig::kFlagSphereCast | eSimulatedBipedControllerConfig::kFlagClamped |
                           eSimulatedBipedControllerConfig::kFlagWallWalk,
                       0.2f, 0.3f, 0.1f)
            .m_flags &= ~eSimulatedControllerConfig::kFlagNeverSleeps;
        biped->m_wallWalkMask = 0x30;
        writer = NewEntity(mVec3(1.0f, 2.0f, 0.0f));
        reader = NewEntity(mVec3(-4.0f, 6.0f, 0.0f));
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(Controller(*writer), nullptr);
        ASSERT_NE(Controller(*reader), nullptr);
        ASSERT_NE(Physics(*writer), nullptr);
        ASSERT_NE(Physics(*reader), nullptr);
    }

    static gcBipedController* Controller(const gcEntity& entity) { return BipedOf(&entity); }
    // The model's character physics controller, current or not.
    static eSimulatedBipedController* Physics(const gcEntity& entity)
    {
        return entity.GetModel() ? Biped(*entity.GetModel()) : nullptr;
    }
    // An entity of the character controller whose model has no physics
    // controllers.
    gcEntity* NewPlainEntity()
    {
        gcEntity* entity = cPoolNew<gcEntity>(&entityPool);
        if (!entity)
            return nullptr;
        entities.push_back(entity);
        entity->SetTemplate(entityTemplate);
        entity->Reset(&entityPool, false);
        entity->SetPrimaryController(0);
        return Controller(*entity) && entity->GetModel() && entity->GetModel()->GetNumPhysicsControllers() == 0
                   ? entity
                   : nullptr;
    }

    static gcEntityControllerCommonState& State(gcEntity* entity) { return *entity->GetCommonControllerState(); }

    // A stream of the bytes written so far, and its length in bits.
    struct Buffer
    {
        uint8_t bytes[4096] = {};
        cOutStream out{bytes, sizeof bytes};
        cInStream In() const { return cInStream(bytes, out.NumBytesWritten()); }
    };

    // Places the entity and its physics body together.
    static void Stand(gcEntity* entity, const mVec3& position, float heading)
    {
        mOCS pose = mOCS::Identity();
        pose.position = position;
        pose.basis.SetHPR(heading, 0.0f, 0.0f);
        entity->SnapTo(pose, true, true);
    }

    gcEntity* writer = nullptr;
    gcEntity* reader = nullptr;
};

// ---------------------------------------------------------------------------
// Network record

// The reader tests the speed-scale target it receives, so writer and reader
// agree on whether the move direction follows for every target.
TEST_F(BipedReplicationTest, MoveDirectionTravelsExactlyWhenTheReceivedSpeedScaleIsNotZero)
{
    const struct
    {
        float target, received;
        bool direction;
    } cases[] = {
        {0.003f, 1.0f / 256.0f, true},  // rounds up to the smallest step
        {-0.003f, -1.0f / 256.0f, true},
        {0.0019f, 0.0f, false},         // below 1/512: travels as 0
        {-0.0019f, 0.0f, false},
        {0.0f, 0.0f, false},
        {1.0f, 1.0f, true},             // compact short form
        {std::numeric_limits<float>::quiet_NaN(), -4.0f, true}, // saturates
    };
    // A full update snaps the reader, which takes the pose's heading as its
    // move direction; the record's direction, when it travels, follows.
    Stand(writer, mVec3(1.0f, 2.0f, 0.5f), 20.0f);
    for (const auto& c : cases)
    {
        for (bool full : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "target " << c.target << (full ? " full" : " partial"));
            State(writer).m_speedScaleTarget = c.target;
            State(writer).m_desiredMoveHeading = 45.25f;
            State(writer).m_desiredMovePitch = -10.5f;
            State(reader).m_desiredMoveHeading = 7.0f;
            State(reader).m_desiredMovePitch = 8.0f;
            Buffer b;
            Controller(*writer)->WriteMovement(b.out, false, true, full);
            b.out.Write(0x5A5u, 12, false);
            cInStream in = b.In();
            Controller(*reader)->ReadMovement(in, false, true, full);
            unsigned sentinel = 0;
            in.Read(sentinel, 12, false);
            EXPECT_FALSE(in.HasOverrun());
            EXPECT_EQ(sentinel, 0x5A5u);
            EXPECT_EQ(State(reader).m_speedScaleTarget, c.received);
            EXPECT_NEAR(State(reader).m_desiredMoveHeading, c.direction ? 45.25f : (full ? 20.0f : 7.0f), 1e-4f);
            EXPECT_NEAR(State(reader).m_desiredMovePitch, c.direction ? -10.5f : (full ? 0.0f : 8.0f), 1e-4f);
        }
    }
}

// A partial update leaves the reader where it is and sets three steps to
// work the error off; a full one snaps the reader (a snap ends any
// correction) and sets no steps.
TEST_F(BipedReplicationTest, PartialUpdateSetsTheCorrectionAndFullUpdateSnaps)
{
    Stand(writer, mVec3(10.0f, 0.0f, 0.0f), 30.0f);
    Stand(reader, mVec3(0.0f, 0.0f, 0.0f), -60.0f);
    State(writer).m_desiredWorldHPR = mVec3(30.0f, 12.0f, 5.0f);
    State(writer).m_verticalSpeedScaleTarget = 0.5f;
    State(reader).m_correctionSteps = 0;

    for (bool local : {false, true})
    {
        SCOPED_TRACE(local ? "local desire" : "world desire");
        State(writer).m_flags = local ? gcEntityControllerCommonState::kDesiredHPRLocal : 0;
        Buffer b;
        Controller(*writer)->WriteMovement(b.out, false, true, false);
        cInStream in = b.In();
        Controller(*reader)->ReadMovement(in, false, true, false);
        EXPECT_EQ(in.GetCurrentOffset(), b.out.GetCurrentOffset());
        EXPECT_EQ(State(reader).m_positionCorrection, mVec3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(State(reader).m_correctionSteps, 3);
        EXPECT_EQ(reader->GetLocalToWorld().position, mVec3(0.0f, 0.0f, 0.0f));
        // The pitch travels only with the local form; the roll never.
        EXPECT_EQ(State(reader).m_desiredWorldHPR, mVec3(30.0f, local ? 12.0f : 0.0f, 0.0f));
        EXPECT_EQ(State(reader).IsUsingDesiredLocalHPR(), local);
        EXPECT_EQ(State(reader).m_verticalSpeedScaleTarget, 0.5f);
    }

    State(reader).m_correctionSteps = 2;
    Buffer b;
    Controller(*writer)->WriteMovement(b.out, false, true, true);
    cInStream in = b.In();
    Controller(*reader)->ReadMovement(in, false, true, true);
    EXPECT_EQ(in.GetCurrentOffset(), b.out.GetCurrentOffset());
    EXPECT_EQ(reader->GetLocalToWorld().position, mVec3(10.0f, 0.0f, 0.0f));
    mVec3 hpr;
    reader->GetLocalToWorld().basis.GetHPR(&hpr);
    EXPECT_NEAR(hpr.x, 30.0f, 0.25f);
    EXPECT_EQ(State(reader).m_correctionSteps, 0);
}

// Shape, gravity switch and up motion travel; the wall-walk gravity travels
// when each side's physics controller walks on walls with that shape.
TEST_F(BipedReplicationTest, ShapeSwitchesAndWallWalkGravityTravel)
{
    eSimulatedBipedController* sent = Physics(*writer);
    eSimulatedBipedController* got = Physics(*reader);
    ASSERT_TRUE(sent->ChangeShape(kWallWalkShape, mVec3(0.0f, 0.0f, 0.0f), false));
    ASSERT_TRUE(sent->IsWallWalkEnabled());
    ASSERT_FALSE(got->IsWallWalkEnabled());
    sent->m_bGravityEnabled = false;
    sent->EnableUpMotion(true);
    sent->SetGravityDirection(mVec3(1.0f, 0.0f, 0.0f)); // heading -90, pitch 0
    for (float timer : {0.0f, 0.5f})
    {
        SCOPED_TRACE(testing::Message() << "reset timer " << timer);
        sent->m_wallReleaseRamp = timer;
        got->m_wallReleaseRamp = 0.75f;
        got->SetGravityDirection(mVec3(0.0f, 0.0f, -1.0f));
        got->ChangeShape(kPlainShape, mVec3(0.0f, 0.0f, 0.0f), false);
        got->m_bGravityEnabled = true;
        got->EnableUpMotion(false);
        Buffer b;
        Controller(*writer)->WriteMovement(b.out, false, true, false);
        cInStream in = b.In();
        Controller(*reader)->ReadMovement(in, false, true, false);
        EXPECT_EQ(in.GetCurrentOffset(), b.out.GetCurrentOffset());
        EXPECT_EQ(got->GetCurrentShape(), kWallWalkShape);
        EXPECT_FALSE(got->m_bGravityEnabled);
        EXPECT_TRUE(got->IsUpMotionEnabled());
        mVec3 down;
        got->GetGravityDirection(&down);
        EXPECT_NEAR(down.x, 1.0f, 1e-6f);
        EXPECT_NEAR(down.y, 0.0f, 1e-6f);
        EXPECT_NEAR(down.z, 0.0f, 1e-6f);
        EXPECT_EQ(got->m_wallReleaseRamp, timer == 0.0f ? 0.0f : 0.75f);
    }
}

// The owner's character stands 10 units from where a remote peer has it: a
// partial update sets the correction and three steps, and the remote
// character's next move snaps it to the owner's position at once.
TEST_F(BipedReplicationTest, RemoteCharacterFarFromItsOwnerSnapsOnItsNextMove)
{
    Stand(writer, mVec3(10.0f, 0.0f, 0.5f), 0.0f);
    Stand(reader, mVec3(0.0f, 0.0f, 0.5f), 0.0f);
    State(writer).m_speedScaleTarget = 0.0f;
    Buffer b;
    Controller(*writer)->WriteMovement(b.out, false, true, false);
    const uint32_t flags = gcNetGame::s_nFlags;
    const int32_t client = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
    gcNetGame::s_nClientId = 5;
    reader->SetEntityFlags(reader->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    const bool remote = !reader->IsLocallyControlled();
    cInStream in = b.In();
    Controller(*reader)->ReadMovement(in, false, true, false);
    const int32_t steps = State(reader).m_correctionSteps;
    Controller(*reader)->Move(BipedEntityScene::kFrameTicks);
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_nClientId = client;
    EXPECT_TRUE(remote);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(State(reader).m_correctionSteps, 0);
    EXPECT_NEAR(reader->GetLocalToWorld().position.x, 10.0f, 1e-3f);
}

// A reader whose current physics controller is no character one drops the
// character's values; a record cut short changes nothing at all.
TEST_F(BipedReplicationTest, NetworkReaderDropsWhatItCannotHoldAndIgnoresCutRecords)
{
    Stand(writer, mVec3(3.0f, 0.0f, 0.0f), 0.0f);
    Physics(*writer)->EnableUpMotion(true);
    State(writer).m_speedScaleTarget = 0.5f;
    Buffer b;
    Controller(*writer)->WriteMovement(b.out, false, true, false);

    // Cut anywhere: nothing changes.
    State(reader).m_speedScaleTarget = 2.0f;
    const int bits = b.out.GetCurrentOffset();
    for (int keep = 0; keep < (bits + 7) / 8; ++keep)
    {
        cInStream in(b.bytes, keep);
        Controller(*reader)->ReadMovement(in, false, true, false);
        EXPECT_TRUE(in.HasOverrun());
        EXPECT_EQ(State(reader).m_speedScaleTarget, 2.0f);
        EXPECT_EQ(State(reader).m_correctionSteps, 0);
        EXPECT_FALSE(Physics(*reader)->IsUpMotionEnabled());
    }

    eDynamicModel* model = reader->GetModel();
    ASSERT_TRUE(model->SetPhysicsController(eKeyframedController::Type()));
    cInStream in = b.In();
    Controller(*reader)->ReadMovement(in, false, true, false);
    EXPECT_EQ(in.GetCurrentOffset(), bits);
    EXPECT_FALSE(Physics(*reader)->IsUpMotionEnabled());
    EXPECT_EQ(State(reader).m_speedScaleTarget, 0.5f);
    EXPECT_EQ(State(reader).m_correctionSteps, 3);
}

// ---------------------------------------------------------------------------
// Save record

// A save restores pose, desires, switches, shape, sleep and the body's
// motion exactly; a sleeping character wakes asleep, an awake one awake.
TEST_F(BipedReplicationTest, SaveRestoresTheCharacterExactlyAsleepOrAwake)
{
    for (bool asleep : {true, false})
    {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        Stand(writer, mVec3(1.25f, -2.5f, 0.75f), 33.0f);
        eSimulatedBipedController* sent = Physics(*writer);
        sent->ChangeShape(kWallWalkShape, mVec3(0.0f, 0.0f, 0.0f), false);
        sent->m_bGravityEnabled = false;
        sent->EnableUpMotion(true);
        sent->ForceSleepState(asleep, true);
        ASSERT_EQ(sent->IsSleeping(), asleep);
        eRigidBodyState* body = sent->GetRootBody();
        if (!asleep)
        {
            body->m_linearVelocity = mVec3(0.1f, -0.2f, 0.3f);
            body->m_angularVelocity = mVec3(0.0f, 0.0f, 0.7f);
        }
        gcEntityControllerCommonState& s = State(writer);
        s.m_speedScaleTarget = 0.3f;
        s.m_verticalSpeedScaleTarget = 0.0f;
        s.m_desiredMoveHeading = 12.3f;
        s.m_desiredMovePitch = -4.5f;
        s.m_desiredWorldHPR = mVec3(33.0f, 1.0f, 2.0f);
        s.m_flags |= gcEntityControllerCommonState::kDesiredHPRLocal;

        Physics(*reader)->ForceSleepState(!asleep, true);
        Buffer b;
        Controller(*writer)->WriteMovement(b.out, true, false, false);
        cInStream in = b.In();
        Controller(*reader)->ReadMovement(in, true, false, false);
        EXPECT_EQ(in.GetCurrentOffset(), b.out.GetCurrentOffset());

        const mOCS& was = writer->GetLocalToWorld();
        const mOCS& now = reader->GetLocalToWorld();
        EXPECT_EQ(now.position, was.position);
        EXPECT_EQ(now.basis.right, was.basis.right);
        EXPECT_EQ(now.basis.forward, was.basis.forward);
        EXPECT_EQ(now.basis.up, was.basis.up);
        const gcEntityControllerCommonState& r = State(reader);
        EXPECT_EQ(r.m_speedScaleTarget, 0.3f);
        EXPECT_EQ(r.m_verticalSpeedScaleTarget, 0.0f);
        EXPECT_EQ(r.m_desiredMoveHeading, 12.3f);
        EXPECT_EQ(r.m_desiredMovePitch, -4.5f);
        EXPECT_EQ(r.m_desiredWorldHPR, mVec3(33.0f, 1.0f, 2.0f));
        EXPECT_TRUE(r.IsUsingDesiredLocalHPR());
        eSimulatedBipedController* got = Physics(*reader);
        EXPECT_EQ(got->GetCurrentShape(), kWallWalkShape);
        EXPECT_FALSE(got->m_bGravityEnabled);
        EXPECT_TRUE(got->IsUpMotionEnabled());
        EXPECT_EQ(got->IsSleeping(), asleep);
        const eRigidBodyState* restored = got->GetRootBody();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetPosition(), body->GetPosition());
        EXPECT_EQ(restored->GetOrientation().forward, body->GetOrientation().forward);
        EXPECT_EQ(restored->m_linearVelocity, body->m_linearVelocity);
        EXPECT_EQ(restored->m_angularVelocity, body->m_angularVelocity);
        EXPECT_FALSE(restored->CheckFlags(eRigidBodyState::kFlagForcedWakeOnly));

        // Put both back for the next case.
        sent->ChangeShape(kPlainShape, mVec3(0.0f, 0.0f, 0.0f), false);
        got->ChangeShape(kPlainShape, mVec3(0.0f, 0.0f, 0.0f), false);
        s.m_flags = 0;
    }
}

// Raw vectors are the big-endian images of their floats: the record starts
// with the position's twelve bytes.
TEST_F(BipedReplicationTest, SaveHoldsVectorsAsBigEndianImages)
{
    Stand(writer, mVec3(1.5f, -2.0f, 3.0f), 0.0f);
    Buffer b;
    Controller(*writer)->WriteMovement(b.out, true, false, false);
    const uint8_t expected[12] = {0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(b.bytes, expected, sizeof expected), 0);
    // Nothing goes out for a pass that is neither a save nor the network.
    Buffer none;
    Controller(*writer)->WriteMovement(none.out, false, false, true);
    EXPECT_EQ(none.out.GetCurrentOffset(), 0);
}

// A save record of a controller with more bodies than the reader's: the
// reader restores its own bodies and reads the rest past, staying aligned;
// a body state that is not the reader physics controller's own is never
// written.
struct SavedBody
{
    bool present;
    mVec3 position;
};
std::vector<uint8_t> SaveRecord(const std::vector<SavedBody>& bodies, unsigned sentinel)
{
    std::vector<uint8_t> bytes(8192);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    const auto vector = [&out](const mVec3& v) {
        uint8_t image[12];
        cStoreBEFloat(image, v.x);
        cStoreBEFloat(image + 4, v.y);
        cStoreBEFloat(image + 8, v.z);
        out.WriteRaw(12, image);
    };
    vector(mVec3(5.0f, 6.0f, 0.5f));
    vector(mVec3(1.0f, 0.0f, 0.0f));
    vector(mVec3(0.0f, 1.0f, 0.0f));
    vector(mVec3(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 7; ++i)
        out.Write(1.0f, true);
    out.Write(false);
    out.Write(true);
    out.Write(false);
    out.Write(0, 4, true);
    out.Write(static_cast<unsigned>(bodies.size()), 6, true);
    out.Write(false);
    for (const SavedBody& body : bodies)
    {
        out.Write(body.present);
        if (!body.present)
            continue;
        vector(body.position);
        vector(mVec3(1.0f, 0.0f, 0.0f));
        vector(mVec3(0.0f, 1.0f, 0.0f));
        vector(mVec3(0.0f, 0.0f, 1.0f));
        vector(mVec3(0.0f, 0.0f, -1.0f));
        vector(mVec3(0.0f, 0.0f, 0.0f));
    }
    out.Write(sentinel, 16, false);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

TEST_F(BipedReplicationTest, SaveOfMoreBodiesRestoresTheReadersAndStaysAligned)
{
    eSimulatedBipedController* got = Physics(*reader);
    ASSERT_EQ(got->GetNumSubObjects(), 1);
    std::vector<SavedBody> bodies;
    for (int j = 0; j < 63; ++j)
        bodies.push_back({j % 2 == 0, mVec3(5.0f + static_cast<float>(j), 6.0f, 0.5f)});
    const std::vector<uint8_t> bytes = SaveRecord(bodies, 0xBEEF);

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    Controller(*reader)->ReadMovement(in, true, false, false);
    unsigned sentinel = 0;
    in.Read(sentinel, 16, false);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(sentinel, 0xBEEFu);
    EXPECT_EQ(got->GetRootBody()->GetPosition(), mVec3(5.0f, 6.0f, 0.5f));
    EXPECT_EQ(got->GetRootBody()->m_linearVelocity, mVec3(0.0f, 0.0f, -1.0f));

    // The same with the reader's body state owned by someone else: left as
    // it is.
    eRigidBodyState* body = got->GetRootBody();
    body->m_linearVelocity = mVec3(0.0f, 0.0f, 0.0f);
    ePhysicsController* owner = body->m_pController;
    body->m_pController = Physics(*writer);
    cInStream again(bytes.data(), static_cast<int>(bytes.size()));
    Controller(*reader)->ReadMovement(again, true, false, false);
    body->m_pController = owner;
    EXPECT_EQ(body->m_linearVelocity, mVec3(0.0f, 0.0f, 0.0f));
}

// A cut record, one holding a value that is not a number, and one whose
// count takes the compact short form no writer sends all change nothing.
TEST_F(BipedReplicationTest, BadSaveRecordsChangeNothing)
{
    Stand(reader, mVec3(-4.0f, 6.0f, 0.5f), 0.0f);
    State(reader).m_speedScaleTarget = 2.0f;
    const auto unchanged = [&] {
        EXPECT_EQ(reader->GetLocalToWorld().position, mVec3(-4.0f, 6.0f, 0.5f));
        EXPECT_EQ(State(reader).m_speedScaleTarget, 2.0f);
        EXPECT_TRUE(Physics(*reader)->m_bGravityEnabled);
    };
    const std::vector<uint8_t> whole = SaveRecord({{true, mVec3(5.0f, 6.0f, 0.5f)}}, 0);
    for (size_t keep = 0; keep + 2 < whole.size(); keep += 7)
    {
        SCOPED_TRACE(testing::Message() << "cut at " << keep);
        cInStream in(whole.data(), static_cast<int>(keep));
        Controller(*reader)->ReadMovement(in, true, false, false);
        EXPECT_TRUE(in.HasOverrun());
        unchanged();
    }

    std::vector<uint8_t> notANumber = whole;
    cStoreBEFloat(notANumber.data() + 4, std::numeric_limits<float>::quiet_NaN());
    cInStream nan(notANumber.data(), static_cast<int>(notANumber.size()));
    Controller(*reader)->ReadMovement(nan, true, false, false);
    unchanged();

    // The count's short form (flag bit, then 1) stands for 0x01000000.
    std::vector<uint8_t> bytes(256);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i < 4; ++i)
        out.WriteRaw(12, whole.data() + 12 * i);
    for (int i = 0; i < 7; ++i)
        out.Write(1.0f, true);
    for (int i = 0; i < 3; ++i)
        out.Write(false);
    out.Write(0, 4, true);
    out.Write(0x01000000u, 6, true);
    out.Write(false);
    cInStream shortCount(bytes.data(), out.NumBytesWritten());
    Controller(*reader)->ReadMovement(shortCount, true, false, false);
    EXPECT_TRUE(shortCount.HasOverrun());
    unchanged();
}

// SkipMovement passes over exactly what ReadMovement reads and changes
// nothing.
TEST_F(BipedReplicationTest, SkipPassesOverWhatReadReads)
{
    Physics(*writer)->ChangeShape(kWallWalkShape, mVec3(0.0f, 0.0f, 0.0f), false);
    State(writer).m_flags = gcEntityControllerCommonState::kDesiredHPRLocal;
    State(reader).m_speedScaleTarget = 2.0f;
    const struct
    {
        bool memoryCard, network, full;
    } passes[] = {{false, true, false}, {false, true, true}, {true, false, false}, {false, false, false}};
    for (const auto& p : passes)
    {
        SCOPED_TRACE(testing::Message() << p.memoryCard << p.network << p.full);
        Buffer b;
        Controller(*writer)->WriteMovement(b.out, p.memoryCard, p.network, p.full);
        cInStream skip = b.In();
        Controller(*reader)->SkipMovement(skip, p.memoryCard, p.network, p.full);
        EXPECT_EQ(skip.GetCurrentOffset(), b.out.GetCurrentOffset());
        EXPECT_FALSE(skip.HasOverrun());
        EXPECT_EQ(State(reader).m_speedScaleTarget, 2.0f);
        EXPECT_EQ(Physics(*reader)->GetCurrentShape(), kPlainShape);
    }

    // An entity passes over the record before it selects the controller
    // that reads it; selection installs the character physics controller,
    // so the pass over a wall-walking record reads its gravity too.
    Buffer b;
    Controller(*writer)->WriteMovement(b.out, false, true, false);
    eDynamicModel* model = reader->GetModel();
    gcBipedController* controller = Controller(*reader);
    reader->SetPrimaryController(-1);
    model->SetPhysicsController(nullptr);
    cInStream skip = b.In();
    controller->SkipMovement(skip, false, true, false);
    EXPECT_EQ(skip.GetCurrentOffset(), b.out.GetCurrentOffset());
    reader->SetPrimaryController(0);
    ASSERT_TRUE(model->SetPhysicsController(eSimulatedBipedController::Type()));
    cInStream read = b.In();
    controller->ReadMovement(read, false, true, false);
    EXPECT_EQ(read.GetCurrentOffset(), b.out.GetCurrentOffset());
}

// ---------------------------------------------------------------------------
// The controller's group

int GroupBits(gcEntity* entity, uint32_t mode)
{
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    gcReplicationVisitor visitor(mode, &out);
    BipedEntityScene::BipedOf(entity)->Replicate(&visitor);
    return out.GetCurrentOffset();
}

// Masks equal to the template's cost one bit each; a changed one its
// flag bit and 32 bits more. Saves add the gravity direction and its timer.
TEST_F(BipedReplicationTest, GroupMasksAtTheirDefaultsCostOneBitEach)
{
    eSimulatedBipedController* physics = Physics(*writer);
    physics->m_wallReleaseRamp = 0.0f;
    // Presence, has-controller, three mask bits; gravity straight down is
    // heading 0 (two bits) and pitch -90 (a raw float after its flag bit),
    // the timer 0 two bits.
    const int defaults = 1 + 1 + 3 + 2 + 33 + 2;
    EXPECT_EQ(GroupBits(writer, gcReplicationVisitor::kMemCardWrite), defaults);
    physics->SetCollisionMask(physics->GetCollisionMask() ^ 0x100u);
    EXPECT_EQ(GroupBits(writer, gcReplicationVisitor::kMemCardWrite), defaults + 33);
    physics->SetIgnoreMask(physics->GetIgnoreMask() ^ 0x200u);
    physics->m_wallWalkMask ^= 0x1u;
    EXPECT_EQ(GroupBits(writer, gcReplicationVisitor::kMemCardWrite), defaults + 3 * 33);
}

// The group restores masks, support mask and, in saves, the wall-walk
// gravity and its timer; the network form carries no gravity. A reader
// without a character physics controller reads the values past and drops
// them.
TEST_F(BipedReplicationTest, GroupRestoresMasksAndSavedGravity)
{
    eSimulatedBipedController* sent = Physics(*writer);
    eSimulatedBipedController* got = Physics(*reader);
    const unsigned collision = got->GetCollisionMask();
    sent->SetIgnoreMask(0x0F0F0000u);
    sent->m_wallWalkMask = 0x7u;
    sent->SetGravityDirection(mVec3(0.0f, -1.0f, 0.0f));
    sent->m_wallReleaseRamp = 0.25f;
    got->SetCollisionMask(collision ^ 0x4u);

    // The network form: the save's fields less the three floats (heading
    // about 180 and the timer raw, pitch 0 two bits).
    const int network = GroupBits(writer, gcReplicationVisitor::kInitialChecksumWrite);
    EXPECT_EQ(network, 1 + 1 + 3 + 2 * 33);
    EXPECT_EQ(GroupBits(writer, gcReplicationVisitor::kMemCardWrite), network + 33 + 2 + 33);

    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
    Controller(*writer)->Replicate(&write);
    out.Write(0x3Cu, 8, false);
    for (gcEntity* into : {reader, NewPlainEntity()})
    {
        ASSERT_NE(into, nullptr);
        cInStream in(bytes, out.NumBytesWritten());
        gcReplicationVisitor read(gcReplicationVisitor::kMemCardRead, &in);
        Controller(*into)->Replicate(&read);
        unsigned sentinel = 0;
        in.Read(sentinel, 8, false);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(sentinel, 0x3Cu);
    }
    EXPECT_EQ(got->GetCollisionMask(), collision);
    EXPECT_EQ(got->GetIgnoreMask(), 0x0F0F0000u);
    EXPECT_EQ(got->m_wallWalkMask, 0x7u);
    mVec3 down;
    got->GetGravityDirection(&down);
    EXPECT_NEAR(down.x, 0.0f, 1e-6f);
    EXPECT_NEAR(down.y, -1.0f, 1e-6f);
    EXPECT_NEAR(down.z, 0.0f, 1e-6f);
    EXPECT_EQ(got->m_wallReleaseRamp, 0.25f);
}
} // namespace

namespace
{
// Through the entity's own save: the placement group carries the character's
// record after the controller's group; the reader's group check passes over
// the record first and then reads it, ending where the writer ended.
TEST_F(BipedReplicationTest, EntitySaveRestoresTheCharacter)
{
    for (bool asleep : {true, false})
    {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        Stand(writer, mVec3(2.0f, -3.0f, 0.5f), 45.0f);
        Physics(*writer)->SetIgnoreMask(0x55u);
        Physics(*writer)->ForceSleepState(asleep, true);
        Physics(*reader)->ForceSleepState(!asleep, true);
        std::vector<uint8_t> bytes(8192);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
        writer->Replicate(&save);
        ASSERT_FALSE(out.HasBufferOverflowed());
        cInStream in(bytes.data(), out.NumBytesWritten());
        gcReplicationVisitor restore(gcReplicationVisitor::kMemCardRead, &in);
        reader->Replicate(&restore);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(in.GetCurrentOffset(), out.GetCurrentOffset());
        EXPECT_EQ(reader->GetLocalToWorld().position, writer->GetLocalToWorld().position);
        EXPECT_EQ(Physics(*reader)->IsSleeping(), asleep);
        EXPECT_EQ(Physics(*reader)->GetIgnoreMask(), 0x55u);
    }
}
} // namespace

namespace
{
// Seeds of fuzz_entity_streams for the character (selectors 0xD0 to 0xD3:
// the controller's group as a save and as a network update, the network
// record partial then full, the save record, and a full network record that
// each form skips and reads). Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
TEST_F(BipedReplicationTest, FuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_streams";
    Stand(writer, mVec3(1.0f, 2.0f, 0.5f), 30.0f);
    eSimulatedBipedController* physics = Physics(*writer);
    physics->ChangeShape(kWallWalkShape, mVec3(0.0f, 0.0f, 0.0f), false);
    physics->SetIgnoreMask(0x12u);
    physics->SetGravityDirection(mVec3(0.0f, -1.0f, 0.0f));
    physics->m_wallReleaseRamp = 0.5f;
    State(writer).m_speedScaleTarget = 0.75f;
    State(writer).m_desiredMoveHeading = 40.0f;
    State(writer).m_flags = gcEntityControllerCommonState::kDesiredHPRLocal;

    const auto seed = [](const std::function<void(cOutStream&)>& write) {
        std::vector<uint8_t> bytes(8192);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        write(out);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    gcBipedController* controller = Controller(*writer);
    CheckOrWriteSeed(dir / "biped_groups", SelectorSeed(0xD0, seed([controller](cOutStream& out) {
                         gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
                         controller->Replicate(&save);
                         gcReplicationGroup fresh = controller->GetReplicationGroup();
                         controller->GetReplicationGroup() = gcReplicationGroup();
                         gcReplicationVisitor update(gcReplicationVisitor::kUpdateWrite, &out);
                         update.SetNetConnection(0);
                         controller->Replicate(&update);
                         controller->GetReplicationGroup() = fresh;
                     })));
    CheckOrWriteSeed(dir / "biped_net_movement", SelectorSeed(0xD1, seed([controller](cOutStream& out) {
                         controller->WriteMovement(out, false, true, false);
                         controller->WriteMovement(out, false, true, true);
                     })));
    CheckOrWriteSeed(dir / "biped_save_movement", SelectorSeed(0xD2, seed([controller](cOutStream& out) {
                         controller->WriteMovement(out, true, false, false);
                     })));
    CheckOrWriteSeed(dir / "biped_skip_movement", SelectorSeed(0xD3, seed([controller](cOutStream& out) {
                         controller->WriteMovement(out, false, true, true);
                     })));
}
} // namespace
