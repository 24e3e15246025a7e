// The console half of the texture map: the image block, the texture objects
// made from it, and binding them to a texture stage.
#include "engine/material/eTextureMap.h"

#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GX.h"
#include "sdk/os/OSCache.h"

namespace
{
constexpr uint32_t kMaxSize = 1024;
// Width, height, mip count and byte size.
constexpr unsigned kImageHeaderSize = 16;

GXTexFmt FormatOf(uint32_t storageKind)
{
    switch (storageKind)
    {
    case eTextureMap::kStorageRGBA8:
        return GX_TF_RGBA8;
    case 4:
    case eTextureMap::kStorageAlphaMask:
        return GX_TF_I8;
    default:
        return GX_TF_CMPR;
    }
}

// Wrap settings 0-3 as (s, t); another setting repeats.
void WrapOf(int setting, GXTexWrapMode* s, GXTexWrapMode* t)
{
    *s = setting == eTexture::kWrapClamp || setting == eTexture::kWrapClampURepeatV ? GX_CLAMP : GX_REPEAT;
    *t = setting == eTexture::kWrapClamp || setting == eTexture::kWrapRepeatUClampV ? GX_CLAMP : GX_REPEAT;
}

// Levels a w x h image can have: down to 1 x 1.
int MaxLevels(uint32_t w, uint32_t h)
{
    int levels = 1;
    for (uint32_t m = w > h ? w : h; m > 1; m >>= 1)
        ++levels;
    return levels;
}
} // namespace

bool eTextureMap::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
        return false;
    uint8_t hasImage = 0;
    const bool flagRead = block.Read(hasImage);
    if (!flagRead || !hasImage || block.GetRemaining() < kImageHeaderSize)
    {
        block.Skip();
        return flagRead && hasImage == 0;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t mipCount = 0;
    int32_t byteSize = 0;
    block.Read(width);
    block.Read(height);
    block.Read(mipCount);
    block.Read(byteSize);

    // The image is read by the sampler as it lies: every level the mip
    // count names must be there, and the bytes must be in the block.
    const int images = m_nStorageKind == kStorageTwoImages ? 2 : 1;
    const GXTexFmt format = FormatOf(m_nStorageKind);
    void* videoPool = nullptr;
    const bool valid = width >= 1 && width <= kMaxSize && height >= 1 && height <= kMaxSize && mipCount >= 1 &&
                       mipCount <= MaxLevels(width, height) && byteSize >= 0 &&
                       static_cast<unsigned>(byteSize) <= block.GetRemaining() &&
                       static_cast<uint32_t>(byteSize / images) >=
                           GXGetTexBufferSize(static_cast<uint16_t>(width), static_cast<uint16_t>(height), format,
                                              true, static_cast<uint8_t>(mipCount - 1)) &&
                       pool && pool->GetValue(eVideo::GetVideoPoolId(), &videoPool) && videoPool;
    if (!valid)
    {
        block.Skip();
        return false;
    }
    cMemPool* video = static_cast<cMemPool*>(videoPool);
    PlatformFree();
    m_nWidth = static_cast<uint16_t>(width);
    m_nHeight = static_cast<uint16_t>(height);
    ePlatformData* data = cPoolNew<ePlatformData>(video);
    if (!data)
    {
        block.Skip();
        return false;
    }
    m_pPlatformData = data;
    GXTexWrapMode wrapS;
    GXTexWrapMode wrapT;
    WrapOf(m_eWrapMode, &wrapS, &wrapT);
    const bool linear = m_eFilterMode == kFilterLinear;
    const GXTexFilter minFilter = m_bMipMapped ? (linear ? GX_LIN_MIP_LIN : GX_LIN_MIP_NEAR)
                                               : (linear ? GX_LINEAR : GX_NEAR);
    const GXTexFilter magFilter = linear ? GX_LINEAR : GX_NEAR;
    const uint32_t imageSize = static_cast<uint32_t>(byteSize / images);
    for (int i = 0; i < images; ++i)
    {
        auto* image = static_cast<uint8_t*>(video->GetAllocator()->Malloc(imageSize, 32, nullptr, -1));
        if (!image)
        {
            PlatformFree();
            block.Skip();
            return false;
        }
        data->m_pImage[i] = image;
        block.Read(static_cast<int>(imageSize), image);
        GXInitTexObj(&data->m_texObj[i], image, m_nWidth, m_nHeight, format, wrapS, wrapT, m_bMipMapped);
        GXInitTexObjLOD(&data->m_texObj[i], minFilter, magFilter, 0.0f, static_cast<float>(mipCount - 1), 0.0f, false,
                        false, GX_ANISO_1);
        DCStoreRangeNoSync(image, imageSize);
    }
    block.Skip();
    return true;
}

void eTextureMap::PlatformFree()
{
    ePlatformData* data = m_pPlatformData;
    if (!data)
        return;
    for (void* image : data->m_pImage)
        if (image)
            cMemPool::FreePtr(image);
    data->~ePlatformData();
    cMemPool::FreePtr(data);
    m_pPlatformData = nullptr;
}

void eTextureMap::Apply(eDrawContext&, int stage) const
{
    const ePlatformData* data = m_pPlatformData;
    if (!data)
        return;
    const GXTexObj* first = data->m_pImage[0] ? &data->m_texObj[0] : nullptr;
    const GXTexObj* second = data->m_pImage[1] ? &data->m_texObj[1] : nullptr;
    // An alpha mask multiplies the alpha only, reading its intensity through
    // the second swap table; 32-bit colour brings its own alpha.
    if (m_nStorageKind == kStorageAlphaMask)
        eVideoPlatform::SetTevStages(stage, nullptr, first, true, false);
    else
        eVideoPlatform::SetTevStages(stage, first, second, false, m_nStorageKind == kStorageRGBA8);
}
