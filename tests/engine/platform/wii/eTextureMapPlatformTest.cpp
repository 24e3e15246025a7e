// The console image block of texture maps: what a usable image needs, the
// texture objects made from it, and binding them.
#include "engine/material/eTextureMap.h"

#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"

#include <gtest/gtest.h>

namespace eTextureMapPlatformTestNs
{
// Written straight after the block. Reading it back shows that the reader used up exactly the
// block, even when it dropped the image.
constexpr uint32_t kMarker = 0x600DF00D;
// A 64 x 64 block-compressed image: one level, and all seven.
constexpr int32_t kOneLevel = 2048;
// At half a byte per texel, 64 x 64 takes 2048 bytes, 32 x 32 takes 512 and 16 x 16 takes 128. The
// levels of 8, 4, 2 and 1 texels each fill a whole 32-byte tile, which makes 2816 in all.
constexpr int32_t kSevenLevels = 2048 + 512 + 128 + 32 * 4;

class TextureImageTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        // Images go to the video pool, which the reader finds through this value of m_pool.
        // Without it a map is read but gets no image.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }

    // A map read from a version-7 block with this image; the file must end
    // right after the block.
    eTextureMap* ReadMap(const StoredTextureMap& stored, bool expectImage, const char* what)
    {
        ObjectFileWriter w;
        WriteTextureMapBlock(w, stored).U32(kMarker);
        // The caller owns the map and must delete it before the pools go.
        auto* map = new (&m_pool) eTextureMap(nullptr);
        auto file = m_files.Open(w);
        // Read succeeds even for an image that is not usable; the only sign is that
        // m_pPlatformData stays null.
        EXPECT_TRUE(map->Read(*file, &m_pool)) << what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << what;
        EXPECT_EQ(map->m_pPlatformData != nullptr, expectImage) << what;
        return map;
    }

    // An empty TestBody makes the fixture usable as a member, just to open files.
    struct Files : ObjectFileFixture
    {
        void TestBody() override {}
        using ObjectFileFixture::Open;
    } m_files;
    cDynamicMemPool m_pool{"texture maps", 64 * 1024, 0};
    cDynamicMemPool m_video{"texture video", 256 * 1024, 0};
};

TEST_F(TextureImageTest, AnImageIsKeptOnlyWhenItsLevelsAreAllThere)
{
    struct Case
    {
        const char* name;
        StoredImage image;
        uint32_t kind;
        bool kept;
    };
    // The refusals sit at the edges. 64 x 64 has seven levels down to 1 x 1, so an eighth is
    // refused although its 32 bytes are present. Width 1025 comes with more than enough bytes, so
    // the width alone is at fault, while 1024 is still accepted. Kind 3 needs 4 bytes per texel,
    // 1024 for 16 x 16, and kind 1 needs the full size twice.
    const Case cases[] = {
        {"one level", {1, true, 64, 64, 1, kOneLevel}, 0, true},
        {"seven levels", {1, true, 64, 64, 7, kSevenLevels}, 0, true},
        {"seven levels, one byte short", {1, true, 64, 64, 7, kSevenLevels - 1}, 0, false},
        {"eight levels of 64 x 64", {1, true, 64, 64, 8, kSevenLevels + 32}, 0, false},
        {"no level", {1, true, 64, 64, 0, kOneLevel}, 0, false},
        {"width 0", {1, true, 0, 64, 1, kOneLevel}, 0, false},
        {"width 1025", {1, true, 1025, 8, 1, 0x10000}, 0, false},
        {"height 1024", {1, true, 8, 1024, 1, 8 * 1024 / 2}, 0, true},
        {"negative size", {1, true, 64, 64, 1, -4, 0}, 0, false},
        {"bytes beyond the block", {1, true, 64, 64, 1, kOneLevel, kOneLevel - 64}, 0, false},
        {"32-bit colour", {1, true, 16, 16, 1, 16 * 16 * 4}, 3, true},
        {"32-bit colour, sized as compressed", {1, true, 16, 16, 1, 16 * 16 / 2}, 3, false},
        {"two images of one level", {1, true, 64, 64, 1, 2 * kOneLevel}, 1, true},
        {"two images, half short", {1, true, 64, 64, 1, 2 * kOneLevel - 2}, 1, false},
        {"no image", {1, false}, 0, false},
        {"version 0", {0, true, 64, 64, 1, kOneLevel}, 0, false},
    };
    for (const Case& c : cases)
    {
        StoredTextureMap stored;
        // 32 x 16 is the size of no image in the table, so the map's size tells whether it came
        // from the image or from the texture.
        stored.texture.width = 32;
        stored.texture.height = 16;
        stored.kind = c.kind;
        stored.image = c.image;
        eTextureMap* map = ReadMap(stored, c.kept, c.name);
        // A kept image overrides the size stored with the texture; a dropped one leaves it as it
        // was.
        EXPECT_EQ(map->m_nWidth, c.kept ? c.image.width : 32) << c.name;
        EXPECT_EQ(map->m_nHeight, c.kept ? c.image.height : 16) << c.name;
        delete map;
    }

    // Without a video pool in the reading pool there is nowhere to put it.
    StoredTextureMap stored;
    ObjectFileWriter w;
    WriteTextureMapBlock(w, stored);
    // This pool is given no video pool value, unlike m_pool.
    cDynamicMemPool plain("no video", 16 * 1024, 0);
    auto* map = new (&plain) eTextureMap(nullptr);
    EXPECT_TRUE(map->Read(*m_files.Open(w), &plain));
    EXPECT_EQ(map->m_pPlatformData, nullptr);
    Mark();
    map->Apply(m_dc, 0);
    ExpectSince({}, "a map without an image binds nothing");
    delete map;
}

