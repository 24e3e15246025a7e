// The follow modes: eye placement, the pull-in at walls and the ease back
// out, the held anchor height, the follow state's stream record, snaps,
// the avoidance follow's turning, orbit, distance planning and movement
// sweep, and blends through follow space.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "game/camera/gcCameraModes.h"
#include "tests/game/camera/CameraStreamKeys.h"
#include "tests/support/CameraScene.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace gcCameraFollowTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;
using gcFollowState = gcCamera::gcEntityFollowState;

// Time steps are counted in units of 1/600 second, so 10 units make one frame of 1/60 second. The
// updates take the integer step, while UpdateZ and the speed limits below work in seconds.
constexpr int kFrame = 10;
constexpr float kFrameSeconds = kFrame / 600.0f;

// Each test gets a new scene and camera. The mode tests mostly call the update functions of
// gcCameraModes directly on the current state, which leaves out the state stack and its blends.
// The tests about snaps and merged states go through camera.Update instead.
class CameraFollow : public ::testing::Test
{
protected:
    // A fatal failure in here makes the test framework skip the test body, so no test runs on a
    // scene that failed to set up.
    void SetUp() override
    {
        ASSERT_TRUE(scene.Ok());
        // A near plane small beside the walls below.
        camera.GetCamera().SetFOV(60.0f, 0.05f, 600.0f);
        camera.Update(kFrame);
    }
    // Steps whole frames until the newest state has begun to elapse. The current state is fetched
    // again on each pass, because an update may change the stack. A state that did not advance
    // would keep this loop running for good.
    void RunUntilStarted()
    {
        while (camera.GetCurrentState()->m_elapsed <= 0)
            camera.Update(kFrame);
    }
    // A mode-6 state begun as a cut with the camera looking along rotation.
    gcState& Avoiding(TestEntity& entity, const mVec3& rotation)
    {
        // Both setters get a blend time of 0, so the look takes over at once and the follow then
        // replaces it as a cut. The update between them lets the camera take up the rotation
        // before the follow starts from it.
        camera.LookFromPoint(0, mVec3(0, -5, 0), rotation);
        camera.Update(kFrame);
        camera.FollowWithAvoidance(0, entity.Handle());
        return *camera.GetCurrentState();
    }

    // Members are destroyed in reverse order, so the camera goes before the scene whose entities
    // and walls it looks at.
    CameraScene scene;
    gcCamera camera;
};

// Heading and pitch of the direction from one point to another.
mVec3 Toward(const mVec3& from, const mVec3& to)
{
    mVec3 d;
    d.Sub(to, from);
    d.Normalize();
    // The third angle stays 0, since GetHeadingPitch is given just the first two to fill in.
    mVec3 angles(0, 0, 0);
    gcCameraModes::GetHeadingPitch(d, &angles.x, &angles.y);
    return angles;
}

