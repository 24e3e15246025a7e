// The console half of the draw context: frame start and end, clearing, the
// viewport and scissor of the pipe, and applying cameras, materials and the
// object constants of a draw through the render-state cache.
#include "engine/render/eDrawContext.h"

#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "sdk/gx/GX.h"
#include "sdk/mtx/MTX.h"

// The pipe's viewport and scissor are set again from the remembered rectangles. Force is needed
// because a remembered rectangle equals the current one, and the setters would otherwise return
// without touching the pipe. A negative width selects the full screen.
bool eDrawContext::BeginFrame()
{
    if (eHomeButton::s_state != eHomeButton::kIconHidden)
        eHomeButton::Update();
    eVideoPlatform::BeginScene(*this);
    const eViewport viewport = m_curViewport;
    const eViewport scissor = m_curScissor;
    SetViewport(viewport.m_w < 0 ? nullptr : &viewport, true);
    SetScissor(scissor.m_w < 0 ? nullptr : &scissor, true);
    return true;
}

void eDrawContext::EndFrame()
{
    // Drawn before EndScene, so that the menu or icon still belongs to this frame.
    if (eHomeButton::s_state != eHomeButton::kIconHidden)
        eHomeButton::Draw();
    eVideoPlatform::EndScene(*this);
}

// Nothing is cleared at once: the colour is what the next clearing copy out of the frame buffer
// leaves behind. Depth is set to 0xFFFFFF, the largest 24-bit value, whatever the caller passes,
// and the other arguments are not used.
void eDrawContext::Clear(unsigned, unsigned colour, float, unsigned char, const eViewport*)
{
    const eColor c(colour);
    GXSetCopyClear(GXColor{c.R(), c.G(), c.B(), c.A()}, 0xFFFFFF);
}

// Null selects the full-screen rectangle. Without force, a rectangle equal to the remembered one
// is dropped, so m_curViewport has to match what the pipe holds.
void eDrawContext::SetViewport(const eViewport* viewport, bool force)
{
    const eViewport v = viewport ? *viewport : eVideo::GetFullscreenViewport();
    if (!force && v == m_curViewport)
        return;
    m_curViewport = v;
    GXSetViewport(static_cast<float>(v.m_x), static_cast<float>(v.m_y), static_cast<float>(v.m_w),
                  static_cast<float>(v.m_h), 0.0f, 1.0f);
}

// Works as SetViewport does, with its own remembered rectangle. The casts to unsigned need
// coordinates that are not negative.
void eDrawContext::SetScissor(const eViewport* viewport, bool force)
{
    const eViewport v = viewport ? *viewport : eVideo::GetFullscreenViewport();
    if (!force && v == m_curScissor)
        return;
    m_curScissor = v;
    GXSetScissor(static_cast<uint32_t>(v.m_x), static_cast<uint32_t>(v.m_y), static_cast<uint32_t>(v.m_w),
                 static_cast<uint32_t>(v.m_h));
}

// --- Applying draw state ------------------------------------------------------

namespace
{
// The console record of a material without one.
const eMaterial::ePlatformData kNoPlatformData;
// The render state of a draw without a template.
const eMaterialRenderState kDefaultRenderState;

// Falls back to one shared default record, so callers can read its fields without testing the
// material or its record for null.
const eMaterial::ePlatformData& PlatformData(const eMaterial* material)
{
    return material && material->m_pPlatformData ? *material->m_pPlatformData : kNoPlatformData;
}

// Depth functions 0-5: none, less, less or equal, greater, greater or
// equal, equal.
GXCompare DepthCompare(int32_t func)
{
    // The stored function is the index: 2 gives GX_LEQUAL, while -1 or 6 falls outside the table
    // and gives GX_ALWAYS.
    static constexpr GXCompare kCompare[] = {GX_ALWAYS, GX_LESS, GX_LEQUAL, GX_GREATER, GX_GEQUAL, GX_EQUAL};
    return func >= 0 && func < 6 ? kCompare[func] : GX_ALWAYS;
}

// Cull modes 0 and 1 cull one side each (front and back in the graphics
// library's terms), exchanged while drawing mirrored; anything else none.
GXCullMode CullMode(int32_t mode, bool mirrored)
{
    // Mirroring reverses the winding of triangles, so the side to cull has to change with it.
    if (mode == 0)
        return mirrored ? GX_CULL_BACK : GX_CULL_FRONT;
    if (mode == 1)
        return mirrored ? GX_CULL_FRONT : GX_CULL_BACK;
    return GX_CULL_NONE;
}

} // namespace

