// The render-target cache: which requests keep a cached target, which entry
// is evicted when the pools run dry, and emptying the cache. Host surfaces
// stand in for a platform that creates them.
#include "engine/render/eRenderTargetCache.h"

#include "engine/platform/wii/eVideo.h"
#include "tests/engine/render/RenderPools.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace render_pools;

// The cache and the frame counter are static and outlive a test, so the fixture starts from a
// known frame and leaves the cache empty.
class RenderTargetCacheTest : public RenderPoolTest
{
protected:
    void SetUp() override
    {
        RenderPoolTest::SetUp();
        HostSurfaces(true);
        m_savedFrame = eVideo::s_nCurFrame;
        eVideo::s_nCurFrame = 100;
    }
    void TearDown() override
    {
        // Cached targets are given back through the cache, but the fillers were taken from the
        // manager directly and have to be freed one by one.
        eRenderTargetCache::InvalidateAll();
        for (eRenderTarget* t : m_fillers)
            eRenderTargetMgr::Free(t);
        eVideo::s_nCurFrame = m_savedFrame;
        RenderPoolTest::TearDown();
    }

    // Takes targets until only n are free.
    void LeaveFree(int n)
    {
        while (FreeTargets() > n)
            m_fillers.push_back(eRenderTargetMgr::Allocate(k2D, 0, 0, 0, kNone, kNone));
    }

    static bool Allocate(eRenderTargetCacheHandle& h, unsigned flags = 0x80, int width = 64)
    {
        return eRenderTargetCache::Allocate(&h, k2D, width, width, flags, kColor, kNone);
    }

    std::vector<eRenderTarget*> m_fillers;
    int32_t m_savedFrame = 0;
};

