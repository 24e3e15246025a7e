// Animation clips: the stored block, the frame pair of a time, the decoding
// of every channel with and without index arrays, the root motion, and the
// blocks the reader must refuse.
#include "engine/anim/eAnimationClip.h"

#include "math/mBasis.h"
#include "tests/engine/anim/AnimationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace AnimationTest;
using AnimationFiles::Clip;
using AnimationFiles::Quat;
using AnimationFiles::Vec3;

using AnimationClips = AnimationFixture;

// A rotation of deg degrees about +z (the vector part carries the negated
// axis).
Quat AboutZ(float deg)
{
    const double h = deg * 0.5 * 3.14159265358979323846 / 180.0;
    return {0.0f, 0.0f, static_cast<float>(-std::sin(h)), static_cast<float>(std::cos(h))};
}

// The key a stored rotation decodes to.
mQuat Decoded(const Quat& q)
{
    eAnimationClipQuat k{AnimationFiles::QuantiseRotation(q.x), AnimationFiles::QuantiseRotation(q.y),
                         AnimationFiles::QuantiseRotation(q.z), AnimationFiles::QuantiseRotation(q.w)};
    mQuat out;
    k.Decode(&out);
    return out;
}

void ExpectQuatEq(const mQuat& a, const mQuat& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

void ExpectVecEq(const mVec3& a, const mVec3& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Three tracks of four frames, 20 ticks apart, 50 ticks long: track 0 (the
// root) moves along x and does not turn; track 1 is absent; track 2 has a
// constant position, rotations 0, 90, 90 and 180 degrees about z (shared
// through the rotation index array, so frames 1 and 2 name one key) and
// scales 1 to 4.
const Quat kTurns[] = {AboutZ(0), AboutZ(90), AboutZ(90), AboutZ(180)};

Clip ThreeTracks(bool loops = true)
{
    Clip clip;
    clip.name = "three";
    clip.framePeriod = 20;
    clip.duration = 50;
    clip.numFrames = 4;
    clip.loops = loops;
    clip.positionKeyScale = 1.0f / 64.0f;
    clip.scaleKeyScale = 1.0f / 64.0f;
    AnimationFiles::AddTrack(clip, 0, {{}, {}, {}, {}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                             {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    AnimationFiles::AddTrack(clip, AnimationFiles::kTrackAbsent, {}, {}, {});
    AnimationFiles::AddTrack(clip, AnimationFiles::kPositionConstant,
                             {kTurns[0], kTurns[1], kTurns[2], kTurns[3]}, {{0.5f, 0.25f, -1.0f}},
                             {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    AnimationFiles::ShareKeys(clip, true, false, false);
    return clip;
}

struct Decode
{
    eAnimationClipKey keys[6];
};

Decode DecodeAt(const eAnimationClip* clip, int time, int previous = -1, float weight = 1.0f, int first = 0,
                int end = 5)
{
    Decode d;
    std::memset(d.keys, 0x7F, sizeof d.keys);
    clip->GetKeys(time, previous, weight, first, end, d.keys);
    return d;
}

TEST_F(AnimationClips, ANewClipHasTheDefaults)
{
    auto* clip = static_cast<eAnimationClip*>(eAnimationClip::New(&game.pool, nullptr));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetDuration(), 0);
    EXPECT_EQ(clip->GetFramePeriod(), 0);
    EXPECT_EQ(clip->GetNumFrames(), 0);
    EXPECT_EQ(clip->GetNumTracks(), 0);
    EXPECT_TRUE(clip->Loops());
    EXPECT_FALSE(clip->KeepsPartner());
    EXPECT_FALSE(clip->GetThirdFlag());
    EXPECT_EQ(clip->GetPositionKeyScale(), 0.0f);
    EXPECT_EQ(clip->GetTrackFlags().GetSize(), 0);
    // Without tracks every node is left without weights.
    eAnimationClipKey keys[2];
    clip->GetKeys(0, -1, 1.0f, 0, 2, keys);
    EXPECT_EQ(keys[0].positionWeight, 0.0f);
    EXPECT_EQ(keys[1].rotationWeight, 0.0f);
    delete clip;
}

// Both versions read the same clip; version 3 drops the byte after the
// flags and passes over the data after the index arrays.
TEST_F(AnimationClips, VersionsThreeAndFourReadTheSameClip)
{
    for (uint32_t version : {3u, 4u})
    {
        SCOPED_TRACE(version);
        Clip stored = ThreeTracks();
        stored.version = version;
        stored.keepsPartner = true;
        stored.thirdFlag = true;
        stored.version3Byte = 0xEE;
        stored.version3Tail = {1, 2, 3, 4, 5, 6, 7};
        eAnimationClip* clip = LoadClip(stored, version);
        ASSERT_NE(clip, nullptr);
        EXPECT_STREQ(clip->GetName(), "three");
        EXPECT_EQ(clip->GetFramePeriod(), 20);
        EXPECT_EQ(clip->GetDuration(), 50);
        EXPECT_EQ(clip->GetNumFrames(), 4);
        EXPECT_EQ(clip->GetNumTracks(), 3);
        EXPECT_TRUE(clip->Loops());
        EXPECT_TRUE(clip->KeepsPartner());
        EXPECT_TRUE(clip->GetThirdFlag());
        EXPECT_EQ(clip->GetPositionKeyScale(), 1.0f / 64.0f);
        EXPECT_EQ(clip->GetScaleKeyScale(), 1.0f / 64.0f);
        // Distinct rotations: identity, 90 and 180 degrees.
        ASSERT_EQ(clip->GetRotationKeys().GetSize(), 3);
        EXPECT_EQ(clip->GetRotationKeys()[1].z, -11585);
        EXPECT_EQ(clip->GetRotationKeys()[1].w, 11585);
        EXPECT_EQ(clip->GetRotationKeys()[2].z, -16384);
        EXPECT_EQ(clip->GetRotationKeyIndices().GetSize(), 8);
        EXPECT_EQ(clip->GetPositionKeys().GetSize(), 5);
        EXPECT_EQ(clip->GetPositionKeys()[4].x, 32);
        EXPECT_EQ(clip->GetPositionKeys()[4].z, -64);
        EXPECT_EQ(clip->GetScaleKeys().GetSize(), 8);
        EXPECT_EQ(clip->GetPositionKeyIndices().GetSize(), 0);
    }
}

TEST_F(AnimationClips, TheFramePairOfATime)
{
    struct Case
    {
        bool loops;
        int time;
        int frame0, frame1;
        float fraction;
    };
    const Case cases[] = {
        {true, 0, 0, 1, 0.0f},    {true, 30, 1, 2, 0.5f},   {true, 45, 2, 3, 0.25f},
        {true, 50, 0, 1, 0.0f},   // a looping clip at its duration is at time 0
        {true, 70, 1, 2, 0.0f},   {false, 45, 2, 3, 0.25f},
        {false, 50, 2, 2, 0.5f},  // at and past the end: the frame at the duration, with its fraction
        {false, 1000, 2, 2, 0.5f},
    };
    eAnimationClip* looping = LoadClip(ThreeTracks(true), 1);
    eAnimationClip* once = LoadClip(ThreeTracks(false), 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.loops ? "looping" : "once") << " at " << c.time);
        int f0 = -1, f1 = -1;
        float fraction = -1.0f;
        (c.loops ? looping : once)->CalcLerpKeys(c.time, &f0, &f1, &fraction);
        EXPECT_EQ(f0, c.frame0);
        EXPECT_EQ(f1, c.frame1);
        EXPECT_EQ(fraction, c.fraction);
    }

    // A clip of duration 0 stays at frame 0; one of a single frame never
    // interpolates.
    Clip still = ConstantClip(1.0f, 2, 1, 0);
    eAnimationClip* stillClip = LoadClip(still, 3);
    for (int time : {0, 7, 600})
    {
        int f0 = -1, f1 = -1;
        float fraction = -1.0f;
        stillClip->CalcLerpKeys(time, &f0, &f1, &fraction);
        EXPECT_EQ(f0, 0);
        EXPECT_EQ(f1, 0);
        EXPECT_EQ(fraction, 0.0f);
    }
}

// Track 2 decodes its own keys after the absent track: shared rotation keys
// come back exactly whatever the fraction, other frame pairs interpolate,
// and the constant position is the same at every time.
TEST_F(AnimationClips, EveryChannelDecodesAtATime)
{
    struct Case
    {
        bool loops;
        int time;
        mQuat rotation;
        float scale;
    };
    mQuat between;
    between.Slerp(Decoded(kTurns[1]), Decoded(kTurns[3]), 0.25f);
    const Case cases[] = {
        {true, 0, Decoded(kTurns[0]), 1.0f},   {true, 50, Decoded(kTurns[0]), 1.0f},
        {true, 30, Decoded(kTurns[1]), 2.5f},  {false, 45, between, 3.25f},
        {false, 50, Decoded(kTurns[1]), 3.0f}, {false, 1000, Decoded(kTurns[1]), 3.0f},
    };
    eAnimationClip* looping = LoadClip(ThreeTracks(true), 1);
    eAnimationClip* once = LoadClip(ThreeTracks(false), 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.loops ? "looping" : "once") << " at " << c.time);
        const Decode d = DecodeAt(c.loops ? looping : once, c.time, -1, 0.75f);
        const eAnimationClipKey& k = d.keys[2];
        EXPECT_EQ(k.positionWeight, 0.75f);
        EXPECT_EQ(k.rotationWeight, 0.75f);
        EXPECT_EQ(k.scaleWeight, 0.75f);
        ExpectVecEq(k.position, mVec3(0.5f, 0.25f, -1.0f));
        ExpectQuatEq(k.rotation, c.rotation);
        ExpectVecEq(k.scale, mVec3(c.scale, c.scale, c.scale));
        // The absent track and the nodes past the tracks carry nothing.
        for (int node : {1, 3, 4})
        {
            EXPECT_EQ(d.keys[node].positionWeight, 0.0f) << node;
            EXPECT_EQ(d.keys[node].rotationWeight, 0.0f) << node;
            EXPECT_EQ(d.keys[node].scaleWeight, 0.0f) << node;
        }
    }
}

// Nodes below the first node get weights 0 while their tracks are still
// stepped over; with the first node 1 no root motion is computed.
TEST_F(AnimationClips, NodesBelowTheFirstNodeGetNoWeights)
{
    eAnimationClip* clip = LoadClip(ThreeTracks(), 1);
    const Decode all = DecodeAt(clip, 30, 10);
    EXPECT_EQ(all.keys[0].positionWeight, 1.0f);
    for (int first : {1, 2, 3})
    {
        SCOPED_TRACE(first);
        const Decode d = DecodeAt(clip, 30, 10, 1.0f, first);
        for (int node = 0; node < first; ++node)
        {
            EXPECT_EQ(d.keys[node].positionWeight, 0.0f);
            EXPECT_EQ(d.keys[node].rotationWeight, 0.0f);
            EXPECT_EQ(d.keys[node].scaleWeight, 0.0f);
        }
        if (first <= 2)
        {
            ExpectQuatEq(d.keys[2].rotation, all.keys[2].rotation);
            ExpectVecEq(d.keys[2].scale, all.keys[2].scale);
            EXPECT_EQ(d.keys[2].scaleWeight, 1.0f);
        }
    }
    // Only the keys up to the end node are written.
    eAnimationClipKey keys[3];
    std::memset(keys, 0x7F, sizeof keys);
    clip->GetKeys(30, -1, 1.0f, 1, 2, keys);
    EXPECT_EQ(keys[1].rotationWeight, 0.0f);
    uint8_t untouched[sizeof(eAnimationClipKey)];
    std::memset(untouched, 0x7F, sizeof untouched);
    EXPECT_EQ(std::memcmp(&keys[2], untouched, sizeof untouched), 0);
}

// The "not applied" bits zero a channel's weight without changing the walk
// over the stored keys; a track without scale stores none, so the next
// track still finds its own.
TEST_F(AnimationClips, NotAppliedBitsLeaveTheStorageWalk)
{
    const auto build = [](uint8_t middleFlags) {
        Clip clip;
        clip.framePeriod = 10;
        clip.duration = 10;
        clip.numFrames = 2;
        clip.positionKeyScale = 1.0f / 64.0f;
        clip.scaleKeyScale = 1.0f / 64.0f;
        for (int track = 0; track < 3; ++track)
        {
            const float v = static_cast<float>(track + 1);
            AnimationFiles::AddTrack(clip, track == 1 ? middleFlags : 0, {AboutZ(10 * v), AboutZ(20 * v)},
                                     {{v, 0, 0}, {2 * v, 0, 0}}, {{v, v, v}, {v, 2 * v, v}});
        }
        return clip;
    };
    eAnimationClip* plain = LoadClip(build(0), 100);
    const Decode reference = DecodeAt(plain, 5);
    struct Case
    {
        uint8_t flags;
        bool position, rotation, scale;
    };
    const Case cases[] = {
        {AnimationFiles::kRotationNotApplied, true, false, true},
        {AnimationFiles::kPositionNotApplied, false, true, true},
        {AnimationFiles::kScaleNotApplied, true, true, false},
        {0xE0, false, false, false},
        {AnimationFiles::kNoScale, true, true, false},
        {AnimationFiles::kNoScale | AnimationFiles::kScaleNotApplied, true, true, false},
    };
    uint32_t low = 101;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << int(c.flags));
        eAnimationClip* clip = LoadClip(build(c.flags), low++);
        const Decode d = DecodeAt(clip, 5);
        EXPECT_EQ(d.keys[1].positionWeight, c.position ? 1.0f : 0.0f);
        EXPECT_EQ(d.keys[1].rotationWeight, c.rotation ? 1.0f : 0.0f);
        EXPECT_EQ(d.keys[1].scaleWeight, c.scale ? 1.0f : 0.0f);
        if (c.position)
            ExpectVecEq(d.keys[1].position, reference.keys[1].position);
        if (c.rotation)
            ExpectQuatEq(d.keys[1].rotation, reference.keys[1].rotation);
        ExpectVecEq(d.keys[2].position, reference.keys[2].position);
        ExpectQuatEq(d.keys[2].rotation, reference.keys[2].rotation);
        ExpectVecEq(d.keys[2].scale, reference.keys[2].scale);
        EXPECT_EQ(d.keys[2].scaleWeight, 1.0f);
    }
}

// Index arrays on every channel: each frame names its key, constant
// channels name theirs through entry 0, and a key shared by two tracks
// decodes for both.
TEST_F(AnimationClips, IndexArraysNameKeysOfAnyTrack)
{
    Clip stored;
    stored.framePeriod = 10;
    stored.duration = 20;
    stored.numFrames = 3;
    stored.positionKeyScale = 1.0f / 64.0f;
    stored.scaleKeyScale = 1.0f / 64.0f;
    AnimationFiles::AddTrack(stored, AnimationFiles::kPositionConstant | AnimationFiles::kRotationConstant,
                             {AboutZ(30)}, {{1, 1, 1}}, {{1, 2, 3}, {1, 2, 3}, {2, 2, 2}});
    AnimationFiles::AddTrack(stored, AnimationFiles::kScaleConstant, {AboutZ(30), AboutZ(60), AboutZ(30)},
                             {{1, 1, 1}, {2, 0, 0}, {1, 1, 1}}, {{2, 2, 2}});
    AnimationFiles::ShareKeys(stored, true, true, true);
    eAnimationClip* clip = LoadClip(stored, 7);
    EXPECT_EQ(clip->GetRotationKeys().GetSize(), 2);
    EXPECT_EQ(clip->GetPositionKeys().GetSize(), 2);
    EXPECT_EQ(clip->GetScaleKeys().GetSize(), 2);
    EXPECT_EQ(clip->GetScaleKeyIndices().GetSize(), 4);

    const Decode d = DecodeAt(clip, 15, -1, 1.0f, 1, 2);
    mVec3 position;
    position.Lerp(mVec3(2, 0, 0), mVec3(1, 1, 1), 0.5f);
    ExpectVecEq(d.keys[1].position, position);
    mQuat rotation;
    rotation.Slerp(Decoded(AboutZ(60)), Decoded(AboutZ(30)), 0.5f);
    ExpectQuatEq(d.keys[1].rotation, rotation);
    ExpectVecEq(d.keys[1].scale, mVec3(2, 2, 2));
}

// The root key is the motion since the previous time, in the root's
// orientation then: across the loop point it adds the motion to the end of
// the clip and the motion from its start. The clip: positions 0, 1 and 3
// along x and turns of 0, 90 and 180 degrees about z at frames 0, 1 and 2,
// 100 ticks apart, looping over 200 ticks.
TEST_F(AnimationClips, RootMotionBetweenTwoTimes)
{
    Clip stored;
    stored.framePeriod = 100;
    stored.duration = 200;
    stored.numFrames = 3;
    stored.positionKeyScale = 1.0f / 64.0f;
    stored.scaleKeyScale = 1.0f / 64.0f;
    AnimationFiles::AddTrack(stored, AnimationFiles::kScaleConstant, {AboutZ(0), AboutZ(90), AboutZ(180)},
                             {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{1, 1, 1}});
    eAnimationClip* clip = LoadClip(stored, 9);

    struct Case
    {
        const char* what;
        int previous, time;
        float weight;
        mVec3 position;
        Quat rotation;
        float positionWeight;
    };
    const float s = 1.5f * std::sqrt(0.5f);
    const Case cases[] = {
        // No previous time: no move, full weights whatever the weight.
        {"first", -1, 150, 0.5f, mVec3(0, 0, 0), AboutZ(0), 1.0f},
        // 0.5 -> 2 along x while the root turned from 45 to 135 degrees:
        // 1.5 along x seen from the 45-degree root.
        {"forward", 50, 150, 0.5f, mVec3(s, -s, 0), AboutZ(90), 0.5f},
        // From frame 1 (x 1, 90 degrees) over the loop point to 0.5 (x 0.5,
        // 45 degrees): (0.5 - 0) + (3 - 1) = 2.5 along x, seen from the
        // 90-degree root as -2.5 along its forward row; turned by 90 + 45.
        {"wrapped", 100, 250, 1.0f, mVec3(0, -2.5f, 0), AboutZ(135), 1.0f},
        {"still", 120, 120, 1.0f, mVec3(0, 0, 0), AboutZ(0), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Decode d = DecodeAt(clip, c.time, c.previous, c.weight, 0, 1);
        const eAnimationClipKey& k = d.keys[0];
        EXPECT_EQ(k.positionWeight, c.positionWeight);
        EXPECT_EQ(k.rotationWeight, c.positionWeight);
        EXPECT_EQ(k.scaleWeight, 0.0f);
        EXPECT_NEAR(k.position.x, c.position.x, 2e-3f);
        EXPECT_NEAR(k.position.y, c.position.y, 2e-3f);
        EXPECT_NEAR(k.position.z, c.position.z, 2e-3f);
        // The same rotation up to the sign of the quaternion.
        const float sign = k.rotation.w * c.rotation.w + k.rotation.z * c.rotation.z < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * k.rotation.x, c.rotation.x, 2e-3f);
        EXPECT_NEAR(sign * k.rotation.y, c.rotation.y, 2e-3f);
        EXPECT_NEAR(sign * k.rotation.z, c.rotation.z, 2e-3f);
        EXPECT_NEAR(sign * k.rotation.w, c.rotation.w, 2e-3f);
    }
    // With no previous time the root is exactly still.
    const Decode first = DecodeAt(clip, 150, -1, 0.5f, 0, 1);
    ExpectVecEq(first.keys[0].position, mVec3(0, 0, 0));
    ExpectQuatEq(first.keys[0].rotation, mQuat::Identity());
}

// Everything a clip's copy holds.
struct Snapshot
{
    int duration, framePeriod, frames, tracks;
    bool loops, keepsPartner, third;
    float positionScale, scaleScale;
    std::vector<uint8_t> bytes;

    explicit Snapshot(const eAnimationClip* c)
        : duration(c->GetDuration()), framePeriod(c->GetFramePeriod()), frames(c->GetNumFrames()),
          tracks(c->GetNumTracks()), loops(c->Loops()), keepsPartner(c->KeepsPartner()), third(c->GetThirdFlag()),
          positionScale(c->GetPositionKeyScale()), scaleScale(c->GetScaleKeyScale())
    {
        Append(c->GetTrackFlags());
        Append(c->GetRotationKeys());
        Append(c->GetPositionKeys());
        Append(c->GetScaleKeys());
        Append(c->GetRotationKeyIndices());
        Append(c->GetPositionKeyIndices());
        Append(c->GetScaleKeyIndices());
    }
    template <class T>
    void Append(const cArray<T>& a)
    {
        const int n = a.GetSize();
        const size_t at = bytes.size();
        const size_t size = sizeof(T) * static_cast<size_t>(n);
        bytes.resize(at + sizeof(n) + size);
        std::memcpy(bytes.data() + at, &n, sizeof(n));
        if (size > 0)
            std::memcpy(bytes.data() + at + sizeof(n), a.GetData(), size);
    }
    bool operator==(const Snapshot& o) const
    {
        return duration == o.duration && framePeriod == o.framePeriod && frames == o.frames && tracks == o.tracks &&
               loops == o.loops && keepsPartner == o.keepsPartner && third == o.third &&
               positionScale == o.positionScale && scaleScale == o.scaleScale && bytes == o.bytes;
    }
};

// A clip whose single track names one key for all of its many frames,
// framePeriod ticks apart, with duration (frames - 1) x framePeriod.
Clip LongClip(int16_t frames, int32_t framePeriod)
{
    Clip clip;
    clip.framePeriod = framePeriod;
    clip.numFrames = frames;
    clip.duration = (frames - 1) * framePeriod;
    std::vector<Quat> rotations(static_cast<size_t>(frames), AboutZ(10));
    std::vector<Vec3> positions(static_cast<size_t>(frames), Vec3{1, 2, 3});
    AnimationFiles::AddTrack(clip, AnimationFiles::kScaleConstant, rotations, positions, {{1, 1, 1}});
    AnimationFiles::ShareKeys(clip, true, true, false);
    return clip;
}

// Blocks that break what the decoder relies on are refused whole: the file
// goes on after the block and the clip keeps what it held.
TEST_F(AnimationClips, RefusesBlocksTheDecoderCannotWalk)
{
    struct Case
    {
        const char* what;
        std::function<void(Clip&)> damage;
    };
    const Case cases[] = {
        {"negative track count", [](Clip& c) { c.storedNumTracks = 0xFFFF; }},
        {"negative frame count", [](Clip& c) { c.numFrames = -4; }},
        {"no frame for a varying channel",
         [](Clip& c) {
             c.numFrames = 0;
             c.duration = 0;
         }},
        {"a duration without a frame period", [](Clip& c) { c.framePeriod = 0; }},
        {"a negative frame period", [](Clip& c) { c.framePeriod = -20; }},
        {"a negative duration", [](Clip& c) { c.duration = -10; }},
        {"a duration past the last frame", [](Clip& c) { c.duration = 61; }},
        {"an index equal to the key count",
         [](Clip& c) { c.rotationIndices.back() = static_cast<uint16_t>(c.rotationKeys.size()); }},
        {"an index array shorter than the walk", [](Clip& c) { c.rotationIndices.pop_back(); }},
        {"too few position keys", [](Clip& c) { c.positionKeys.pop_back(); }},
        {"too few scale keys", [](Clip& c) { c.scaleKeys.pop_back(); }},
        {"more tracks than flags stored",
         [](Clip& c) {
             c.storedNumTracks = 4;
             c.trackFlags.push_back(0);
         }},
        {"rotation keys past the block", [](Clip& c) { c.storedRotationCount = 1000000; }},
        {"position keys past the block", [](Clip& c) { c.storedPositionCount = 0x7FFFFFFF; }},
        {"scale keys past the block", [](Clip& c) { c.storedScaleCount = 0xFFFFFFFF; }},
        {"a version before 3", [](Clip& c) { c.version = 2; }},
        {"a version after 4", [](Clip& c) { c.version = 5; }},
    };
    eAnimationClip* clip = LoadClip(ThreeTracks(), 1);
    const Snapshot before(clip);
    const Decode decoded = DecodeAt(clip, 30);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clip stored = ThreeTracks(false);
        stored.name = "damaged";
        c.damage(stored);
        auto file = OpenBlock([&](ObjectFileWriter& w) { AnimationFiles::ClipBlock(w, stored); });
        EXPECT_FALSE(clip->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_TRUE(Snapshot(clip) == before);
    }
    const Decode after = DecodeAt(clip, 30);
    ExpectQuatEq(after.keys[2].rotation, decoded.keys[2].rotation);
}

// The frame pair is computed in single precision: a duration that is a whole
// number of frames can still round the time just before it onto the last
// frame, whose successor is not stored. Such a clip is refused; the same
// frames at a period whose times are exact in single precision are read.
TEST_F(AnimationClips, RefusesFramesThatRoundPastTheLast)
{
    const int16_t frames = 32767;
    const int32_t period = 65537;
    const int32_t duration = (frames - 1) * period;
    // The premise: the last time before the end rounds onto the last frame.
    ASSERT_EQ(static_cast<int>(static_cast<float>(duration - 1) / static_cast<float>(period)), frames - 1);

    bool ok = true;
    eAnimationClip* rounded = LoadClip(LongClip(frames, period), 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rounded->GetNumTracks(), 0);

    eAnimationClip* exact = LoadClip(LongClip(frames, 64), 2, &ok);
    EXPECT_TRUE(ok);
    int f0 = 0, f1 = 0;
    float fraction = 0;
    exact->CalcLerpKeys(exact->GetDuration() - 1, &f0, &f1, &fraction);
    EXPECT_EQ(f1, frames - 1);
    const Decode d = DecodeAt(exact, exact->GetDuration() - 1, -1, 1.0f, 0, 1);
    EXPECT_EQ(d.keys[0].positionWeight, 1.0f);
}

// A block cut off at any byte of its contents (its end moved in with it) is
// refused without reading past its end.
TEST_F(AnimationClips, RefusesABlockCutOffAnywhere)
{
    ObjectFileWriter whole(false);
    const size_t start = whole.Size();
    AnimationFiles::ClipBlock(whole, ThreeTracks());
    const std::vector<uint8_t>& bytes = whole.Bytes();
    // Contents: after the block's three header words, before its trailer.
    const size_t first = start + 12;
    const size_t last = bytes.size() - 4;
    eAnimationClip* clip = LoadClip(ConstantClip(2.0f, 2), 1);
    const Snapshot before(clip);
    const std::vector<uint8_t> contents(bytes.begin() + first, bytes.begin() + last);
    for (size_t cut = first; cut < last; ++cut)
    {
        SCOPED_TRACE(cut - first);
        // A cut inside the last word whose zero padding gives back the
        // stored zeros is the whole block again.
        std::vector<uint8_t> padded(bytes.begin() + first, bytes.begin() + cut);
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        if (padded == contents)
            continue;
        auto file = OpenBlock([&](ObjectFileWriter& w) {
            w.BeginBlock(4);
            w.Bytes(bytes.data() + first, cut - first);
            w.EndBlock();
        });
        EXPECT_FALSE(clip->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_TRUE(Snapshot(clip) == before);
    }
}

TEST_F(AnimationClips, ACopyHoldsEveryFieldAndKey)
{
    Clip stored = ThreeTracks(false);
    stored.keepsPartner = true;
    AnimationFiles::ShareKeys(stored, false, true, true);
    eAnimationClip* clip = LoadClip(stored, 1);
    eAnimationClip* copy = MakeClip(2);
    copy->AssignCopy(clip);
    EXPECT_TRUE(Snapshot(copy) == Snapshot(clip));
    EXPECT_STREQ(copy->GetName(), "three");
    const Decode a = DecodeAt(clip, 45, 5);
    const Decode b = DecodeAt(copy, 45, 5);
    for (int node : {0, 2})
    {
        ExpectVecEq(a.keys[node].position, b.keys[node].position);
        ExpectQuatEq(a.keys[node].rotation, b.keys[node].rotation);
    }
}
} // namespace