// Loads the camera's projection into the pipe and leaves its view matrix and fog settings in
// s_rstate. ApplyMaterialStatePlatform relies on the fog flags set here, so a camera has to be
// applied before the materials drawn with it.
void eDrawContext::ApplyCamera(const eCamera& camera)
{
    eVideoPlatform::eRenderState& s = eVideoPlatform::s_rstate;
    const mFrustum& frustum = camera.GetFrustum();
    float n = 0.0f, f = 0.0f, l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    Mtx44 projection;
    if (eCamera::IsOrtho(frustum))
    {
        frustum.GetOrtho(&n, &f, &l, &r, &t, &b);
        // The matrix builders take top, bottom, left, right, near, far, an order that differs from
        // the getter's above.
        C_MTXOrtho(projection, t, b, l, r, n, f);
        GXSetProjection(projection, GX_ORTHOGRAPHIC);
    }
    else
    {
        frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
        C_MTXFrustum(projection, t, b, l, r, n, f);
        GXSetProjection(projection, GX_PERSPECTIVE);
    }
    GXGetProjectionv(s.m_projection);

    // The refresh has to come before GetWorldToCamera, or an outdated matrix could be stored.
    if (camera.GetFlags() & eCamera::kFlagStale)
        camera.UpdateWorldToProj();
    s.m_worldToView = camera.GetWorldToCamera();
    // Start and end bound the fog itself, while m_fFogNear and m_fFogFar receive the camera's near
    // and far planes. SetFog is passed only a flag, so distances and colour are stored ahead of
    // it.
    s.m_fFogStart = camera.GetFogNear();
    s.m_fFogEnd = camera.GetFogFar();
    s.m_fFogNear = camera.GetNear();
    s.m_fFogFar = camera.GetFar();
    const eColor fog = camera.GetFogColor();
    s.m_fogColor = GXColor{fog.R(), fog.G(), fog.B(), fog.A()};
    s.m_bFogWanted = (camera.GetFlags() & eCamera::kFlagFog) != 0;
    eVideoPlatform::SetFog(s.m_bFogWanted);
    // Marked on either way: materials switch fog only while it is wanted.
    s.m_bFogOn = true;
}

// Sets the object's part of a draw: its transform, the material and ambient colours and, for an
// environment-mapped material, the texture matrix that turns normals into coordinates.
void eDrawContext::ApplyStatePlatform(const eCamera& camera, const eMaterial* material, const eMaterialTemplate*,
                                      unsigned, int pass, int, int, int)
{
    // One factor serves all three axes.
    const float scale = m_fixedPointInvScale[0].x;
    eVideoPlatform::SetLocalToWorld(m_localToWorldFrame, mVec3(scale, scale, scale));

    const eMaterial::ePlatformData& data = PlatformData(material);
    // An unlit material keeps its own colour under white ambient. Opacity, the packed colour and
    // the environment matrix below do not reach it.
    if (data.m_nFlags & eMaterial::ePlatformData::kFlagUnlit)
    {
        eVideoPlatform::SetMaterialColor(data.m_color);
        eVideoPlatform::SetAmbientColorVC(eColor(0xFFFFFFFFu));
        return;
    }
    eColor color = data.m_color;
    // Each step truncates: alpha 255 at opacity 0.5 becomes 127, and a packed alpha of 128 then
    // makes it 127 x 128 / 255 = 63.
    color.ModulateAlpha(m_opacity.x);
    color.Modulate(m_packedColor);
    if (pass == 0)
    {
        // Texture maps are stored at half intensity, an alpha mask excepted.
        const eTexture* texture = data.m_texture.Get();
        // The factor keeps alpha and takes a channel of 200 to 200 x 128 / 255 = 100. Later passes
        // skip this step.
        if (texture && texture->IsA(eTextureMap::Type()) &&
            static_cast<const eTextureMap*>(texture)->m_nStorageKind != eTextureMap::kStorageAlphaMask)
            color.Modulate(eColor(0xFF808080u));
    }
    eVideoPlatform::SetMaterialColor(color);
    eVideoPlatform::SetAmbientColorVC(data.m_ambientColor);
    if (!(data.m_nFlags & eMaterial::ePlatformData::kFlagEnvironmentMap))
        return;

    // The object's normals turned into camera space (x right, y forward,
    // z up), then s = 0.5 + 0.5 x and t = 0.5 - 0.5 z.
    mOCS worldToCamera;
    worldToCamera.Inverse(camera.GetCameraToWorld());
    mOCS localToCamera;
    localToCamera.Xform(m_localToWorldFrame, worldToCamera);
    // The origin is replaced by zero because normals are directions: only the rotation may act on
    // them.
    mMatrix4 rotation(mOCS(mVec3(0.0f, 0.0f, 0.0f), localToCamera.basis));
    mMatrix4 toTexture;
    toTexture.MakeIdentity();
    // Each row holds what one input axis adds to s and t, and the last row holds the offsets. A
    // normal pointing right, (1, 0, 0), gives (1, 0.5); one pointing up, (0, 0, 1), gives (0.5,
    // 0); y adds nothing.
    toTexture[0].Set(0.5f, 0.0f, 0.0f, 0.0f);
    toTexture[1].Set(0.0f, 0.0f, 0.0f, 0.0f);
    toTexture[2].Set(0.0f, -0.5f, 0.0f, 0.0f);
    toTexture[3].Set(0.5f, 0.5f, 0.0f, 1.0f);
    mMatrix4 environment;
    environment.Xform(rotation, toTexture);
    // ApplyMaterialStatePlatform selects this same matrix slot, with the normal as its source,
    // when the material has no coordinate generator.
    eVideoPlatform::SetTextureMatrix(0, environment, GX_TEXMTX0, GX_MTX2x4);
}

