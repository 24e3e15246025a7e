// Selecting a render target around drawing: which clears apply, and what
// nested selections put back on the draw context and the pipe.
#include "engine/render/eRenderTarget.h"

#include "engine/render/eRenderer.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A target over surfaces of its own (not from the pool: selection does not
// care where they come from).
struct TestTarget
{
    // Both surfaces get the size, but only those asked for go into a slot. The slots have to be
    // filled before TakeSizeFromSurfaces, which reads the target's size from them; with neither
    // surface there is nothing to read it from.
    TestTarget(bool color, bool depth, int width, int height)
    {
        m_color.m_nWidth = m_depth.m_nWidth = width;
        m_color.m_nHeight = m_depth.m_nHeight = height;
        m_target.m_pSurfaces[0] = color ? &m_color : nullptr;
        m_target.m_pSurfaces[eRenderTarget::kDepthSlot] = depth ? &m_depth : nullptr;
        m_target.TakeSizeFromSurfaces();
    }

    // The target points at these two members, so they are declared before it and destroyed after
    // it. Copying a TestTarget would leave the copy's slots pointing into the original.
    eRenderSurface m_color;
    eRenderSurface m_depth;
    eRenderTarget m_target;
};

using RenderTargetSelectTest = GXRecordingTest;

// Each row is checked twice: by what GetClearFlags answers, and by whether Select really sends a
// clear to the pipe.
TEST_F(RenderTargetSelectTest, OnlyTheBuffersTheTargetHasAreCleared)
{
    struct Case
    {
        const char* name;
        bool color;
        bool depth;
        unsigned requested;
        unsigned cleared; // 0: no clear at all
    };
    // Bit 1 goes with colour, bits 2 and 4 with depth. A request of 7 thus shrinks to 6 on a depth
    // target and to 1 on a colour target, while a target with no surfaces at all leaves it at 7.
    const Case cases[] = {
        {"depth only, everything", false, true, 7, 6},
        {"depth only, colour", false, true, 1, 0},
        {"colour only, everything", true, false, 7, 1},
        {"colour only, depth", true, false, 2, 0},
        {"both", true, true, 5, 5},
        {"neither keeps the request", false, false, 7, 7},
        {"nothing asked", true, true, 0, 0},
        {"bits above the buffers alone", true, true, 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTarget t(c.color, c.depth, 32, 32);
        // The mask drops bits above the three buffer bits, so the request of 8 counts as 0 here.
        EXPECT_EQ(t.m_target.GetClearFlags(c.requested) & eRenderTarget::kClearAll, c.cleared);
        // Marks the recording just before Select, so that Since returns the calls of this row
        // alone.
        Mark();
        t.m_target.Select(m_dc, 0, c.requested, 0xFF102030u, 1.0f, 0, nullptr);
        EXPECT_TRUE(t.m_target.IsSelected());
        const std::vector<GXCall> calls = Since();
        const GXCall* clear = Last(calls, kGXCallSetCopyClear);
        ASSERT_EQ(clear != nullptr, c.cleared != 0);
        if (clear)
        {
            // The colour goes in with alpha in the top byte, 0xFF102030, and reaches the pipe with
            // alpha in the lowest, 0x102030FF.
            EXPECT_EQ(clear->args[0], 0x102030FFu) << "the clear colour";
        }
        // The target is destroyed at the end of the row, so it must not stay selected.
        t.m_target.Unselect(m_dc, 0, nullptr);
        EXPECT_FALSE(t.m_target.IsSelected());
    }
}

TEST_F(RenderTargetSelectTest, NestedSelectionsPutBackViewportScissorTargetViewportAndSurfacesInTurn)
{
    // All the rectangles in this test differ, so a viewport put back as a scissor, or the other
    // way round, would be noticed.
    const eViewport view(10, 20, 300, 200);
    const eViewport scissor(12, 22, 100, 50);
    const eViewport screen(0, 0, 640, 480);
    m_dc.SetViewport(&view, true);
    m_dc.SetScissor(&scissor, true);
    EXPECT_EQ(m_dc.GetTargetViewport(), screen) << "a new context draws into the whole buffer";
    // The current surfaces are static and could still hold those of an earlier test. Outer saves
    // what it finds here, and null is what its Unselect is expected to put back at the end.
    std::fill(std::begin(eRenderTarget::s_curSurfaces), std::end(eRenderTarget::s_curSurfaces), nullptr);

    TestTarget outer(true, true, 256, 128);
    // No colour surface: selecting inner must empty colour slot 0 instead of leaving outer's
    // surface there.
    TestTarget inner(false, true, 64, 32);
    const eViewport part(8, 4, 100, 60);
    // What a null viewport should come to for inner: its full 64 by 32.
    const eViewport whole(0, 0, 64, 32);

    outer.m_target.Select(m_dc, 0, 0, 0, 1.0f, 0, &part);
    EXPECT_EQ(m_dc.GetCurViewport(), part);
    EXPECT_EQ(m_dc.GetCurScissor(), part);
    EXPECT_EQ(m_dc.GetTargetViewport(), part);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[0], &outer.m_color);

    inner.m_target.Select(m_dc, 0, 0, 0, 1.0f, 0, nullptr);
    EXPECT_EQ(m_dc.GetCurViewport(), whole);
    EXPECT_EQ(m_dc.GetCurScissor(), whole);
    EXPECT_EQ(m_dc.GetTargetViewport(), whole);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[0], nullptr);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[eRenderTarget::kDepthSlot], &inner.m_depth);

    // Inner has to go first. Unselect puts back what was current when its target was selected, and
    // for inner that is outer's state.
    inner.m_target.Unselect(m_dc, 0, nullptr);
    EXPECT_EQ(m_dc.GetCurViewport(), part);
    EXPECT_EQ(m_dc.GetCurScissor(), part);
    EXPECT_EQ(m_dc.GetTargetViewport(), part);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[0], &outer.m_color);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[eRenderTarget::kDepthSlot], &outer.m_depth);

    Mark();
    // The viewport passed in is not what comes back: the context returns to view and scissor, not
    // to part.
    outer.m_target.Unselect(m_dc, 0, &part);
    EXPECT_EQ(m_dc.GetCurViewport(), view);
    EXPECT_EQ(m_dc.GetCurScissor(), scissor);
    EXPECT_EQ(m_dc.GetTargetViewport(), screen);
    EXPECT_EQ(eRenderTarget::s_curSurfaces[0], nullptr);
    // Put back on the pipe even where the context already held it.
    const std::vector<GXCall> calls = Since();
    EXPECT_EQ(Count(calls, kGXCallSetViewport), 1);
    EXPECT_EQ(Count(calls, kGXCallSetScissor), 1);
}

