// Textures produced while a frame is drawn: offscreen views, frame-buffer
// copies, reflections, and procedural textures and cubes drawn with a
// material. Host surfaces stand in for a platform that makes targets.
#include "engine/material/eFrameBufferTexture.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/material/eProceduralCube.h"
#include "engine/material/eProceduralTexture.h"
#include "engine/material/eReflectionTexture.h"

#include "core/cMemPool.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/engine/render/RenderPools.h"

#include <gtest/gtest.h>

#include <memory>

namespace eProducedTextureTestNs
{
using namespace render_pools;

// --- Stored blocks ----------------------------------------------------------------

class ProducedBlockTest : public ObjectFileFixture
{
protected:
    // Handed to every Read in this fixture's tests. Being a fixture member, it outlives the
    // textures, which are locals of each test.
    cDynamicMemPool m_pool{"produced textures", 64 * 1024, 0};
    eDrawContext m_dc;
};

// Each texture kind is written at the one version it accepts: offscreen 1, frame buffer 4,
// reflection 3. The table at the end then tries neighbouring versions, and a right version with
// data left out.
TEST_F(ProducedBlockTest, OffscreenFrameBufferAndReflectionBlocksTakeOneVersionEach)
{
    // The stored size of 512 x 256 matches neither size expected from the context below, 640 x 480
    // and 320 x 240. A kind that wrongly reported its stored size would therefore fail.
    const StoredTexture t{"view", 0, 1, 1, 512, 256};
    {
        ObjectFileWriter w;
        // The word after the block is a marker. Reading it back shows that Read stopped exactly at
        // the end of the block, neither short of it nor beyond.
        WriteProducedTextureBlock(w, 1, t).U32(0x600DF00D);
        eOffscreenTexture texture;
        auto file = Open(w);
        ASSERT_TRUE(texture.Read(*file, &m_pool));
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        EXPECT_EQ(texture.m_nWidth, 512);
        EXPECT_TRUE(texture.IsProcedural());
    }
    {
        ObjectFileWriter w;
        WriteProducedTextureBlock(w, 4, t);
        eFrameBufferTexture texture;
        ASSERT_TRUE(texture.Read(*Open(w), &m_pool));
        EXPECT_EQ(texture.m_nTextureFlags, eTexture::kFlagProcedural | eTexture::kFlagPerView);
        int w640 = 0, h480 = 0;
        // Both formats start at the opposite of what is expected, so the test passes only if
        // GetSizeFormat writes each of them.
        eRenderSurface::eFormat colour = kNone, depth = kDepth;
        texture.GetSizeFormat(m_dc, &w640, &h480, &colour, &depth);
        EXPECT_EQ(w640, 640);
        EXPECT_EQ(h480, 480);
        EXPECT_EQ(colour, kColor);
        EXPECT_EQ(depth, kNone);
    }
    {
        ObjectFileWriter w;
        // The last argument adds the reflection plane to the block. The normal and distance
        // checked below come from what the helper writes for it.
        WriteProducedTextureBlock(w, 3, t, true);
        eReflectionTexture texture;
        ASSERT_TRUE(texture.Read(*Open(w), &m_pool));
        EXPECT_EQ(texture.m_planeNormal.y, 1.0f);
        EXPECT_EQ(texture.m_fPlaneDistance, -2.5f);
        int width = 0, height = 0;
        // A caller that wants only the size may pass null for both formats, so GetSizeFormat has
        // to check those pointers before it writes.
        texture.GetSizeFormat(m_dc, &width, &height, nullptr, nullptr);
        EXPECT_EQ(width, 320) << "half the 640 x 480 main viewport";
        EXPECT_EQ(height, 240);
        eReflectionTexture copy;
        copy.AssignCopy(&texture);
        EXPECT_EQ(copy.m_fPlaneDistance, -2.5f);
    }
    // Every other version, and a reflection without its plane, is refused
    // and passed over.
    const struct
    {
        // Selects the class built in the loop: 0 is offscreen, 1 is frame buffer and 2 is
        // reflection.
        int kind;
        uint32_t version;
        bool plane;
    } refused[] = {{0, 2, false}, {1, 3, false}, {2, 2, true}, {2, 3, false}};
    // The last row has the version a reflection accepts, 3, but no plane, so it is the missing
    // data and not the version that must make Read fail.
    for (const auto& r : refused)
    {
        ObjectFileWriter w;
        WriteProducedTextureBlock(w, r.version, t, r.plane).U32(0x600DF00D);
        auto file = Open(w);
        std::unique_ptr<eTexture2D> texture;
        if (r.kind == 0)
            texture = std::make_unique<eOffscreenTexture>();
        else if (r.kind == 1)
            texture = std::make_unique<eFrameBufferTexture>();
        else
            texture = std::make_unique<eReflectionTexture>();
        EXPECT_FALSE(texture->Read(*file, &m_pool)) << r.kind << " v" << r.version;
        // A refused block must still be consumed whole. Otherwise whatever follows it in the file
        // would be read from the wrong position.
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << r.kind << " v" << r.version;
    }
}

TEST_F(ProducedBlockTest, ProceduralBlocksOfEveryVersion)
{
    // The stored part is what gets written, and the fields after it are what the object must hold
    // once it is read.
    struct Row
    {
        const char* what;
        StoredProcedural stored;
        uint32_t mode;
        eRenderSurface::eFormat depth;
        uint32_t clearFlags;
        int width, height;
    };
    // Sets only the kind and version. Every other stored field keeps its default until the
    // assignments below the table change it for a single row.
    auto make = [](bool cube, uint32_t version) {
        StoredProcedural p;
        p.cube = cube;
        p.version = version;
        return p;
    };
    // The stored size is 64 x 32 in every row. A cube takes its width for both sides, so the cube
    // rows expect 64 x 64.
    Row rows[] = {
        {"v2 instance flag", make(false, 2), 3, kNone, 0, 64, 32},
        {"v1 cube instance flag", make(true, 1), 2, kNone, 0, 64, 64},
        {"v3 depth code 1", make(false, 3), 0, kDepth, 0, 64, 32},
        {"v3 depth code 9 keeps the default", make(false, 3), 0, kNone, 0, 64, 32},
        {"v4 clear bytes (1, 0)", make(false, 4), 0, kNone, 0x1, 64, 32},
        {"v5 cube clear bytes (0, 1)", make(true, 5), 0, static_cast<eRenderSurface::eFormat>(8), 0x2, 64, 64},
        {"v5 depth format as read", make(false, 5), 0, static_cast<eRenderSurface::eFormat>(5), 0x3, 64, 32},
        {"v6 clear word", make(false, 6), 1, kNone, 0x7, 64, 32},
        {"v6 cube 64 x 32 reads square", make(true, 6), 0, kNone, 0x1, 64, 64},
    };
    // These assignments address rows by index, so a row added anywhere but at the end of the table
    // shifts them onto the wrong cases. The same stored instance flag must become size mode 3 for
    // a flat texture and 2 for a cube.
    rows[0].stored.instance = true;
    rows[1].stored.instance = true;
    // Version 3 stores a depth code that is translated: 1 becomes kDepth, and the unknown 9 leaves
    // kNone. Version 5 takes the number unchanged as the format, which is why rows 5 and 6 expect
    // 8 and 5 cast to the enum.
    rows[2].stored.depth = 1;
    rows[3].stored.depth = 9;
    rows[4].stored.clearBytes[0] = 1;
    rows[5].stored.depth = 8;
    // Each clear byte counts only as zero or nonzero. The 7 in the second byte must give flag 0x2
    // alone, and row 6 with both bytes set gives 0x1 | 0x2 = 0x3.
    rows[5].stored.clearBytes[1] = 7;
    rows[6].stored.depth = 5;
    rows[6].stored.clearBytes[0] = rows[6].stored.clearBytes[1] = 1;
    rows[7].stored.sizeMode = 1;
    // Version 6 holds the clear flags as one word that is taken as it stands, so 7 is read back as
    // 0x7.
    rows[7].stored.clearFlags = 7;
    rows[8].stored.clearFlags = 1;
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        WriteProceduralBlock(w, r.stored).U32(0x600DF00D);
        auto file = Open(w);
        std::unique_ptr<eTexture> texture;
        // The parameters are a separate base of both procedural classes and can't be reached
        // through an eTexture pointer. This one is taken before ownership moves to texture, and
        // points into that same object, so it is valid only as long as texture lives.
        const eProceduralParams* params = nullptr;
        if (r.stored.cube)
        {
            auto cube = std::make_unique<eProceduralCube>();
            params = cube.get();
            texture = std::move(cube);
        }
        else
        {
            auto flat = std::make_unique<eProceduralTexture>();
            params = flat.get();
            texture = std::move(flat);
        }
        ASSERT_TRUE(texture->Read(*file, &m_pool)) << r.what;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << r.what;
        EXPECT_EQ(params->m_nSizeMode, r.mode) << r.what;
        EXPECT_EQ(params->m_depthFormat, r.depth) << r.what;
        EXPECT_EQ(params->m_nClearFlags, r.clearFlags) << r.what;
        // No row changes the stored clear colour, so all versions must deliver the same value.
        EXPECT_EQ(params->m_nClearColor, 0xFF102030u) << r.what;
        EXPECT_EQ(texture->m_nWidth, r.width) << r.what;
        EXPECT_EQ(texture->m_nHeight, r.height) << r.what;
    }

