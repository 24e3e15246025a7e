// Render bins, full-screen quad steps and fixed-function steps: their stored
// forms and what each passes on to the next step.
#include "engine/render/eRenderBin.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererObserver.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RendererFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace render_bin_test
{
using namespace renderer_files;
constexpr uint32_t kMarker = 0x600DF00D;

class RenderBinReadTest : public ObjectFileFixture
{
protected:
    // Reads a bin of that version into bin; the marker after it must follow.
    bool Read(eRenderBin* bin, uint32_t version, const Entry& e)
    {
        ObjectFileWriter w;
        BinBlock(w, version, e);
        w.U32(kMarker);
        auto file = Open(w);
        // The result is held back until the marker has been checked, so a refused version must
        // also leave the file at the end of its block.
        const bool ok = bin->Read(*file, &m_pool);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        return ok;
    }

    cDynamicMemPool m_pool{"render bins", 64 * 1024, 0};
};

TEST_F(RenderBinReadTest, EveryVersionReadsTheFieldsItHolds)
{
    // Each value set here differs from what the bin holds when the field is not stored, so a
    // skipped read shows up.
    Entry e;
    e.bufferId = 0x42; // stored by the step block of versions 12 on only
    e.reserved1 = 0x1234;
    e.clearFlags = 5;
    e.clearStencil = 3;
    e.alwaysWireframe = true;
    for (uint32_t version = 1; version <= 15; ++version)
    {
        SCOPED_TRACE(version);
        // A new bin for each version keeps a value read from one version from standing in for a
        // default in the next.
        auto* bin = new (&m_pool) eRenderBin(nullptr);
        ASSERT_TRUE(Read(bin, version, e));
        const bool entry = version >= 12;
        EXPECT_EQ(bin->m_nBufferId, entry ? 0x42u : 0u) << "older bins draw into the current target";
        EXPECT_EQ(bin->m_nClearFlags, version >= 2 ? 5u : 0u);
        EXPECT_EQ(bin->m_nClearStencil, version >= 2 ? 3 : 0);
        EXPECT_EQ(bin->m_nReserved1, version >= 10 ? 0x1234u : 0xFFFF0000u);
        EXPECT_EQ(bin->m_bAlwaysWireframe, version >= 9);
        EXPECT_EQ(bin->m_bFlags[0], version >= 3);
        EXPECT_FALSE(bin->m_bFlags[1]);
        EXPECT_EQ(bin->m_nReservedValue, version >= 5 ? 7u : 0u);
        EXPECT_EQ(bin->m_nExcludeMask, version >= 15 ? 0x30u : 0u);
        EXPECT_EQ(bin->m_bTextureOverride, version >= 14);
        EXPECT_EQ(bin->m_bOverrideSwitches[5], version >= 14);
        delete bin;
    }
    // The versions just outside 1 to 15 must be refused. Read still checks the marker for them, so
    // a refusal has to skip the whole block.
    for (uint32_t version : {0u, 16u})
    {
        SCOPED_TRACE(version);
        auto* bin = new (&m_pool) eRenderBin(nullptr);
        EXPECT_FALSE(Read(bin, version, e));
        delete bin;
    }
}

// Draws of one bin: its groups' callbacks record what the context held.
struct DrawSeen
{
    eRenderBin* bin = nullptr;
    bool wireframe = false;
    uint8_t overrideFlag = 0;
    const bool* switches = nullptr;
};
// The draw callback is a plain function with no argument for the test's own data, so it records
// here.
std::vector<std::pair<eDrawContext::eInfoGroup*, DrawSeen>> g_draws;

void RecordDraw(eDrawContext& dc, eDrawContext::eInfoGroup* group)
{
    // The context is read during the call because Draw puts these values back before it returns.
    g_draws.push_back({group, {dc.GetCurBin(), dc.IsWireframeEnabled(), dc.m_nRenderBinFlag, dc.m_pRenderBinSwitches}});
}

class BinObserver : public eRendererObserver
{
public:
    void OnTargetSelected(eRenderTarget*, int) override {}
    void OnTargetUnselected(eRenderTarget*, int) override {}
    void OnBinBegin(const cHandleT<eMaterialType>* type, const cHandleT<eRenderPass>*) override
    {
        calls.push_back(type->Get() ? "begin" : "begin without type");
    }
    void OnBinEnd(const cHandleT<eMaterialType>*, const cHandleT<eRenderPass>*) override
    {
        calls.push_back(g_draws.empty() ? "end before draws" : "end");
    }
    eRenderSurface* FindSurface(int, int, int, int) override { return nullptr; }
    std::vector<std::string> calls;
};

class RenderBinDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_draws.clear();
        m_type = new (&m_pool) eMaterialType(nullptr);
        m_pass = new (&m_pool) eRenderPass(nullptr);
        ASSERT_TRUE(cManager::Add(m_type));
        ASSERT_TRUE(cManager::Add(m_pass));
        m_renderer = new (&m_pool) eRenderer(nullptr);
        m_bin = new (&m_pool) eRenderBin(nullptr);
        // From here on the renderer holds the bin in its step list, and TearDown deletes the
        // renderer but not the bin.
        ASSERT_TRUE(m_renderer->m_steps.InsertAt(0, m_bin));
        // The observer is set on the renderer while the test calls the bin, and the owner is the
        // bin's way to it.
        m_bin->SetOwner(m_renderer);
        m_bin->m_materialType = m_type;
        m_bin->m_renderPass = m_pass;
        for (int i = 0; i < 3; ++i)
        {
            // The group's own address gives three different values to compare. They point at no
            // real bin and must not be dereferenced.
            m_groups[i].m_pBin = reinterpret_cast<eRenderBin*>(&m_groups[i]); // any recognisable bin
            m_groups[i].m_pDrawCallback = &RecordDraw;
            // The links close a ring: 0 leads to 1, 1 to 2 and 2 back to 0, while 0 has 2 before
            // it.
            m_groups[i].m_pNext = &m_groups[(i + 1) % 3];
            m_groups[i].m_pPrev = &m_groups[(i + 2) % 3];
        }
    }
    void TearDown() override
    {
        delete m_renderer;
        delete m_pass;
        delete m_type;
        g_draws.clear();
    }
    int Draw(bool wireframe, eDrawContext::eInfoGroup* group, int index)
    {
        return m_bin->Draw(m_dc, wireframe, m_camera, m_viewport, group, index);
    }

    cDynamicMemPool m_pool{"bin draws", 64 * 1024, 0};
    eMaterialType* m_type = nullptr;
    eRenderPass* m_pass = nullptr;
    eRenderer* m_renderer = nullptr;
    eRenderBin* m_bin = nullptr;
    eDrawContext::eInfoGroup m_groups[3];
    eDrawContext m_dc;
    eCamera m_camera;
    eViewport m_viewport{0, 0, 640, 480};
};

