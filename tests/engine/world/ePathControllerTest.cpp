// The path follower: placing it on a path, stepping it with its end test,
// looping both ways, steering back to the path, and its bit-stream form.
#include "engine/world/ePathController.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drives a follower along a straight path 8 units long and compares the three distances it keeps:
// where it is, where it ends and the point it steers for. Reset turns start and end fractions into
// distances. Update finds the follower again from a position and moves the steer point ahead of
// it. Write and Read carry the distances as fractions of the path's length. Set plants distances
// directly, so that one step can be checked alone.
constexpr float kTolerance = 0.01f;
const cTimeValue kOneSecond(600);

class PathFollower : public ::testing::Test
{
protected:
    // A registered, loaded path of the given rows (its GUID's halves differ,
    // so that its stream key is not 0).
    ePath* MakePath(const cGUID& guid, const std::vector<RowSpec>& rows)
    {
        auto* path = static_cast<ePath*>(map->CreateObject(ePath::Type(), guid, false, 0, false));
        BuildPath(*path, rows);
        path->AddFlags(cObject::kFlagLoaded);
        return path;
    }

    // Overwrites the three distances but leaves m_path alone, so the path has to come from
    // elsewhere, such as a Reset.
    static void Set(ePathController& c, float current, float end, float steer)
    {
        c.m_currentDistance = current;
        c.m_endDistance = end;
        c.m_steerDistance = steer;
    }

    // The map has to be declared before path: members are initialised in order, and MakePath
    // creates its object in the map.
    PooledFactory<cTestStoredMap> map{"map"};
    ePath* path = MakePath(cGUID(0x100, 1), {StraightRow({0, 4, 8})}); // length 8 along +X
};

TEST_F(PathFollower, ResetPlacesTheFollowerAndItsSteerPoint)
{
    struct Case
    {
        const char* what;
        float start, end;
        bool snap, use3D;
        mVec3 position;
        float current, endDistance, steer;
    };
    // Fractions scale by the length of 8, so 0.25 gives 2. The steer point starts 0.1 further
    // towards the end and stays inside the row: going backward from 0.05 it is 0, not -0.05. A
    // follower snapped from 0.3 off the path still steers ahead, to 3.1, but from 0.5 off it
    // steers for the closest point itself, 3. With use3D false, a height of 0.5 does not count.
    const Case cases[] = {
        {"fractions", 0.25f, 1, false, true, {100, 100, 0}, 2, 8, 2.1f},
        {"fractions backward", 0.75f, 0, false, true, {100, 100, 0}, 6, 0, 5.9f},
        {"snapped, on the path", 0, 1, true, true, {3, 0.3f, 0}, 3, 8, 3.1f},
        {"snapped, off the path", 0, 1, true, true, {3, 0.5f, 0}, 3, 8, 3},
        {"snapped at the end", 0, 1, true, true, {8.2f, 0, 0}, 8, 8, 8},
        {"snapped, backward", 1, 0, true, true, {2, 0.1f, 0}, 2, 0, 1.9f},
        {"snapped near the start, backward", 1, 0, true, true, {0.05f, 0, 0}, 0.05f, 0, 0},
        {"snapped above, in 3-D", 0, 1, true, true, {3, 0, 0.5f}, 3, 8, 3},
        {"snapped above, horizontally", 0, 1, true, false, {3, 0, 0.5f}, 3, 8, 3.1f},
    };
    for (const Case& c : cases)
    {
        ePathController follower;
        follower.Reset(path, c.position, c.start, c.end, c.snap, c.use3D);
        EXPECT_EQ(follower.m_path, path) << c.what;
        EXPECT_FLOAT_EQ(follower.m_currentDistance, c.current) << c.what;
        EXPECT_FLOAT_EQ(follower.m_endDistance, c.endDistance) << c.what;
        EXPECT_FLOAT_EQ(follower.m_steerDistance, c.steer) << c.what;
    }

    ePathController follower;
    follower.Reset(path, {}, 0, 1, false, true);
    follower.Snap({5, 0, 0}, true);
    EXPECT_FLOAT_EQ(follower.m_currentDistance, 5);
    EXPECT_FLOAT_EQ(follower.m_steerDistance, 5.1f);

    // A path that is gone leaves the distances alone.
    Set(follower, 1, 2, 3);
    // With an empty handle Reset and Snap leave the planted values 1, 2 and 3, and Update reports
    // the follower as done.
    follower.Reset(cHandleT<ePath>(), {}, 0, 1, true, true);
    follower.Snap({5, 0, 0}, true);
    EXPECT_EQ(follower.m_currentDistance, 1);
    EXPECT_EQ(follower.m_endDistance, 2);
    EXPECT_EQ(follower.m_steerDistance, 3);
    EXPECT_TRUE(follower.Update(kOneSecond, 1, {}, 0.5f, true, false, kTolerance));
}