// Places the eye around an anchor at height 1 with a follow distance of 5, first through the
// setter and a full update, then through Calculate alone.
TEST_F(CameraFollow, TheEyeSitsBehindTheAnchorSwungByTheLookOffset)
{
    TestEntity& entity = scene.Entity(mVec3(0, 0, 1));
    struct Case
    {
        const char* name;
        mVec3 offset;
        mVec3 eye;
    };
    // Heading 0 looks along +y, so the plain eye is 5 back at y -5. With pitch 30 it is 5 * cos 30
    // = 4.33013 back and 5 * sin 30 = 2.5 up, at height 3.5. Heading 90 looks along -x, which puts
    // the eye at x 5.
    const Case cases[] = {
        {"no offset", {0, 0, 0}, {0, -5, 1}},
        {"offset pitch 30 raises the eye", {0, 30, 0}, {0, -4.33013f, 3.5f}},
        {"offset heading 90 swings it sideways", {90, 0, 0}, {5, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.Follow(0, entity.Handle());
        gcState& state = *camera.GetCurrentState();
        EXPECT_TRUE(state.m_vPosition.ApproxEqual(mVec3(0, -5, 1), 1e-4f)) << "the setter places the eye";
        gcFollowState& follow = state.m_followState;
        // Current and target are set together, so the motion has nothing to ease and one update
        // shows the full offset.
        follow.m_lookOffset.m_vCurrent = follow.m_lookOffset.m_vTarget = c.offset;
        gcCameraModes::UpdateFollow(camera, state, kFrame);
        EXPECT_TRUE(state.m_vPosition.ApproxEqual(c.eye, 1e-4f))
            << state.m_vPosition.x << " " << state.m_vPosition.y << " " << state.m_vPosition.z;
        EXPECT_TRUE(state.m_vRotation.ApproxEqual(mVec3::Zero(), 1e-5f)) << "the view keeps its rotation";
        EXPECT_EQ(state.m_vListenerRotation, state.m_vRotation);
        // With the listener fraction left at its default, the listener is expected right at the
        // eye.
        EXPECT_TRUE(state.m_vListenerPosition.ApproxEqual(c.eye, 1e-4f));
        // The listener at a fraction of the way.
        follow.m_fListenerFraction = 0.5f;
        mVec3 eye, listener, rotation, listenerRotation, anchor;
        // Calculate is called directly to check the five outputs without the update. For the first
        // case the half fraction puts the listener at (0, -2.5, 1), midway between the anchor (0,
        // 0, 1) and the eye (0, -5, 1).
        follow.Calculate(&eye, &listener, &rotation, &listenerRotation, &anchor, c.offset);
        EXPECT_TRUE(anchor.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
        mVec3 half;
        half.Lerp(anchor, eye, 0.5f);
        EXPECT_TRUE(listener.ApproxEqual(half, 1e-4f));
    }
}

// Shows that the follow distance is not symmetric: it shortens within one update when a wall is in
// the way, but grows back at a limited speed once the way is free.
TEST_F(CameraFollow, AWallPullsTheEyeInAtOnceAndItEasesBackOut)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // Its face 2 behind the entity.
    CollisionQueryTest::DynamicEntry& wall = scene.Wall(mVec3(0, -2.5f, 0), mVec3(5, 0.5f, 5));
    ASSERT_TRUE(scene.Ok());
    camera.Follow(0, entity.Handle());
    gcState& state = *camera.GetCurrentState();
    // The eye is swept as a sphere, so its centre stops one radius short of the face, at 2 - r.
    // The radius comes from the camera's near plane and field of view set in SetUp, and the bound
    // of 0.2 keeps the pulled-in distance clearly apart from 5.
    const float r = camera.GetColliderRadius(0.0f);
    ASSERT_LT(r, 0.2f);
    gcFollowState& follow = state.m_followState;
    gcCameraModes::UpdateFollow(camera, state, kFrame);
    EXPECT_NEAR(follow.m_followDistance.m_fCurrent, 2.0f - r, 1e-3f);
    EXPECT_NEAR(state.m_vPosition.y, -(2.0f - r), 1e-3f);
    EXPECT_NEAR(state.m_vListenerPosition.y, -5.0f, 1e-3f) << "the listener keeps its unobstructed place";
    // Ten more frames against the same wall must neither creep outward nor shorten the distance
    // further.
    for (int i = 0; i < 10; ++i)
        gcCameraModes::UpdateFollow(camera, state, kFrame);
    EXPECT_NEAR(follow.m_followDistance.m_fCurrent, 2.0f - r, 1e-3f) << "held at the wall";

    // A follow mask of 0 casts nothing: the eye goes through.
    camera.SetFollowCollisionMask(0);
    // A new follow is needed here because the old state still carries the pulled-in distance.
    camera.Follow(0, entity.Handle());
    gcState& through = *camera.GetCurrentState();
    gcCameraModes::UpdateFollow(camera, through, kFrame);
    EXPECT_NEAR(through.m_vPosition.y, -5.0f, 1e-4f);
    // The mask goes back on before the last part, which needs the wall to pull the eye in again.
    camera.SetFollowCollisionMask(0xFFFFFFFFu);

    // Pulled in, then the wall goes: back out to 5 at no more than 5 a second.
    camera.Follow(0, entity.Handle());
    gcState& again = *camera.GetCurrentState();
    gcCameraModes::UpdateFollow(camera, again, kFrame);
    float distance = again.m_followState.m_followDistance.m_fCurrent;
    ASSERT_NEAR(distance, 2.0f - r, 1e-3f);
    scene.RemoveWall(wall);
    // 120 frames are 2 seconds. The way back is 3 + r, which takes a little over 0.6 seconds at
    // full speed, so there is room for speeding up and slowing down.
    for (int i = 0; i < 120; ++i)
    {
        gcCameraModes::UpdateFollow(camera, again, kFrame);
        const float next = again.m_followState.m_followDistance.m_fCurrent;
        EXPECT_GE(next, distance - 1e-5f);
        // At 5 a second one frame may add at most 5 / 60, about 0.083. Together with the check
        // before it, this rules out both a jump outward and a step back in.
        EXPECT_LE(next - distance, 5.0f * kFrameSeconds + 1e-4f);
        distance = next;
    }
    EXPECT_NEAR(distance, 5.0f, 1e-4f);
    EXPECT_NEAR(again.m_vPosition.y, -5.0f, 1e-3f);
}

// Drives UpdateZ alone through a jump, a landing on a ledge and the release of the hold. The
// anchor height is the entity's height plus an offset of 1.5.
TEST_F(CameraFollow, AHeldHeightStaysThroughTheAirAndLiftsOntoALedge)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // A ledge with its top 2 up, away from where the entity jumps.
    scene.Wall(mVec3(4, 0, 1), mVec3(1, 1, 1));
    ASSERT_TRUE(scene.Ok());
    camera.Follow(0, entity.Handle());
    gcFollowState& follow = camera.GetCurrentState()->m_followState;
    follow.m_heightOffset.m_fCurrent = follow.m_heightOffset.m_fTarget = 1.5f;
    // A least radius of 1 outweighs the small radius the near plane gives. That makes the sweep
    // sphere exactly 1, so the heights expected at the ledge come out as round numbers.
    follow.m_fMinColliderRadius = 1.0f;
    ASSERT_FLOAT_EQ(camera.GetColliderRadius(1.0f), 1.0f);
    mVec3 anchor;
    // UpdateZ takes both the step and its inverse; the two must belong to the same frame length.
    // Its result tells whether a held height was moved to a new level in this update.
    const auto update = [&] { return follow.UpdateZ(camera, kFrameSeconds, 1.0f / kFrameSeconds, &anchor); };
    EXPECT_FALSE(update());
    EXPECT_FLOAT_EQ(anchor.z, 1.5f);

    // From here the entity's own height would put the anchor at 1 + 1.5 = 2.5. The hold keeps it
    // at 1.5 because nothing solid lies close under the entity.
    follow.m_bHoldHeight = true;
    entity.MoveTo(mVec3(0, 0, 1));
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_FALSE(update());
        EXPECT_FLOAT_EQ(anchor.z, 1.5f) << "held through the air";
    }
    EXPECT_TRUE(follow.m_bHeightReturning);

    // Landing 2 up: the sweep down from 3.5 stops with the sphere's centre
    // at 3, and the held target goes halfway.
    entity.MoveTo(mVec3(4, 0, 2));
    EXPECT_TRUE(update());
    // The entity at 2 plus the offset gives 3.5, and the sphere rests on the ledge at 2 + 1 = 3.
    // Halfway between the two is 3.25. Just the target jumps there; the current height eases after
    // it in the frames below.
    EXPECT_NEAR(follow.m_followHeight.m_fTarget, 3.25f, 1e-3f);
    for (int i = 0; i < 120; ++i)
        update();
    EXPECT_NEAR(anchor.z, 3.25f, 1e-3f);

    // Released: eases back to the entity's height, then follows it exactly.
    follow.m_bHoldHeight = false;
    float previous = anchor.z;
    int frames = 0;
    // The height has 0.25 to rise, from 3.25 to 3.5. The limit of 600 frames turns a height that
    // does not settle into a failed check instead of an endless loop.
    while (follow.m_bHeightReturning && frames < 600)
    {
        update();
        EXPECT_GE(anchor.z, previous - 1e-5f);
        // At 7.5 a second one frame may rise at most 0.125, so the 0.25 cannot be covered in a
        // single frame. The frame count checked after the loop rests on this.
        EXPECT_LE(anchor.z - previous, 7.5f * kFrameSeconds + 1e-4f);
        previous = anchor.z;
        ++frames;
    }
    EXPECT_FALSE(follow.m_bHeightReturning);
    EXPECT_GT(frames, 1);
    entity.MoveTo(mVec3(4, 0, 2.2f));
    update();
    // With the return finished, one update carries the whole move: 2.2 + 1.5 = 3.7, with no easing
    // left.
    EXPECT_FLOAT_EQ(anchor.z, 3.7f);
}

