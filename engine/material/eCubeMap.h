#pragma once
// A cube image stored on disc; its height always equals its width.
#include "engine/material/eTextureCube.h"

#include <cstdint>

class eCubeMap : public eTextureCube
{
    C_REFLECTED_CLASS(eCubeMap, eTextureCube)
public:
    explicit eCubeMap(cBase* owner = nullptr) : eTextureCube(owner) {}
    ~eCubeMap() override;

    // Version 1 only: the cube block (the height then becomes the width),
    // the storage kind, mip-mapped, then the console block. Another version,
    // or a block too short for its fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, every texture field and mip-mapped.
    void AssignCopy(const cBase* source) override;
    // The source image; none without a name.
    void GetExternalDependencies(cVector<cFilename>& out) const override;

    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    // Console half: nothing is bound.
    void Apply(eDrawContext& dc, int stage) const override;

    // Console half: cube maps keep no console data.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree() {}
    void CreateData() {}

    uint32_t m_nStorageKind = 0;
    bool m_bMipMapped = true;
};
