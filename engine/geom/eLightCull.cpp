// The render side of a light in one view: whether it takes part, its draw
// record and shadow sub-culls, the shadow type and size of each buffer, the
// shadow-map passes into cached targets, and what the light's drawing gets
// of them. All of it runs while the frame is culled and drawn and writes
// only the cull stamp, the dynamic-shadow flag, the cache entries and the
// buffer sizes.
#include "engine/geom/eLight.h"

#include "engine/geom/eLightTypeTemplate.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexture.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// The unbiased binary exponent of a positive finite float: floor(log2 x).
int Exponent(float x)
{
    return std::ilogb(x);
}

// The shadow pass kind of an effective shadow type, and the draw mask the
// pass culls its casters with.
constexpr int kPassCached = 1;
// SubCull packs the pass kind into bits 8 to 15 of the group's value and DrawShadowMap unpacks it
// there, so a kind has to fit in eight bits.
constexpr int kPassDynamic = 2;
constexpr uint16_t kDrawMaskCached = 0x2;
constexpr uint16_t kDrawMaskDynamic = 0x4;
constexpr uint32_t kShadowGroupMask = 0x3000;
// A shadow sub-cull's flags, and the cull flags of a light's draw record.
constexpr int32_t kSubCullFlags = 0x40;
constexpr uint32_t kRecordCullFlags = 9;
// Every plane of the view already passed: the light is not clipped again.
constexpr unsigned kAllPlanesInside = 0x7F;
// The cache entry's flags: a shadow map, and (bit 1) a cached one.
constexpr unsigned kTargetShadowMap = 0x80;
constexpr unsigned kTargetCachedMap = 0x2;
constexpr unsigned kTargetTemporary = 0x20;
// Surface formats of the shadow maps (the render layer's numbers).
constexpr auto kFormatNone = eRenderSurface::eFormat(0);
constexpr auto kFormatColor = eRenderSurface::eFormat(1);
constexpr auto kFormatBlurred = eRenderSurface::eFormat(2);
constexpr auto kFormatBlurSource = eRenderSurface::eFormat(3);
constexpr auto kFormatDepth = eRenderSurface::eFormat(7);
} // namespace

// The clamp to kMaxShadowBuffers lets the loops in Cull, Draw and DrawSetup index the cache
// entries without a check of their own. A light without a template has no buffers, so those loops
// do nothing.
int eLight::GetNumShadowBuffers(eDrawContext& dc) const
{
    const eLightTypeTemplate* kind = GetTemplate();
    return kind ? std::clamp(kind->GetNumShadowBuffers(dc), 0, static_cast<int>(kMaxShadowBuffers)) : 0;
}

// A dynamic map (2) needs a pass whenever asked, a cached one (1) just while its entry is invalid,
// and type 0 none. The buffer index is not checked here, so callers pass one already known to be
// in range.
bool eLight::NeedsShadowPass(int buffer, int type) const
{
    return type == 2 || (type == 1 && !eRenderTargetCache::IsValid(&m_shadowCache[buffer]));
}

// Gives the type a buffer has in this view, which may be lower than the one its template asks for.
// The size is worked out on the way, so a call can also invalidate the cache entry when that size
// changes.
int eLight::GetShadowType(eDrawContext& dc, int buffer, const eCamera& camera) const
{
    const eLightTypeTemplate* kind = GetTemplate();
    if (!kind || buffer < 0 || buffer >= kMaxShadowBuffers)
        return 0;
    const int size = GetShadowBufferSize(dc, buffer, camera);
    const int type = kind->GetShadowBufferType(buffer);
    // A dynamic map that has shrunk to an eighth of its configured size or less is treated as
    // cached. With 512 configured the limit is 64: at 128 the buffer stays type 2, at 64 it
    // becomes type 1.
    if (type == 2 && !dc.UseFullscreenLights())
        return size > (kind->GetShadowBufferSize(buffer) >> 3) ? 2 : 1;
    return type;
}

