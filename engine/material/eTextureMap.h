#pragma once
// A two-dimensional image stored on disc. Its storage kind says how the
// console half encodes and binds the image; the console half keeps the
// image and its prepared texture objects in a record of its own.
#include "core/cArray.h"
#include "core/cName.h"
#include "engine/material/eTexture2D.h"
#include "sdk/gx/GXTypes.h"

#include <cstdint>

class eTextureMap : public eTexture2D
{
    C_REFLECTED_CLASS(eTextureMap, eTexture2D)
public:
    // Storage kinds: 0-2 block-compressed (1 with a second image of the
    // same size), 3 32-bit colour, 4 and 5 8-bit intensity (5 binds as an
    // alpha mask).
    static constexpr uint32_t kStorageTwoImages = 1;
    static constexpr uint32_t kStorageRGBA8 = 3;
    static constexpr uint32_t kStorageAlphaMask = 5;
    static constexpr int kNewestVersion = 7;

    // The console record: the images in video memory and a texture object
    // for each (an image that is absent is null).
    struct ePlatformData
    {
        void* m_pImage[2] = {nullptr, nullptr};
        GXTexObj m_texObj[2] = {};
    };

    explicit eTextureMap(cBase* owner = nullptr) : eTexture2D(owner) {}
    ~eTextureMap() override;

    // Versions 4-7: the 2-D block, the storage kind, from version 7 the
    // extra flag, mip-mapped, from version 6 custom mip levels and the
    // mip-level names, then the console block. A version-4 map is always
    // mip-mapped, and its storage kind 3 is kind 1. Another version, or a
    // block too short for its fields, is skipped and the read fails; a
    // console block without a usable image leaves the map without one.
    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the mip-level names: one per level down to 4 texels when
    // the named map is mip-mapped with custom levels, none otherwise.
    void Reset(cMemPool* pool, bool flag) override;
    // The object part, every texture field and the three flags; not the
    // storage kind, the names or the image.
    void AssignCopy(const cBase* source) override;
    // The source image, then one per named mip level; none without a name.
    void GetExternalDependencies(cVector<cFilename>& out) const override;

    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    // Console half: binds the record's texture objects to the stage; without
    // a record nothing is bound.
    void Apply(eDrawContext& dc, int stage) const override;

    // Console half: the image block, freeing the record, and the record's
    // preparation after a change (nothing on this console).
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree();
    void CreateData() {}

    uint32_t m_nStorageKind = 0;
    bool m_bMipMapped = true;
    bool m_bCustomMipLevels = false;
    bool m_bExtraMapFlag = false;
    // One source-image name per mip level; an empty name means none.
    cArray<cName> m_mipLevelNames;
    // Made and freed by the console reader; null without image data.
    ePlatformData* m_pPlatformData = nullptr;
};
