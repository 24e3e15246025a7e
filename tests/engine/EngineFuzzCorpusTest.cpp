// Builds the seed inputs of the engine-object fuzz target (the reader's
// selector byte, then an object file) and checks that the committed corpus
// matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "core/cMemPool.h"
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eRenderPass.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RenderFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Seed(uint8_t reader, const ObjectFileWriter& w)
{
    std::vector<uint8_t> out{reader};
    const std::vector<uint8_t> file = w.Finish();
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// The oldest configuration block: version 1 holds the fewest fields.
ObjectFileWriter ConfigVersion1()
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.S32(1).S32(0x6000).S32(0x4800);  // rate, display list, skin cache
    w.Bool(false).S32(0).F32(85).F32(85); // reserved, resolution, safe frame
    for (float f : {7.0f, 75.0f, 0.05f, 600.0f, 1024.0f})
        w.F32(f);
    w.U8(25).U8(10);
    w.EndBlock();
    w.Bool(true).S32(2).Bool(false);
    w.EndBlock();
    return w;
}

void Keys(ObjectFileWriter& w, bool wordTypes, int32_t repeats = 2)
{
    w.U32(3).F32(0).F32(1).F32(3);
    w.U32(2);
    if (wordTypes)
        w.U32(1).U32(257);
    else
        w.U8(1).U8(2);
    w.U32(1).S32(0).S32(1).S32(repeats);
}

ObjectFileWriter DataGraphObject(uint32_t version)
{
    ObjectFileWriter w;
    w.BeginBlock(version);
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.BeginBlock(1).Name("flame", 0).EndBlock();
    w.EndBlock();
    if (version == 1)
        Keys(w, true);
    w.EndBlock();
    if (version == 2)
    {
        w.BeginBlock(1).BeginBlock(1).BeginBlock(2);
        Keys(w, false);
        w.Bool(true);
        w.EndBlock();
    }
    w.U32(3).F32(0).F32(10).F32(30);
    if (version == 2)
        w.EndBlock().EndBlock();
    w.EndBlock();
    return w;
}

ObjectFileWriter ColorGraph(int32_t repeats = 2, bool looping = false)
{
    ObjectFileWriter w;
    w.BeginBlock(1).BeginBlock(1).BeginBlock(2);
    Keys(w, false, repeats);
    w.Bool(looping);
    w.EndBlock();
    w.U32(3).U32(0xFF000000u).U32(0x80FF0000u).U32(0xFFFFFFFFu);
    w.EndBlock().EndBlock();
    return w;
}

// A material's render state that sets its blend and cull groups.
const StoredRenderState kSeedState{2, 1, 3, 0x60, 1, 0x020, 64};

ObjectFileWriter RenderState()
{
    ObjectFileWriter w;
    WriteRenderStateBlock(w, kSeedState);
    return w;
}

ObjectFileWriter Layer(uint32_t version)
{
    ObjectFileWriter w;
    WriteLayerBlock(w, version, 3, &kSeedState);
    return w;
}

// A flip-book, and a transform with a scrolling and a rotating channel.
StoredTexCoordGen SeedTexCoordGen(uint32_t mode)
{
    StoredTexCoordGen g;
    g.mode = mode;
    if (mode == 1)
    {
        const uint8_t bytes[5] = {4, 2, 0, 7, 10};
        std::copy(bytes, bytes + 5, g.bytes);
    }
    else
    {
        g.channels[0] = {1, 0.25f};
        g.channels[4] = {1, -0.5f};
    }
    return g;
}

ObjectFileWriter TexCoordGen(uint32_t mode)
{
    ObjectFileWriter w;
    WriteTexCoordGenBlock(w, SeedTexCoordGen(mode));
    return w;
}

ObjectFileWriter RenderPass(uint32_t version)
{
    ObjectFileWriter w;
    WriteRenderPassBlock(w, version, {1, 0, 1, 0, 0, 1, 1, 1});
    return w;
}

} // namespace