TEST_F(RenderTargetSelectTest, AContextThatNeverSetAViewportGetsTheWholeBufferBack)
{
    // A context of its own, since m_dc may have had a viewport set.
    eDrawContext dc;
    TestTarget t(true, false, 64, 64);
    t.m_target.Select(dc, 0, 0, 0, 1.0f, 0, nullptr);
    // Marked after Select, so the viewport call found below is one that Unselect made.
    Mark();
    t.m_target.Unselect(dc, 0, nullptr);
    const std::vector<GXCall> calls = Since();
    const GXCall* viewport = Last(calls, kGXCallSetViewport);
    ASSERT_NE(viewport, nullptr);
    // Arguments 2 and 3 are the width and height, recorded as the raw bits of floats, hence the
    // comparison through Bits.
    EXPECT_EQ(viewport->args[2], Bits(640.0f));
    EXPECT_EQ(viewport->args[3], Bits(480.0f));
    EXPECT_EQ(dc.GetCurViewport(), eViewport(0, 0, 640, 480));
}

// Select is given surface index 3 here, but what the target saves comes from the current view's
// renderer.
TEST_F(RenderTargetSelectTest, TheSurfaceIndexSavedIsTheViewRenderersOrZero)
{
    eRenderer renderer;
    eDrawContext::ePrimaryCull withoutRenderer;
    eDrawContext::ePrimaryCull withRenderer;
    withRenderer.m_pRenderer = &renderer;
    TestTarget t(true, false, 16, 16);
    // The cast gives the null entry the same type as the other two; a bare nullptr would keep the
    // list's element type from being deduced.
    for (eDrawContext::ePrimaryCull* view : {static_cast<eDrawContext::ePrimaryCull*>(nullptr), &withoutRenderer,
                                             &withRenderer})
    {
        m_dc.SetCurPrimaryCull(view);
        // 99 is a value none of the three views should give, so a Select that saved nothing would
        // be caught.
        t.m_target.m_nSavedSurfaceIndex = 99;
        t.m_target.Select(m_dc, 3, 0, 0, 1.0f, 0, nullptr);
        // A new renderer's index also serves as the expected value for no view and for a view
        // without a renderer.
        EXPECT_EQ(t.m_target.m_nSavedSurfaceIndex, renderer.GetSurfaceIndex());
        t.m_target.Unselect(m_dc, 3, nullptr);
    }
    // The views are locals of this test, while m_dc belongs to the fixture and would be left
    // pointing at them.
    m_dc.SetCurPrimaryCull(nullptr);
}
} // namespace
