#pragma once
// The view through a camera rendered into a target of the texture's own.
// The first reference in a frame adds that view to the draw context as a
// further primary cull, drawn before the view that samples the texture;
// the last release frees the target.
#include "engine/material/eTexture2D.h"

class eOffscreenTexture : public eTexture2D
{
    C_REFLECTED_CLASS(eOffscreenTexture, eTexture2D)
public:
    explicit eOffscreenTexture(cBase* owner = nullptr);
    ~eOffscreenTexture() override;

    // Version 1 only: the 2-D texture block.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the texture fields and the camera. The copy holds no
    // target: the source's stays the source's to free.
    void AssignCopy(const cBase* source) override;

    // The texture's size limited by the video buffer's; colour and depth.
    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    // The target, or the default texture without one, while it is being
    // drawn into, or while it is the draw context's current target.
    void Apply(eDrawContext& dc, int stage) const override;
    void FreeTexture() override;
    // The view is drawn by the draw context, not here.
    void AllocTexture(eDrawContext&, const eCamera&) override {}
    // The first reference adds the view (except inside environment-map
    // captures, without a camera or without a target).
    bool Ref(eDrawContext& dc) override;

    // Set by the game when a viewport renders into the texture.
    const eCamera* m_pViewCamera = nullptr;
    eRenderTarget* m_pRenderTarget = nullptr;
};