// Writes the follow state to bytes, which also serves as the equality test for follow states in
// this file. Fields the record leaves out, such as the listener's, must be compared separately.
std::vector<uint8_t> Record(const gcFollowState& follow, bool checkBytes)
{
    std::vector<uint8_t> buffer(2048);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.checkBytes = checkBytes;
    follow.Write(out);
    EXPECT_FALSE(out.HasBufferOverflowed());
    // The unused end of the buffer is cut off, so comparing two vectors compares just the records.
    // A record without check bytes takes 302 bytes, far below the 2048 set aside.
    buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
    return buffer;
}

// Every field of the record different from its default and the others.
void Fill(gcFollowState& f, cHandleT<gcEntity> entity)
{
    float v = 2.0f;
    // The draws rise by 0.375 from 2.375, giving 71 different values up to 28.625. All are exact
    // in binary, so they can be compared with ==. Adding, removing or moving a draw shifts the
    // later values and with them the bytes of the seeds.
    const auto next = [&v] { return v += 0.375f; };
    f.m_hEntity = entity;
    f.m_nEntityNode = 3;
    f.m_bUseTargetHeading = true;
    f.m_bHoldRotation = true;
    f.m_bHoldHeight = false;
    f.m_bHeightReturning = true;
    for (gcCamera::gcScalarMotion* m : {&f.m_heightOffset, &f.m_followHeight, &f.m_followDistance})
    {
        m->m_fCurrent = next();
        m->m_fTarget = next();
        // Velocities are negated so that the sign has to survive the round trip too.
        m->m_fVelocity = -next();
        m->m_fAccelTime = next();
        m->m_fDecelTime = next();
        m->m_fMaxSpeed = next();
    }
    f.m_fDefaultDistance = next();
    f.m_fMinColliderRadius = next();
    // Three draws, the first into z and the last into x: the committed seeds
    // hold the fields in this order.
    const auto next3 = [&next] {
        const float z = next();
        const float y = next();
        const float x = next();
        return mVec3(x, y, z);
    };
    for (gcCamera::gcHPRMotion* m : {&f.m_followRotation, &f.m_lookRotation, &f.m_orbitRate, &f.m_lookOffset})
    {
        m->m_vCurrent = next3();
        m->m_vTarget = next3();
        const mVec3 velocity = next3();
        // Signs are mixed within the vector, so two components that changed places would show.
        m->m_vVelocity = mVec3(-velocity.x, velocity.y, -velocity.z);
        const mVec3 limits = next3();
        m->SetLimits(limits.x, limits.y, limits.z);
    }
    const mVec3 anchor = next3();
    f.m_vAnchor = mVec3(anchor.x, -anchor.y, anchor.z);
}

// The fields a record does not carry, set apart from their defaults.
void SetListener(gcFollowState& f, cHandleT<gcEntity> entity)
{
    f.m_hListenerEntity = entity;
    f.m_nListenerNode = 7;
    f.m_fMinDistance = 1.25f;
    f.m_fListenerFraction = 0.25f;
}

