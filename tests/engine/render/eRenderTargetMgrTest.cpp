// The surface and target pools: allocation with and without surfaces, what
// an exhausted pool or a refused surface gives back, borrowed surfaces,
// partial frees, and releases that come twice.
#include "engine/render/eRenderTargetMgr.h"

#include "tests/engine/render/RenderPools.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using namespace render_pools;

using RenderTargetMgrTest = RenderPoolTest;

// Each row allocates a 64 by 32 cube target, is compared with its expectations and is freed again,
// so the counts of one target and no surfaces hold per row rather than adding up.
TEST_F(RenderTargetMgrTest, TargetsTakeTheSurfacesTheirFormatsAskFor)
{
    // Without this the rows that ask for a format would get null, as
    // AFailedSurfaceGivesBackEverythingTheTargetTook shows.
    HostSurfaces(true);
    struct Case
    {
        const char* name;
        int count;
        // Entries left out of an initializer are zero. The count passed to Allocate tells it how
        // many of the four to look at.
        eFormat colors[4];
        eFormat depth;
        bool slots[5]; // colour 0-3, depth
        int width;     // of the target: its first surface's, or 0
        // 0x400 joins the requested 0x81 when colour 0 and depth are both asked for, and then on
        // all the target's surfaces. Colour 1 with depth does not count: the last row stays at
        // 0x81.
        unsigned surfaceFlags;
    };
    const Case cases[] = {
        {"no formats", 1, {kNone}, kNone, {false, false, false, false, false}, 0, 0},
        {"colour", 1, {kColor}, kNone, {true, false, false, false, false}, 64, 0x81},
        {"depth", 1, {kNone}, kDepth, {false, false, false, false, true}, 64, 0x81},
        {"colour and depth", 1, {kColor}, kDepth, {true, false, false, false, true}, 64, 0x481},
        {"four colours, one of them none", 4, {kColor, kNone, eFormat(2), eFormat(3)}, kDepth,
         {true, false, true, true, true}, 64, 0x481},
        {"second colour without the first", 2, {kNone, kColor}, kDepth, {false, true, false, false, true}, 64, 0x81},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eRenderTarget* t = eRenderTargetMgr::Allocate(kCube, 64, 32, 0x81, c.count, c.colors, c.depth);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_nFlags, 0u) << "owns its surfaces";
        EXPECT_EQ(t->m_nWidth, c.width);
        // The height follows from the width in both cases: 64 / 2 is the 32 asked for, and 0 / 2
        // is the 0 of a target without surfaces.
        EXPECT_EQ(t->m_nHeight, c.width / 2);
        // Size and type come from a surface, so the row without formats reports k2D although kCube
        // was passed in.
        EXPECT_EQ(t->m_type, c.width ? kCube : k2D);
        for (int i = 0; i < eRenderTarget::kNumSurfaces; ++i)
        {
            const eRenderSurface* s = t->m_pSurfaces[i];
            // Compares presence both ways: a missing surface and one that was not asked for both
            // fail here, before s is read.
            ASSERT_EQ(s != nullptr, c.slots[i]) << "slot " << i;
            if (!s)
                continue;
            EXPECT_EQ(s->m_format, i == eRenderTarget::kDepthSlot ? c.depth : c.colors[i]);
            EXPECT_EQ(s->m_nFlags, c.surfaceFlags) << "slot " << i;
            EXPECT_EQ(s->m_type, kCube);
            EXPECT_EQ(s->m_nWidth, 64);
            EXPECT_EQ(s->m_nHeight, 32);
        }
        EXPECT_EQ(UsedTargets(), 1);
        eRenderTargetMgr::Free(t);
        EXPECT_EQ(UsedSurfaces(), 0);
        // Reading t after Free is valid because a freed target goes back on the pool's free list
        // and is not deleted. Its slots must be null by then, or the next user of the target would
        // see old surfaces.
        EXPECT_EQ(t->m_pSurfaces[eRenderTarget::kDepthSlot], nullptr);
    }
}