TEST_F(TextureImageTest, TwoImagesShareTheStoredSizeAndBindAsColourAndAlpha)
{
    StoredTextureMap stored;
    stored.kind = eTextureMap::kStorageTwoImages;
    stored.image = {1, true, 64, 64, 1, 2 * kOneLevel};
    eTextureMap* map = ReadMap(stored, true, "two images");
    // Refers into the map, so it must not be used once the map is deleted.
    const eTextureMap::ePlatformData& data = *map->m_pPlatformData;
    ASSERT_NE(data.m_pImage[0], nullptr);
    ASSERT_NE(data.m_pImage[1], nullptr);
    // The graphics chip takes texture data only at 32-byte aligned addresses, so the second image
    // has to be aligned as well as the first.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.m_pImage[0]) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.m_pImage[1]) % 32, 0u);
    // The stored bytes count up from 0: the second image starts at byte n.
    EXPECT_EQ(static_cast<const uint8_t*>(data.m_pImage[0])[5], 5);
    EXPECT_EQ(static_cast<const uint8_t*>(data.m_pImage[1])[5], (kOneLevel + 5) & 0xFF);
    for (const GXTexObj& obj : data.m_texObj)
    {
        EXPECT_EQ(obj.format, GX_TF_CMPR);
        EXPECT_EQ(obj.width, 64);
        EXPECT_EQ(obj.maxLod, 0.0f) << "one level";
    }

    Mark();
    map->Apply(m_dc, 0);
    std::vector<GXCall> calls = Since();
    ASSERT_EQ(Count(calls, kGXCallLoadTexObj), 2);
    // The colour image is loaded first and the alpha image last.
    EXPECT_EQ(calls[0].args[0], reinterpret_cast<uintptr_t>(data.m_pImage[0]));
    EXPECT_EQ(Last(calls, kGXCallLoadTexObj)->args[0], reinterpret_cast<uintptr_t>(data.m_pImage[1]));
    delete map;

    // An alpha mask binds its one image as the alpha texture only.
    stored.kind = eTextureMap::kStorageAlphaMask;
    // One byte per texel: 16 x 16 takes 256 bytes.
    stored.image = {1, true, 16, 16, 1, 16 * 16};
    map = ReadMap(stored, true, "alpha mask");
    EXPECT_EQ(map->m_pPlatformData->m_texObj[0].format, GX_TF_I8);
    EXPECT_EQ(map->m_pPlatformData->m_pImage[1], nullptr);
    Mark();
    map->Apply(m_dc, 0);
    calls = Since();
    ASSERT_EQ(Count(calls, kGXCallLoadTexObj), 1);
    EXPECT_EQ(calls[0].args[0], reinterpret_cast<uintptr_t>(map->m_pPlatformData->m_pImage[0]));
    delete map;
}