// The seeds are files the readers take whole.
using EngineFuzzSeeds = ObjectFileFixture;
TEST_F(EngineFuzzSeeds, ReadWhole)
{
    {
        eConfigWii config;
        EXPECT_TRUE(config.Read(*Open(ConfigVersion1()), nullptr));
        EXPECT_EQ(config.m_nMaxControllers, 2);
        EXPECT_EQ(config.m_eUpdateRate, eConfigBase::kUpdateRate60);
    }
    eConfigBase::s_updateTime = cTimeValue(20);
    eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    for (uint32_t version : {1u, 2u})
    {
        eDataGraphObject object;
        EXPECT_TRUE(object.Read(*Open(DataGraphObject(version)), nullptr));
        EXPECT_EQ(object.m_graph.GetNumKeys(), 3);
        EXPECT_EQ(object.m_graph.m_values.GetSize(), 3);
        EXPECT_EQ(object.m_graph.m_bLooping, version == 2);
    }
    eColorGraph graph;
    EXPECT_TRUE(graph.Read(*Open(ColorGraph()), nullptr));
    EXPECT_EQ(graph.m_colors.GetSize(), 3);

    eMaterialRenderState state;
    EXPECT_TRUE(state.Read(*Open(RenderState()), nullptr));
    EXPECT_EQ(state.m_nOverrideMask, 0x60);
    cDynamicMemPool pool("seed layers", 16 * 1024, 0);
    for (uint32_t version : {3u, 5u})
    {
        auto* layer = new (&pool) eMaterialLayer(nullptr);
        EXPECT_TRUE(layer->Read(*Open(Layer(version)), &pool));
        EXPECT_EQ(layer->m_nDrawOrder, 3);
        EXPECT_EQ(layer->m_renderState.Get() != nullptr, version == 5);
        delete layer;
    }
    // Found by fuzzing: a looping curve whose region repeats INT32_MIN times.
    eColorGraph fewest;
    EXPECT_TRUE(fewest.Read(*Open(ColorGraph(INT32_MIN, true)), nullptr));
    EXPECT_EQ(fewest.m_loopRegions[0].m_nRepeatCount, INT32_MIN);
    EXPECT_EQ(fewest.GetMaxXLooped(), 3.0f) << "no region";
    for (uint32_t mode : {0u, 1u})
    {
        eTexCoordGen generator;
        EXPECT_TRUE(generator.Read(*Open(TexCoordGen(mode)), &pool));
        EXPECT_EQ(generator.m_eMode, mode);
        EXPECT_EQ(generator.m_nColumns, mode == 1 ? 4 : 1);
    }
    for (uint32_t version : {1u, 2u})
    {
        auto* pass = new (&pool) eRenderPass(nullptr);
        EXPECT_TRUE(pass->Read(*Open(RenderPass(version)), &pool));
        EXPECT_EQ(pass->m_flags.GetSize(), 6);
        EXPECT_EQ(pass->m_flags[0], version == 2);
        delete pass;
    }
}

TEST(EngineFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_engine_objects";
    CheckOrWriteSeed(dir / "config_v1", Seed(0, ConfigVersion1()));
    CheckOrWriteSeed(dir / "data_graph_object_v1", Seed(1, DataGraphObject(1)));
    CheckOrWriteSeed(dir / "data_graph_object_v2", Seed(1, DataGraphObject(2)));
    CheckOrWriteSeed(dir / "color_graph", Seed(4, ColorGraph()));
    CheckOrWriteSeed(dir / "material_render_state", Seed(5, RenderState()));
    CheckOrWriteSeed(dir / "material_layer_v3", Seed(6, Layer(3)));
    CheckOrWriteSeed(dir / "material_layer_v5", Seed(6, Layer(5)));
    CheckOrWriteSeed(dir / "color_graph_repeats_int_min", Seed(4, ColorGraph(INT32_MIN, true)));
    CheckOrWriteSeed(dir / "texcoordgen_transform", Seed(7, TexCoordGen(0)));
    CheckOrWriteSeed(dir / "texcoordgen_flipbook", Seed(7, TexCoordGen(1)));
    CheckOrWriteSeed(dir / "render_pass_v1", Seed(8, RenderPass(1)));
    CheckOrWriteSeed(dir / "render_pass_v2", Seed(8, RenderPass(2)));
}
