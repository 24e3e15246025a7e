// The camera's save record: what comes back, what the reader keeps, the
// pose's byte image, the interface's dialogs, and records that are refused.
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicMesh.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "tests/game/camera/CameraStreamKeys.h"
#include "tests/support/CameraScene.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/UISaveScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gcCameraSaveTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;

// Ten time units a frame. The path tests divide the same count by 600 to get seconds, so one frame
// is 1/60 s and a blend time of 600 is one second.
constexpr int kFrame = 10;

// Writes the camera into a zeroed 64 KiB buffer and trims it to the bytes used, so two records can
// be compared as whole vectors. The overflow check is an EXPECT because gtest's ASSERT macros
// return without a value and don't compile in a function that returns one.
std::vector<uint8_t> Record(const gcCamera& camera, bool checkBytes)
{
    std::vector<uint8_t> bytes(1 << 16, 0);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.checkBytes = checkBytes;
    camera.Write(out);
    EXPECT_FALSE(out.HasBufferOverflowed());
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

// The length is separate from the vector's size so that a test can offer just the first part of a
// record. The stream is local, so a caller that wants to check where the read stopped, or whether
// it overran, gets a copy taken after the read.
bool ReadInto(gcCamera& camera, const std::vector<uint8_t>& bytes, bool checkBytes, size_t length,
              cInStream* streamOut = nullptr)
{
    cInStream in(bytes.data(), static_cast<int>(length));
    // Must match the setting the record was written with, and has to be set before the read
    // starts.
    in.checkBytes = checkBytes;
    const bool read = camera.Read(in);
    if (streamOut)
        *streamOut = in;
    return read;
}

bool ReadInto(gcCamera& camera, const std::vector<uint8_t>& bytes, bool checkBytes = false)
{
    return ReadInto(camera, bytes, checkBytes, bytes.size());
}

// The stream is failed: marked run out and left at its end.
void ExpectFailed(const cInStream& in)
{
    EXPECT_TRUE(in.HasOverrun());
    // The offset counts bits and the size counts bytes, hence the factor of 8. An empty stream
    // passes with 0 on both sides.
    EXPECT_EQ(in.GetCurrentOffset(), in.size * 8);
}

// The first count bits of bytes as a string of 0 and 1.
std::string Bits(const std::vector<uint8_t>& bytes, int count)
{
    std::string text;
    // Bits are taken from the lowest of each byte upward, so a byte of 0x05 gives "10100000". The
    // loop also stops at the end of the bytes, so a record that is too short gives a shorter
    // string and fails the comparison instead of reading past the vector.
    for (int i = 0; i < count && i / 8 < static_cast<int>(bytes.size()); ++i)
        text += (bytes[static_cast<size_t>(i / 8)] >> (i % 8)) & 1 ? '1' : '0';
    return text;
}

// The order of the six floats is part of the record's format. The field order test compares bits,
// so a swap here or in the camera's own writer shows up there.
void WriteMotion(cOutStream& out, const gcCamera::gcScalarMotion& m)
{
    for (float value : {m.m_fCurrent, m.m_fTarget, m.m_fVelocity, m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        out.Write(value, true);
}

// The vector form writes nine floats, x, y and z of each vector in turn, and then the three
// limits, which are single values shared by the axes.
void WriteMotion(cOutStream& out, const gcCamera::gcXYZMotion& m)
{
    for (const mVec3* v : {&m.m_vCurrent, &m.m_vTarget, &m.m_vVelocity})
    {
        out.Write(v->x, true);
        out.Write(v->y, true);
        out.Write(v->z, true);
    }
    for (float value : {m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        out.Write(value, true);
}

// The record's fields before the state count, from the camera's accessors.
void WriteHead(gcCamera& c, cOutStream& out)
{
    // Nothing in the record is labelled, so each field is found by what was written before it.
    // When the camera's writer gains, loses or moves a field before the state count, this function
    // has to change in the same way, or the order test fails and the bad counts below land in the
    // wrong place.
    out.Write(c.GetFollowCollisionMask(), 32, true);
    out.Write(c.GetAvoidanceCollisionMask(), 32, true);
    out.Write(c.GetShake(), true);
    WriteMotion(out, c.GetFOVMotion());
    WriteMotion(out, c.GetOrthoSizeMotion());
    WriteMotion(out, c.GetFogNear());
    WriteMotion(out, c.GetFogFar());
    WriteMotion(out, c.GetFogColor());
    WriteMotion(out, c.GetFogAlpha());
    for (int i = 0; i < 3; ++i)
        WriteMotion(out, c.GetAmbientColor(i));
    WriteMotion(out, c.GetSunHeading());
    WriteMotion(out, c.GetSunPitch());
    WriteMotion(out, c.GetSunIntensity());
    WriteMotion(out, c.GetSunColor());
    out.Write(static_cast<int>(c.GetSunType()), 32, true);
    c.GetCamera().GetSky().Write(out);
    for (int i = 0; i < gcCamera::kNumRendererVars; ++i)
        WriteMotion(out, c.GetRendererVarMotion(i));
    out.Write(c.GetCamera().GetFar(), true);
    out.Write(c.IsScriptLock());
    out.Write(c.IsOrtho());
    c.GetCamera().GetEffects().Write(out);
}

class CameraSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // scene that isn't ready.
        ASSERT_TRUE(scene.Ok());
        // This pointer is static and outlives a single test, so it is cleared to keep a camera of
        // an earlier test from staying current.
        gcCamera::s_pCurCamera = nullptr;
    }
    void RunUntilStarted(gcCamera& camera)
    {
        // A new state begins with an elapsed time of 0 or less and counts as started once it is
        // above 0. With an elapsed time of exactly 0 at least one update is run.
        while (camera.GetCurrentState()->m_elapsed <= 0)
            camera.Update(kFrame);
    }
    // Three states: a fixed point, a point looking at the entity, a follow
    // of it, each started, with values off their defaults.
    void MakeThreeStates(gcCamera& camera, TestEntity& entity)
    {
        // The first call has no blend time and leaves a single state. The next two blend over 1200
        // and 900 units, 2 s and 1.5 s, and only run until they have started, so the older states
        // are still on the stack and the camera ends with three.
        camera.LookFromPoint(0, mVec3(1, 2, 3), mVec3(10, 5, 0));
        camera.Update(kFrame);
        camera.LookFromPointAtEntity(1200, mVec3(-4, 0, 2), entity.Handle());
        RunUntilStarted(camera);
        camera.Follow(900, entity.Handle());
        RunUntilStarted(camera);
        // Index 0 is the oldest state and 2 the newest. These values are set after the last
        // update, so they reach the record just as written here.
        camera.GetState(1).m_bPullBackAtNear = true;
        camera.GetState(2).m_followState.m_fDefaultDistance = 7.5f;
        camera.GetState(2).m_rotationOffset.m_vTarget = mVec3(3, 2, 1);
        camera.SetFollowCollisionMask(0x00F0F0F0u);
        camera.SetAvoidanceCollisionMask(0u);
        camera.SetShake(0.25f);
        camera.GetSunColor().m_vVelocity = mVec3(0.5f, 0.25f, 1.0f);
        camera.GetRendererVarMotion(3).Set(4.0f, 600);
        camera.SetScriptLock(true);
        camera.SetMessageEntity(entity.Handle());
    }

    CameraScene scene;
};

TEST_F(CameraSave, AResetCameraComesBackWhole)
{
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes ? "check bytes" : "no check bytes");
        gcCamera written;
        const std::vector<uint8_t> bytes = Record(written, checkBytes);
        gcCamera read;
        // The update ends the reader's initial snap, which the assertion below confirms. The snap
        // seen after the read must then come from the read itself.
        read.Update(kFrame);
        read.GetRendererVarMotion(5).m_fCurrent = 9.0f; // its value stays 0 until the read
        ASSERT_FALSE(read.IsSnap());
        cInStream in;
        ASSERT_TRUE(ReadInto(read, bytes, checkBytes, bytes.size(), &in));
        EXPECT_FALSE(in.HasOverrun());
        // The read has to end exactly on the record's last bit, so neither unread bytes nor an
        // overrun go unnoticed.
        EXPECT_EQ(in.GetCurrentOffset(), static_cast<int>(bytes.size()) * 8);
        EXPECT_EQ(Record(read, checkBytes), bytes);
        EXPECT_TRUE(read.IsSnap());
        EXPECT_EQ(read.GetNumStates(), 1);
        // No update runs between the read and this loop, so the read itself must have copied each
        // motion's current value into the plain renderer variables.
        for (int i = 0; i < gcCamera::kNumRendererVars; ++i)
            EXPECT_EQ(read.GetRendererVars()[i], read.GetRendererVarMotion(i).m_fCurrent) << i;
        // The engine camera is placed at the restored pose as a cut.
        EXPECT_TRUE(read.GetCamera().GetFlags() & 0x20);
        EXPECT_EQ(read.GetCamera().GetCameraToWorld().position, mVec3::Zero());
    }
    // The checks above have already run at this point. Without a corpus folder only the seed files
    // are left out, and the test is reported as skipped.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    CheckOrWriteSeed(corpus / "fuzz_camera_stream" / "camera_reset", SelectorSeed(0x01, Record(gcCamera(), false)));
    CheckOrWriteSeed(corpus / "fuzz_camera_stream" / "camera_reset_check_bytes",
                     SelectorSeed(0x81, Record(gcCamera(), true)));
}

TEST_F(CameraSave, ThreeStatesComeBackAndTheReaderKeepsTheirPathFields)
{
    TestEntity& entity = scene.Entity(mVec3(0, 6, 0));
    // The record refers to this entity and its bytes are also used as a fuzz seed at the end, so
    // the entity gets a fixed GUID.
    entity.SetGUID(camera_stream::kEntityGUID);
    entity.AddFlags(cObject::kFlagLoaded);
    gcCamera written;
    MakeThreeStates(written, entity);
    ASSERT_EQ(written.GetNumStates(), 3);
    const std::vector<uint8_t> bytes = Record(written, false);

    gcCamera read;
    // Every slot is marked, not only the one in use, because the read raises the reader from one
    // state to three. The marks differ by slot, so a mix-up would show: slot 2 holds a distance of
    // 12, a path index of 6 and a listener z of 2.
    for (int i = 0; i < gcCamera::kMaxStates; ++i)
    {
        gcState& state = read.GetState(i);
        state.m_pathPosition.m_fCurrent = 10.0f + static_cast<float>(i);
        state.m_pathShift.m_fTarget = -2.0f;
        state.m_nPathIndex = 4 + i;
        state.m_bPathFlag = false;
        state.m_hPathEntity = entity.Handle();
        state.m_vListenerPosition = mVec3(0, 0, static_cast<float>(i));
    }
    ASSERT_TRUE(ReadInto(read, bytes));
    // The reader's path fields still differ from the writer's here, so equal bytes also show that
    // those fields are not written.
    EXPECT_EQ(Record(read, false), bytes);
    ASSERT_EQ(read.GetNumStates(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const gcState& a = written.GetState(i);
        const gcState& b = read.GetState(i);
        EXPECT_EQ(b.m_eMode, a.m_eMode);
        EXPECT_EQ(b.m_elapsed, a.m_elapsed);
        EXPECT_EQ(b.m_blendTime, a.m_blendTime);
        EXPECT_EQ(b.m_bPullBackAtNear, a.m_bPullBackAtNear);
        EXPECT_EQ(b.m_vFinalRotation, a.m_vFinalRotation);
        EXPECT_EQ(b.m_rotationOffset.m_vTarget, a.m_rotationOffset.m_vTarget);
        EXPECT_TRUE(b.m_followState.m_hEntity == a.m_followState.m_hEntity);
        EXPECT_EQ(b.m_followState.m_fDefaultDistance, a.m_followState.m_fDefaultDistance);
        // Not in the record.
        EXPECT_EQ(b.m_pathPosition.m_fCurrent, 10.0f + static_cast<float>(i));
        EXPECT_EQ(b.m_pathShift.m_fTarget, -2.0f);
        EXPECT_EQ(b.m_nPathIndex, 4 + i);
        EXPECT_FALSE(b.m_bPathFlag);
        EXPECT_TRUE(b.m_hPathEntity == entity.Handle());
        EXPECT_EQ(b.m_vListenerPosition, mVec3(0, 0, static_cast<float>(i)));
    }
    EXPECT_EQ(read.GetState(0).m_eMode, gcCamera::kModeLookFromPoint);
    EXPECT_EQ(read.GetState(1).m_eMode, gcCamera::kModeLookFromPointAtEntity);
    EXPECT_EQ(read.GetState(2).m_eMode, gcCamera::kModeFollow);
    EXPECT_EQ(read.GetFollowCollisionMask(), 0x00F0F0F0u);
    EXPECT_EQ(read.GetAvoidanceCollisionMask(), 0u);
    EXPECT_TRUE(read.IsScriptLock());
    EXPECT_TRUE(read.GetMessageEntity() == entity.Handle());
    EXPECT_EQ(read.GetRendererVars()[3], written.GetRendererVarMotion(3).m_fCurrent);
    EXPECT_EQ(read.GetPosition(), written.GetPosition());
    EXPECT_EQ(read.GetRotation(), written.GetRotation());
    EXPECT_EQ(read.GetCamera().GetCameraToWorld().position, written.GetPosition());
    // The pose is the big-endian image of its floats, byte-aligned at the
    // record's end.
    ASSERT_GE(bytes.size(), 24u);
    // Six floats of four bytes make the 24. Position x, y and z lie at offsets 0, 4 and 8 from
    // this pointer and the rotation at 12, 16 and 20. The size check above keeps the pointer
    // inside the vector.
    const uint8_t* pose = bytes.data() + bytes.size() - 24;
    const mVec3 position = written.GetPosition();
    const mVec3 rotation = written.GetRotation();
    const float expected[6] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cLoadBEFloat(pose + 4 * i), expected[i]) << i;

    // The restored stack runs on.
    read.Update(kFrame);
    written.Update(kFrame);
    EXPECT_EQ(read.GetPosition(), written.GetPosition());

    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (!corpus.empty())
        CheckOrWriteSeed(corpus / "fuzz_camera_stream" / "camera_three_states", SelectorSeed(0x01, bytes));
}

TEST_F(CameraSave, TheFarDistanceComesBackWithItsFrustum)
{
    gcCamera written;
    written.GetCamera().SetNearFar(written.GetCamera().GetNear(), 1000.0f);
    gcCamera read;
    // Makes sure the reader starts with another far distance, as the checks below would otherwise
    // pass without a read.
    ASSERT_NE(read.GetCamera().GetFar(), 1000.0f);
    ASSERT_TRUE(ReadInto(read, Record(written, false)));
    EXPECT_EQ(read.GetCamera().GetFar(), 1000.0f);
    // The plane's offset is the negated distance, so 1000 becomes -1000. It shows that the frustum
    // was rebuilt along with the stored far value.
    EXPECT_EQ(read.GetCamera().GetFrustum().planes[mFrustum::kFar].offset, -1000.0f);
}

// Values that do not belong in a record: a float that is not finite leaves
// its member as it was; a key to an object of another type reads as none.
TEST_F(CameraSave, UnsoundValuesLeaveTheReadersMembers)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // This object is registered with the manager and marked loaded, so its key leads to a real
    // object and is turned down for its type, not because nothing was found.
    eDynamicMesh stranger;
    stranger.SetGUID(camera_stream::kOtherGUID);
    stranger.AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(&stranger));
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        std::function<void(gcCamera&)> corrupt;
        std::function<bool(const gcCamera& read, const gcCamera& before)> kept;
    };
    // Each case damages the written camera, then compares the reader with a copy taken before the
    // read. A NaN that got through would fail these comparisons, since NaN is not equal even to
    // itself. The two key cases differ: the handle must end up empty, not keep what the reader
    // had.
    const Case cases[] = {
        {"a NaN shake", [&](gcCamera& c) { c.SetShake(kNaN); },
         [](const gcCamera& r, const gcCamera& b) { return r.GetShake() == b.GetShake(); }},
        {"an infinite field-of-view target", [&](gcCamera& c) { c.GetFOVMotion().m_fTarget = kInf; },
         [](const gcCamera& r, const gcCamera& b) {
             // The casts only give access to the accessor for reading. The copy is declared const
             // in the loop below, so writing through the cast would be undefined behaviour.
             return const_cast<gcCamera&>(r).GetFOVMotion().m_fTarget ==
                    const_cast<gcCamera&>(b).GetFOVMotion().m_fTarget;
         }},
        {"a NaN renderer variable", [&](gcCamera& c) { c.GetRendererVarMotion(2).m_fCurrent = kNaN; },
         [](const gcCamera& r, const gcCamera&) { return r.GetRendererVars()[2] == 0.0f; }},
        {"an infinite far distance", [&](gcCamera& c) { c.GetCamera().SetNearFar(c.GetCamera().GetNear(), kInf); },
         [](const gcCamera& r, const gcCamera& b) { return r.GetCamera().GetFar() == b.GetCamera().GetFar(); }},
        {"a NaN state position",
         [&](gcCamera& c) { c.GetState(0).m_vPosition.y = kNaN; },
         [](const gcCamera& r, const gcCamera& b) {
             return r.GetState(0).m_vPosition.y == b.GetState(0).m_vPosition.y && r.GetNumStates() == 1;
         }},
        {"a message entity key to something not an entity",
         [&](gcCamera& c) { c.SetMessageEntity(cHandleT<gcEntity>(cHandle(&stranger))); },
         [](const gcCamera& r, const gcCamera&) { return r.GetMessageEntity().IsEmpty(); }},
        {"an environment key to something not a sky",
         [&](gcCamera& c) { c.GetCamera().SetSky(cHandle(&entity)); },
         [](const gcCamera& r, const gcCamera&) { return r.GetCamera().GetSky().Get() == nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcCamera written;
        c.corrupt(written);
        gcCamera read;
        // The reader gets values of its own, such as a shake of 0.5 and a field-of-view target of
        // 33, so that keeping a member can be told from taking the record's value.
        read.SetShake(0.5f);
        read.GetFOVMotion().m_fTarget = 33.0f;
        read.GetState(0).m_vPosition = mVec3(1, 2, 3);
        read.SetMessageEntity(entity.Handle());
        const gcCamera before = read;
        // One unsound value doesn't refuse the record: the read still reports success, unlike the
        // broken records in the next test.
        ASSERT_TRUE(ReadInto(read, Record(written, false)));
        EXPECT_TRUE(c.kept(read, before));
    }
    // The manager was given the address of a local object, so it is taken out before that object
    // goes out of scope.
    cManager::Remove(&stranger);
}

// A record that does not hold together is refused: the stream is failed so
// the restore stops, and the camera is left one fixed state at its pose,
// its other values as they were.
TEST_F(CameraSave, RefusedRecordsFailTheStreamAndLeaveOneState)
{
    TestEntity& entity = scene.Entity(mVec3(0, 6, 0));
    gcCamera written;
    MakeThreeStates(written, entity);
    // The written camera has a follow mask of 0x00F0F0F0 and the script lock on, while the reader
    // must still show a full mask and no lock. A record cut in its last byte has those fields
    // intact near its front, so the read may not let them reach the camera before the whole record
    // has proved good.
    const auto expectRefused = [&](gcCamera& read, const cInStream& in) {
        ExpectFailed(in);
        EXPECT_EQ(read.GetNumStates(), 1);
        EXPECT_EQ(read.GetState(0).m_eMode, gcCamera::kModeLookFromPoint);
        EXPECT_EQ(read.GetState(0).m_vPosition, read.GetPosition());
        EXPECT_TRUE(read.IsSnap());
        EXPECT_EQ(read.GetFollowCollisionMask(), 0xFFFFFFFFu);
        EXPECT_FALSE(read.IsScriptLock());
    };
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes ? "check bytes" : "no check bytes");
        const std::vector<uint8_t> whole = Record(written, checkBytes);
        // Tries every cut from an empty stream to one byte short, including cuts inside a field
        // and inside the pose at the end. The full length is left out because that record is
        // valid.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            SCOPED_TRACE(length);
            gcCamera read;
            // Puts the reader in the middle of a blend with another one just requested, so that
            // falling back to one fixed state is a real change.
            read.LookFromPoint(600, mVec3(5, 0, 0), mVec3::Zero());
            RunUntilStarted(read);
            read.LookFromPoint(600, mVec3(6, 0, 0), mVec3::Zero());
            cInStream in;
            EXPECT_FALSE(ReadInto(read, whole, checkBytes, length, &in));
            expectRefused(read, in);
        }
    }

    // State counts outside 1-6, written where the count goes.
    for (int count : {0, 7, -1, 1000})
    {
        SCOPED_TRACE(count);
        std::vector<uint8_t> bytes(1 << 12, 0);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        // A complete, valid head puts the bad count exactly where the reader expects it, so the
        // count is the first thing wrong in the record.
        WriteHead(written, out);
        out.Write(count, 32, true);
        // Leaves 64 more bytes, all zero, after the count, so that reading the count doesn't
        // itself run out of data.
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()) + 64);
        gcCamera read;
        cInStream in;
        EXPECT_FALSE(ReadInto(read, bytes, false, bytes.size(), &in));
        expectRefused(read, in);
    }
}

