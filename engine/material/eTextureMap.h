#pragma once
// A two-dimensional image stored on disc. Its storage kind says how the
// console half encodes and binds the image; the console half keeps the
// image and its prepared texture objects in a record of its own.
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
    static constexpr uint32_t kStorageRGBA8 = 3;
    static constexpr uint32_t kStorageAlphaMask = 5;

    // The console record: the images in video memory and a texture object
    // for each (an image that is absent is null).
    struct ePlatformData
    {
        void* m_pImage[2] = {nullptr, nullptr};
        GXTexObj m_texObj[2] = {};
    };

    explicit eTextureMap(cBase* owner = nullptr) : eTexture2D(owner) {}
    ~eTextureMap() override;
    void AssignCopy(const cBase* source) override;

    // Console half: binds the record's texture objects to the stage; without
    // a record nothing is bound.
    void Apply(eDrawContext& dc, int stage) const override;

    uint32_t m_nStorageKind = 0;
    // Made and freed by the console reader; null without image data.
    ePlatformData* m_pPlatformData = nullptr;
};