    // Versions 0 and 7, and a block cut short, are refused and passed over.
    for (uint32_t version : {0u, 7u, 6u})
    {
        StoredProcedural p;
        p.version = version;
        ObjectFileWriter w;
        // Version 6 is valid in itself, so this case is built by hand. The block holds the nested
        // texture block and a single byte, then ends, and Read must fail when it runs out of data.
        if (version == 6)
        {
            w.BeginBlock(6);
            WriteIntermediateTextureBlock(w, p.texture);
            w.U8(0).EndBlock();
        }
        else
            WriteProceduralBlock(w, p);
        w.U32(0x600DF00D);
        auto file = Open(w);
        eProceduralTexture texture;
        EXPECT_FALSE(texture.Read(*file, &m_pool)) << version;
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << version;
    }
}

// --- Offscreen views --------------------------------------------------------------

class OffscreenTest : public RenderPoolTest
{
protected:
    void SetUp() override
    {
        RenderPoolTest::SetUp();
        // The limit is set before eDrawContext::Initialize is called. Keep that order when adding
        // settings here.
        m_config.m_nMaxPrimaryCulls = 8;
        ASSERT_TRUE(eDrawContext::Initialize());
        m_renderer = m_objects.New<eRenderer>();
        m_viewCamera.SetCullType(0x1);
    }

