// Render passes: every stored version of their flags, and the index they
// take from the renderer configuration's pass list.
#include "engine/render/eRenderPass.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RenderPassFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
constexpr uint32_t kMarker = 0x600DF00D;

class RenderPassTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"render passes", 16 * 1024, 0};
};

TEST_F(RenderPassTest, ReadsSixFlagsFromEveryVersion)
{
    using Flags = std::array<bool, 6>;
    struct Case
    {
        const char* name;
        std::function<void(ObjectFileWriter&)> write;
        bool ok;
        Flags flags;
    };
    // A stored flag is a byte, and any non-zero value reads as true. In the second case 2 and 0xFF
    // become true, and the seventh and eighth bytes are passed over although they are set.
    const Case cases[] = {
        {"version 1 has none", [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 1, {}); }, true, {}},
        {"eight stored keep the first six",
         [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 2, {1, 0, 2, 0, 0, 0xFF, 1, 1}); }, true,
         {true, false, true, false, false, true}},
        {"three stored, the rest false", [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 2, {0, 1, 1}); }, true,
         {false, true, true, false, false, false}},
        {"none stored", [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 2, {}); }, true, {}},
        {"more flags than the block holds",
         [](ObjectFileWriter& w) {
             // The count says 100 but only two bytes follow before the block ends. The read must
             // fail without running on into the marker.
             w.BeginBlock(2);
             WriteObjectPart(w, "opaque");
             w.U32(100).U8(1).U8(1).EndBlock();
         },
         false, {}},
        {"version 0", [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 0, {}); }, false, {}},
        {"version 3", [](ObjectFileWriter& w) { WriteRenderPassBlock(w, 3, {1, 1}); }, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        auto* pass = new (&m_pool) eRenderPass(nullptr);
        EXPECT_EQ(pass->Read(*file, &m_pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        EXPECT_EQ(pass->m_nIndex, -1) << "no configuration numbers it";
        if (c.ok)
        {
            // The count is the same however many flags were stored. It is asserted first because
            // the loop indexes up to it.
            ASSERT_EQ(pass->m_flags.GetSize(), eRenderPass::kNumFlags);
            for (int i = 0; i < eRenderPass::kNumFlags; ++i)
                EXPECT_EQ(pass->m_flags[i], c.flags[i]) << "flag " << i;
        }
        delete pass;
    }
}

TEST_F(RenderPassTest, APassTakesTheIndexOfItsPlaceInTheConfigurationsList)
{
    EXPECT_EQ(eRendererConfig::GetNumRenderPasses(), 0) << "no configuration";
    ASSERT_TRUE(eRendererConfig::Initialize());
    eRendererConfig* config = eRendererConfig::Get();
    ASSERT_NE(config, nullptr);

    eRenderPass* listed[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        listed[i] = new (&m_pool) eRenderPass(nullptr);
        listed[i]->SetGUID(cGUID(0x5A55, 10 + i));
        ASSERT_TRUE(cManager::Add(listed[i]));
    }
    // A stale entry keeps its place in the list.
    eRenderPass* gone = new (&m_pool) eRenderPass(nullptr);
    ASSERT_TRUE(cManager::Add(gone));
    // The order differs from that of creation, so an index can come only from the place in this
    // list, counted from 0.
    const eRenderPass* order[] = {listed[1], gone, listed[0], listed[2]};
    config->m_renderPasses.SetSize(4);
    for (int i = 0; i < 4; ++i)
        config->m_renderPasses[i] = order[i];
    // The pass must be gone before the numbering, so that place 1 no longer resolves. It still
    // counts, which is why listed[0] gets 2 and not 1.
    delete gone;
    config->NumberRenderPasses();
    EXPECT_EQ(eRendererConfig::GetNumRenderPasses(), 4);
    EXPECT_EQ(listed[1]->m_nIndex, 0);
    EXPECT_EQ(listed[0]->m_nIndex, 2);
    EXPECT_EQ(listed[2]->m_nIndex, 3);

    // A pass read later finds its listed twin by GUID; a numbered one keeps
    // its index.
    auto* read = new (&m_pool) eRenderPass(nullptr);
    // The GUID is set before the read, because the index is looked up during it. This pass is not
    // in the list itself and takes the 2 of listed[0].
    read->SetGUID(listed[0]->GetGUID());
    ObjectFileWriter w;
    WriteRenderPassBlock(w, 2, {1});
    ASSERT_TRUE(read->Read(*Open(w), &m_pool));
    EXPECT_EQ(read->m_nIndex, 2);
    // The new GUID belongs to the pass with index 3. Reset leaves 2 in place, so no second lookup
    // replaces an index already given.
    read->SetGUID(listed[2]->GetGUID());
    read->Reset(&m_pool, false);
    EXPECT_EQ(read->m_nIndex, 2);

    auto* copy = new (&m_pool) eRenderPass(nullptr);
    copy->AssignCopy(read);
    EXPECT_EQ(copy->m_nIndex, 2);
    ASSERT_EQ(copy->m_flags.GetSize(), eRenderPass::kNumFlags);
    // Were the array shared, a change to one pass's flags would show in the other.
    EXPECT_NE(copy->m_flags.GetData(), read->m_flags.GetData()) << "flags of its own";
    EXPECT_TRUE(copy->m_flags[0]);

    // The count drops to 0 while the passes still exist; they belong to the test and are deleted
    // after the configuration.
    eRendererConfig::Uninitialize();
    EXPECT_EQ(eRendererConfig::GetNumRenderPasses(), 0);
    delete copy;
    delete read;
    for (eRenderPass* p : listed)
        delete p;
}
} // namespace