// Picks the map size from the distance to the light and remembers it per buffer. Although const,
// it writes the stored size and may invalidate the entry, so the validity of a map should be read
// after this call, not before.
int eLight::GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera, const mVec3& position,
                                float radius) const
{
    const eLightTypeTemplate* kind = GetTemplate();
    if (!kind || buffer < 0 || buffer >= kMaxShadowBuffers)
        return 0;
    const int configured = kind->GetShadowBufferSize(buffer);
    if (kind->GetShadowBufferType(buffer) == 0 || !kind->UseLODs() || dc.UseFullscreenLights())
        return configured;
    // The distance from the camera to the light's sphere; inside it (or
    // where the distance cannot be had) the configured size.
    const float d = camera.GetCameraToWorld().position.Distance(position) - radius;
    // The comparisons are negated so that a NaN distance or radius also ends here. A zero radius
    // has to be caught before its quotient reaches Exponent.
    if (!(d > 0.0f) || !(radius > 0.0f) || !std::isfinite(d / radius))
        return configured;
    eRenderTargetCacheHandle& entry = m_shadowCache[buffer];
    int32_t& stored = m_nShadowBufferSizes[buffer];
    // While a map is valid its size is kept, so a moving camera does not force it to be redrawn.
    // Views with kCullResizeEveryView skip this and measure again.
    if (!(camera.GetCullType() & kCullResizeEveryView) && eRenderTargetCache::IsValid(&entry) && stored > 0)
        return stored;
    // Halved for every doubling of the distance beyond one radius, as a
    // power of two; a configured size of 0 or less counts as 1.
    const int k = std::max(0, Exponent(d / radius));
    // With 512 configured, a radius of 10 and a distance of 45, the ratio 4.5 gives k = 2 and e =
    // 9, so the size is 1 << 7 = 128. A configured 300 counts as 256 once it reaches this point.
    const int e = configured > 0 ? Exponent(static_cast<float>(configured)) : 0;
    int size = 1 << std::max(0, e - k);
    // The floor of 32 is tested first and so wins over a smaller configured size: 16 configured
    // still gives 32 here.
    if (size <= 32)
        size = 32;
    else if (size >= configured)
        size = configured;
    // A map of the old size cannot serve the new one. Invalidating the entry makes NeedsShadowPass
    // ask for a cached map again.
    if (size != stored)
        eRenderTargetCache::Invalidate(&entry);
    stored = size;
    return size;
}

const eMaterial* eLight::GetMaskMaterial(eDrawContext& dc) const
{
    return dc.GetLightMaskMtl(0).Get();
}

bool eLight::IsValid(eDrawContext& dc, const eCamera& camera) const
{
    if (!(dc.GetRenderFlags() & kRenderDynamicLights))
        return false;
    // These are the bits Cull hands to AddSubCull for its shadow passes. A view that carries one
    // takes no lights, so a shadow pass does not start further shadow passes.
    if (camera.GetCullType() & (kCullDynamicShadow | kCullCachedShadow))
        return false;
    if (m_nLightMode == kModePreviewOnly && !dc.GetPreviewBakedLighting())
        return false;
    if (!GetTemplate())
        return false;
    const eMaterial* material = GetMaterial(dc, camera);
    if (!material || !material->m_template.Get())
        return false;
    if (m_fDrawIntensity == 0.0f)
        return false;
    if (!GetMaskMaterial(dc))
        return false;
    return NeedsCulling(dc, camera);
}

// Stamps the light, queues the shadow sub-culls its buffers need, then adds the draw record that
// carries their numbers. The sub-culls come first because AddInfo takes the finished array.
void eLight::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&, const mFrustum&,
                  unsigned planeMask, unsigned) const
{
    if (!IsValid(dc, camera))
        return;
    if (planeMask != kAllPlanesInside && !ClipFrustum(camera.GetWorldFrustum(), planeMask))
        return;
    // The stamp keeps a light that is reached twice in one cull from being recorded twice. It is
    // set after the frustum test, so a failed clip leaves the light open to another try under the
    // same id.
    const eGeomDrawState& drawState = GetGeomDrawState();
    if (cullId == drawState.m_nLastCullId)
        return;
    drawState.m_nLastCullId = cullId;
    if (GetDrawOpacity(camera) == 0.0f)
        return;

    // The list spells out four entries and has to grow with kMaxShadowBuffers, since further slots
    // would start at zero instead of kNoSubCull.
    int16_t subCulls[kMaxShadowBuffers] = {kNoSubCull, kNoSubCull, kNoSubCull, kNoSubCull};
    for (int i = 0; i < GetNumShadowBuffers(dc); ++i)
    {
        // Asked before NeedsShadowPass, because a change of size in here can invalidate the entry
        // that the later test looks at.
        const int type = GetShadowType(dc, i, camera);
        if (type != 0)
            eRenderTargetCache::Update(&m_shadowCache[i]);
        uint32_t word = type == 2 ? kCullDynamicShadow : kCullCachedShadow;
        if (IsSoftShadow(i))
            word |= kCullSoftShadow;
        // A view of exactly this cull type queues passes for cached maps and leaves dynamic ones
        // out.
        if (camera.GetCullType() == kCullNoDynamicShadows && type != 1)
            continue;
        if (NeedsShadowPass(i, type))
            subCulls[i] = static_cast<int16_t>(dc.AddSubCull(this, kSubCullFlags, word, static_cast<uint32_t>(i)));
    }

    const eMaterial* mask = GetMaskMaterial(dc);
    if (!mask)
        return;
    const float distance =
        camera.IsOrtho() ? 0.0f : camera.GetCameraToWorld().position.Distance(GetDrawPosition());
    if (!dc.AddInfo(mask, 0, 0, kRecordCullFlags, 0, this, static_cast<uint32_t>(m_nMaterialLayer) & 0xFFFFu,
                    subCulls, distance, GetDrawOpacity(camera)))
        return;
    if (camera.GetCullType() & kCullViewPasses)
    {
        if (const eMaterial* material = GetMaterial(dc, camera))
            dc.RefTextures(material, material->m_template.Get(), eDrawContext::GetDefaultRenderPassIndex(), 0,
                           material->GetPixelFormat());
        // This reference pairs with the cull-type and procedural tests in PreDraw, which fills the
        // texture, and in Draw, which gives the reference back. The three conditions have to stay
        // alike.
        eTexture* attenuation = m_attenuationTexture.Get();
        if (attenuation && attenuation->IsProcedural())
            attenuation->Ref(dc);
    }
}