// Both lists are rings: the head's m_pPrev is the last entry, and a sole entry links to itself. An
// append can therefore find the end without a walk, and an empty list is a null head.
TEST_F(RenderTargetMgrTest, ListsTakeFromTheHeadAndAppendAtTheEnd)
{
    // Noted before the first Allocate, which moves s_pFirstFree on.
    eRenderTarget* const head = eRenderTargetMgr::s_pFirstFree;
    eRenderTarget* const second = head->m_pNext;
    eRenderTarget* a = eRenderTargetMgr::Allocate(k2D, 8, 8, 0, kNone, kNone);
    eRenderTarget* b = eRenderTargetMgr::Allocate(k2D, 8, 8, 0, kNone, kNone);
    EXPECT_EQ(a, head);
    EXPECT_EQ(b, second);
    EXPECT_EQ(eRenderTargetMgr::s_pFirstAllocated, a);
    EXPECT_EQ(a->m_pNext, b);
    // With the two entries a and b, b is both the next and the previous of a.
    EXPECT_EQ(a->m_pPrev, b);
    eRenderTargetMgr::Free(a);
    EXPECT_EQ(eRenderTargetMgr::s_pFirstAllocated, b) << "the head moves on";
    EXPECT_EQ(b->m_pNext, b);
    EXPECT_EQ(eRenderTargetMgr::s_pFirstFree->m_pPrev, a) << "freed targets go to the end";
    eRenderTargetMgr::Free(b);
    EXPECT_EQ(eRenderTargetMgr::s_pFirstAllocated, nullptr);
    // b was freed after a, so it is now the last entry of the free ring.
    EXPECT_EQ(eRenderTargetMgr::s_pFirstFree->m_pPrev, b);
}

TEST_F(RenderTargetMgrTest, AnExhaustedPoolGivesNullAndKeepsEverything)
{
    std::vector<eRenderTarget*> targets;
    std::set<eRenderTarget*> distinct;
    for (int i = 0; i < eRenderTargetMgr::kNumTargets; ++i)
    {
        // No formats are asked for, so this drains the targets and leaves all surfaces free for
        // the count further down.
        eRenderTarget* t = eRenderTargetMgr::Allocate(k2D, 0, 0, 0, kNone, kNone);
        ASSERT_NE(t, nullptr) << i;
        targets.push_back(t);
        distinct.insert(t);
    }
    // Had the pool handed out one target twice, the set would be smaller than the vector.
    EXPECT_EQ(distinct.size(), targets.size());
    EXPECT_EQ(eRenderTargetMgr::s_pFirstFree, nullptr);

    // Surfaces can be made from here on, so the null below can only come from the lack of a
    // target.
    HostSurfaces(true);
    eRenderSurface surface;
    EXPECT_EQ(eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kDepth), nullptr);
    EXPECT_EQ(eRenderTargetMgr::Create(&surface, nullptr), nullptr);
    EXPECT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces) << "no surface was taken";
    EXPECT_EQ(UsedTargets(), eRenderTargetMgr::kNumTargets);

    // Puts the whole pool back, as the pools are static and shared with other tests.
    for (eRenderTarget* t : targets)
        eRenderTargetMgr::Free(t);
}

TEST_F(RenderTargetMgrTest, AFailedSurfaceGivesBackEverythingTheTargetTook)
{
    // The console creates no surfaces: only surfaceless targets can be had.
    EXPECT_EQ(eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kNone), nullptr);
    EXPECT_EQ(eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kNone, kDepth), nullptr);
    // The refused surface came after a target had been taken, so that target must be back on the
    // free list.
    EXPECT_EQ(FreeTargets(), eRenderTargetMgr::kNumTargets);
    EXPECT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces);

    // With host surfaces, leave one surface free: the colour surface is made
    // and the depth surface is not.
    HostSurfaces(true);
    std::vector<eRenderSurface*> taken;
    for (int i = 0; i < eRenderSurfaceMgr::kNumSurfaces - 1; ++i)
        taken.push_back(eRenderSurfaceMgr::Allocate(k2D, kColor, 4, 4, 0));
    // The loop does not look at its results, so this stops the test if the pool is not exactly one
    // surface short of empty.
    ASSERT_EQ(FreeSurfaces(), 1);
    // A target is taken, colour gets the last surface and depth gets none. Both the target and the
    // colour surface then have to go back.
    EXPECT_EQ(eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kDepth), nullptr);
    EXPECT_EQ(FreeSurfaces(), 1) << "the colour surface came back";
    EXPECT_EQ(FreeTargets(), eRenderTargetMgr::kNumTargets);
    for (eRenderSurface* s : taken)
        eRenderSurfaceMgr::Free(s);
}

