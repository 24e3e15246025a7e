#pragma once
// The render-surface and render-target pools are process-wide; a test that
// uses them starts and must end with every surface and target free and the
// target cache empty. Host surfaces stand in for a platform that creates
// them, for the paths this console never takes.
#include "engine/render/eRenderSurfaceMgr.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRenderTargetMgr.h"

#include <gtest/gtest.h>

// Short names for the formats and types the tests ask for.
namespace render_pools
{
using eFormat = eRenderSurface::eFormat;
constexpr auto kNone = eRenderSurface::kFormatNone;
constexpr auto kColor = eRenderSurface::kFormatColor;
constexpr auto kDepth = eRenderSurface::kFormatDepth;
constexpr auto k2D = eRenderSurface::kSurfaceType2D;
constexpr auto kCube = eRenderSurface::kSurfaceTypeCube;
} // namespace render_pools

// The length of a pool list; -1 when a link does not hold (a neighbour that
// does not link back, or a list longer than any pool).
template <class T>
int ListLength(T* head)
{
    if (!head)
        return 0;
    int n = 0;
    T* e = head;
    do
    {
        if (!e->m_pNext || e->m_pNext->m_pPrev != e || ++n > 4096)
            return -1;
        e = e->m_pNext;
    } while (e != head);
    return n;
}

inline int FreeSurfaces() { return ListLength(eRenderSurfaceMgr::s_pFirstFree); }
inline int UsedSurfaces() { return ListLength(eRenderSurfaceMgr::s_pFirstAllocated); }
inline int FreeTargets() { return ListLength(eRenderTargetMgr::s_pFirstFree); }
inline int UsedTargets() { return ListLength(eRenderTargetMgr::s_pFirstAllocated); }

class RenderPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eRenderTargetMgr::InitializeFreeList();
        ASSERT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces);
        ASSERT_EQ(FreeTargets(), eRenderTargetMgr::kNumTargets);
    }

    void TearDown() override
    {
        eRenderSurface::s_bHostSurfaces = false;
        EXPECT_EQ(eRenderTargetCache::s_pFirstEntry, nullptr) << "the test left cache entries";
        EXPECT_EQ(UsedTargets(), 0) << "the test left targets in use";
        EXPECT_EQ(UsedSurfaces(), 0) << "the test left surfaces in use";
        // Give everything back, so one failure does not fail every later test.
        eRenderTargetCache::InvalidateAll();
        while (eRenderTargetMgr::s_pFirstAllocated)
            eRenderTargetMgr::Free(eRenderTargetMgr::s_pFirstAllocated);
        while (eRenderSurfaceMgr::s_pFirstAllocated)
            eRenderSurfaceMgr::Free(eRenderSurfaceMgr::s_pFirstAllocated);
        EXPECT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces);
        EXPECT_EQ(FreeTargets(), eRenderTargetMgr::kNumTargets);
    }

    static void HostSurfaces(bool on) { eRenderSurface::s_bHostSurfaces = on; }
};