TEST_F(PathFollower, UpdateFindsTheFollowerTestsTheEndAndSteers)
{
    struct Case
    {
        const char* what;
        float current, end;
        mVec3 position;
        float speed;
        bool loop;
        bool done;
        float expectCurrent, expectSteer;
    };
    // One second steps, looking 0.5 s ahead.
    const Case cases[] = {
        {"a step forward", 2, 8, {3, 0, 0}, 2, false, false, 3, 4},
        {"whole segments within reach", 2, 8, {7, 0, 0}, 1, false, false, 4, 4},
        {"5 off the path: back to it first", 2, 8, {3, 5, 0}, 1, false, false, 3, 3},
        {"near the path: along it", 2, 8, {3, 1.9f, 0}, 1, false, false, 3, 3.5f},
        {"the end", 7.5f, 8, {7.995f, 0, 0}, 1, false, true, 7.995f, 8},
        {"the end, looping", 7.5f, 8, {7.995f, 0, 0}, 1, true, true, 0, 0.5f},
        {"the steer point wraps past the end", 7, 8, {7.8f, 0, 0}, 1, true, false, 7.8f, 0.3f},
        {"the start, looping backward", 0.5f, 0, {0.005f, 0, 0}, 1, true, true, 8, 7.5f},
        {"the steer point wraps past the start", 0.6f, 0, {0.3f, 0, 0}, 1, true, false, 0.3f, 7.8f},
        {"backward without a loop stops at 0", 0.6f, 0, {0.3f, 0, 0}, 1, false, false, 0.3f, 0},
    };
    // The search covers whole segments up to what the step can reach. From 2 at speed 1 that is 3,
    // so only the segment from 0 to 4 is scanned and a position at 7 is taken as 4. The steer
    // point lies speed times 0.5 ahead, unless the position is too far off the path. When looping,
    // 7.8 + 0.5 = 8.3 wraps to 0.3, and 0.3 - 0.5 = -0.2 wraps to 7.8.
    for (const Case& c : cases)
    {
        ePathController follower;
        follower.Reset(path, {}, 0, 0, false, true);
        // The steer distance starts at -1, which no case expects, so a steer point that Update did
        // not write would show.
        Set(follower, c.current, c.end, -1);
        EXPECT_EQ(follower.Update(kOneSecond, c.speed, c.position, 0.5f, true, c.loop, kTolerance), c.done) << c.what;
        EXPECT_NEAR(follower.m_currentDistance, c.expectCurrent, 1e-5f) << c.what;
        EXPECT_NEAR(follower.m_steerDistance, c.expectSteer, 1e-5f) << c.what;
        EXPECT_EQ(follower.m_endDistance, c.end) << c.what;
    }

    // Standing still changes nothing.
    ePathController follower;
    follower.Reset(path, {}, 0.25f, 1, false, true);
    // The position at 6 would pull the current distance off 2 if Update still searched at this
    // tiny speed.
    EXPECT_FALSE(follower.Update(kOneSecond, 0.000005f, {6, 0, 0}, 0.5f, true, true, kTolerance));
    EXPECT_EQ(follower.m_currentDistance, 2);
    EXPECT_EQ(follower.m_endDistance, 8);
    EXPECT_FLOAT_EQ(follower.m_steerDistance, 2.1f);
}

TEST_F(PathFollower, ALoopOverARowOfNoLengthStaysAtZero)
{
    // Both points lie at x = 3, so the only segment has length 0 and a wrap has no length to work
    // with.
    ePath* still = MakePath(cGUID(0x100, 2), {StraightRow({3, 3})});
    ASSERT_EQ(still->GetLength(0), 0.0f);
    ePathController follower;
    follower.Reset(still, {3, 0, 0}, 0, 1, true, true);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Each frame is at the end at once and says so. The exact comparisons with 0 would also
        // fail on a NaN from a division by the length.
        EXPECT_TRUE(follower.Update(kOneSecond, 1, {3, 0, 0}, 0.5f, true, true, kTolerance));
        EXPECT_EQ(follower.m_currentDistance, 0.0f);
        EXPECT_EQ(follower.m_endDistance, 0.0f);
        EXPECT_EQ(follower.m_steerDistance, 0.0f);
    }
}

