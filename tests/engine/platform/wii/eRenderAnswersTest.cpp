// The console's render answers that portable code branches on, and the
// host-surface setting that tests use for the paths the console never takes.
#include "engine/render/eRenderSurfaceMgr.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "tests/engine/render/RenderPools.h"

#include <gtest/gtest.h>

namespace
{
using RenderAnswersTest = RenderPoolTest;

TEST_F(RenderAnswersTest, TheConsoleAnswersForItsOneFrameBuffer)
{
    EXPECT_FALSE(eRenderTargetMgr::CanUseZDepthAsTexture());
    EXPECT_TRUE(eRenderTargetMgr::CanUseViewportTexture());
    EXPECT_FALSE(eRenderTargetMgr::CanUseNullColorSurface());
    EXPECT_TRUE(eRenderTargetMgr::HasExternalFramebuffer());
    EXPECT_FALSE(eRenderTargetMgr::CanOffsetViewport());
    eRenderer renderer;
    EXPECT_TRUE(renderer.PlatformInitialize(640, 480));
}

TEST_F(RenderAnswersTest, TheConsoleCreatesNoSurfaceOfAnyFormat)
{
    // Asks for each value from 0 to 16 in three ways: through a surface's own Allocate, through
    // the size query and through the manager, which must all refuse.
    for (int format = 0; format <= 16; ++format)
    {
        const auto f = static_cast<eRenderSurface::eFormat>(format);
        eRenderSurface s;
        s.m_format = f;
        EXPECT_FALSE(s.Allocate()) << format;
        EXPECT_EQ(eRenderSurface::GetSize(eRenderSurface::kSurfaceType2D, f, 64, 64, 0), 0) << format;
        EXPECT_EQ(eRenderSurfaceMgr::Allocate(eRenderSurface::kSurfaceType2D, f, 64, 64, 0), nullptr) << format;
    }
    // The manager refused 17 times in the loop. A surface it kept on any of these refusals would
    // leave the free count short.
    EXPECT_EQ(FreeSurfaces(), eRenderSurfaceMgr::kNumSurfaces) << "refused surfaces go back";
}

TEST_F(RenderAnswersTest, HostSurfacesAreCreatedAndSizedButNeverOnInTheRuntime)
{
    // Checked before the switch is turned on, so this tests the default.
    EXPECT_FALSE(eRenderSurface::s_bHostSurfaces);
    HostSurfaces(true);
    eRenderSurface* s = eRenderSurfaceMgr::Allocate(eRenderSurface::kSurfaceTypeCube, eRenderSurface::kFormatDepth,
                                                    64, 32, 0x4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_format, eRenderSurface::kFormatDepth);
    EXPECT_EQ(s->m_type, eRenderSurface::kSurfaceTypeCube);
    EXPECT_EQ(s->m_nFlags, 0x4u);
    // The new surface stands at the head of the allocated list.
    EXPECT_EQ(eRenderSurfaceMgr::s_pFirstAllocated, s);
    // 64 * 32 texels at 4 bytes each make 8192. The cube type is not multiplied by its six faces,
    // so this is the size of a single face.
    EXPECT_EQ(eRenderSurface::GetSize(s->m_type, s->m_format, s->m_nWidth, s->m_nHeight, s->m_nFlags), 64 * 32 * 4);
    // A surface without a format, or with a negative side as in the next check, has size 0 even
    // while host surfaces are on.
    EXPECT_EQ(eRenderSurface::GetSize(eRenderSurface::kSurfaceType2D, eRenderSurface::kFormatNone, 64, 32, 0), 0);
    EXPECT_EQ(eRenderSurface::GetSize(eRenderSurface::kSurfaceType2D, eRenderSurface::kFormatColor, -4, 32, 0), 0);
    EXPECT_FALSE(eRenderTargetMgr::CanOffsetViewport()) << "the other answers stay the console's";
    eRenderSurfaceMgr::Free(s);
}
} // namespace
