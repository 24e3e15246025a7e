/*
 * Checks how diffuse light environments share one square target, and how the ambient colour is
 * taken from probes. Initialize lays out 1024 cells in rows of 32, a request hands out the next
 * cell's rectangle, and Flip makes the cells free again for the next frame. Cell 0 is the shared
 * fallback, so the count starts at one and requests that cannot have a cell of their own get that
 * rectangle. The count is static, so the fixture calls Flip on the way out to keep one test's
 * requests from reaching the next.
 */
#include "engine/material/eLightEnvironment.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/world/LevelFixture.h"

#include <gtest/gtest.h>

namespace eLightEnvironmentTest
{
// The target is 512 texels wide: 32 cells of 16. Being a power of two, the factor is exact in a
// float, and the rectangles can be compared for equality.
constexpr float kTexel = 1.0f / 512.0f;

// A renderer configuration whose light-environment material resolves (or
// not), put back as it was afterwards.
class LightEnvironment : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        // The current configuration is noted before a new one is constructed, so that TearDown can
        // put it back.
        m_saved = eRendererConfig::s_pRendererConfig;
        m_config = new (&m_pool) eRendererConfig(nullptr);
        m_material = new (&m_pool) eMaterial(nullptr);
        ASSERT_TRUE(cManager::Add(m_material));
        m_config->m_lightEnvMaterial = m_material;
        ASSERT_TRUE(eLightEnvironment::Initialize());
    }
    void TearDown() override
    {
        // Gives back the cells this test took while the material and configuration still exist.
        eLightEnvironment::Flip();
        delete m_material;
        delete m_config;
        eRendererConfig::s_pRendererConfig = m_saved;
        GXRecordingTest::TearDown();
    }

    static mVec4 Request(const mVec3& at, bool wanted = true)
    {
        // No valid rectangle is negative, so an output that was never written fails the cell
        // check.
        mVec4 rectangle(-1.0f);
        EXPECT_TRUE(eLightEnvironment::RequestDiffuseEnv(at, wanted, &rectangle));
        return rectangle;
    }
    // A rectangle is a centre and half extents. Cell 67 is column 3, row 2, with its centre at
    // texel (56, 40). The half extent is 7 and not 8, which leaves one texel free along each edge.
    static void ExpectCell(const mVec4& rectangle, int cell)
    {
        const int c = cell % 32, r = cell / 32;
        EXPECT_EQ(rectangle.x, (8 + 16 * c) * kTexel) << cell;
        EXPECT_EQ(rectangle.y, (8 + 16 * r) * kTexel) << cell;
        EXPECT_EQ(rectangle.z, 7 * kTexel) << cell;
        EXPECT_EQ(rectangle.w, 7 * kTexel) << cell;
    }

    cDynamicMemPool m_pool{"light environment", 256 * 1024, 0};
    eRendererConfig* m_saved = nullptr;
    eRendererConfig* m_config = nullptr;
    eMaterial* m_material = nullptr;
};

TEST_F(LightEnvironment, CellsCoverTheTargetInRowsOf32)
{
    const eLightEnvironment::eIBLInfo& cell = eLightEnvironment::s_pEnv[2 * 32 + 3]; // column 3, row 2
    ExpectCell(cell.m_rectangle, 2 * 32 + 3);
    // The corners span the full 16 texels of the cell, 48 to 64 across and 32 to 48 down, unlike
    // the inset rectangle. The second coordinate goes into z, and y stays 0.
    const mVec3 corners[4] = {{48, 0, 32}, {64, 0, 32}, {48, 0, 48}, {64, 0, 48}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cell.m_corners[i].x, corners[i].x) << i;
        EXPECT_EQ(cell.m_corners[i].y, 0.0f) << i;
        EXPECT_EQ(cell.m_corners[i].z, corners[i].z) << i;
    }
    EXPECT_EQ(eLightEnvironment::s_nEnv, 1);
}