void eDrawContext::ApplyMaterialStatePlatform(const eCamera&, int, int, int, int, const eMaterial* material,
                                              const eMaterialTemplate* materialTemplate, const eMaterialLayer* layer)
{
    eVideoPlatform::eRenderState& s = eVideoPlatform::s_rstate;
    // A draw without a template runs on game time.
    const cTimeValue clock =
        materialTemplate && materialTemplate->m_bEngineTime ? eVideo::s_engineTime : eVideo::s_gameTime;
    const float time = clock.GetSeconds();
    m_materialConstant.Set(time, 0.0f, 0.0f, 0.0f);

    // Slot 0's coordinates: the generator's matrix on the first texture
    // coordinate, the environment matrix on the normal, or the coordinate
    // itself.
    const eMaterial::ePlatformData& data = PlatformData(material);
    // A generator takes precedence over the environment flag, as both would use GX_TEXMTX0.
    if (data.m_pTexCoordGen)
    {
        mMatrix4 matrix;
        matrix.MakeIdentity();
        data.m_pTexCoordGen->GetTextureMatrix(time, &matrix);
        eVideoPlatform::SetTextureMatrix(0, matrix, GX_TEXMTX0, GX_MTX2x4);
        s.m_texGenType[0] = GX_TG_MTX2x4;
        s.m_texGenMtx[0] = GX_TEXMTX0;
        s.m_texGenSrc[0] = GX_TG_TEX0;
    }
    else if (data.m_nFlags & eMaterial::ePlatformData::kFlagEnvironmentMap)
    {
        s.m_texGenType[0] = GX_TG_MTX2x4;
        s.m_texGenMtx[0] = GX_TEXMTX0;
        s.m_texGenSrc[0] = GX_TG_NRM;
    }
    else
    {
        s.m_texGenType[0] = GX_TG_MTX2x4;
        s.m_texGenMtx[0] = GX_IDENTITY;
        s.m_texGenSrc[0] = GX_TG_TEX0;
    }
    // Layers carry no textures: the material's own is the only one.
    eVideoPlatform::SetTextures(*this, data.m_texture.Get(), nullptr);

    const eMaterialRenderState* templateState = materialTemplate ? materialTemplate->m_renderState.Get() : nullptr;
    eMaterialRenderState state;
    // The layer's and the material's states may be null, but the last one is passed as a
    // reference, so the default state stands in for a missing template state.
    eMaterialRenderState::GetEffective(layer ? layer->m_renderState.Get() : nullptr,
                                       material ? material->m_renderState.Get() : nullptr,
                                       templateState ? *templateState : kDefaultRenderState, &state);
    const uint16_t flags = state.m_nFlags;

    // With a camera that wants no fog, the material's flag is not looked at. Otherwise fog is
    // switched only when the material differs from the current setting.
    if (s.m_bFogWanted)
    {
        const bool fog = !(flags & eMaterialRenderState::kFlagNoFog);
        if (fog != s.m_bFogOn)
            eVideoPlatform::SetFog(fog);
    }
    eVideoPlatform::SetBlendMode(state.m_eBlendMode);
    eVideoPlatform::SetCullMode(CullMode(state.m_nCullMode, m_bFlipBFC), false);
    // Writing and testing are separate: a material can be tested against depth without writing its
    // own.
    eVideoPlatform::SetZMode(!(flags & eMaterialRenderState::kFlagNoDepthWrite),
                             state.m_nDepthFunc != eMaterialRenderState::kDepthOff, DepthCompare(state.m_nDepthFunc));
    eVideoPlatform::SetAlphaRef((flags & eMaterialRenderState::kFlagAlphaTest) != 0, state.m_nAlphaRef);
    eVideoPlatform::EnableColorWrite(!(flags & eMaterialRenderState::kFlagNoColorWrite));
    eVideoPlatform::EnableAlphaWrite(!(flags & eMaterialRenderState::kFlagNoAlphaWrite));
    // Turned off on each call, so a draw that needs lighting has to enable it afterwards.
    eVideoPlatform::EnableLighting(false);
}

// The old renderer is shut down before the new one starts. A handle that resolves to null skips
// its half, and setting the same renderer again does nothing.
void eDrawContext::OnRendererChanged(cHandleT<eRenderer> oldRenderer, cHandleT<eRenderer> newRenderer)
{
    if (oldRenderer == newRenderer)
        return;
    if (eRenderer* renderer = oldRenderer.Get())
        renderer->Uninitialize();
    if (eRenderer* renderer = newRenderer.Get())
        renderer->Initialize(eVideo::kBufferWidth, eVideo::kBufferHeight);
}

void eDrawContext::EnableAlphaBlend(bool enable)
{
    eVideoPlatform::SetAlphaBlendEnable(enable);
}
