/*
 * Turns the viewing camera's sun into a light with split shadows. For each split, GetCullFrustum
 * takes a slice of the view, fits a sphere around it with FitSplit and places an orthographic
 * camera whose eye SnapToTexels rounds. ShadowSetup draws the split's map with that camera, and
 * SetupSplits calls GetCullFrustum again for the projection that reads the map, so both must work
 * from the same view and splits. DrawSetup hands the light's values to the draw context, and Draw
 * passes on the volume. The split count and list switch together for the baked-lighting preview.
 */
#include "engine/geom/eSunLight.h"

#include "engine/geom/eSunLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "engine/world/eWorld.h"
#include "math/mBasis.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mVec2.h"

#include <cmath>

C_REFLECTED_TYPE(eSunLight, "Sun Light", 0x2E9, &eSunLight::New, nullptr, nullptr, 0)

const uint16_t eSunLight::s_sunStencilIndices[kStencilIndices] = {2, 0, 3, 1, 3, 0, 4, 6, 5, 7, 5, 6};
// Each triple is the one above read backwards, so 2, 0, 3 becomes 3, 0, 2. Indices 0 to 3 are near
// corners and 4 to 7 far ones, in the order GetCorners writes them.
const uint16_t eSunLight::s_sunStencilIndicesBF[kStencilIndices] = {3, 0, 2, 0, 3, 1, 5, 6, 4, 6, 5, 7};

namespace
{
// The fixed splits while baked lighting is previewed.
constexpr float kPreviewSplits[eSunLight::kPreviewSplitCount] = {16.0f, 48.0f, 112.0f, 240.0f};
// The far face of the drawn volume, as a fraction of the view's far distance.
constexpr float kVolumeFarScale = 0.99f;

// The way the sunlight travels, not the way to the sun: GetCullFrustum steps against it to stand
// the shadow camera back.
mVec3 SunDirection(const eCamera& camera)
{
    mVec3 dir;
    dir.SetHP(camera.GetSunHeading(), camera.GetSunPitch());
    return dir;
}
} // namespace

// Null without a template and with one of another class, so callers test the result before using a
// sun field.
const eSunLightTemplate* eSunLight::GetKind() const
{
    const eLightTypeTemplate* kind = GetTemplate();
    return kind && kind->IsA(eSunLightTemplate::Type()) ? static_cast<const eSunLightTemplate*>(kind) : nullptr;
}

bool eSunLight::Read(cFile& file, cMemPool* pool)
{
    return ReadKindBlock(file, pool);
}

void eSunLight::Reset(cMemPool* pool, bool reset)
{
    ResetKind(pool, reset);
    SetVisVolume(mVec3(0.0f, 0.0f, 0.0f), GetTemplate() ? kVisRadius : -1.0f);
    CopyUpdateToDrawState();
}

void eSunLight::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    CopyLight(*static_cast<const eSunLight*>(source));
}

int eSunLight::GetSplitDistanceCount(eDrawContext& dc) const
{
    if (dc.GetPreviewBakedLighting())
        return kPreviewSplitCount;
    const eSunLightTemplate* kind = GetKind();
    return kind ? kind->m_splitDistances.GetSize() : 0;
}

// Null without a kind outside preview, where the count is 0. GetSplitDistance indexes the list
// unchecked, so the count has to be tested first.
const float* eSunLight::GetSplitDistanceList(eDrawContext& dc) const
{
    if (dc.GetPreviewBakedLighting())
        return kPreviewSplits;
    const eSunLightTemplate* kind = GetKind();
    return kind ? kind->m_splitDistances.GetData() : nullptr;
}

bool eSunLight::NeedsCulling(eDrawContext& dc, const eCamera& camera) const
{
    if (camera.GetSunType() == eEnvironment::kSunNone || camera.GetSunIntensity() == 0.0f)
        return false;
    return GetSplitDistanceCount(dc) > 0;
}

const eMaterial* eSunLight::GetMaterial(eDrawContext& dc, const eCamera& camera) const
{
    return dc.GetSunLightMtl(camera.GetSunType()).Get();
}