TEST_F(PathFollower, StreamsCarryTheFractionsOfTheLength)
{
    uint8_t buffer[64] = {};
    ePathController written;
    written.Reset(path, {}, 0, 1, false, true);
    Set(written, 3.3f, 8, 2.2f);
    cOutStream out(buffer, sizeof buffer);
    written.Write(out);
    ASSERT_FALSE(out.HasBufferOverflowed());

    ePathController read;
    // No fraction in [0, 1] gives a negative distance, so Read must replace all three.
    Set(read, -5, -5, -5);
    cInStream in(buffer, out.NumBytesWritten());
    read.Read(in);
    // Reader and writer must agree on the number of bits, or whatever follows in a stream would be
    // read from the wrong place.
    EXPECT_EQ(in.GetCurrentOffset(), out.GetCurrentOffset());
    EXPECT_EQ(read.m_path, path);
    const float step = 8.0f / (1 << 18);
    EXPECT_NEAR(read.m_currentDistance, 3.3f, step);
    EXPECT_NEAR(read.m_endDistance, 8, step);
    EXPECT_NEAR(read.m_steerDistance, 2.2f, step);

    // Fractions outside [0, 1] come back clamped to the row.
    uint8_t handMade[64] = {};
    cOutStream hand(handMade, sizeof handMade);
    // Stream order is the path's handle, then the steer, end and current fractions. On the row of
    // 8, 1.5 is held to 1 and gives 8, 0.25 gives 2, and -0.5 is held to 0.
    cHandle(path).Write(hand);
    hand.Write(1.5f, 2, 18, true);
    hand.Write(0.25f, 2, 18, true);
    hand.Write(-0.5f, 2, 18, true);
    cInStream handIn(handMade, hand.NumBytesWritten());
    read.Read(handIn);
    EXPECT_EQ(read.m_steerDistance, 8);
    EXPECT_EQ(read.m_endDistance, 2);
    EXPECT_EQ(read.m_currentDistance, 0);
}

TEST_F(PathFollower, WithoutAPathOrLengthOnlyTheKeyTravels)
{
    // The key alone, as a compact 32-bit field.
    uint8_t keyOnly[8] = {};
    cOutStream key(keyOnly, sizeof keyOnly);
    key.Write(0u, 32, true);

    ePath* gone = MakePath(cGUID(0x100, 2), {StraightRow({0, 4})});
    ePathController follower;
    // Reset comes while the path still exists, so the follower is left with a handle to a deleted
    // path.
    follower.Reset(gone, {}, 0, 1, false, true);
    delete gone;
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof buffer);
    follower.Write(out);
    EXPECT_EQ(out.GetCurrentOffset(), key.GetCurrentOffset());

    ePathController read;
    read.m_path = path;
    Set(read, 1, 2, 3);
    cInStream in(buffer, out.NumBytesWritten());
    read.Read(in);
    // The reader drops the path it had but keeps 1, 2 and 3, as no fractions arrived to replace
    // them.
    EXPECT_EQ(read.m_path.Get(), nullptr);
    EXPECT_EQ(read.m_currentDistance, 1);
    EXPECT_EQ(read.m_endDistance, 2);
    EXPECT_EQ(read.m_steerDistance, 3);

    // A path of no length sends no fractions; the reader's distances become 0.
    ePath* still = MakePath(cGUID(0x100, 3), {StraightRow({3, 3})});
    follower.Reset(still, {}, 0, 1, false, true);
    cOutStream stillOut(buffer, sizeof buffer);
    follower.Write(stillOut);
    cInStream stillIn(buffer, stillOut.NumBytesWritten());
    read.Read(stillIn);
    EXPECT_EQ(stillIn.GetCurrentOffset(), stillOut.GetCurrentOffset());
    EXPECT_EQ(read.m_path, still);
    EXPECT_EQ(read.m_currentDistance, 0);
    EXPECT_EQ(read.m_endDistance, 0);
    EXPECT_EQ(read.m_steerDistance, 0);
}
} // namespace