    // Undoes SetUp in reverse. The context goes first, while the renderer its culls name still
    // exists, and the shared draw-context state goes after the context. m_dc refers to the freed
    // context from the reset on, so nothing below it may use m_dc.
    void TearDown() override
    {
        m_context.reset();
        m_objects.Clear();
        eDrawContext::Uninitialize();
        RenderPoolTest::TearDown();
    }

    // Makes a view whose camera has the cull type current, as culling
    // does.
    void EnterView(uint32_t cullType)
    {
        eCamera camera;
        camera.SetCullType(cullType);
        // This 640 x 480 viewport is the size that the offscreen texture's own request is later
        // held to.
        m_dc.AddPrimaryCull(cHandleT<eRenderer>(m_renderer), camera, eViewport(0, 0, 640, 480),
                            camera.GetWorldFrustum(), mVec3::Zero(), false, 0xFFFF, cullType, nullptr, 0, nullptr,
                            nullptr, 0, 0);
        // A failed ASSERT leaves only this helper, not the test that called it. The test would
        // then go on without a current cull.
        ASSERT_GT(m_dc.GetNumPrimaryCulls(), 0);
        // The cull just added is the last one, at index count - 1. It has to be made current
        // because a texture's Ref judges by the current view whether it may add its own.
        m_dc.SetCurPrimaryCull(m_dc.GetPrimaryCull(m_dc.GetNumPrimaryCulls() - 1));
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"offscreen test", 64 * 1024, 0};
    // Takes the address of m_pool, so it must be declared after it. That order also destroys the
    // objects before their pool.
    RegisteredObjects m_objects{&m_pool};
    // Built with the fixture, which means before SetUp calls eDrawContext::Initialize.
    std::unique_ptr<eDrawContext> m_context = std::make_unique<eDrawContext>();
    // Bound to the object m_context owns, so it must stay declared after m_context.
    eDrawContext& m_dc = *m_context;
    eRenderer* m_renderer = nullptr;
    eCamera m_viewCamera;
};