const eMaterial* eSunLight::GetMaskMaterial(eDrawContext& dc) const
{
    return dc.GetLightMaskMtl(1).Get();
}

cHandleT<eRenderer> eSunLight::GetSubCullInfo(eDrawContext& dc, const eCamera&, int, bool* flag) const
{
    const eSunLightTemplate* kind = GetKind();
    return GetKindSubCullInfo(dc, kind && kind->m_bSoftShadow, flag);
}

bool eSunLight::IsSoftShadow(int) const
{
    const eSunLightTemplate* kind = GetKind();
    return kind && kind->m_bSoftShadow;
}

int eSunLight::GetShadowBufferSize(eDrawContext& dc, int, const eCamera&) const
{
    if (dc.GetPreviewBakedLighting())
        return kPreviewShadowBufferSize;
    const eSunLightTemplate* kind = GetKind();
    return kind ? kind->m_nShadowBufferSize : 0;
}

void eSunLight::GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const
{
    *frustum = camera.GetFrustum();
    const int count = GetSplitDistanceCount(dc);
    // The far plane's offset is stored negated, so a last split at 240 gives -240. With no splits
    // the camera's own far face stays.
    if (count > 0)
        frustum->planes[mFrustum::kFar].offset = -GetSplitDistance(dc, count - 1);
}

void eSunLight::FitSplit(const mFrustum& view, float n, float f, mVec3* centre, float* radius)
{
    mFrustum slice = view;
    slice.planes[mFrustum::kNear].offset = n;
    slice.planes[mFrustum::kFar].offset = -f;
    mVec3 corners[8];
    slice.GetCorners(corners);

    // The point A + s U of the view axis as far from P0 as from P4. The
    // denominator is -2 (f - n)^2: with no depth to the slice the mid-point
    // serves, and the radius below still covers every corner.
    const mVec3 a(0.0f, n, 0.0f);
    const mVec3 u(0.0f, f - n, 0.0f);
    mVec3 d04;
    d04.Sub(corners[0], corners[4]);
    const float denominator = 2.0f * u.Dot(d04);
    float s = 0.5f;
    if (f > n && denominator != 0.0f)
    {
        mVec3 d40;
        d40.Sub(corners[4], corners[0]);
        // Setting the squared distances from A + s U to P0 and to P4 equal and solving for s gives
        // this quotient. For a square 90-degree view with n = 1 and f = 3, P0 can be (1, 1, 1) and
        // P4 (3, 3, 3): (3 - 27 + 4) / -8 = 2.5. The centre then lies at depth 1 + 2.5 * 2 = 6,
        // beyond the far face, and sqrt(27), about 5.2, from both corners. Clamping s to 0..1
        // would break that balance.
        s = (corners[0].LengthSquared() - corners[4].LengthSquared() + 2.0f * a.Dot(d40)) / denominator;
    }
    centre->AddScaled(a, u, s);

    float r = 0.0f;
    for (const mVec3& corner : corners)
    {
        mVec3 d;
        d.Sub(*centre, corner);
        const float length = d.Length();
        if (length > r)
            r = length;
    }
    *radius = r;
}

mVec3 eSunLight::SnapToTexels(const mBasis& basis, const mVec3& eye, float texel)
{
    if (texel == 0.0f || std::isnan(texel))
        return eye;
    const mVec3* rows[3] = {&basis.right, &basis.forward, &basis.up};
    float e[3];
    for (int k = 0; k < 3; ++k)
    {
        e[k] = rows[k]->Dot(eye);
        // fmod keeps the sign of its first argument, so with a texel of 0.5 the values 10.3 and
        // -10.3 become 10.0 and -10.0. The eye thus moves in whole-texel steps along the shadow
        // camera's own axes, not the world's.
        e[k] -= std::fmod(e[k], texel);
    }
    mVec3 snapped;
    snapped.AddScaled(basis.right, e[0], basis.forward, e[1], basis.up, e[2]);
    return snapped;
}

