/*
 * Changes how viewports are laid out and drawn, by one operation number. Layout and full screen go
 * to static gcViewport calls, the texture operations link the last viewport's camera to an
 * offscreen texture, and the remaining ones change a single viewport picked by the operand. An
 * unknown operation falls through and still answers 1.0.
 */
#include "game/action/gcDoViewportSetConfig.h"

#include "core/cSaturate.h"
#include "engine/material/eOffscreenTexture.h"
#include "game/ui/gcViewport.h"

C_REFLECTED_TYPE(gcDoViewportSetConfig, "Viewport Set Config", 0xA9, &gcDoViewportSetConfig::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoViewportSetConfig::s_members[] = {
    gcNodeField<&gcDoViewportSetConfig::m_nOperation>(),
    gcNodeField<&gcDoViewportSetConfig::m_nConfiguration>(),
    gcNodeField<&gcDoViewportSetConfig::m_texture>(),
    gcNodeField<&gcDoViewportSetConfig::m_viewport>(),
};
constinit const gcNodeDescription gcDoViewportSetConfig::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcDoViewportSetConfig, gcAction)

eOffscreenTexture* gcDoViewportSetConfig::GetTexture() const
{
    // The base class Get yields a plain cObject, so the type can be tested with IsA before the
    // cast; an object of another type becomes null.
    cObject* object = m_texture.cHandle::Get();
    return object && object->IsA(eOffscreenTexture::Type()) ? static_cast<eOffscreenTexture*>(object) : nullptr;
}

float gcDoViewportSetConfig::Evaluate() const
{
    switch (m_nOperation)
    {
    case kSetConfiguration:
        gcViewport::SetConfiguration(static_cast<gcViewport::gcConfig>(m_nConfiguration));
        break;
    case kFullscreenOn:
    case kFullscreenOff:
        gcViewport::SetFullscreen(m_nOperation == kFullscreenOn);
        break;
    case kShowInTexture:
    case kStopShowingInTexture:
    {
        gcViewport* fifth = gcViewport::Get(gcViewport::kNumViewports - 1);
        eOffscreenTexture* texture = GetTexture();
        // Showing needs a texture as well as the operation. Without one, kShowInTexture acts like
        // a stop and switches the viewport off.
        const bool show = m_nOperation == kShowInTexture && texture;
        if (fifth)
            fifth->SetEnabled(show);
        // The texture keeps a pointer to the viewport's draw camera, and it is set back to null on
        // stop or when there is no fifth viewport.
        if (texture)
            texture->m_pViewCamera = show && fifth ? &fifth->GetCamera().GetDrawCamera() : nullptr;
        break;
    }
    case kEnable3D:
    case kDisable3D:
    case kOrthographic:
    case kPerspective:
    {
        // The operand is truncated, so 2.8 picks viewport 2. Get answers null for a number with no
        // viewport, and the operation is then dropped.
        gcViewport* viewport = gcViewport::Get(cFloatToInt(m_viewport.Evaluate()));
        if (!viewport)
            break;
        // The four operations form two on/off pairs, so one comparison gives the value: kDisable3D
        // passes false to SetEnabled3D, and kPerspective passes false to turn the orthographic
        // projection off.
        if (m_nOperation == kEnable3D || m_nOperation == kDisable3D)
            viewport->SetEnabled3D(m_nOperation == kEnable3D);
        else
            viewport->GetCamera().EnableOrthoProjection(m_nOperation == kOrthographic);
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