TEST_F(OffscreenTest, TheFirstReferenceAddsOneViewOfTheTextureSizeLimitedByTheBuffer)
{
    // Without host surfaces Ref adds no view at all, as the console row of the next test shows.
    HostSurfaces(true);
    EnterView(0x1);
    eOffscreenTexture texture;
    // Larger than the 640 x 480 view in both directions, so each side must be cut down: 1024 to
    // 640 and 1024 to 480.
    texture.m_nWidth = 1024;
    texture.m_nHeight = 1024;
    texture.m_pViewCamera = &m_viewCamera;
    int width = 0, height = 0;
    eRenderSurface::eFormat colour = kNone, depth = kNone;
    texture.GetSizeFormat(m_dc, &width, &height, &colour, &depth);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(colour, kColor);
    EXPECT_EQ(depth, kDepth);

    // Two records sampling it in one view.
    EXPECT_TRUE(texture.Ref(m_dc));
    // Ref returns true only when it takes the count from 0 to 1. The second call just counts, so
    // it must add no further view and make no second target.
    EXPECT_FALSE(texture.Ref(m_dc));
    ASSERT_EQ(m_dc.GetNumPrimaryCulls(), 2) << "one view added";
    ASSERT_NE(texture.m_pRenderTarget, nullptr);
    EXPECT_EQ(texture.m_pRenderTarget->m_nWidth, 640);
    EXPECT_EQ(texture.m_pRenderTarget->m_nHeight, 480);
    // Index 0 is the view made by EnterView, and index 1 is the one the texture added for itself.
    const eDrawContext::ePrimaryCull* view = m_dc.GetPrimaryCull(1);
    EXPECT_EQ(view->m_pRenderer, m_renderer);
    EXPECT_EQ(view->m_viewport, eViewport(0, 0, 640, 480));
    EXPECT_EQ(view->m_pRenderTarget, texture.m_pRenderTarget);
    EXPECT_EQ(view->m_nCullType, 1u);
    EXPECT_EQ(view->m_nGeomCullFlags, 1u);
    EXPECT_NE(texture.m_nTextureFlags & eTexture::kFlagViewRequested, 0);

    // A copy holds no target: only the source frees it.
    {
        eOffscreenTexture copy;
        copy.AssignCopy(&texture);
        EXPECT_EQ(copy.m_pRenderTarget, nullptr);
        EXPECT_EQ(copy.m_pViewCamera, &m_viewCamera);
        // The count is set by hand so that the next Unref is a last release and runs the freeing
        // path. Calling Ref instead would request a view and give the copy a target of its own.
        copy.m_nRefCount = 1;
        copy.Unref();
    }
    EXPECT_EQ(UsedTargets(), 1);

    // Two references were taken, so the first release must keep the target and only the second,
    // which returns true, frees it.
    EXPECT_FALSE(texture.Unref());
    EXPECT_TRUE(texture.Unref());
    EXPECT_EQ(texture.m_pRenderTarget, nullptr);
    // The view-requested flag is dropped with the last release, which lets the next first
    // reference ask for a view again.
    EXPECT_EQ(texture.m_nTextureFlags, eTexture::kFlagProcedural);
    EXPECT_EQ(UsedTargets(), 0);
}

// No view inside environment-map captures, in console mode (no surfaces)
// or without a camera; the texture then has no target and binds the
// default texture.
TEST_F(OffscreenTest, CapturesConsoleModeAndNoCameraAddNoView)
{
    struct Row
    {
        const char* what;
        uint32_t cullType;
        bool hostSurfaces;
        bool camera;
    };
    // Each row breaks one condition and leaves the others met, so a failure names the check that
    // is missing. The two capture rows use different cull types, 2 and 0x40.
    const Row rows[] = {{"capture", 2, true, true},
                        {"capture 0x40", 0x40, true, true},
                        {"console", 1, false, true},
                        {"no camera", 1, true, false}};
    for (const Row& r : rows)
    {
        HostSurfaces(r.hostSurfaces);
        // Drops the culls of the row before, so that the count of 1 below means just the view
        // EnterView adds.
        m_dc.Reset(0xFFFF, 0xFFFFFFFF);
        EnterView(r.cullType);
        eOffscreenTexture texture;
        texture.m_pViewCamera = r.camera ? &m_viewCamera : nullptr;
        // The result still says that this was the first reference. It does not say whether a view
        // was added.
        EXPECT_TRUE(texture.Ref(m_dc)) << r.what;
        EXPECT_EQ(m_dc.GetNumPrimaryCulls(), 1) << r.what;
        EXPECT_EQ(texture.m_pRenderTarget, nullptr) << r.what;
        EXPECT_EQ(texture.m_nTextureFlags & eTexture::kFlagViewRequested, 0) << r.what;
        // Nothing is checked afterwards; the call has to cope with a null render target.
        texture.Apply(m_dc, 0);
        texture.Unref();
    }
}