// Writes a filled state, reads it into another whose listener fields are set, and compares. It
// then checks how a doubled flag is resolved and compares the records with the fuzz seeds.
TEST_F(CameraFollow, TheStreamRecordComesBackWholeAndTheReaderKeepsItsListener)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // The record stores the entity as a key, and reading turns the key back into a handle. That
    // needs an entity with a known key that counts as loaded. The fixed key also keeps the bytes
    // the same on each run.
    entity.SetGUID(camera_stream::kEntityGUID);
    entity.AddFlags(cObject::kFlagLoaded);
    TestEntity& listener = scene.Entity(mVec3::Zero());
    gcFollowState written;
    Fill(written, entity.Handle());
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes ? "check bytes" : "no check bytes");
        const std::vector<uint8_t> bytes = Record(written, checkBytes);
        if (!checkBytes)
        {
            // Key and node as compact 32-bit values, 71 compact floats and
            // five bools, nothing else.
            EXPECT_EQ(bytes.size(), static_cast<size_t>((33 + 33 + 71 * 33 + 5 + 7) / 8));
        }
        gcFollowState read;
        SetListener(read, listener.Handle());
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        // The reader must be set like the writer, since the check bytes are part of the data and
        // would otherwise be taken for fields.
        in.checkBytes = checkBytes;
        ASSERT_TRUE(read.Read(in));
        EXPECT_FALSE(in.HasOverrun());
        // Writing the read state again and comparing bytes covers all the fields the record
        // carries at once. The checks after it name single members, so a failure there points at
        // the field.
        EXPECT_EQ(Record(read, checkBytes), bytes);
        EXPECT_TRUE(read.m_hEntity == entity.Handle());
        EXPECT_EQ(read.m_nEntityNode, 3);
        EXPECT_TRUE(read.m_bUseTargetHeading && read.m_bHoldRotation && !read.m_bHoldHeight && read.m_bHeightReturning);
        EXPECT_EQ(read.m_followDistance.m_fVelocity, written.m_followDistance.m_fVelocity);
        EXPECT_EQ(read.m_lookOffset.m_vVelocity, written.m_lookOffset.m_vVelocity);
        EXPECT_EQ(read.m_orbitRate.m_fMaxSpeed, written.m_orbitRate.m_fMaxSpeed);
        EXPECT_EQ(read.m_vAnchor, written.m_vAnchor);
        // Not in the record: the reader's stay.
        EXPECT_TRUE(read.m_hListenerEntity == listener.Handle());
        EXPECT_EQ(read.m_nListenerNode, 7);
        EXPECT_EQ(read.m_fMinDistance, 1.25f);
        EXPECT_EQ(read.m_fListenerFraction, 0.25f);
    }
    // Both copies of the target-heading flag land in one member: the last
    // one read wins.
    std::vector<uint8_t> bytes = Record(written, false);
    // The last of the five bools sits at bit 2413, which is bit 5 of byte 301, counting from the
    // lowest bit. Clearing it leaves the first copy of the flag true and the second false, so the
    // result shows which one counted.
    const int lastBit = (33 + 33 + 71 * 33 + 5) - 1;
    bytes[lastBit / 8] = static_cast<uint8_t>(bytes[lastBit / 8] & ~(1u << (lastBit % 8)));
    gcFollowState read;
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(read.Read(in));
    EXPECT_FALSE(read.m_bUseTargetHeading);

    // The fuzz target's seeds: this record, without and with check bytes
    // (the selector's bit 7).
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // The skip ends the test here, after the checks above have already run, so without the corpus
    // just the seed comparison is left out.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    CheckOrWriteSeed(corpus / "fuzz_camera_stream" / "follow_state", SelectorSeed(0x00, Record(written, false)));
    CheckOrWriteSeed(corpus / "fuzz_camera_stream" / "follow_state_check_bytes",
                     SelectorSeed(0x80, Record(written, true)));
}

// A read either succeeds as a whole or leaves the state as it was. This is tried with records cut
// at each byte length, with values that are not finite and with a key to an object of the wrong
// type.
TEST_F(CameraFollow, ACutShortOrCorruptRecordChangesNothing)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    entity.SetGUID(camera_stream::kEntityGUID);
    entity.AddFlags(cObject::kFlagLoaded);
    // Something that is not an entity, with a key of its own.
    eDynamicMesh stranger;
    stranger.SetGUID(camera_stream::kOtherGUID);
    stranger.AddFlags(cObject::kFlagLoaded);
    // The mesh has to be registered, so that its key does find an object and the read fails over
    // the type. A key that finds nothing is a different case, handled at the end, and does not
    // fail.
    ASSERT_TRUE(cManager::Add(&stranger));

    gcFollowState before;
    Fill(before, entity.Handle());
    // Fill gives both states the same values, and a default distance of 9.125. Without this
    // difference a read that wrongly took the record over would still look unchanged.
    before.m_fDefaultDistance = 6.5f;
    SetListener(before, entity.Handle());
    // The record bytes cover the streamed fields. The four listener members are compared one by
    // one because the record does not hold them.
    const auto unchanged = [&](const gcFollowState& s) {
        return Record(s, false) == Record(before, false) && s.m_hListenerEntity == before.m_hListenerEntity &&
               s.m_nListenerNode == before.m_nListenerNode && s.m_fMinDistance == before.m_fMinDistance &&
               s.m_fListenerFraction == before.m_fListenerFraction;
    };
    gcFollowState source;
    Fill(source, entity.Handle());
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes ? "check bytes" : "no check bytes");
        const std::vector<uint8_t> whole = Record(source, checkBytes);
        // The stream is told a shorter length than the data has, from empty up to one byte short,
        // so each possible byte cut is tried.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            gcFollowState read = before;
            cInStream in(whole.data(), static_cast<int>(length));
            in.checkBytes = checkBytes;
            EXPECT_FALSE(read.Read(in)) << length;
            EXPECT_TRUE(unchanged(read)) << length;
        }
    }

    struct Case
    {
        const char* name;
        // The cases are lambdas without captures, which convert to plain function pointers. The
        // second argument brings in the object that the last case points its handle at.
        void (*corrupt)(gcFollowState&, cObject*);
        const char* seed; // the fuzz target's seed of this record, if any
    };
    const Case cases[] = {
        {"a NaN distance",
         [](gcFollowState& f, cObject*) { f.m_fDefaultDistance = std::numeric_limits<float>::quiet_NaN(); }, nullptr},
        {"an infinite velocity",
         [](gcFollowState& f, cObject*) { f.m_lookOffset.m_vVelocity.x = std::numeric_limits<float>::infinity(); },
         "follow_state_infinite_velocity"},
        {"a NaN anchor",
         [](gcFollowState& f, cObject*) { f.m_vAnchor.z = std::numeric_limits<float>::quiet_NaN(); }, nullptr},
        {"a key to something not an entity",
         [](gcFollowState& f, cObject* other) { f.m_hEntity = cHandleT<gcEntity>(cHandle(other)); },
         "follow_state_other_key"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcFollowState corrupt = source;
        c.corrupt(corrupt, &stranger);
        // The values are written without complaint, so it is the reader that has to refuse them.
        const std::vector<uint8_t> bytes = Record(corrupt, false);
        gcFollowState read = before;
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_FALSE(read.Read(in));
        EXPECT_TRUE(unchanged(read));
        // Seeds are compared for the named cases if a corpus is set. Without one the loop still
        // checks all the reads.
        if (c.seed && !FuzzCorpusRoot().empty())
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_camera_stream" / c.seed, SelectorSeed(0x00, bytes));
    }

    // A key that names nothing loaded reads as no entity, as any handle.
    const std::vector<uint8_t> bytes = Record(source, false);
    // The record was made while the entity was registered, so its key is in the bytes but no
    // longer finds anything.
    cManager::Remove(&entity);
    gcFollowState read = before;
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(read.Read(in));
    EXPECT_TRUE(read.m_hEntity.IsEmpty());
    EXPECT_TRUE(in.missingObject);
    // The rest of the record is still taken over: 9.125 replaces the 6.5 of the state before.
    EXPECT_EQ(read.m_fDefaultDistance, source.m_fDefaultDistance);
    ASSERT_TRUE(cManager::Add(&entity));
    // The mesh is a local object and must be out of the manager before it goes out of scope. The
    // entity belongs to the scene and has just been put back.
    cManager::Remove(&stranger);
}

