#pragma once
// A copy of the frame buffer the size of the viewport being drawn, made
// again for every view. The console half makes and releases it; this
// console makes none, so the texture binds the default texture.
#include "engine/material/eTexture2D.h"

class eFrameBufferTexture : public eTexture2D
{
    C_REFLECTED_CLASS(eFrameBufferTexture, eTexture2D)
public:
    explicit eFrameBufferTexture(cBase* owner = nullptr) : eTexture2D(owner, kFlagProcedural | kFlagPerView) {}
    ~eFrameBufferTexture() override;

    // Version 4 only: the 2-D texture block.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and the texture fields; the copy holds no target.
    void AssignCopy(const cBase* source) override;

    // The size of the draw context's main viewport, colour, no depth.
    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    void Apply(eDrawContext& dc, int stage) const override;
    // Console half: make and release the copy (nothing on this console).
    void FreeTexture() override;
    void AllocTexture(eDrawContext& dc, const eCamera& camera) override;

    eRenderTarget* m_pRenderTarget = nullptr;
};