TEST(FrameBufferTexture, ItsGenerationFollowsEachNewPrimaryCull)
{
    eDrawContext dc;
    eCamera camera;
    // The two culls are left with their default contents. The texture only records which one is
    // current, so they serve here as two distinct addresses.
    eDrawContext::ePrimaryCull first;
    eDrawContext::ePrimaryCull second;
    eFrameBufferTexture texture;
    texture.Ref(dc);
    // The first cull comes twice, as when several records sample the texture in one view, and then
    // the second, which must replace the stamp.
    for (eDrawContext::ePrimaryCull* view : {&first, &first, &second})
    {
        dc.SetCurPrimaryCull(view);
        texture.GenerateTexture(dc, camera);
        EXPECT_EQ(texture.m_pGenerationStamp, view);
    }
    texture.Apply(dc, 0);
    texture.Unref();
    // The stamp is a bare pointer to a cull, here a local variable. Clearing it at the last
    // release keeps it from outliving the view it names.
    EXPECT_EQ(texture.m_pGenerationStamp, nullptr);
}

// --- Procedural drawing -----------------------------------------------------------

class ProceduralDrawTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        // Set before eDisplayList::Initialize is called, and the target free list is set up before
        // any test asks for a target.
        m_config.m_nDisplayListSize = 100;
        ASSERT_TRUE(eDisplayList::Initialize());
        eRenderTargetMgr::InitializeFreeList();
        // A static shared by all tests in the program, so TearDown has to switch it off again.
        eRenderSurface::s_bHostSurfaces = true;
        // Builds the smallest material these tests draw with: a template with a type and a single
        // full pass record, and a material that names the template.
        auto* materialTemplate = m_objects.New<eMaterialTemplate>();
        materialTemplate->m_materialType = m_objects.New<eMaterialType>();
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&m_pool);
        m_material = m_objects.New<eMaterial>();
        m_material->m_template = materialTemplate;
    }

    void TearDown() override
    {
        eRenderSurface::s_bHostSurfaces = false;
        // Counted before the registered objects are cleared, so a test must have released or
        // destroyed its textures by the time it ends.
        EXPECT_EQ(UsedTargets(), 0) << "the test left targets in use";
        EXPECT_EQ(UsedSurfaces(), 0) << "the test left surfaces in use";
        m_objects.Clear();
        eDisplayList::Uninitialize();
        GXRecordingTest::TearDown();
    }

    // One reference period: referenced, generated, released.
    template <class T>
    static void Period(T& texture, eDrawContext& dc, const eCamera& camera)
    {
        // With one Ref and one Unref the release is a last one each time, so a target that is not
        // kept is freed here. Generating has to happen between the two.
        texture.Ref(dc);
        texture.GenerateTexture(dc, camera);
        texture.Unref();
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"procedural test", 256 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
    eMaterial* m_material = nullptr;
    eCamera m_camera; // perspective
};

