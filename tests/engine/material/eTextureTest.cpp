// Textures: reference counting, generation on demand, the stored blocks of
// texture maps, cube maps and instance textures, mip-level names and the
// source files a texture needs.
#include "engine/material/eCubeMap.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eTextureMap.h"

#include "core/cFilename.h"
#include "core/cLanguage.h"
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTarget.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eTextureTestNs
{
// Follows the stored blocks in these tests. Reading it back shows that the file stands just behind
// the block, after a refused read as well as a good one.
constexpr uint32_t kMarker = 0x600DF00D;

// A produced texture that counts what it is asked to make and free.
class CountingTexture : public eTexture2D
{
public:
    // Has no name and makes no real contents; the two counters are all that FreeTexture and
    // AllocTexture change, so a test sees exactly how often the base class calls them.
    explicit CountingTexture(uint8_t flags) : eTexture2D(nullptr, flags) {}
    void GetSizeFormat(eDrawContext&, int*, int*, eRenderSurface::eFormat*, eRenderSurface::eFormat*) const override {}
    void Apply(eDrawContext&, int) const override {}
    void FreeTexture() override { ++frees; }
    void AllocTexture(eDrawContext&, const eCamera&) override { ++allocs; }
    int frees = 0;
    int allocs = 0;
};

class TextureTest : public ObjectFileFixture
{
protected:
    // The frame counter is static and outlives the test, so it is put back here, where it also
    // runs after a failed assertion has ended the test early.
    void TearDown() override { eVideo::s_nCurFrame = 1; }

    cDynamicMemPool m_pool{"textures", 64 * 1024, 0};
    eDrawContext m_dc;
    eCamera m_camera;
};

TEST_F(TextureTest, ReferencesAreCountedAndTheLastOneFreesOnce)
{
    // Generated and view requested are set from the start to show that the last release clears
    // them and leaves the procedural flag alone.
    CountingTexture texture(eTexture::kFlagProcedural | eTexture::kFlagGenerated | eTexture::kFlagViewRequested);
    eVideo::s_nCurFrame = 0x10005;
    EXPECT_TRUE(texture.Ref(m_dc));
    EXPECT_EQ(texture.m_nRefFrame, 5) << "the frame's low 16 bits";
    eVideo::s_nCurFrame = 0x10007;
    // Only the first reference returns true and notes the frame: in frame 0x10007 the number stays
    // 5.
    EXPECT_FALSE(texture.Ref(m_dc));
    EXPECT_EQ(texture.m_nRefFrame, 5);
    EXPECT_FALSE(texture.Unref());
    EXPECT_EQ(texture.frees, 0);
    eVideo::s_nCurFrame = 0x10009;
    // The count goes from 1 to 0, so this call frees the contents. The frame noted is one less
    // than the low 16 bits of the current one: 0x10009 gives 9, and 8 is stored.
    EXPECT_TRUE(texture.Unref());
    EXPECT_EQ(texture.frees, 1);
    EXPECT_EQ(texture.m_nRefFrame, 8);
    EXPECT_EQ(texture.m_nTextureFlags, eTexture::kFlagProcedural) << "generated and view requested cleared";

    // An unpaired release changes nothing.
    EXPECT_TRUE(texture.Unref());
    // The count stops at 0. If it went to -1, the next Ref would no longer be the first one and
    // would return false.
    EXPECT_EQ(texture.m_nRefCount, 0);
    EXPECT_EQ(texture.frees, 1);
    EXPECT_TRUE(texture.Ref(m_dc)) << "still the first reference";
}

TEST_F(TextureTest, GenerationFollowsThePrimaryCullOnlyWithThePerViewFlag)
{
    // Only the addresses of these two matter: the texture keeps the current one as its stamp and
    // compares it with the next.
    eDrawContext::ePrimaryCull first;
    eDrawContext::ePrimaryCull second;
    for (bool perView : {false, true})
    {
        CountingTexture texture(eTexture::kFlagProcedural | (perView ? eTexture::kFlagPerView : 0));
        m_dc.SetCurPrimaryCull(&first);
        texture.GenerateTexture(m_dc, m_camera);
        // The same cull a second time: the stamp already matches, so nothing is made, with or
        // without the flag.
        texture.GenerateTexture(m_dc, m_camera);
        EXPECT_EQ(texture.allocs, 1) << perView;
        EXPECT_EQ(texture.m_pGenerationStamp, &first);
        m_dc.SetCurPrimaryCull(&second);
        texture.GenerateTexture(m_dc, m_camera);
        // With the per-view flag a new cull frees the old contents and makes new ones, so allocs
        // is 2 and frees 1. Without it the first contents and the first stamp stay.
        EXPECT_EQ(texture.allocs, perView ? 2 : 1) << perView;
        EXPECT_EQ(texture.frees, perView ? 1 : 0) << perView;
        EXPECT_EQ(texture.m_pGenerationStamp, perView ? &second : &first);
        // Releasing the contents lets the next view generate again.
        texture.Ref(m_dc);
        texture.Unref();
        // Dropping the last reference clears the stamp. Without that the next call would take the
        // freed contents for current, as the cull has not changed.
        EXPECT_EQ(texture.m_pGenerationStamp, nullptr);
        texture.GenerateTexture(m_dc, m_camera);
        EXPECT_EQ(texture.allocs, perView ? 3 : 2) << perView;
    }
    // The two culls are locals of this test, while the draw context belongs to the fixture and
    // would keep a pointer to one of them.
    m_dc.SetCurPrimaryCull(nullptr);
}

TEST_F(TextureTest, TextureMapBlocksOfEveryVersion)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        uint32_t kind;
        bool mipMapped;
        bool ok;
        uint32_t expectedKind;
        bool expectedMipMapped;
        int names;
    };
    // Version 4 turns kind 3 into 1 and reads as mip-mapped whatever was stored; from version 5 on
    // both are taken as they are. The names arrive with version 6 and the extra flag with version
    // 7. Versions 3 and 8 are refused, and the expected values in those rows are not compared.
    const Case cases[] = {
        {"version 4, kind 3 not mip-mapped", 4, 3, false, true, 1, true, 0},
        {"version 4, kind 2", 4, 2, false, true, 2, true, 0},
        {"version 5, kind 3", 5, 3, false, true, 3, false, 0},
        {"version 6 with names", 6, 0, true, true, 0, true, 2},
        {"version 7", 7, 5, true, true, 5, true, 2},
        {"version 3", 3, 0, true, false, 0, true, 0},
        {"version 8", 8, 0, true, false, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        StoredTextureMap stored;
        stored.version = c.version;
        stored.kind = c.kind;
        stored.mipMapped = c.mipMapped;
        // Set for every version, so that a version below 7 which picked it up would fail the check
        // on m_bExtraMapFlag.
        stored.extra = true;
        stored.texture = {"brick", 0, 2, 0, 256, 64};
        stored.customMips = true;
        // The second name is empty and still counts as an entry, hence the 2 in the table.
        stored.mipNames = {"brick_1", ""};
        stored.image.hasImage = false;
        ObjectFileWriter w;
        WriteTextureMapBlock(w, stored).U32(kMarker);
        auto* map = new (&m_pool) eTextureMap(nullptr);
        auto file = Open(w);
        EXPECT_EQ(map->Read(*file, &m_pool), c.ok) << c.name;
        // Checked for the refused versions too: the file must be usable after a failed read.
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(map->m_nStorageKind, c.expectedKind) << c.name;
            EXPECT_EQ(map->m_bMipMapped, c.expectedMipMapped) << c.name;
            EXPECT_EQ(map->m_bExtraMapFlag, c.version == 7) << c.name;
            EXPECT_EQ(map->m_mipLevelNames.GetSize(), c.names) << c.name;
            EXPECT_EQ(map->m_eWrapMode, eTexture::kWrapClampURepeatV) << c.name;
            EXPECT_EQ(map->m_eFilterMode, eTexture::kFilterNearest) << c.name;
            EXPECT_EQ(map->m_nWidth, 256) << c.name;
            EXPECT_STREQ(map->GetName(), "brick") << c.name;
            EXPECT_EQ(map->m_pPlatformData, nullptr) << c.name << ": no image";
        }
        delete map;
    }

    // A broken intermediate block fails the read and leaves the file after
    // the map's block.
    ObjectFileWriter w;
    // The outer block carries version 7, which the table above accepts, so the refusal has to come
    // from what is inside it.
    w.BeginBlock(7).BeginBlock(2);
    WriteTextureBlock(w, StoredTexture{});
    w.EndBlock().U32(0).EndBlock().U32(kMarker);
    eTextureMap map;
    auto file = Open(w);
    EXPECT_FALSE(map.Read(*file, &m_pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
}

TEST_F(TextureTest, MipLevelNamesFollowTheSizeOfANamedMipMappedMap)
{
    struct Case
    {
        const char* name;
        uint16_t width, height;
        bool named, mipMapped, custom;
        int names;
        bool customAfter;
    };
    // One name is kept for each halving of the larger side until it reaches 2: 256 goes through
    // 128, 64, 32, 16, 8, 4 and 2, which makes 7, and 512 makes 8. A 2 x 2 map has no such level,
    // yet its custom flag stays set. The last three rows each lack one condition and lose both the
    // names and the flag.
    const Case cases[] = {
        {"256 x 64", 256, 64, true, true, true, 7, true},
        {"64 x 512", 64, 512, true, true, true, 8, true},
        {"4 x 4", 4, 4, true, true, true, 1, true},
        {"2 x 2", 2, 2, true, true, true, 0, true},
        {"not mip-mapped", 256, 64, true, false, true, 0, false},
        {"no name", 256, 64, false, true, true, 0, false},
        {"no custom levels", 256, 64, true, true, false, 0, false},
    };
    for (const Case& c : cases)
    {
        auto* map = new (&m_pool) eTextureMap(nullptr);
        // The list starts with two entries, so the cases cover growing it, shrinking it and
        // emptying it.
        map->m_mipLevelNames.SetSize(2);
        map->m_mipLevelNames[0].Set("kept");
        if (c.named)
            map->SetName("brick");
        map->m_nWidth = c.width;
        map->m_nHeight = c.height;
        map->m_bMipMapped = c.mipMapped;
        map->m_bCustomMipLevels = c.custom;
        map->Reset(&m_pool, false);
        // An assertion, because the lines below index the list and must not run when its size is
        // wrong.
        ASSERT_EQ(map->m_mipLevelNames.GetSize(), c.names) << c.name;
        EXPECT_EQ(map->m_bCustomMipLevels, c.customAfter) << c.name;
        if (c.names > 0)
        {
            EXPECT_STREQ(map->m_mipLevelNames[0].Get(), "kept") << c.name;
        }
        // Entry 2 did not exist before Reset, so it has to be a new, empty name.
        if (c.names > 2)
        {
            EXPECT_TRUE(map->m_mipLevelNames[2].IsEmpty()) << c.name;
        }
        delete map;
    }
}

TEST_F(TextureTest, SourceFilesAreNamedUnderTheFoldersTheFlagsAsk)
{
    // Serves as the extension and, with an s added, as the folder. Taking it from the
    // configuration keeps the expected paths right when the format changes.
    const std::string f = eConfigBase::GetImageFileFormatName();
    const std::string language = cLanguage::GetLanguageShortName(cLanguage::s_textLanguage);
    struct Case
    {
        unsigned flags;
        std::string folder;
    };
    // With both flags the language folder comes first and the platform folder lies inside it.
    const Case cases[] = {
        {0, f + "s/"},
        {eTexture::kObjectFlagLocalizedSource, f + "s/" + language + "/"},
        {eTexture::kObjectFlagPlatformSource, f + "s/wii/"},
        {eTexture::kObjectFlagLocalizedSource | eTexture::kObjectFlagPlatformSource, f + "s/" + language + "/wii/"},
    };
    for (const Case& c : cases)
    {
        auto* map = new (&m_pool) eTextureMap(nullptr);
        map->SetName("brick");
        map->AddFlags(c.flags);
        // Entry 1 stays empty and is skipped, so the files are the map's own and those of entries
        // 0 and 2.
        map->m_mipLevelNames.SetSize(3);
        map->m_mipLevelNames[0].Set("brick_1");
        map->m_mipLevelNames[2].Set("brick_3");
        cVector<cFilename> files;
        map->GetExternalDependencies(files);
        ASSERT_EQ(files.GetSize(), 3) << c.flags;
        EXPECT_EQ(std::string(files[0]->Get()), c.folder + "brick." + f);
        EXPECT_EQ(std::string(files[1]->Get()), c.folder + "brick_1." + f);
        EXPECT_EQ(std::string(files[2]->Get()), c.folder + "brick_3." + f);

        // A cube map follows the same folder flags but needs only the one file of its own name.
        auto* cube = new (&m_pool) eCubeMap(nullptr);
        cube->SetName("sky");
        cube->AddFlags(c.flags);
        cVector<cFilename> cubeFiles;
        cube->GetExternalDependencies(cubeFiles);
        ASSERT_EQ(cubeFiles.GetSize(), 1);
        EXPECT_EQ(std::string(cubeFiles[0]->Get()), c.folder + "sky." + f);
        delete cube;
        delete map;
    }
    // Without a name nothing is needed, mip-level names or not.
    eTextureMap unnamed;
    unnamed.m_mipLevelNames.SetSize(1);
    unnamed.m_mipLevelNames[0].Set("brick_1");
    cVector<cFilename> files;
    unnamed.GetExternalDependencies(files);
    EXPECT_EQ(files.GetSize(), 0);
}

TEST_F(TextureTest, CubeMapsAreSquareAndInstanceTexturesReportTheirTarget)
{
    ObjectFileWriter w;
    WriteCubeMapBlock(w, {"sky", 0, 1, 1, 64, 32}).U32(kMarker);
    auto* cube = new (&m_pool) eCubeMap(nullptr);
    auto file = Open(w);
    ASSERT_TRUE(cube->Read(*file, &m_pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    int width = 0;
    int height = 0;
    eRenderSurface::eFormat colour = eRenderSurface::kFormatNone;
    // Both formats start with the opposite of what is expected, so each has to be written,
    // including the depth that is reported as none.
    eRenderSurface::eFormat depth = eRenderSurface::kFormatDepth;
    cube->GetSizeFormat(m_dc, &width, &height, &colour, &depth);
    EXPECT_EQ(width, 64);
    // The block stores 64 x 32; the cube map reports its width for both sides.
    EXPECT_EQ(height, 64);
    EXPECT_EQ(colour, eRenderSurface::kFormatColor);
    EXPECT_EQ(depth, eRenderSurface::kFormatNone);
    // Each of the four results may be left out by passing null.
    cube->GetSizeFormat(m_dc, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(cube->m_nStorageKind, 2u);
    delete cube;

    eRenderSurface colourSurface;
    colourSurface.m_format = eRenderSurface::kFormatColor;
    eRenderSurface depthSurface;
    depthSurface.m_format = eRenderSurface::kFormatDepth;
    eRenderTarget input;
    input.m_nWidth = 320;
    input.m_nHeight = 240;
    // The input has only a colour surface and the output only a depth one, so every row can tell
    // which target it was answered from.
    input.m_pSurfaces[0] = &colourSurface;
    eRenderTarget output;
    output.m_nWidth = 640;
    output.m_nHeight = 480;
    output.m_pSurfaces[eRenderTarget::kDepthSlot] = &depthSurface;
    eInstanceTexture::s_pInstanceInput = &input;
    eInstanceTexture::s_pInstanceOutput = &output;
    struct Case
    {
        uint32_t source;
        int width, height;
        eRenderSurface::eFormat colour, depth;
    };
    // Source 0 reads the input target and 1 the output. Source 2 names neither and must write
    // zeros and empty formats over what the row before left in the variables.
    const Case cases[] = {
        {0, 320, 240, eRenderSurface::kFormatColor, eRenderSurface::kFormatNone},
        {1, 640, 480, eRenderSurface::kFormatNone, eRenderSurface::kFormatDepth},
        {2, 0, 0, eRenderSurface::kFormatNone, eRenderSurface::kFormatNone},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter tw;
        WriteInstanceTextureBlock(tw, {"scene", 0, 0, 0, 16, 16}, c.source);
        eInstanceTexture texture;
        // The opened file is a temporary that lives to the end of this statement, which is long
        // enough for the read.
        ASSERT_TRUE(texture.Read(*Open(tw), &m_pool));
        EXPECT_TRUE(texture.IsProcedural());
        texture.GetSizeFormat(m_dc, &width, &height, &colour, &depth);
        EXPECT_EQ(width, c.width) << c.source;
        EXPECT_EQ(height, c.height) << c.source;
        EXPECT_EQ(colour, c.colour) << c.source;
        EXPECT_EQ(depth, c.depth) << c.source;
        texture.Apply(m_dc, 0);
    }
    // The static pointers refer to locals of this test and must not outlast them. Clearing them
    // also sets up the last case, where no target has been published.
    eInstanceTexture::s_pInstanceInput = nullptr;
    eInstanceTexture::s_pInstanceOutput = nullptr;
    eInstanceTexture unpublished;
    unpublished.GetSizeFormat(m_dc, &width, &height, nullptr, nullptr);
    EXPECT_EQ(width, 0);
    unpublished.Apply(m_dc, 1);
}

TEST_F(TextureTest, ACopyTakesTheTextureFieldsButNotTheImage)
{
    // Serves only as an address for the generation stamp.
    eDrawContext::ePrimaryCull view;
    auto* source = new (&m_pool) eTextureMap(nullptr);
    source->m_nStorageKind = 3;
    source->m_eWrapMode = eTexture::kWrapRepeat;
    source->m_nWidth = 128;
    source->m_nHeight = 32;
    source->m_nRefCount = 2;
    source->m_nRefFrame = 9;
    source->m_pGenerationStamp = &view;
    source->m_bMipMapped = false;
    source->m_bCustomMipLevels = true;
    source->m_bExtraMapFlag = true;
    source->m_mipLevelNames.SetSize(2);
    auto* copy = new (&m_pool) eTextureMap(nullptr);
    copy->AssignCopy(source);
    // The storage kind and the mip-level names stay at their defaults although the source has 3
    // and two entries, while the custom-level flag does come over. So a copy can have the flag set
    // with no names in its list.
    EXPECT_EQ(copy->m_nStorageKind, 0u);
    EXPECT_EQ(copy->m_eWrapMode, eTexture::kWrapRepeat);
    EXPECT_EQ(copy->m_nWidth, 128);
    EXPECT_EQ(copy->m_nHeight, 32);
    // The reference count, its frame and the stamp are copied as plain fields, so the copy starts
    // with two references that nobody took on it.
    EXPECT_EQ(copy->m_nRefCount, 2);
    EXPECT_EQ(copy->m_nRefFrame, 9);
    EXPECT_EQ(copy->m_pGenerationStamp, &view);
    EXPECT_FALSE(copy->m_bMipMapped);
    EXPECT_TRUE(copy->m_bCustomMipLevels);
    EXPECT_TRUE(copy->m_bExtraMapFlag);
    EXPECT_EQ(copy->m_mipLevelNames.GetSize(), 0);
    delete copy;
    delete source;
}
} // namespace eTextureTestNs