TEST_F(RenderTargetCacheTest, ARequestKeepsTheTargetUnlessFormatSizeTypeOrFlagBit1Differ)
{
    struct Request
    {
        eRenderSurface::eSurfaceType type;
        int width;
        int height;
        unsigned flags;
        eFormat color;
        eFormat depth;
    };
    const Request first{k2D, 64, 32, 0x80, kColor, kDepth};
    struct Case
    {
        const char* name;
        Request next;
        bool kept;
    };
    // Of the flags only the bit of value 2 matters. 0x85 differs from 0x80 in the bits of value 1
    // and 4 and keeps the target, while 0x82 differs in that bit and does not.
    const Case cases[] = {
        {"the same request", first, true},
        {"other flag bits", {k2D, 64, 32, 0x85, kColor, kDepth}, true},
        {"flag bit 1", {k2D, 64, 32, 0x82, kColor, kDepth}, false},
        {"width", {k2D, 128, 32, 0x80, kColor, kDepth}, false},
        {"height", {k2D, 64, 64, 0x80, kColor, kDepth}, false},
        {"type", {kCube, 64, 32, 0x80, kColor, kDepth}, false},
        {"colour format", {k2D, 64, 32, 0x80, eFormat(2), kDepth}, false},
        {"no colour", {k2D, 64, 32, 0x80, kNone, kDepth}, false},
        {"no depth", {k2D, 64, 32, 0x80, kColor, kNone}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eRenderTargetCacheHandle h;
        ASSERT_TRUE(eRenderTargetCache::Allocate(&h, first.type, first.width, first.height, first.flags, first.color,
                                                 first.depth));
        eRenderTarget* const old = h.m_pTarget;
        const int32_t stamp = h.m_nStamp;
        // Moving on one frame makes a refreshed stamp visible. In the first case the kept target
        // still shows 100, where a replacement made in frame 101 would show 101.
        ++eVideo::s_nCurFrame;
        const Request& r = c.next;
        ASSERT_TRUE(eRenderTargetCache::Allocate(&h, r.type, r.width, r.height, r.flags, r.color, r.depth));
        EXPECT_EQ(h.m_pTarget == old, c.kept);
        EXPECT_EQ(h.m_nStamp, c.kept ? stamp : eVideo::s_nCurFrame) << "a match does not refresh the stamp";
        // The request without colour yields a target with only a depth surface, so the size and
        // type are then read from that.
        const eRenderSurface* ref = h.m_pTarget->GetColorSurface(0) ? h.m_pTarget->GetColorSurface(0)
                                                                      : h.m_pTarget->GetDepthSurface();
        EXPECT_EQ(ref->m_nWidth, r.width);
        EXPECT_EQ(ref->m_type, r.type);
        EXPECT_EQ(ref->m_nFlags & 2, r.flags & 2);
        EXPECT_EQ(UsedTargets(), 1) << "a replaced target is freed";
        eRenderTargetCache::Invalidate(&h);
    }
}

TEST_F(RenderTargetCacheTest, EvictsTheOldestStampBeforeThisFrameNearestTheHeadThenTheHead)
{
    struct Case
    {
        const char* name;
        int32_t stampA; // A is the head, B next
        int32_t stampB;
        int32_t frame;
        bool evictsA;
    };
    // An entry stamped in the current frame is passed over while an older one exists. With stamps
    // 102 and 101 in frame 103 both are older, and B, the smaller, goes. With both at 101 in frame
    // 101 neither is older, so the head A goes.
    const Case cases[] = {
        {"equal stamps: the one nearer the head", 100, 100, 101, true},
        {"A used this frame survives", 101, 100, 101, false},
        {"the smaller stamp, wherever it is", 102, 101, 103, false},
        {"everything from this frame: the head", 101, 101, 101, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With two targets free, a and b use up the pool and the third request has to evict. Later
        // cases find two free again and take no more fillers.
        LeaveFree(2);
        eRenderTargetCacheHandle a, b, next;
        eVideo::s_nCurFrame = 100;
        ASSERT_TRUE(Allocate(a));
        ASSERT_TRUE(Allocate(b));
        ASSERT_EQ(eRenderTargetCache::s_pFirstEntry, &a);
        // Stepping through the frames gives each handle its stamp as it would get it in use, and
        // leaves the counter at c.frame for the allocation that follows.
        for (int32_t frame = 100; frame <= c.frame; ++frame)
        {
            eVideo::s_nCurFrame = frame;
            if (frame == c.stampA)
                eRenderTargetCache::Update(&a);
            if (frame == c.stampB)
                eRenderTargetCache::Update(&b);
        }
        ASSERT_TRUE(Allocate(next));
        EXPECT_EQ(eRenderTargetCache::IsValid(&a), !c.evictsA);
        EXPECT_EQ(eRenderTargetCache::IsValid(&b), c.evictsA);
        eRenderTargetCacheHandle& evicted = c.evictsA ? a : b;
        EXPECT_EQ(evicted.m_pTarget, nullptr);
        EXPECT_EQ(evicted.m_pNext, nullptr);
        EXPECT_EQ(evicted.m_pPrev, nullptr);
        // The head's m_pPrev leads to the last entry, so the end is found without walking the
        // list.
        EXPECT_EQ(eRenderTargetCache::s_pFirstEntry->m_pPrev, &next) << "appended at the end";
        EXPECT_EQ(next.m_nStamp, c.frame);
        // The list links the handles themselves, and these are locals of the loop body, so the
        // cache must drop them before they end.
        eRenderTargetCache::InvalidateAll();
    }
}

TEST_F(RenderTargetCacheTest, FailsOnlyWhenNothingIsLeftToEvict)
{
    eRenderTargetCacheHandle h;
    LeaveFree(0);
    EXPECT_FALSE(Allocate(h)) << "an empty cache with the pool exhausted";
    EXPECT_FALSE(eRenderTargetCache::IsValid(&h));
    EXPECT_EQ(eRenderTargetCache::s_pFirstEntry, nullptr);
    // With targets free again, the next failure can come only from the surfaces. The vector is
    // cleared afterwards so that TearDown does not free the same targets twice.
    for (eRenderTarget* t : m_fillers)
        eRenderTargetMgr::Free(t);
    m_fillers.clear();

    HostSurfaces(false);
    EXPECT_FALSE(Allocate(h)) << "the console creates no surfaces";
    EXPECT_FALSE(eRenderTargetCache::IsValid(&h));
    EXPECT_FALSE(eRenderTargetCache::Allocate(nullptr, k2D, 8, 8, 0, kColor, kNone));
}

TEST_F(RenderTargetCacheTest, InvalidateAllEmptiesTheCacheAndReleasesAreIdempotent)
{
    eRenderTargetCacheHandle handles[3];
    for (eRenderTargetCacheHandle& h : handles)
        ASSERT_TRUE(Allocate(h));
    EXPECT_EQ(ListLength(eRenderTargetCache::s_pFirstEntry), 3);

    // The middle entry is taken out, so its neighbours have to be joined again. The second call
    // finds the handle already out and must change nothing.
    eRenderTargetCache::Invalidate(&handles[1]);
    eRenderTargetCache::Invalidate(&handles[1]);
    eRenderTargetCache::Update(&handles[1]);
    EXPECT_EQ(handles[1].m_nStamp, 100) << "an invalid handle is not stamped";
    EXPECT_EQ(ListLength(eRenderTargetCache::s_pFirstEntry), 2);
    EXPECT_EQ(UsedTargets(), 2);

    eRenderTargetCache::InvalidateAll();
    EXPECT_EQ(eRenderTargetCache::s_pFirstEntry, nullptr);
    for (const eRenderTargetCacheHandle& h : handles)
        EXPECT_FALSE(eRenderTargetCache::IsValid(&h));
    EXPECT_EQ(UsedTargets(), 0);
    EXPECT_EQ(UsedSurfaces(), 0);
    EXPECT_FALSE(eRenderTargetCache::IsValid(nullptr));
}
} // namespace