// Size mode 2 draws the viewport's size shifted, seen by the calling
// camera; the other modes draw with their own orthographic camera.
TEST_F(ProceduralDrawTest, AQuadCoversTheTargetWithTheCameraItsSizeModeAsks)
{
    struct Row
    {
        uint32_t mode;
        int width, height;
        int projection;
    };
    // Mode 2 shifts the 640 x 480 viewport right by 1, giving 320 x 240. Mode 0 uses the texture's
    // own size, untouched here and expected as 128 x 128, and ignores the shift although it is set
    // in both rows.
    for (const Row& r : {Row{2, 320, 240, GX_PERSPECTIVE}, Row{0, 128, 128, GX_ORTHOGRAPHIC}})
    {
        eProceduralTexture texture;
        texture.m_material = m_material;
        texture.m_nSizeMode = r.mode;
        texture.m_nSizeShift = 1;
        texture.m_nClearFlags = eProceduralParams::kClearColor;
        texture.Ref(m_dc);
        // Placed after Ref so that the recorded calls examined below come from GenerateTexture
        // alone.
        Mark();
        texture.GenerateTexture(m_dc, m_camera);
        ASSERT_NE(texture.m_pRenderTarget, nullptr) << r.mode;
        EXPECT_EQ(texture.m_pRenderTarget->m_nWidth, r.width) << r.mode;
        EXPECT_EQ(texture.m_pRenderTarget->m_nHeight, r.height) << r.mode;
        EXPECT_FALSE(texture.m_pRenderTarget->IsSelected()) << "unselected after drawing";
        const std::vector<GXCall> calls = Since(true);
        const GXCall* projection = Last(calls, kGXCallSetProjection);
        ASSERT_NE(projection, nullptr);
        EXPECT_EQ(projection->U(6), static_cast<uint64_t>(r.projection)) << r.mode;
        ASSERT_EQ(Count(calls, kGXCallDraw), 1) << r.mode;
        const GXCall* draw = Last(calls, kGXCallDraw);
        ASSERT_EQ(draw->U(2), 4u);
        GXVertex corner{};
        // Vertex 2 is the corner opposite the origin. The quad lies flat at y = 0.5 with x and z
        // spanning the target, so mode 2 expects (320, 0.5, 240) with texture coordinates (1, 1).
        ASSERT_TRUE(draw->ReadVertex(2, &corner));
        EXPECT_EQ(corner.pos[0], static_cast<float>(r.width));
        EXPECT_EQ(corner.pos[1], 0.5f);
        EXPECT_EQ(corner.pos[2], static_cast<float>(r.height));
        EXPECT_EQ(corner.tex[0][0], 1.0f);
        EXPECT_EQ(corner.tex[0][1], 1.0f);
        EXPECT_TRUE(texture.Unref());
        EXPECT_EQ(texture.m_pRenderTarget, nullptr) << "freed with the last release";
    }
}

// A kept target is drawn once, survives releases, is not shared by a copy
// and is freed once, by its owner's destruction.
TEST_F(ProceduralDrawTest, AKeptTargetIsDrawnOnceAndFreedOnceByItsOwner)
{
    // Held by pointer so that the test decides when the owner is destroyed and can count targets
    // on either side of it.
    auto texture = std::make_unique<eProceduralTexture>();
    texture->m_material = m_material;
    texture->m_bKeepTarget = true;
    Mark();
    Period(*texture, m_dc, m_camera);
    // The second period finds the target kept from the first and must not draw again.
    Period(*texture, m_dc, m_camera);
    EXPECT_EQ(Count(Since(true), kGXCallDraw), 1) << "two frames, one drawing";
    ASSERT_NE(texture->m_pRenderTarget, nullptr);
    EXPECT_EQ(UsedTargets(), 1);

    auto copy = std::make_unique<eProceduralTexture>();
    copy->AssignCopy(texture.get());
    EXPECT_EQ(copy->m_pRenderTarget, nullptr);
    EXPECT_TRUE(copy->m_bKeepTarget);
    EXPECT_EQ(copy->m_material.Get(), m_material);
    // The copy is destroyed while its source still holds the target. If AssignCopy had shared the
    // pointer, the count would drop to 0 here.
    copy.reset();
    EXPECT_EQ(UsedTargets(), 1) << "the copy frees nothing";
    texture.reset();
    EXPECT_EQ(UsedTargets(), 0);
}

// While its material does not resolve a texture keeps its target when it
// is released; the next drawing frees that target before it takes a new
// one, and deleting the texture frees what it still holds. Both kinds.
TEST_F(ProceduralDrawTest, ATargetKeptForAnUnresolvedMaterialIsFreedLater)
{
    // Generic so that the flat texture and the cube run through the same steps. It leaves the
    // texture holding a target on purpose; the caller's block then destroys the texture and checks
    // that the target went with it.
    const auto check = [&](auto& texture, const char* kind) {
        texture.m_material = m_material;
        texture.Ref(m_dc);
        texture.GenerateTexture(m_dc, m_camera);
        ASSERT_NE(texture.m_pRenderTarget, nullptr) << kind;
        // Only the handle is emptied. The material itself stays alive in m_objects, so the handle
        // can be set again for the next drawing.
        texture.m_material = cHandleT<eMaterial>(); // stops resolving
        texture.Unref();
        EXPECT_NE(texture.m_pRenderTarget, nullptr) << kind << ": kept while the material does not resolve";
        EXPECT_EQ(UsedTargets(), 1) << kind;

        texture.m_material = m_material;
        texture.Ref(m_dc);
        texture.GenerateTexture(m_dc, m_camera);
        // If the drawing simply overwrote the held pointer, the old target would be lost and the
        // count would be 2.
        EXPECT_EQ(UsedTargets(), 1) << kind << ": the held target is freed before a new one is taken";
        texture.Unref();
        EXPECT_EQ(UsedTargets(), 0) << kind;

        // Repeats the release without a material, so that the destructor has a target left to
        // free.
        texture.Ref(m_dc);
        texture.GenerateTexture(m_dc, m_camera);
        texture.m_material = cHandleT<eMaterial>();
        texture.Unref();
        EXPECT_EQ(UsedTargets(), 1) << kind;
    };
    {
        eProceduralTexture texture;
        check(texture, "2-D");
    }
    EXPECT_EQ(UsedTargets(), 0) << "2-D: freed with the texture";
    {
        eProceduralCube cube;
        // Only the width is set, since a cube uses it for both sides.
        cube.m_nWidth = 16;
        check(cube, "cube");
    }
    EXPECT_EQ(UsedTargets(), 0) << "cube: freed with the texture";
}