void eSunLight::GetCullFrustum(eDrawContext& dc, const eCamera& camera, int buffer, mFrustum* frustum,
                               mOCS* frame) const
{
    const eSunLightTemplate* kind = GetKind();
    const int count = GetSplitDistanceCount(dc);
    if (!kind || buffer < 0 || buffer >= count)
        return;
    const mFrustum& view = camera.GetFrustum();
    // Each split starts where the one before it ends: with the preview distances, buffer 2 spans
    // depths 48 to 112.
    const float n = buffer == 0 ? view.planes[mFrustum::kNear].offset : GetSplitDistance(dc, buffer - 1);
    const float f = GetSplitDistance(dc, buffer);
    mVec3 centre;
    float r = 0.0f;
    FitSplit(view, n, f, &centre, &r);

    const mVec3 dir = SunDirection(camera);
    const float pullBack = kind->m_fShadowPullBack;
    // The eye stands pullBack behind the sphere's centre, so the sphere's far side lies at r +
    // pullBack. With r = 100 and a pull-back of 512 the box runs from 0.01 to 612 and is 200 wide.
    // A larger pull-back takes in casters further toward the sun.
    frustum->SetOrtho(kShadowNear, r + pullBack, -r, r, r, -r);
    frame->basis.SetDir(dir);

    mVec3 world;
    world.Xform(centre, camera.GetCameraToWorld());
    mVec3 eye;
    eye.AddScaled(world, dir, -pullBack);
    // The world size of one shadow texel: the box is 2r wide, so r = 256 over 1024 texels gives
    // 0.5.
    const float texel = 2.0f * r / static_cast<float>(kind->m_nShadowBufferSize);
    frame->position = SnapToTexels(frame->basis, eye, texel);
}

void eSunLight::SubCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, int value,
                        const eViewport& viewport, const mFrustum& frustum, unsigned flags) const
{
    eLight::SubCull(dc, camera, cullId, value, viewport, frustum, flags);
    if (value < 0 || value >= GetNumShadowBuffers(dc) || !NeedsShadowPass(value, GetShadowType(dc, value, camera)))
        return;
    if (dc.m_pWorld)
        dc.m_pWorld->CullRoomGeometry(dc, camera, viewport, frustum);
}

bool eSunLight::ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face,
                            int size, eCamera* shadowCamera, eRenderTarget* target) const
{
    const eSunLightTemplate* kind = GetKind();
    if (!kind || !eLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target))
        return false;
    if (!begin)
    {
        // The closing call can come without a shadow camera, so the viewing camera stands in, with
        // a depth range and pull-back of zero.
        ShadowSetupPlatform(dc, false, buffer, shadowCamera ? *shadowCamera : camera, 0.0f, 0.0f);
        return true;
    }
    const eViewport viewport(0, 0, size, size);
    mFrustum fitted;
    mOCS frame = mOCS::Identity();
    GetCullFrustum(dc, camera, buffer, &fitted, &frame);
    if (shadowCamera)
    {
        const float farDist = -fitted.planes[mFrustum::kFar].offset;
        const float nearDist = fitted.planes[mFrustum::kNear].offset;
        // The platform half gets the camera before the fitted frame and frustum are set on it, so
        // the depth range and pull-back travel as arguments.
        ShadowSetupPlatform(dc, true, buffer, *shadowCamera, farDist - nearDist, kind->m_fShadowPullBack);
        shadowCamera->SetCameraToWorld(frame, true, false);
        shadowCamera->SetFrustum(fitted);
        shadowCamera->SetViewport(&viewport, false);
    }
    dc.SetScissor(&viewport, false);
    return true;
}

void eSunLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    const eSunLightTemplate* kind = GetKind();
    if (!kind)
        return;
    eLight::DrawSetup(dc, camera);
    const mVec3 sun = camera.GetSunColor();
    const float scale = camera.GetSunIntensity() * GetDrawIntensity();
    // A sun colour of (1, 0.5, 0) with sun intensity 2 and draw intensity 0.5 goes out as (1, 0.5,
    // 0, 1): w carries the scale alone.
    const mVec4 color(sun.x * scale, sun.y * scale, sun.z * scale, scale);
    dc.SetLightPosition(GetGeomDrawState().m_localToWorld.position);
    dc.SetLightDir(SunDirection(camera));
    const int count = GetSplitDistanceCount(dc);
    const float reach = count > 0 ? GetSplitDistance(dc, count - 1) : 0.0f;
    dc.SetLightRadius(reach, reach, 1.0f);
    dc.SetLightColor(color);
    dc.SetLightSpecAmount(1.0f);
    dc.SetShadowBiases(kind->m_fShadowBias1, kind->m_fShadowBias2);
    const float texel = 1.0f / static_cast<float>(kind->m_nShadowBufferSize);
    dc.SetTexelSize(mVec2(texel, texel));
    dc.SetLightAttenuationTexture0(kind->m_attenuationTexture);
    SetupSplits(dc, camera, *kind);
}

void eSunLight::SetupSplits(eDrawContext& dc, const eCamera& camera, const eSunLightTemplate& kind) const
{
    dc.SetLightCSMDistance(GetSplitDistanceList(dc), GetSplitDistanceCount(dc));
    for (int i = 0; i < GetSplitDistanceCount(dc); ++i)
    {
        const float d = GetSplitDistance(dc, i);
        // With a divisor of 16, a split at 48 gets a fade zone 3 deep.
        dc.SetLightCSMFade(d, d / kind.m_fSplitFadeDivisor, i);
    }
    mFrustum local;
    GetLocalFrustum(dc, &local, camera);
    mMatrix4 scaleOffset = mMatrix4::Identity();
    GetShadowMapScaleOffset(kind.m_nShadowBufferSize, &scaleOffset);

    // Carries a point from the viewing camera's space to the world.
    mOCS worldToCamera;
    camera.GetWorldToCamera().Get(&worldToCamera);
    mOCS viewToWorld;
    viewToWorld.Inverse(worldToCamera);
    const mMatrix4 viewToWorldMatrix(viewToWorld);
    for (int i = 0; i < GetSplitDistanceCount(dc); ++i)
    {
        mFrustum fitted;
        mOCS frame = mOCS::Identity();
        // This must be the same fit that ShadowSetup used for the split, or lookups would land on
        // the wrong texels.
        GetCullFrustum(dc, camera, i, &fitted, &frame);
        eCamera shadowCamera;
        shadowCamera.SetCameraToWorld(frame, true, false);
        shadowCamera.SetFrustum(fitted);
        mMatrix4 viewToShadow;
        viewToShadow.Xform(viewToWorldMatrix, shadowCamera.GetWorldToProjection());
        mMatrix4 projection;
        // The chain runs from camera space to world, to shadow projection, to texture space, so a
        // single matrix takes a view-space point to its place in the map.
        projection.Xform(viewToShadow, scaleOffset);
        dc.SetLightShadowProjection(projection, i);
    }
    mPlane nearPlane;
    nearPlane.Xform(local.planes[mFrustum::kNear], camera.GetCameraToWorld());
    dc.SetLightNearPlane(nearPlane);
}

const uint16_t* eSunLight::GetStencilIndices(const eDrawContext& dc)
{
    return dc.m_bFlipBFC ? s_sunStencilIndicesBF : s_sunStencilIndices;
}

void eSunLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                     const eDrawContext::eState& state) const
{
    mFrustum view = camera.GetFrustum();
    // The far face is drawn at 99% of the far distance, 990 for 1000, which keeps it clear of
    // clipping at the view's far plane.
    view.planes[mFrustum::kFar].offset *= kVolumeFarScale;
    mVec3 corners[8];
    view.GetCorners(corners);
    const mOCS& frame = camera.GetCameraToWorld();
    const eLightStencilVolume volume{8, corners, kStencilIndices, GetStencilIndices(dc), frame, 1.0f};
    eLight::Draw(dc, camera, info, state, frame, true, false, 1, &volume);
}
