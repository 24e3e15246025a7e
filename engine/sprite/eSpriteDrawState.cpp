/*
 * Prepares a draw context for drawing flat quads with one material pass, and picks the material
 * layer for it. The constructor builds the state, writes the per-draw values into the shared
 * context and then applies both.
 */
#include "engine/sprite/eSpriteDrawState.h"

#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "math/mOCS.h"

eSpriteDrawState::eSpriteDrawState(eDrawContext& dc, const eCamera* camera, const eMaterial& material,
                                   const eMaterialTemplate* materialTemplate, int pass, const eMaterialLayer* layer,
                                   const mOCS& frame, float opacity, eColor color)
    : m_state(dc, camera, &material, materialTemplate, pass, 0, 0, material.GetPixelFormat(), layer,
              eDrawContext::kChangeAll, 0)
{
    dc.EnableAlphaBlend(true);
    dc.m_localToWorldFrame = frame;
    for (mVec4& v : dc.m_fixedPointInvScale)
        v = mVec4(1.0f, 1.0f, 1.0f, 0.0f);
    dc.m_opacity = mVec4(opacity, opacity, opacity, opacity);
    dc.m_packedColor = color;
    // Comes last, so that the blend mode, frame, opacity and colour set above are in place when
    // the state is applied.
    dc.Apply(m_state);
}

const eMaterialLayer* eSpriteDrawState::SpriteLayer(const eDrawContext& dc, const eMaterial& material)
{
    // Zero means no override. A handle that resolves to nothing or to another type falls through
    // to the material's layer.
    if (dc.GetSpriteLayerOverride() != 0)
    {
        const cObject* o = cHandle::FromValue(dc.GetSpriteLayerOverride()).Get();
        if (o && o->IsA(eMaterialLayer::Type()))
            return static_cast<const eMaterialLayer*>(o);
    }
    return material.m_layer.Get();
}