// Sets up the pass for one buffer: the kind's cull frustum is moved into the world, a group is
// opened with DrawShadowMap as its callback, and the world is then culled against that frustum.
void eLight::SubCull(eDrawContext& dc, const eCamera& camera, unsigned, int value, const eViewport&,
                     const mFrustum&, unsigned) const
{
    const int buffer = value;
    if (buffer < 0 || buffer >= GetNumShadowBuffers(dc))
        return;
    // The type and need are worked out afresh, so a cached map that has become valid since Cull is
    // not drawn again.
    const int type = GetShadowType(dc, buffer, camera);
    if (!NeedsShadowPass(buffer, type))
        return;
    bool flag = false;
    const cHandleT<eRenderer> renderer = GetSubCullInfo(dc, camera, buffer, &flag);
    mFrustum local;
    mOCS frame = mOCS::Identity();
    GetCullFrustum(dc, camera, buffer, &local, &frame);
    mFrustum world;
    world.Xform(local, frame);
    const int size = GetShadowBufferSize(dc, buffer, camera);
    const eViewport viewport(0, 0, size, size);
    // Draw skips a light with a type 2 buffer while this flag is clear.
    SetDynamicShadowDrawn(true);
    const int pass = type == 1 ? kPassCached : kPassDynamic;
    dc.SetGeomCullFlags(pass == kPassCached ? kDrawMaskCached : kDrawMaskDynamic);
    dc.ResetCullGroups(kShadowGroupMask);
    // The buffer sits in the low eight bits and the pass kind in the next eight: buffer 3 in a
    // dynamic pass gives 0x203.
    dc.AddInfoGroup(renderer, camera, this, &eLight::DrawShadowMap, static_cast<uint32_t>(buffer | (pass << 8)),
                    nullptr);
    if (dc.m_pWorld)
        dc.m_pWorld->Cull(dc, camera, viewport, world, frame.position, flag);
}