TEST_F(RenderTargetMgrTest, BorrowedSurfacesOutliveTheirTarget)
{
    HostSurfaces(true);
    eRenderSurface* color = eRenderSurfaceMgr::Allocate(k2D, kColor, 32, 16, 0x1C0);
    eRenderSurface* depth = eRenderSurfaceMgr::Allocate(k2D, kDepth, 32, 16, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);

    // This form takes four colour surfaces and then depth; the one used further down takes a
    // single colour and depth.
    eRenderTarget* t = eRenderTargetMgr::Create(nullptr, nullptr, nullptr, nullptr, depth);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_nFlags, eRenderTarget::kFlagBorrowed);
    EXPECT_EQ(t->m_nWidth, 32) << "from the depth surface, the first present";
    // On a borrowing target this empties the slot and leaves the surface alone: depth is used
    // again for the next target.
    eRenderTargetMgr::FreeDepth(t);
    EXPECT_EQ(t->GetDepthSurface(), nullptr);
    eRenderTargetMgr::Free(t);

    t = eRenderTargetMgr::Create(color, depth);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetColorSurface(0), color);
    EXPECT_EQ(t->GetColorSurface(1), nullptr);
    eRenderTargetMgr::Free(t);
    EXPECT_EQ(UsedSurfaces(), 2) << "a created target never frees its surfaces";
    EXPECT_TRUE(color->m_bInUse);
    // A freed surface loses its description, so a width still at 32 shows that nothing was
    // released behind the owner's back.
    EXPECT_EQ(color->m_nWidth, 32);
    // The two surfaces still belong to the test, which has to release them itself.
    eRenderSurfaceMgr::Free(color);
    eRenderSurfaceMgr::Free(depth);
}

TEST_F(RenderTargetMgrTest, PartialFreesKeepTheTargetAndTheOtherSurfaces)
{
    HostSurfaces(true);
    eRenderTarget* t = eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kDepth);
    ASSERT_NE(t, nullptr);
    // Both pointers are taken now because the partial frees null the slots they come from.
    eRenderSurface* depth = t->GetDepthSurface();
    eRenderSurface* color = t->GetColorSurface(0);

    eRenderTargetMgr::FreeColor(t);
    EXPECT_EQ(t->GetColorSurface(0), nullptr);
    EXPECT_FALSE(color->m_bInUse);
    EXPECT_EQ(color->m_format, kNone) << "a free surface has no description";
    EXPECT_EQ(t->GetDepthSurface(), depth);
    EXPECT_TRUE(depth->m_bInUse);
    EXPECT_EQ(UsedTargets(), 1);

    eRenderTargetMgr::FreeDepth(t);
    EXPECT_EQ(t->GetDepthSurface(), nullptr);
    EXPECT_EQ(UsedSurfaces(), 0);
    EXPECT_EQ(UsedTargets(), 1);
    // Freeing a target whose slots are already empty gives back just the target.
    eRenderTargetMgr::Free(t);
}

TEST_F(RenderTargetMgrTest, ASecondReleaseChangesNothing)
{
    HostSurfaces(true);
    eRenderTarget* t = eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kDepth);
    // A second live target is the witness: a repeated Free that unlinked t again or lowered a
    // count would show in the totals below.
    eRenderTarget* other = eRenderTargetMgr::Allocate(k2D, 16, 16, 0, kColor, kNone);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(other, nullptr);
    // Kept so that the same surface can be released once through its target and once directly.
    eRenderSurface* surface = other->GetColorSurface(0);

    eRenderTargetMgr::Free(t);
    eRenderTargetMgr::Free(t);
    eRenderTargetMgr::FreeColor(t);
    eRenderTargetMgr::FreeDepth(t);
    // One target is missing from the free count, and it is other; t went back once despite two
    // calls.
    EXPECT_EQ(FreeTargets(), eRenderTargetMgr::kNumTargets - 1);
    EXPECT_EQ(UsedTargets(), 1);
    EXPECT_EQ(UsedSurfaces(), 1);

    eRenderTargetMgr::FreeColor(other);
    // The surface went back with FreeColor, so this is its second release and must not change the
    // free count.
    eRenderSurfaceMgr::Free(surface);
    EXPECT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces);
    eRenderTargetMgr::Free(other);
    eRenderTargetMgr::Free(nullptr);
    eRenderSurfaceMgr::Free(nullptr);
}
} // namespace
