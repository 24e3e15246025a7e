#pragma once
// A planar reflection at half the size of the viewport being drawn,
// described by its plane. Nothing on this console produces its target, so
// it binds the default texture; the plane is kept and copied.
#include "engine/material/eTexture2D.h"
#include "math/mVec3.h"

class eReflectionTexture : public eTexture2D
{
    C_REFLECTED_CLASS(eReflectionTexture, eTexture2D)
public:
    explicit eReflectionTexture(cBase* owner = nullptr) : eTexture2D(owner, kFlagProcedural) {}
    ~eReflectionTexture() override;

    // Version 3 only: the 2-D texture block, the plane normal and distance.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the texture fields and the plane; the copy holds no
    // target.
    void AssignCopy(const cBase* source) override;

    // Half the draw context's main viewport, colour, no depth.
    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    void Apply(eDrawContext& dc, int stage) const override;
    void FreeTexture() override;
    void AllocTexture(eDrawContext&, const eCamera&) override {}

    mVec3 m_planeNormal{0.0f, 0.0f, 1.0f};
    float m_fPlaneDistance = 0.0f;
    eRenderTarget* m_pRenderTarget = nullptr;
};