TEST_F(RenderBinDrawTest, EveryGroupOfTheRingIsDrawnOnceWithItsBinCurrentAndTheOverridePublished)
{
    m_bin->m_bTextureOverride = true;
    m_bin->m_bOverrideSwitches[2] = true;
    BinObserver observer;
    m_renderer->SetObserver(&observer);
    // The address serves only as a value to compare. Being non-null, it tells a restored bin from
    // one merely reset to null.
    auto* outer = reinterpret_cast<eRenderBin*>(this);
    m_dc.SetCurBin(outer);

    // Three groups are drawn, in the order 1, 2, 0, but the index goes from 4 to 5 because it
    // counts bins and not groups.
    EXPECT_EQ(Draw(false, &m_groups[1], 4), 5);
    ASSERT_EQ(g_draws.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        eDrawContext::eInfoGroup* g = &m_groups[(i + 1) % 3];
        EXPECT_EQ(g_draws[i].first, g) << "from the given group around the ring";
        EXPECT_EQ(g_draws[i].second.bin, g->m_pBin);
        EXPECT_EQ(g_draws[i].second.overrideFlag, 1);
        EXPECT_EQ(g_draws[i].second.switches, m_bin->m_bOverrideSwitches);
    }
    EXPECT_EQ(m_dc.GetCurBin(), outer) << "restored after each group";
    EXPECT_EQ(m_dc.m_nRenderBinFlag, 0);
    EXPECT_EQ(m_dc.m_pRenderBinTextures, nullptr);
    EXPECT_EQ(m_dc.m_pRenderBinSwitches, nullptr);
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"begin", "end"}));

    // Without the override nothing is published.
    g_draws.clear();
    // Switch 2 stays on, so this shows that m_bTextureOverride alone decides.
    m_bin->m_bTextureOverride = false;
    // A null next pointer must end the walk just as coming back to the first group does.
    m_groups[0].m_pNext = nullptr; // a group alone
    Draw(false, &m_groups[0], 0);
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].second.overrideFlag, 0);
}

