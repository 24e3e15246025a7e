#pragma once
// A cube whose six faces are drawn with a material, seen from the cube's
// centre (see eProceduralTexture for the shared fields and life cycle).
#include "engine/material/eProceduralTexture.h"
#include "engine/material/eTextureCube.h"

class eProceduralCube : public eTextureCube, public eProceduralParams
{
    C_REFLECTED_CLASS(eProceduralCube, eTextureCube)
public:
    // Size modes.
    static constexpr uint32_t kSizeOwn = 0;
    static constexpr uint32_t kSizeSource = 1;
    static constexpr uint32_t kSizeInstanceOutput = 2;
    static constexpr uint32_t kSizeSourceOwnFormats = 3;

    explicit eProceduralCube(cBase* owner = nullptr);
    ~eProceduralCube() override;

    // Versions 1 to 6; the cube is square (its height becomes its width).
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    void Apply(eDrawContext& dc, int stage) const override;
    void FreeTexture() override;
    // Draws the six faces, from 5 down to 0, with back faces flipped.
    void AllocTexture(eDrawContext& dc, const eCamera& camera) override;
};