TEST_F(LightEnvironment, RequestsTakeCellsForOneFrameAndShareCellZeroWhenFull)
{
    ExpectCell(Request(mVec3(1, 2, 3), false), 0);
    EXPECT_EQ(eLightEnvironment::s_nEnv, 1) << "an unwanted request takes no cell";
    // Cells 1 to 1023 go out in order, which uses up all that are not shared.
    for (int i = 1; i < 1024; ++i)
        ExpectCell(Request(mVec3(static_cast<float>(i), 0, 0)), i);
    EXPECT_EQ(eLightEnvironment::s_pEnv[700].m_position.x, 700.0f);
    // A request that finds no free cell still succeeds, and the count stays at 1024.
    ExpectCell(Request(mVec3(5, 5, 5)), 0); // the 1024th request
    EXPECT_EQ(eLightEnvironment::s_nEnv, 1024);

    eLightEnvironment::Flip();
    ExpectCell(Request(mVec3(9, 9, 9)), 1);
    EXPECT_EQ(eLightEnvironment::s_pEnv[1].m_position.z, 9.0f);

    // Without the light-environment material every request shares cell 0.
    m_config->m_lightEnvMaterial.Empty();
    ExpectCell(Request(mVec3(0, 0, 0)), 0);
    // The count is 2 from the one request since Flip; the request without a material added
    // nothing.
    EXPECT_EQ(eLightEnvironment::s_nEnv, 2);
}

TEST_F(LightEnvironment, RenderWithoutATargetDrawsNothing)
{
    ASSERT_EQ(eLightEnvironment::s_pRenderTarget, nullptr) << "nothing makes a target on this console";
    // A request is waiting, so the empty recording is due to the absent target and not to a lack
    // of work.
    Request(mVec3(1, 2, 3));
    eCamera camera;
    Mark();
    eLightEnvironment::Render(m_dc, camera, nullptr);
    EXPECT_TRUE(Since().empty());
}

TEST_F(LightEnvironment, InitializerRunsJustBeforeTheRenderTargetCache)
{
    const eEngine::eInitializer* cache = eEngine::s_pFirst;
    // The initializers form a ring, so coming back to s_pFirst means the whole list was searched
    // in vain. Without that check the loop would not end.
    while (cache->m_initialize != &eRenderTargetCache::Initialize)
    {
        cache = cache->m_next;
        ASSERT_NE(cache, eEngine::s_pFirst) << "the render-target cache is registered";
    }
    EXPECT_EQ(cache->m_prev->m_initialize, &eLightEnvironment::Initialize);
    EXPECT_EQ(cache->m_prev->m_uninitialize, &eLightEnvironment::Uninitialize);
    EXPECT_EQ(cache->m_prev->m_flip, &eLightEnvironment::Flip);
}

TEST(LightEnvironmentAmbient, SamplesGiveTheWeightedColourTimesOneAndAHalf)
{
    mVec3 colour(-1.0f);
    // Without a world there are no probes to ask, and the result is a mid grey.
    eLightEnvironment::GetAmbientColor(nullptr, mVec3(0, 0, 0), &colour);
    EXPECT_EQ(colour.x, 0.5f);
    EXPECT_EQ(colour.y, 0.5f);
    EXPECT_EQ(colour.z, 0.5f);

    // One probe in reach: one sample of weight 1.
    LevelFixture level;
    eIBLProbeTree tree;
    // A single node serves as a leaf: one probe, starting at the index a new node has, 0.
    tree.m_nodes.SetSize(1);
    tree.m_nodes[0].m_nLow = 1;
    tree.m_probes.SetSize(1);
    tree.m_probes[0].m_position.Set(1, 0, 0);
    tree.m_probes[0].m_colour.Set(1.0f, 0.2f, 0.0f);
    eMeshInstanceDataManager environment(nullptr);
    ASSERT_TRUE(cManager::Add(&environment));
    environment.SetIBLProbeTree(&tree);
    level.world.AddLightingEnvironment(&environment);
    eLightEnvironment::GetAmbientColor(&level.world, mVec3(0, 0, 0), &colour);
    // Red would be 1.0 * 1.5 and is limited to 1. Green stays below the limit, 0.2 * 1.5 = 0.3.
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 0.3f);
    EXPECT_EQ(colour.z, 0.0f);
}
} // namespace eLightEnvironmentTest