// The returned index is handed on to the next step, so TakesInfoGroup and Draw must agree: a bin
// that takes a group uses up one place even if it is handed null, and any other bin returns the
// index as it got it.
TEST_F(RenderBinDrawTest, OnlyABinWithAnInfoGroupMovesTheIndexOn)
{
    // A bin that has a group but is given none draws nothing and moves on.
    EXPECT_TRUE(m_bin->TakesInfoGroup());
    EXPECT_EQ(Draw(false, nullptr, 3), 4);
    // A bin whose pass or type does not resolve never has a group, so the
    // next bin's group stays with the next bin.
    struct Case
    {
        const char* name;
        bool type;
        bool pass;
    };
    const Case cases[] = {{"no pass", true, false}, {"no type", false, true}, {"neither", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_bin->m_materialType = c.type ? m_type : nullptr;
        m_bin->m_renderPass = c.pass ? m_pass : nullptr;
        EXPECT_FALSE(m_bin->TakesInfoGroup());
        // The group handed over here stands for the next bin's. Drawing it or returning 4 would
        // put the bins after this one a group off.
        EXPECT_EQ(Draw(false, &m_groups[0], 3), 3);
        EXPECT_EQ(Draw(false, nullptr, 3), 3);
        EXPECT_TRUE(g_draws.empty());
    }
    // A stale pass counts as none.
    auto* gone = new (&m_pool) eRenderPass(nullptr);
    ASSERT_TRUE(cManager::Add(gone));
    m_bin->m_materialType = m_type;
    m_bin->m_renderPass = gone;
    // Deleting after the assignment is what makes the bin's reference stale; the bin must notice
    // that instead of using the old pass.
    delete gone;
    EXPECT_EQ(Draw(false, &m_groups[0], 3), 3);
}

TEST_F(RenderBinDrawTest, WireframeFollowsTheContextOnlyWhenTheBinSaysSo)
{
    struct Case
    {
        bool always;
        bool follow;
        bool context;
        bool expected;
    };
    // The expected value is always, or follow and context together. In the third case the context
    // asks for wireframe, but neither of the bin's flags is set, so it stays off.
    const Case cases[] = {
        {false, true, true, true},   {false, true, false, false}, {false, false, true, false},
        {true, false, false, true},  {true, true, false, true},
    };
    m_groups[0].m_pNext = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.always << c.follow << c.context);
        g_draws.clear();
        m_bin->m_bAlwaysWireframe = c.always;
        m_bin->m_bFollowWireframe = c.follow;
        Draw(c.context, &m_groups[0], 0);
        ASSERT_EQ(g_draws.size(), 1u);
        EXPECT_EQ(g_draws[0].second.wireframe, c.expected);
        // The wireframe request is an argument of Draw and not a state set on m_dc beforehand, so
        // even a bin that forces it must switch it off again.
        EXPECT_FALSE(m_dc.IsWireframeEnabled()) << "off after the bin";
    }
}

TEST_F(RenderBinDrawTest, QuadAndFixedFunctionStepsPassTheIndexOnUnchanged)
{
    auto* quad = new (&m_pool) eRenderQuad(nullptr);
    quad->m_materials.SetSize(2);
    EXPECT_EQ(quad->Draw(m_dc, false, m_camera, m_viewport, &m_groups[0], 6), 6);
    EXPECT_TRUE(g_draws.empty()) << "a quad step draws no group";

    auto* ff = new (&m_pool) eRenderFixedFunction(nullptr);
    EXPECT_EQ(ff->m_nOperation, eRenderFixedFunction::kNoOperation);
    // This differs from m_viewport, which is passed to Draw, so a step that left the passed one
    // set would be caught.
    const eViewport split(320, 0, 320, 480);
    m_dc.SetViewport(&split, true);
    for (uint32_t op : {0u, 1u, 2u, 9u})
    {
        ff->m_nOperation = op;
        EXPECT_EQ(ff->Draw(m_dc, false, m_camera, m_viewport, &m_groups[0], 6), 6);
        EXPECT_EQ(m_dc.GetCurViewport(), split) << "the viewport is set again as it was";
    }
    auto* copy = new (&m_pool) eRenderFixedFunction(nullptr);
    copy->AssignCopy(ff);
    EXPECT_EQ(copy->m_nOperation, 9u);
    delete copy;
    delete ff;
    delete quad;
}
} // namespace render_bin_test
