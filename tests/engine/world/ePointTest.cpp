// Points: defaults, the stored frame (position first), rejected and cut-off
// blocks, copies.
#include "engine/world/ePoint.h"

#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/WorldFiles.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

namespace
{
// Writes single points as stored blocks and reads them back, comparing the frame, the spare word
// and the name. Version 2 is accepted, while versions 1 and 3 and a block that ends too early
// leave the frame and the spare word at their defaults. A marker behind the block shows that Read
// finishes at the block's end either way. The last test creates points in a memory pool and checks
// that they start on 16-byte boundaries.
constexpr uint32_t kPointMarker = 0x600DF00D;

using Points = ObjectFileFixture;

TEST_F(Points, StoredPointsPutThePositionFirst)
{
    ePoint fresh;
    EXPECT_EQ(fresh.m_frame, mOCS::Identity());
    EXPECT_EQ(fresh.m_spare, 0x00FF4000u);

    ObjectFileWriter w;
    // The axes are a quarter turn and not the identity, so a mix-up in their order, or a frame
    // left at its default, would show.
    WorldFiles::PointBlock(w, {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 0x12345678, 2, "Spawn");
    w.U32(kPointMarker);
    auto file = Open(w);
    ePoint point;
    ASSERT_TRUE(point.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kPointMarker);
    EXPECT_STREQ(point.GetName(), "Spawn");
    EXPECT_EQ(point.m_frame.position, mVec3(1, 2, 3));
    EXPECT_EQ(point.m_frame.basis.right, mVec3(0, 1, 0));
    EXPECT_EQ(point.m_frame.basis.forward, mVec3(-1, 0, 0));
    EXPECT_EQ(point.m_frame.basis.up, mVec3(0, 0, 1));
    EXPECT_EQ(point.m_spare, 0x12345678u);

    ePoint copy;
    copy.AssignCopy(&point);
    EXPECT_STREQ(copy.GetName(), "Spawn");
    EXPECT_EQ(copy.m_frame, point.m_frame);
    EXPECT_EQ(copy.m_spare, 0x12345678u);
}

TEST_F(Points, RejectedOrCutOffBlocksLeaveThePointAsItWas)
{
    const WorldFiles::PathPoint frame{{1, 2, 3}};
    struct Case
    {
        const char* what;
        uint32_t version;
        bool cut;
    } cases[] = {{"version 1", 1, false}, {"version 3", 3, false}, {"cut off in the frame", 2, true}};
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        if (c.cut)
        {
            w.BeginBlock(2);
            StoredWriter::ObjectPart(w, "");
            // Holds a whole position and one float of the first axis. The position can be read,
            // but it must not reach m_frame when the rest is missing.
            w.Vec3(7, 7, 7).F32(1);
            w.EndBlock();
        }
        else
        {
            WorldFiles::PointBlock(w, frame, 1, c.version);
        }
        w.U32(kPointMarker);
        auto file = Open(w);
        ePoint point;
        EXPECT_FALSE(point.Read(*file, nullptr)) << c.what;
        EXPECT_EQ(ReadMarker(*file), kPointMarker) << c.what;
        EXPECT_EQ(point.m_frame, mOCS::Identity()) << c.what;
        EXPECT_EQ(point.m_spare, 0x00FF4000u) << c.what;
    }
}

TEST(PointsInPools, AreAlignedForTheirFrames)
{
    PooledFactory<cTestStoredMap> map{"map"};
    for (uint32_t i = 0; i < 8; ++i)
    {
        // Pieces of odd sizes in between, so that the heap's next piece is not
        // 16-byte aligned by chance.
        cMemPool::FreePtr(map.pool.GetAllocator()->Malloc(8 + 8 * i, 0, nullptr, 0));
        // 24 is not a multiple of 16, and the spacer is held until the point exists, so it shifts
        // where the pool can place the point.
        void* spacer = map.pool.GetAllocator()->Malloc(24, 0, nullptr, 0);
        cObject* point = map->CreateObject(ePoint::Type(), cGUID(0x44, i + 1), false, 0, false);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(point) % 16, 0u) << i;
        EXPECT_EQ(static_cast<ePoint*>(point)->m_frame, mOCS::Identity());
        cMemPool::FreePtr(spacer);
    }
}
} // namespace
