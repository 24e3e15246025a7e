// Volumes: the stored form, switching and filing, and the classification
// of a querier's movement by shape and query flags.
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/WorldFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace eVolumeTest
{
// Exercises eVolume through reading its stored block, joining and leaving the world's ring as the
// active flag changes, and sorting a querier's movement into entered, inside and left. The reading
// test puts kMarker behind the block, so getting the marker back proves the stream stands just
// past the block, even after a refused read. The query tests hand over volumes that are filed
// nowhere, either as the query's only volume or by calling QueryVolumeType directly.
constexpr uint32_t kMarker = 0x600DF00D;

using Volumes = ObjectFileFixture;

TEST_F(Volumes, TheStoredFormPutsThePositionFirst)
{
    eVolume fresh;
    EXPECT_EQ(fresh.m_nShape, 2u);
    // Half the diagonal of the default 1 x 1 size: the square root of 0.5 * 0.5 + 0.5 * 0.5 is
    // 0.7071.
    EXPECT_EQ(fresh.m_fRadius, 0.70710677f);
    EXPECT_EQ(fresh.m_size, mVec3(1, 1, 0));
    EXPECT_EQ(fresh.m_nQueryStamp, 0u) << "no cull id is 0";

    ObjectFileWriter w;
    // The four frame vectors differ, so reading them in another order fails a check below: the
    // first lands in position, the second in right and the third in forward.
    WorldFiles::VolumeBlock(w, 1, 3.0f, {2, 4, 6}, {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
    w.U32(kMarker);
    auto file = Open(w);
    eVolume volume;
    ASSERT_TRUE(volume.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(volume.m_nShape, 1u);
    EXPECT_EQ(volume.m_fRadius, 3.0f);
    EXPECT_EQ(volume.m_size, mVec3(2, 4, 6));
    EXPECT_EQ(volume.m_frame.position, mVec3(1, 2, 3));
    EXPECT_EQ(volume.m_frame.basis.right, mVec3(0, 1, 0));
    EXPECT_EQ(volume.m_frame.basis.forward, mVec3(-1, 0, 0));

    struct Case
    {
        const char* what;
        uint32_t version;
        bool cut;
    } cases[] = {{"version 2", 2, false}, {"version 0", 0, false}, {"cut off in the frame", 1, true}};
    for (const Case& c : cases)
    {
        ObjectFileWriter bad;
        if (c.cut)
        {
            bad.BeginBlock(1);
            // The block ends after the shape, radius, size and one vector of the frame. Shape 0
            // and radius 9 differ from the defaults, so a reader that stored members before the
            // failure would be caught.
            bad.U32(0).F32(9).Vec3(7, 7, 7).Vec3(1, 1, 1);
            bad.EndBlock();
        }
        else
        {
            WorldFiles::VolumeBlock(bad, 0, 9.0f, {7, 7, 7}, {{5, 5, 5}}, c.version);
        }
        bad.U32(kMarker);
        auto badFile = Open(bad);
        eVolume kept;
        EXPECT_FALSE(kept.Read(*badFile, nullptr)) << c.what;
        EXPECT_EQ(ReadMarker(*badFile), kMarker) << c.what;
        EXPECT_EQ(kept.m_nShape, 2u) << c.what;
        EXPECT_EQ(kept.m_fRadius, 0.70710677f) << c.what;
        EXPECT_EQ(kept.m_frame, mOCS::Identity()) << c.what;
    }
}

TEST_F(Volumes, SwitchingOnTwiceFilesOnceAndOffLeavesTheRingEmpty)
{
    eWorld world;
    eVolume volume;
    volume.m_pWorld = &world;
    volume.m_fRadius = 1.0f;
    volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    ASSERT_EQ(world.GetVolumeRing(), &volume);
    EXPECT_EQ(volume.m_pRingNext, &volume);
    EXPECT_EQ(volume.m_pRingPrev, &volume);
    volume.SetVolumeFlagsOnOff(0, eVolume::kFlagActive);
    EXPECT_EQ(world.GetVolumeRing(), nullptr);
    EXPECT_EQ(volume.m_pRingNext, nullptr);

    // A copy keeps the settings but is filed nowhere.
    volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    volume.m_nTypeMask = 5;
    eVolume copy;
    copy.AssignCopy(&volume);
    EXPECT_EQ(copy.m_nTypeMask, 5);
    // The active flag alone does not mean a volume is filed: the copy has the flag but neither a
    // world nor ring links.
    EXPECT_EQ(copy.m_nVolumeFlags, eVolume::kFlagActive);
    EXPECT_EQ(copy.m_pWorld, nullptr);
    EXPECT_EQ(copy.m_pRingNext, nullptr);
    EXPECT_EQ(world.GetVolumeRing(), &volume);
    EXPECT_EQ(volume.m_pRingNext, &volume);
}

struct Expect
{
    int entered, inside, left;
};

TEST(VolumeQueries, ShapesAndQueryFlags)
{
    // A sphere of radius 2 and a 2 x 2 x 2 box at (100, 0, 0); a 2 x 2
    // rectangle there facing +y (its front is y > 0).
    const mVec3 c(100, 0, 0);
    struct Case
    {
        const char* what;
        uint32_t shape;
        mVec3 start, end;
        Expect byFlags[3]; // query flags 0, 1, 2
    } cases[] = {
        {"a segment through a sphere", eVolume::kSphere, {95, 0, 0}, {105, 0, 0}, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
        {"into a sphere", eVolume::kSphere, {95, 0, 0}, {101, 0, 0}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"out of a sphere", eVolume::kSphere, {100, 0, 0}, {105, 0, 0}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"standing on a sphere's surface", eVolume::kSphere, {102, 0, 0}, {102, 0, 0},
         {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}}},
        {"beside a sphere", eVolume::kSphere, {95, 5, 0}, {105, 5, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"out of a box through a face", eVolume::kBox, {101, 0, 0}, {103, 0, 0}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"through a box", eVolume::kBox, {100, -5, 0}, {100, 5, 0}, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
        {"moving inside a box", eVolume::kBox, {99.5f, 0, 0}, {100.5f, 0, 0}, {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}}},
        {"through a rectangle from the front", eVolume::kRectangle, {100, 1, 0}, {100, -1, 0},
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"back through a rectangle", eVolume::kRectangle, {100, -1, 0}, {100, 1, 0}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"beside a rectangle", eVolume::kRectangle, {105, 1, 0}, {105, -1, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"standing behind a rectangle", eVolume::kRectangle, {100, -1, 0}, {100, -1, 0},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"an unknown shape", 7, {100, 0, 0}, {100, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& k : cases)
    {
        // The flags change how a querier that stays inside is reported: 0 gives inside, 1 gives
        // both entered and inside, 2 gives left instead of inside. Crossings of the boundary come
        // out the same under all three.
        for (uint32_t flags = 0; flags < 3; ++flags)
        {
            eVolume v;
            v.m_nShape = k.shape;
            // Radius and size are set for whichever shape is tested. The sphere spans x from 98 to
            // 102 and the box from 99 to 101, so a start at x = 101 on the box's face already
            // counts as within it.
            v.m_fRadius = 2.0f;
            v.m_size.Set(2, 2, 2);
            v.m_frame.position = c;
            v.m_nTypeMask = 1;
            eVolumeQuery q(k.start, k.end, flags, 1);
            // Naming the volume here lets an empty world answer the query, so v needs no world,
            // flag or room.
            q.m_pOnlyVolume = &v;
            eWorld world;
            world.QueryVolumes(&q, nullptr);
            const Expect& e = k.byFlags[flags];
            EXPECT_EQ(q.m_nEntered, e.entered) << k.what << ", flags " << flags;
            EXPECT_EQ(q.m_nInside, e.inside) << k.what << ", flags " << flags;
            EXPECT_EQ(q.m_nLeft, e.left) << k.what << ", flags " << flags;
        }
    }
}

TEST(VolumeQueries, EachListKeepsAtMost32)
{
    std::vector<eVolume> volumes(40);
    eVolumeQuery q(mVec3(-5, 0, 0), mVec3(5, 0, 0), 0, 1);
    // Each sphere sits at the origin with radius 1 and the segment runs from -5 to 5, so all 40
    // are both entered and left and the two lists overflow together.
    for (eVolume& v : volumes)
    {
        v.m_nShape = eVolume::kSphere;
        v.m_fRadius = 1.0f;
        v.QueryVolumeType(&q);
    }
    EXPECT_EQ(q.m_nEntered, eVolumeQuery::kMaxListed);
    EXPECT_EQ(q.m_nLeft, eVolumeQuery::kMaxListed);
    // The first 32 stay and later ones are dropped: index 31 holds the 32nd volume offered.
    EXPECT_EQ(q.m_entered[31], &volumes[31]);
}
} // namespace eVolumeTest
