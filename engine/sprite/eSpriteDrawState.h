#pragma once
// The draw state that sprites, printed text and the mouse's drag box draw
// their vertex chunks with: the material's state for one pass, alpha
// blending on, the placement frame as local-to-world at unit scale, the
// opacity and a constant colour, applied when made and released when
// destroyed.
#include "engine/platform/wii/eColor.h"
#include "engine/render/eDrawContext.h"

class eCamera;
class eMaterial;
class eMaterialLayer;
class eMaterialTemplate;
struct mOCS;

class eSpriteDrawState
{
public:
    eSpriteDrawState(eDrawContext& dc, const eCamera* camera, const eMaterial& material,
                     const eMaterialTemplate* materialTemplate, int pass, const eMaterialLayer* layer,
                     const mOCS& frame, float opacity, eColor color);
    eSpriteDrawState(const eSpriteDrawState&) = delete;
    eSpriteDrawState& operator=(const eSpriteDrawState&) = delete;

    // The layer sprites draw with: the context's sprite layer override when
    // it names a live layer, else the material's own.
    static const eMaterialLayer* SpriteLayer(const eDrawContext& dc, const eMaterial& material);

private:
    eDrawContext::eState m_state;
};