// The console records (a texture map's images, a material's fixed-function
// record) go back to their pools when the object is read again and when it
// is deleted.
TEST_F(TextureImageTest, ConsoleRecordsGoBackToTheirPools)
{
    // Taken before anything is read, for the final comparison after both objects are deleted.
    const unsigned poolBefore = m_pool.GetAllocator()->GetUsedSize();
    const unsigned videoBefore = m_video.GetAllocator()->GetUsedSize();

    StoredTextureMap stored;
    stored.kind = eTextureMap::kStorageTwoImages;
    stored.image = {1, true, 64, 64, 1, 2 * kOneLevel};
    ObjectFileWriter mapFile;
    WriteTextureMapBlock(mapFile, stored);
    auto* map = new (&m_pool) eTextureMap(nullptr);
    ASSERT_TRUE(map->Read(*m_files.Open(mapFile), &m_pool));
    ASSERT_NE(map->m_pPlatformData, nullptr);
    const unsigned videoRead = m_video.GetAllocator()->GetUsedSize();
    // Two images of 2048 bytes must have been taken from the video pool, plus whatever the
    // allocations add. Without this check the later comparisons would hold even if nothing had
    // been stored there.
    EXPECT_GT(videoRead, videoBefore + 2u * kOneLevel);
    // The same file goes into the same map again. If the first images were kept, the used size
    // would grow by another pair.
    ASSERT_TRUE(map->Read(*m_files.Open(mapFile), &m_pool));
    EXPECT_EQ(m_video.GetAllocator()->GetUsedSize(), videoRead) << "a second read frees the first images";

    ObjectFileWriter materialFile;
    WriteMaterialBlock(materialFile, 17, [](ObjectFileWriter& w) { w.U32(0); }, 0x30);
    auto* material = new (&m_pool) eMaterial(nullptr);
    ASSERT_TRUE(material->Read(*m_files.Open(materialFile), &m_pool));
    ASSERT_NE(material->m_pPlatformData, nullptr);
    // Measured with the map still alive, so only a change in the material's memory can move it.
    const unsigned poolRead = m_pool.GetAllocator()->GetUsedSize();
    ASSERT_TRUE(material->Read(*m_files.Open(materialFile), &m_pool));
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolRead) << "a second read frees the first record";

    // Both pools must return to their starting level, which covers the objects themselves as well
    // as their records.
    delete material;
    delete map;
    EXPECT_EQ(m_video.GetAllocator()->GetUsedSize(), videoBefore);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolBefore);
}

TEST_F(TextureImageTest, WrapAndFilterSettingsBecomeSamplerModes)
{
    struct Case
    {
        uint8_t wrap, filter;
        bool mipMapped;
        int32_t mips;
        uint8_t s, t, minFilter, magFilter;
    };
    // Wrap 0 repeats and 1 clamps both directions; 2 clamps only S and 3 only T. Filter 1 is
    // linear throughout. Filter 0 magnifies with the nearest texel, but with mip levels it still
    // blends texels inside a level and only picks the nearest level.
    const Case cases[] = {
        {0, 1, true, 7, GX_REPEAT, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR},
        {1, 0, true, 7, GX_CLAMP, GX_CLAMP, GX_LIN_MIP_NEAR, GX_NEAR},
        {2, 1, false, 1, GX_CLAMP, GX_REPEAT, GX_LINEAR, GX_LINEAR},
        {3, 0, false, 1, GX_REPEAT, GX_CLAMP, GX_NEAR, GX_NEAR},
    };
    for (const Case& c : cases)
    {
        StoredTextureMap stored;
        stored.texture.wrap = c.wrap;
        stored.texture.filter = c.filter;
        stored.mipMapped = c.mipMapped;
        // The stored size has to match the level count, or the image would be dropped and there
        // would be no texture object to look at.
        stored.image = {1, true, 64, 64, c.mips, c.mips == 7 ? kSevenLevels : kOneLevel};
        eTextureMap* map = ReadMap(stored, true, "wrap and filter");
        const GXTexObj& obj = map->m_pPlatformData->m_texObj[0];
        EXPECT_EQ(obj.wrapS, c.s) << int(c.wrap);
        EXPECT_EQ(obj.wrapT, c.t) << int(c.wrap);
        EXPECT_EQ(obj.minFilter, c.minFilter) << int(c.wrap);
        EXPECT_EQ(obj.magFilter, c.magFilter) << int(c.wrap);
        EXPECT_EQ(obj.mipmap, c.mipMapped) << int(c.wrap);
        EXPECT_EQ(obj.minLod, 0.0f);
        // Levels count from 0, so seven of them give a highest level of 6 and a single one gives
        // 0.
        EXPECT_EQ(obj.maxLod, static_cast<float>(c.mips - 1)) << int(c.wrap);
        delete map;
    }
}
} // namespace eTextureMapPlatformTestNs