// The record starts with the camera's fields in their order and compact
// forms, up to the state count.
TEST_F(CameraSave, TheRecordHoldsTheFieldsInOrder)
{
    TestEntity& entity = scene.Entity(mVec3(0, 6, 0));
    gcCamera camera;
    MakeThreeStates(camera, entity);
    // Fields that the three-state setup leaves alone get distinct values too, so that more of the
    // head is compared on something other than defaults.
    camera.GetFogAlpha().Set(0.5f, 600);
    camera.GetAmbientColor(2).m_vTarget = mVec3(0.1f, 1.0f, 0.0f);
    camera.GetSunPitch().m_fVelocity = -3.0f;
    camera.EnableOrthoProjection(true);
    std::vector<uint8_t> head(1 << 12, 0);
    cOutStream out(head.data(), static_cast<int>(head.size()));
    WriteHead(camera, out);
    out.Write(3, 32, true);
    // The count can end in the middle of a byte, and in the real record the first state's bits
    // follow directly. Comparing bit strings up to the write offset leaves those out, which a
    // comparison of whole bytes could not.
    const std::string expected = Bits(head, out.GetCurrentOffset());
    const std::vector<uint8_t> record = Record(camera, false);
    EXPECT_EQ(Bits(record, out.GetCurrentOffset()), expected);
}