// A snap drops the stack to one state of the same mode with a follow state built anew, so neither
// tuned distances nor blends under way survive it.
TEST_F(CameraFollow, ASnapStartsTheFollowAgainFromDefaults)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    struct Case
    {
        const char* name;
        // Both setters have the same signature, so a pointer to member lets one body test both.
        void (gcCamera::*set)(cTimeValue, cHandleT<gcEntity>);
        gcCamera::gcMode mode;
    };
    for (const Case& c : {Case{"follow", &gcCamera::Follow, gcCamera::kModeFollow},
                          Case{"avoidance", &gcCamera::FollowWithAvoidance, gcCamera::kModeFollowWithAvoidance}})
    {
        SCOPED_TRACE(c.name);
        (camera.*c.set)(0, entity.Handle());
        // 8 differs from the default 5, so the checks after the snap can tell a fresh follow state
        // from a kept one. The 120 frames, 2 seconds, let the distance reach it.
        camera.GetCurrentState()->m_followState.m_fDefaultDistance = 8.0f;
        for (int i = 0; i < 120; ++i)
            camera.Update(kFrame);
        EXPECT_NEAR(camera.GetCurrentState()->m_followState.m_followDistance.m_fCurrent, 8.0f, 1e-3f);
        // Two blends of one second are started on top of the follow, each allowed to begin but not
        // to finish. That leaves several states for the snap to clear.
        camera.LookFromPoint(600, mVec3(1, 2, 3), mVec3::Zero());
        RunUntilStarted();
        (camera.*c.set)(600, entity.Handle());
        RunUntilStarted();
        ASSERT_GT(camera.GetNumStates(), 1);
        camera.OnEntitySnapped();
        ASSERT_EQ(camera.GetNumStates(), 1);
        const gcState& state = *camera.GetCurrentState();
        EXPECT_EQ(state.m_eMode, c.mode);
        EXPECT_EQ(state.m_followState.m_fDefaultDistance, 5.0f);
        EXPECT_EQ(state.m_followState.m_followDistance.m_fCurrent, 5.0f);
        EXPECT_TRUE(camera.IsSnap());
    }
}

// Runs all three follow updates with steps of zero and below, then with an entity that is gone,
// and expects the state to stay put.
TEST_F(CameraFollow, NothingMovesOnAZeroStepOrAGoneEntity)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    for (gcCamera::tUpdateFn update : {&gcCameraModes::UpdateFollowFixedDirection, &gcCameraModes::UpdateFollow,
                                       &gcCameraModes::UpdateFollowWithAvoidance})
    {
        camera.FollowWithAvoidance(0, entity.Handle());
        gcState& state = *camera.GetCurrentState();
        // The orbit rate and the moved entity give each update something to do, so a step that was
        // not ignored would show in the state.
        state.m_followState.m_orbitRate.m_vCurrent = mVec3(3, 2, 0);
        entity.MoveTo(mVec3(1, 1, 1));
        const gcState before = state;
        // A negative step is tried as well as zero, since time running backward must not undo
        // motion either.
        for (int step : {0, -10})
        {
            update(camera, state, step);
            EXPECT_EQ(Record(state.m_followState, false), Record(before.m_followState, false));
            EXPECT_EQ(state.m_vPosition, before.m_vPosition);
            EXPECT_EQ(state.m_vRotation, before.m_vRotation);
        }
        // Taking the entity out of the manager leaves the state's handle finding nothing, while
        // the object itself lives on in the scene.
        cManager::Remove(&entity);
        update(camera, state, kFrame);
        EXPECT_EQ(state.m_vPosition, before.m_vPosition);
        EXPECT_EQ(state.m_vListenerPosition, before.m_vListenerPosition);
        EXPECT_EQ(state.m_followState.m_heightOffset.m_fCurrent, before.m_followState.m_heightOffset.m_fCurrent);
        // Placing the eye and the anchor height leave everything as it was.
        mVec3 eye(7, 7, 7), listener = eye, rotation = eye, listenerRotation = eye, anchor = eye;
        // The outputs are all preset to 7, a value that no placement here would give, so any write
        // to them shows.
        state.m_followState.Calculate(&eye, &listener, &rotation, &listenerRotation, &anchor, mVec3::Zero());
        for (const mVec3* v : {&eye, &listener, &rotation, &listenerRotation, &anchor})
            EXPECT_EQ(*v, mVec3(7, 7, 7));
        // A new target gives the offset somewhere to go. It must not start moving while the entity
        // is gone, and the anchor handed back is the last one stored.
        state.m_followState.m_heightOffset.m_fTarget = 3.0f;
        EXPECT_FALSE(state.m_followState.UpdateZ(camera, kFrameSeconds, 1.0f / kFrameSeconds, &anchor));
        EXPECT_EQ(anchor, state.m_followState.m_vAnchor);
        EXPECT_EQ(state.m_followState.m_heightOffset.m_fCurrent, before.m_followState.m_heightOffset.m_fCurrent);
        // The next update function in the list needs the entity registered again and back at the
        // origin.
        ASSERT_TRUE(cManager::Add(&entity));
        entity.MoveTo(mVec3::Zero());
    }
}