// Faces 5 down to 0 each get their quad; back faces are flipped while the
// cube draws and restored after.
TEST_F(ProceduralDrawTest, ACubeDrawsItsSixFacesLastFirstWithCullingFlipped)
{
    eProceduralCube cube;
    cube.m_material = m_material;
    cube.m_nWidth = 16;
    cube.Ref(m_dc);
    Mark();
    cube.GenerateTexture(m_dc, m_camera);
    ASSERT_NE(cube.m_pRenderTarget, nullptr);
    EXPECT_EQ(cube.m_pRenderTarget->m_type, kCube);
    EXPECT_FALSE(m_dc.m_bFlipBFC);
    // The list below stores pointers into this vector, so it must stay alive and unchanged while
    // they are in use.
    const std::vector<GXCall> calls = Since(true);
    std::vector<const GXCall*> draws;
    for (const GXCall& c : calls)
        if (c.id == kGXCallDraw)
            draws.push_back(&c);
    ASSERT_EQ(draws.size(), 6u);
    GXVertex first{};
    GXVertex last{};
    // Vertex 0 of the first and last quads is enough to tell the order: z is -1 on the face drawn
    // first, and x is 1 on the one drawn last.
    ASSERT_TRUE(draws.front()->ReadVertex(0, &first));
    ASSERT_TRUE(draws.back()->ReadVertex(0, &last));
    EXPECT_EQ(first.pos[2], -1.0f) << "face 5 (-Z) first";
    EXPECT_EQ(last.pos[0], 1.0f) << "face 0 (+X) last";
    EXPECT_EQ(last.pos[2], 1.0f);
    cube.Unref();
    EXPECT_EQ(cube.m_pRenderTarget, nullptr);
}

// On the console no target is made: nothing is drawn and the default
// texture is bound; the instance-output mode draws into the renderer's
// output and never frees it.
TEST_F(ProceduralDrawTest, OnTheConsoleOnlyTheInstanceOutputIsDrawnInto)
{
    // Overrides the value from SetUp, so no target can be made for this texture.
    eRenderSurface::s_bHostSurfaces = false;
    eProceduralTexture texture;
    texture.m_material = m_material;
    Mark();
    Period(texture, m_dc, m_camera);
    EXPECT_EQ(Count(Since(true), kGXCallDraw), 0);
    texture.Apply(m_dc, 0);

    // A plain local standing in for the renderer's output. It is declared after the texture and so
    // destroyed before it, which means the texture must have let go of it by then.
    eRenderTarget output;
    output.m_nWidth = 64;
    output.m_nHeight = 32;
    eInstanceTexture::s_pInstanceOutput = &output;
    texture.m_nSizeMode = eProceduralTexture::kSizeInstanceOutput;
    // Keeping is switched on to show that it does not apply to a borrowed target: the last release
    // still drops the pointer.
    texture.m_bKeepTarget = true;
    texture.Ref(m_dc);
    Mark();
    texture.GenerateTexture(m_dc, m_camera);
    EXPECT_EQ(texture.m_pRenderTarget, &output);
    EXPECT_EQ(Count(Since(true), kGXCallDraw), 1);
    texture.Unref();
    EXPECT_EQ(texture.m_pRenderTarget, nullptr) << "forgotten, not freed";
    // The static points at a local of this test and must be cleared before that local goes out of
    // scope.
    eInstanceTexture::s_pInstanceOutput = nullptr;
}
} // namespace eProducedTextureTestNs