// The interface's record lists the dialogs of the focus ring that can be
// saved: one whose template is gone is left out, and the rest come back
// into the focus ring in their order.
TEST(CameraSaveInterface, ADialogWhoseTemplateIsGoneIsLeftOut)
{
    UISaveScene scene(UISaveScene::kEmpty);
    scene.Build();
    gcCamera camera;
    gcUI& ui = camera.GetUI();
    gcUIDialogInstance* dialogs[3];
    for (gcUIDialogInstance*& dialog : dialogs)
    {
        dialog = ui.OpenDialog(scene.PopupTemplate());
        ASSERT_NE(dialog, nullptr);
    }
    const auto focusRing = [&ui] {
        std::vector<gcUIDialogInstance*> ring;
        // Follows the ring from the focused dialog until the next one would be the focused one
        // again. With no focused dialog the result is empty. The limit of 10 ends the walk if the
        // links never lead back to the start.
        for (gcUIDialogInstance* d = ui.GetFocusedDialog(); d && ring.size() < 10;)
        {
            ring.push_back(d);
            d = d->GetFocusNext() != ui.GetFocusedDialog() ? d->GetFocusNext() : nullptr;
        }
        return ring;
    };
    std::vector<gcUIDialogInstance*> before = focusRing();
    ASSERT_EQ(before.size(), 3u);
    // The middle dialog is the one left out, so the other two must be joined across the gap in
    // their old order.
    gcUIDialogInstance* gone = before[1];
    gone->SetTemplate(nullptr);
    const std::vector<uint8_t> bytes = Record(camera, false);
    // The template is missing only while the record is written. It is put back so that the dialog
    // is whole again for the rest of the test.
    gone->SetTemplate(scene.PopupTemplate());
    // Empties the focus ring without closing the dialogs, so whatever is in it after the read was
    // put there by the read. The final comparison is by pointer: the same instances have to
    // return, not new ones.
    for (gcUIDialogInstance* dialog : dialogs)
        ui.UnfocusDialog(dialog);
    ASSERT_TRUE(focusRing().empty());
    EXPECT_TRUE(ReadInto(camera, bytes));
    EXPECT_EQ(focusRing(), (std::vector<gcUIDialogInstance*>{before[0], before[2]}));
    // Closing comes first and freeing the destroyed dialogs second, both while the camera and the
    // scene still exist.
    ui.CloseAllDialogs(true);
    gcUI::FreeAllDestroyed();
}
} // namespace gcCameraSaveTest