// Checks which part of the look follows the entity's movement, then how the orbit rate turns the
// view and is limited in pitch.
TEST_F(CameraFollow, AvoidanceTurnsTowardTheEntityAndOrbitsWithinItsLimits)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    {
        SCOPED_TRACE("sideways: the pitch stays");
        gcState& state = Avoiding(entity, mVec3(0, 20, 0));
        entity.MoveTo(mVec3(1, 0, 0));
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        EXPECT_NEAR(state.m_followState.m_lookRotation.m_vTarget.y, 20.0f, 1e-4f);
        // The eye is about 4.7 behind in the plane, so a sidestep of 1 along +x asks for a turn of
        // about 12 degrees. The heading falls because it grows toward -x.
        EXPECT_LT(state.m_followState.m_lookRotation.m_vTarget.x, -5.0f) << "but the heading turns";
    }
    {
        SCOPED_TRACE("upward: the pitch of the look");
        entity.MoveTo(mVec3::Zero());
        gcState& state = Avoiding(entity, mVec3(0, 20, 0));
        // The eye is copied before the update moves it, since the look target is worked out from
        // where the eye stood.
        const mVec3 eye = state.m_vPosition;
        entity.MoveTo(mVec3(0, 0, 1));
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        EXPECT_NEAR(state.m_followState.m_lookRotation.m_vTarget.y, Toward(eye, mVec3(0, 0, 1)).y, 1e-3f);
        entity.MoveTo(mVec3::Zero());
    }
    struct Case
    {
        const char* name;
        mVec3 rotation, orbit;
        mVec3 after;
        float orbitPitch;
    };
    // The rate is added whole in one update. From 55, a rate of 10 would reach 65; the pitch stops
    // at 60 and the rate is cut to the 5 that were used. Below, -80 - 10 stops at -85 with -5
    // left. Headings wrap instead: 175 + 10 = 185 becomes -175.
    const Case cases[] = {
        {"+10 at 55 stops at 60", {0, 55, 0}, {0, 10, 0}, {0, 60, 0}, 5},
        {"-10 at -80 stops at -85", {0, -80, 0}, {0, -10, 0}, {0, -85, 0}, -5},
        {"+3 at 20 is whole", {0, 20, 0}, {0, 3, 0}, {0, 23, 0}, 3},
        {"past 180 wraps", {175, 0, 0}, {10, 0, 0}, {-175, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcState& state = Avoiding(entity, c.rotation);
        gcCamera::gcHPRMotion& orbit = state.m_followState.m_orbitRate;
        // Setting the target as well keeps the rate from easing toward another value during the
        // update.
        orbit.m_vCurrent = orbit.m_vTarget = c.orbit;
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        EXPECT_TRUE(state.m_vRotation.ApproxEqual(c.after, 2e-3f))
            << state.m_vRotation.x << " " << state.m_vRotation.y;
        EXPECT_NEAR(orbit.m_vCurrent.y, c.orbitPitch, 2e-3f);
        EXPECT_NEAR(state.m_vPosition.Distance(mVec3::Zero()), 5.0f, 1e-3f) << "the eye orbits at its distance";
    }
}

// Looks at the target distance alone. The wall's face gives a hit at 3 - r, and the cases show
// when the hit replaces the target: without orbit just when it is farther out, with orbit even
// when it is nearer.
TEST_F(CameraFollow, AvoidancePlansTheDistanceAgainstAWall)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // Its face 3 behind the entity.
    scene.Wall(mVec3(0, -3.5f, 0), mVec3(10, 0.5f, 5));
    ASSERT_TRUE(scene.Ok());
    struct Case
    {
        const char* name;
        float target;
        mVec3 orbit;
        unsigned avoidanceMask;
        float expected; // below 0: the hit distance
    };
    // Each case starts from a target that differs from the expected one whenever a change is
    // expected. With mask 0 there is no hit, so 1 goes to the default 5.
    const Case cases[] = {
        {"no orbit: a nearer hit keeps the target", 5.0f, {0, 0, 0}, 0xFFFFFFFFu, 5.0f},
        {"no orbit: a farther hit becomes it", 1.0f, {0, 0, 0}, 0xFFFFFFFFu, -1.0f},
        {"orbit: the hit becomes it", 5.0f, {0.5f, 0, 0}, 0xFFFFFFFFu, -1.0f},
        {"avoidance mask 0: the default", 1.0f, {0, 0, 0}, 0u, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcState& state = Avoiding(entity, mVec3::Zero());
        const float r = camera.GetColliderRadius(0.0f);
        ASSERT_LT(r, 0.2f);
        // The setter itself must respect the wall, so this is checked before the masks are
        // changed.
        EXPECT_NEAR(state.m_vPosition.y, -(3.0f - r), 1e-3f) << "the setter stops the eye at the wall";
        gcFollowState& follow = state.m_followState;
        follow.m_followDistance.m_fTarget = c.target;
        follow.m_orbitRate.m_vCurrent = follow.m_orbitRate.m_vTarget = c.orbit;
        // Without the movement sweep, so that only the planning sets the
        // target.
        camera.SetFollowCollisionMask(0);
        camera.SetAvoidanceCollisionMask(c.avoidanceMask);
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        EXPECT_NEAR(follow.m_followDistance.m_fTarget, c.expected < 0.0f ? 3.0f - r : c.expected, 1e-3f);
        // Both masks go back on, because the next case's setter is again expected to stop at the
        // wall.
        camera.SetFollowCollisionMask(0xFFFFFFFFu);
        camera.SetAvoidanceCollisionMask(0xFFFFFFFFu);
    }
    // A hit nearer than the minimum distance: the minimum.
    gcState& state = Avoiding(entity, mVec3::Zero());
    // The hit at 3 - r is below the minimum, so 4 stands in for it. With a target of 5 it counts
    // as a nearer hit and the target stays; with a target of 1 it is farther and becomes the
    // target.
    state.m_followState.m_fMinDistance = 4.0f;
    camera.SetFollowCollisionMask(0);
    gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
    EXPECT_NEAR(state.m_followState.m_followDistance.m_fTarget, 5.0f, 1e-4f) << "not above the target without orbit";
    state.m_followState.m_followDistance.m_fTarget = 1.0f;
    gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
    EXPECT_NEAR(state.m_followState.m_followDistance.m_fTarget, 4.0f, 1e-4f);
    camera.SetFollowCollisionMask(0xFFFFFFFFu);
}

// Covers the eye's own movement from one frame to the next: tiny moves are dropped, walls stop it,
// and a far stretched follow or a passed surface lets it through.
TEST_F(CameraFollow, AvoidanceSweepsTheEyesMove)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    {
        SCOPED_TRACE("a move under 0.001 stays exactly");
        gcState& state = Avoiding(entity, mVec3::Zero());
        const mVec3 eye = state.m_vPosition;
        // A shift of 0.0002 moves the wanted eye by less than the threshold. The comparison is
        // exact, because the eye must keep its position to the bit and not drift.
        entity.MoveTo(mVec3(0.0002f, 0, 0));
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        EXPECT_EQ(state.m_vPosition, eye);
        entity.MoveTo(mVec3::Zero());
    }
    struct Case
    {
        const char* name;
        float distance;
        mVec3 start, wallCentre, wallHalf;
        int surface;
        bool through;
    };
    // Walls along x just past the eye's start, stopping its move early. The
    // movement sweep's second mask word (3) passes surfaces 0 and 1.
    const Case cases[] = {
        {"stretched past 1.5 times the default: through", 9.0f, {-4, -8, 0}, {-3.5f, -13, 0}, {0.1f, 7, 5}, 2, true},
        {"within it: stopped", 5.0f, {-3, -3.5f, 0}, {-2.5f, -8, 0}, {0.1f, 4.5f, 5}, 2, false},
        {"a surface the sweep passes", 5.0f, {-3, -3.5f, 0}, {-2.5f, -8, 0}, {0.1f, 4.5f, 5}, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CollisionQueryTest::DynamicEntry& wall = scene.Wall(c.wallCentre, c.wallHalf, c.surface);
        ASSERT_TRUE(scene.Ok());
        gcState& state = Avoiding(entity, mVec3::Zero());
        gcFollowState& follow = state.m_followState;
        // The eye is put to one side by hand while the follow still looks along heading 0. The
        // update then wants to bring it back toward the entity's x, and the wall lies across that
        // way.
        state.m_vPosition = c.start;
        follow.m_followDistance.m_fCurrent = follow.m_followDistance.m_fTarget = c.distance;
        const float r = camera.GetColliderRadius(0.0f);
        gcCameraModes::UpdateFollowWithAvoidance(camera, state, kFrame);
        // The eye comes from lower x, so it meets the low side of the wall: -2.5 - 0.1 = -2.6 in
        // the second case.
        const float face = c.wallCentre.x - c.wallHalf.x;
        if (c.through)
        {
            EXPECT_GT(state.m_vPosition.x, c.wallCentre.x + c.wallHalf.x);
            EXPECT_NEAR(state.m_vPosition.Distance(mVec3::Zero()), c.distance, 1e-3f);
        }
        else
        {
            // Stopped, the sphere's centre rests one radius before the face. The follow distance
            // is then taken from where the eye really is, and the target may not be longer, or the
            // eye would go on pushing at the wall.
            EXPECT_NEAR(state.m_vPosition.x, face - r, 1e-3f);
            const float stopped = state.m_vPosition.Distance(mVec3::Zero());
            EXPECT_NEAR(follow.m_followDistance.m_fCurrent, stopped, 1e-4f);
            EXPECT_LE(follow.m_followDistance.m_fTarget, stopped + 1e-5f);
        }
        // The view turns to the entity from where the eye is.
        EXPECT_NEAR(state.m_vRotation.x, Toward(state.m_vPosition, mVec3::Zero()).x, 1e-3f);
        scene.RemoveWall(wall);
    }
}

// First blends two hand-made states directly, then builds stacks through the setters to see when
// the camera chooses a blend in follow space.
TEST_F(CameraFollow, BlendsOverFollowStatesRunInFollowSpace)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    // Halfway from heading 0 to heading 90: in follow space the eye swings
    // round at its distance; as poses it cuts across.
    gcState from, to;
    for (gcState* s : {&from, &to})
    {
        s->m_followState.m_hEntity = entity.Handle();
        s->m_followState.m_followDistance.m_fCurrent = 5.0f;
    }
    from.m_eMode = gcCamera::kModeFollow;
    to.m_eMode = gcCamera::kModeFollowWithAvoidance;
    to.m_followState.m_followRotation.m_vCurrent = mVec3(90, 0, 0);
    from.m_vFinalPosition = mVec3(0, -5, 0);
    to.m_vFinalPosition = mVec3(5, 0, 0);
    to.m_blendTime = 600;
    // 300 of 600 units is a blend of one half, which all the expected values below rest on.
    to.m_elapsed = 300;
    to.m_bFollowBlend = true;
    to.m_bPullBackAtNear = true;
    const gcState follow = gcState::Blend(from, to, 0.05f);
    EXPECT_EQ(follow.m_eMode, gcCamera::kModeFollowFixedDirection);
    EXPECT_TRUE(follow.m_bFollowBlend);
    EXPECT_NEAR(follow.m_followState.m_followRotation.m_vCurrent.x, 45.0f, 1e-3f);
    // At heading 45 and distance 5 both offsets are 5 * sin 45 = 3.53553, so the eye stays 5 from
    // the entity.
    EXPECT_TRUE(follow.m_vPosition.ApproxEqual(mVec3(3.53553f, -3.53553f, 0), 1e-4f));
    mVec3 pulled;
    // Half of the near distance 0.05 is 0.025, taken backward along the view. It goes into the
    // final position and leaves m_vPosition as it was.
    pulled.AddScaled(follow.m_vPosition, gcCameraModes::Direction(45, 0), -0.025f);
    EXPECT_TRUE(follow.m_vFinalPosition.ApproxEqual(pulled, 1e-5f)) << "half the near distance, by the blend";
    to.m_bFollowBlend = false;
    const gcState pose = gcState::Blend(from, to, 0.05f);
    EXPECT_EQ(pose.m_eMode, gcCamera::kModeLookFromPoint);
    // As poses the result is the plain midpoint of (0, -5, 0) and (5, 0, 0). That is about 3.54
    // from the entity, nearer than either end.
    EXPECT_TRUE(pose.m_vFinalPosition.ApproxEqual(mVec3(2.5f, -2.5f, 0), 1e-5f));

    // Which stacks a new avoidance follow blends over in follow space.
    TestEntity& other = scene.Entity(mVec3(3, 0, 0));
    struct Case
    {
        const char* name;
        // The cases capture the camera and the entities by reference, which a plain function
        // pointer could not hold.
        std::function<void()> below;
        bool followBlend;
    };
    // In the second and third cases a matching avoidance follow lies directly below the new one,
    // yet the answer is false. The unsuitable state further down still counts, so the top
    // neighbour alone does not decide.
    const Case cases[] = {
        {"modes 5 and 6 on the entity and node",
         [&] {
             camera.Follow(0, entity.Handle());
             RunUntilStarted();
             camera.FollowWithAvoidance(600, entity.Handle());
         },
         true},
        {"a mode-3 state below",
         [&] {
             camera.LookFromEntityNode(0, entity.Handle(), -1, false);
             RunUntilStarted();
             camera.FollowWithAvoidance(600, entity.Handle());
         },
         false},
        {"another entity below",
         [&] {
             camera.Follow(0, other.Handle());
             RunUntilStarted();
             camera.FollowWithAvoidance(600, entity.Handle());
         },
         false},
        {"alone", [&] { camera.LookFromPoint(0, mVec3(1, 1, 1), mVec3::Zero()); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.below();
        RunUntilStarted();
        // A single state stands for an empty stack: the follow then cuts in with blend time 0 and
        // nothing stays below it to disagree. In the other cases it blends over what is there.
        const bool alone = camera.GetNumStates() == 1;
        camera.FollowWithAvoidance(alone ? 0 : 600, entity.Handle());
        EXPECT_EQ(camera.GetCurrentState()->m_bFollowBlend, c.followBlend);
        camera.Update(kFrame);
    }
}

// Fills the stack past its limit, so that the oldest states are merged into one, and checks that
// the merged state goes on following at distance 5.
TEST_F(CameraFollow, AMergedFollowBlendHoldsItsDistance)
{
    TestEntity& entity = scene.Entity(mVec3::Zero());
    camera.Follow(0, entity.Handle());
    // One state is already there, so this many more makes one too many and forces a merge. A blend
    // of 600000 units lasts 1000 seconds, so no state finishes and leaves the stack by itself.
    for (int i = 1; i <= gcCamera::kMaxStates; ++i)
    {
        RunUntilStarted();
        camera.FollowWithAvoidance(600000, entity.Handle());
    }
    ASSERT_EQ(camera.GetNumStates(), gcCamera::kMaxStates);
    // The lowest state is the merged one. The reference can be kept because no setter is called
    // after this point.
    const gcState& merged = camera.GetState(0);
    EXPECT_EQ(merged.m_eMode, gcCamera::kModeFollowFixedDirection);
    // Half a second of updates would show a distance that drifts or collapses, which a check right
    // after the merge would miss.
    for (int i = 0; i < 30; ++i)
        camera.Update(kFrame);
    EXPECT_NEAR(merged.m_followState.m_followDistance.m_fCurrent, 5.0f, 1e-3f);
    EXPECT_NEAR(merged.m_vPosition.Distance(mVec3::Zero()), 5.0f, 1e-3f);
}
} // namespace gcCameraFollowTest