// Draws the casters of one group into the buffer's cached target, directly or, for a soft shadow,
// through a temporary target that the blur texture then filters. The buffer and pass come from the
// value SubCull packed.
void eLight::DrawShadowMap(eDrawContext& dc, eDrawContext::eInfoGroup* group)
{
    if (!group || !group->m_pCamera || !group->m_pGeom || !group->m_pGeom->IsA(eLight::Type()))
        return;
    const eLight& light = *static_cast<const eLight*>(group->m_pGeom);
    const eCamera& camera = *group->m_pCamera;
    const int buffer = static_cast<int>(group->m_nExclusionMask & 0xFFu);
    const int pass = static_cast<int>((group->m_nExclusionMask >> 8) & 0xFFu);
    if (buffer >= kMaxShadowBuffers || !light.GetTemplate())
        return;
    eRenderTargetCacheHandle& entry = light.m_shadowCache[buffer];
    // Read before the validity test below, since a new size invalidates the entry and so lets the
    // pass go on.
    const int size = light.GetShadowBufferSize(dc, buffer, camera);
    if (eRenderTargetCache::IsValid(&entry) && !light.NeedsShadowPass(buffer, light.GetShadowType(dc, buffer, camera)))
        return;

    const bool cube = light.UseCubeMapShadowBuffer(buffer);
    const bool soft = light.IsSoftShadow(buffer);
    eTexture* blur = nullptr;
    if (soft)
        if (const eRendererConfig* config = eRendererConfig::Get())
            blur = config->m_shadowTextures[cube ? 0 : 1].Get();
    eRenderSurface::eFormat color = kFormatBlurred;
    eRenderSurface::eFormat depth = kFormatNone;
    bool colorOnlyToDraw = false;
    // Without a blur texture the depth surface itself is the map. A colour surface is added just
    // where the target manager cannot draw without one, and is freed at the end.
    if (!blur)
    {
        depth = kFormatDepth;
        colorOnlyToDraw = !eRenderTargetMgr::CanUseNullColorSurface();
        color = colorOnlyToDraw ? kFormatColor : kFormatNone;
    }
    const auto surfaceType = cube ? eRenderSurface::kSurfaceTypeCube : eRenderSurface::kSurfaceType2D;
    if (!eRenderTargetCache::Allocate(&entry, surfaceType, size, size,
                                      kTargetShadowMap | (pass == kPassCached ? kTargetCachedMap : 0u), color, depth))
        return;
    eRenderTarget* const target = entry.m_pTarget;
    eRenderTarget* drawTarget = target;
    eRenderTarget* temporary = nullptr;
    if (blur)
    {
        temporary = eRenderTargetMgr::Allocate(
            surfaceType, size, size, kTargetTemporary,
            eRenderTargetMgr::CanUseZDepthAsTexture() ? kFormatNone : kFormatBlurSource, kFormatDepth);
        // The entry has been allocated but nothing was drawn into it. Left valid, it would pass
        // Draw's test as a finished map, so it is dropped and its size cleared to be chosen anew.
        if (!temporary)
        {
            eRenderTargetCache::Invalidate(&entry);
            light.m_nShadowBufferSizes[buffer] = 0;
            return;
        }
        drawTarget = temporary;
    }

    // A cube's casters are sorted once for all six faces.
    const int faces = cube ? 6 : 1;
    for (int face = 0; face < faces; ++face)
    {
        eDrawContext::eFlipBFCMode flip(dc, cube);
        eCamera shadowCamera;
        shadowCamera.SetRendererVariables(camera.GetRendererVariables(), camera.GetRendererVariableCount());
        // A face whose set-up fails is skipped together with its closing call, which would
        // otherwise unselect a target that was not selected.
        if (!light.ShadowSetup(dc, camera, true, pass, buffer, face, size, &shadowCamera, drawTarget))
            continue;
        light.DrawSetup(dc, camera);
        dc.EnableAlphaBlend(false);
        // The returned list replaces the group's own, so later cube faces start from the order the
        // first one sorted.
        group->m_pInfos = dc.DrawInfoList(group->m_pInfos, shadowCamera, false, face == 0 || !cube);
        light.ShadowSetup(dc, camera, false, pass, buffer, face, size, nullptr, drawTarget);
    }

    if (blur)
    {
        // The blur texture gets its source and destination through these statics, so they are set
        // before GenerateTexture. They are cleared before the temporary is freed, so that no
        // pointer to it stays behind.
        eInstanceTexture::s_pInstanceInput = temporary;
        eInstanceTexture::s_pInstanceOutput = target;
        eInstanceTexture::s_pViewport = nullptr;
        blur->Ref(dc);
        blur->GenerateTexture(dc, camera);
        blur->Unref();
        eInstanceTexture::s_pInstanceInput = nullptr;
        eInstanceTexture::s_pInstanceOutput = nullptr;
        eInstanceTexture::s_pViewport = nullptr;
        eRenderTargetMgr::Free(temporary);
    }
    if (colorOnlyToDraw)
        eRenderTargetMgr::FreeColor(target);
}

// Called in pairs around a face: begin selects and clears the target, with depth to 1, and the
// second call unselects it. A false return from begin means nothing was selected. The shadow
// camera is not filled in here.
bool eLight::ShadowSetup(eDrawContext& dc, const eCamera&, bool begin, int, int, int face, int size, eCamera*,
                         eRenderTarget* target) const
{
    if (!target || !GetTemplate())
        return false;
    if (!begin)
    {
        target->Unselect(dc, face, nullptr);
        return true;
    }
    const eViewport viewport(0, 0, size, size);
    target->Select(dc, face, eRenderTarget::kClearAll, 0xFFFFFFFFu, 1.0f, 0, &viewport);
    return true;
}

// A buffer without a usable map gets a null texture, which replaces whatever an earlier light set
// in that slot.
void eLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    for (int i = 0; i < GetNumShadowBuffers(dc); ++i)
    {
        const bool shadowed = GetShadowType(dc, i, camera) != 0 && eRenderTargetCache::IsValid(&m_shadowCache[i]);
        dc.SetShadowTexture(i, shadowed ? m_shadowCache[i].m_pTarget : nullptr);
    }
}

// Fills the procedural attenuation texture, which Cull has referenced, before Draw uses it.
void eLight::PreDraw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo&) const
{
    if (!(camera.GetCullType() & kCullViewPasses) || !GetTemplate())
        return;
    eTexture* attenuation = m_attenuationTexture.Get();
    if (attenuation && attenuation->IsProcedural())
        attenuation->GenerateTexture(dc, camera);
}
