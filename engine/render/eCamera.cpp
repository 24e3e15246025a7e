/*
 * Keeps a view's local frustum, its frame and everything derived from them in step. Frustum
 * changes end in SetFrustum, which re-derives the world frustum and the LOD scale; moves go
 * through SetCameraToWorld, which redoes only the world frustum. Both just mark the matrices
 * stale, and the first matrix query afterwards rebuilds them together. The field-of-view and
 * orthographic setters read the viewport's shape when they are called, so the viewport must be set
 * before them or changed with a refit.
 */
#include "engine/render/eCamera.h"

#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/world/eWorld.h"

#include <cmath>

namespace
{
// Used without an engine configuration.
constexpr float kDefaultFOV = 75.0f;
constexpr float kDefaultNear = 0.05f;
constexpr float kDefaultFar = 600.0f;

// The degree conversions of the field-of-view arithmetic.
constexpr float kDegToRad = 0.0174533f;
constexpr float kRadToDeg = 57.2958f;

// The left and right planes of an orthographic frustum face each other.
constexpr float kOrthoTolerance = 0.00001f;

// Depth range of a 2-D screen camera.
constexpr float kScreenDepth = 1000.0f;

mVec3 ToVec3(eColor c)
{
    return mVec3(static_cast<float>(c.R()) / 255.0f, static_cast<float>(c.G()) / 255.0f,
                 static_cast<float>(c.B()) / 255.0f);
}

// Width and height of an orthographic frustum from its side planes.
void GetOrthoSize(const mFrustum& f, float* width, float* height)
{
    *width = -(f.planes[mFrustum::kLeft].offset + f.planes[mFrustum::kRight].offset);
    *height = -(f.planes[mFrustum::kTop].offset + f.planes[mFrustum::kBottom].offset);
}
} // namespace

eCamera::eCamera()
{
    // The frame has to be valid before Reset, whose SetFOV carries the new frustum through it
    // ahead of the SetCameraToWorld call there.
    m_cameraToWorld = mOCS::Identity();
    m_projection.MakeIdentity();
    m_cameraToProjection.MakeIdentity();
    m_worldToProjection.MakeIdentity();
    m_worldToCamera.MakeIdentity();
    Reset();
}

void eCamera::Reset()
{
    // Assigned rather than merged, so kFlagPixelOrtho and kFlagOutputPixels are gone before the
    // viewport and field of view are set below. The final jump adds kFlagJump to the word.
    m_nFlags = kFlagStale;
    m_nCullType = 0;
    m_fLODDistanceScale = 1.0f;
    m_fSecondScale = 1.0f;
    m_fogColor = eColor(0xFFFFFFFFu);
    m_fFogNear = 0.0f;
    m_fFogFar = 1000.0f;
    m_pWorld = nullptr;
    m_pRoom = nullptr;
    m_pRendererVariables = nullptr;
    m_nRendererVariables = 0;
    m_ambient1.Set(0.2f, 0.2f, 0.2f);
    m_ambient2.Set(0.2f, 0.2f, 0.2f);
    m_ambient3.Set(0.0f, 0.0f, 0.0f);
    m_sunColor.Set(1.0f, 1.0f, 1.0f);
    m_eSunType = eEnvironment::kSunNone;
    m_fSunIntensity = 0.0f;
    m_fSunHeading = 0.0f;
    m_fSunPitch = -90.0f;
    // Comes before SetFOV, which takes its aspect from this viewport. No refit, because the
    // frustum is replaced right after.
    SetViewport(nullptr, false);
    if (const eConfigBase* config = eConfigBase::s_pInstance)
        SetFOV(config->m_fCameraFOV, config->m_fCameraNear, config->m_fCameraFar);
    else
        SetFOV(kDefaultFOV, kDefaultNear, kDefaultFar);
    SetCameraToWorld(mOCS::Identity(), true, false);
    m_effects.Reset();
}

bool eCamera::IsOrtho(const mFrustum& frustum)
{
    // For unit normals the dot product is minus the cosine of the horizontal angle: 0 at 90
    // degrees, -1 for parallel sides. A perspective view narrower than about 0.26 degrees
    // therefore also passes as orthographic.
    const float dot = frustum.planes[mFrustum::kLeft].GetNormal().Dot(frustum.planes[mFrustum::kRight].GetNormal());
    return mAbs(-1.0f - dot) <= kOrthoTolerance;
}

void eCamera::OnFrustumChanged()
{
    m_worldFrustum.Xform(m_frustum, m_cameraToWorld);
    m_nFlags |= kFlagStale;
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!config || IsOrtho())
    {
        m_fLODDistanceScale = 1.0f;
        return;
    }
    float horizontal = 0.0f;
    float vertical = 0.0f;
    m_frustum.GetFOV(&horizontal, &vertical);
    // Relative to the configured angle: with 75 configured, a view 37.5 degrees wide gets 0.5, and
    // a point 100 away counts as 50 in GetFOVDistanceTo. The horizontal angle is used even when
    // the vertical one is larger.
    m_fLODDistanceScale = horizontal / config->m_fCameraFOV;
}

void eCamera::SetFrustum(const mFrustum& frustum)
{
    m_frustum = frustum;
    OnFrustumChanged();
}

void eCamera::GetAdjustedFOV(float fov, float* horizontal, float* vertical, float) const
{
    int w = m_viewport.m_w;
    int h = m_viewport.m_h;
    if (m_nFlags & kFlagOutputPixels)
        eVideo::GetOutputWidthHeight(w, h, &w, &h);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // Extents scale with the tangent of the half angle, not with the angle. For 90 degrees on
    // 640x480, halfTan is 1 and the vertical angle is 2 * atan(0.75), about 73.7 degrees, not
    // 67.5. A square view takes the second branch and gets equal angles.
    const float halfTan = std::tan(fov / 2.0f * kDegToRad);
    if (aspect > 1.0f)
    {
        *horizontal = fov;
        *vertical = 2.0f * std::atan(halfTan / aspect) * kRadToDeg;
    }
    else
    {
        *vertical = fov;
        *horizontal = 2.0f * std::atan(halfTan * aspect) * kRadToDeg;
    }
}

void eCamera::SetFOV(float fov, float nearDist, float farDist)
{
    float horizontal = 0.0f;
    float vertical = 0.0f;
    GetAdjustedFOV(fov, &horizontal, &vertical, nearDist);
    mFrustum frustum;
    frustum.SetFOV(horizontal, vertical, nearDist, farDist);
    SetFrustum(frustum);
}

void eCamera::SetNearFar(float nearDist, float farDist)
{
    mFrustum frustum = m_frustum;
    // The far plane faces back towards the eye, so its offset is negated, as GetFar undoes: a
    // range of 0.05 to 600 is stored as 0.05 and -600. The side planes stay as they were.
    frustum.planes[mFrustum::kNear].offset = nearDist;
    frustum.planes[mFrustum::kFar].offset = -farDist;
    SetFrustum(frustum);
}

void eCamera::SetOrtho(float size)
{
    const float w = static_cast<float>(m_viewport.m_w);
    const float h = static_cast<float>(m_viewport.m_h);
    float width = w;
    float height = h;
    // Size 10 on a 640x480 viewport gives 10 by 7.5. With the flag set, size is ignored.
    if (!(m_nFlags & kFlagPixelOrtho))
    {
        const float aspect = w / h;
        if (aspect > 1.0f)
        {
            width = size;
            height = size / aspect;
        }
        else
        {
            width = size * aspect;
            height = size;
        }
    }
    mFrustum frustum;
    frustum.SetOrtho(GetNear(), GetFar(), -width / 2.0f, width / 2.0f, height / 2.0f, -height / 2.0f);
    SetFrustum(frustum);
}

void eCamera::SetViewport(const eViewport* viewport, bool refit)
{
    if (viewport)
    {
        m_viewport = *viewport;
    }
    else
    {
        int w = 0;
        int h = 0;
        eVideo::GetBufferWidthHeight(&w, &h);
        m_viewport = eViewport(0, 0, w, h);
    }
    // Without a refit the frustum keeps its old shape. The matrices need no stale mark, since the
    // viewport does not enter them.
    if (!refit)
        return;
    if (IsOrtho())
    {
        float width = 0.0f;
        float height = 0.0f;
        GetOrthoSize(m_frustum, &width, &height);
        // The larger extent becomes the new longer side, whichever way the new viewport lies.
        // Under kFlagPixelOrtho SetOrtho ignores it and takes the new pixel size.
        SetOrtho(mMax(width, height));
        return;
    }
    float horizontal = 0.0f;
    float vertical = 0.0f;
    m_frustum.GetFOV(&horizontal, &vertical);
    const float nearDist = GetNear();
    // The larger angle is passed by value, so both variables can serve as outputs of the same
    // call.
    GetAdjustedFOV(mMax(horizontal, vertical), &horizontal, &vertical, nearDist);
    mFrustum frustum;
    frustum.SetFOV(horizontal, vertical, nearDist, GetFar());
    SetFrustum(frustum);
}

void eCamera::SetCameraToWorld(const mOCS& frame, bool jump, bool findRoom)
{
    m_cameraToWorld = frame;
    m_worldFrustum.Xform(m_frustum, m_cameraToWorld);
    // The current room is the starting point of the lookup; when the lookup is skipped, the room
    // stays unchanged even though the eye has moved.
    if (m_pWorld && findRoom)
        m_pRoom = m_pWorld->GetRoomFromPos(m_pRoom, frame.position, false);
    m_nFlags |= kFlagStale;
    if (jump)
        m_nFlags |= kFlagJump;
    else
        m_nFlags &= ~kFlagJump;
}

void eCamera::MakeOrtho(const eCamera* source)
{
    if (source)
        *this = *source;
    int w = m_viewport.m_w;
    int h = m_viewport.m_h;
    if (m_nFlags & kFlagOutputPixels)
        eVideo::GetOutputWidthHeight(w, h, &w, &h);
    const eConfigBase* config = eConfigBase::s_pInstance;
    // kFlagPixelOrtho takes precedence over the virtual resolution.
    if (!(m_nFlags & kFlagPixelOrtho) && config && config->m_bUseVirtualResolution)
    {
        w = config->m_nVirtualWidth;
        h = config->m_nVirtualHeight;
        if (config->m_bVirtualResolutionKeepsAspect)
        {
            int displayW = 0;
            int displayH = 0;
            eVideo::GetOutputWidthHeight(&displayW, &displayH);
            eVideo::GetAspectWidthHeight(displayW, displayH, &w, &h);
        }
    }
    const float halfW = static_cast<float>(w) / 2.0f;
    const float halfH = static_cast<float>(h) / 2.0f;
    mFrustum frustum;
    // The negative near distance puts the eye's own plane in the middle of the range, so points at
    // depth 0 are inside it.
    frustum.SetOrtho(-kScreenDepth, kScreenDepth, -halfW, halfW, halfH, -halfH);
    SetFrustum(frustum);
    // No room lookup: the identity frame is not a place in the world, and the room copied from the
    // source is kept.
    SetCameraToWorld(mOCS::Identity(), true, false);
    SetFlags(0, kFlagFog);
}

void eCamera::SetFogInfo(float fogNear, float fogFar, eColor color)
{
    m_fFogNear = fogNear;
    m_fFogFar = fogFar;
    m_fogColor = color;
}

void eCamera::SetAmbient(eColor first, eColor second, eColor third)
{
    m_ambient1 = ToVec3(first);
    m_ambient2 = ToVec3(second);
    m_ambient3 = ToVec3(third);
}

void eCamera::SetSun(eEnvironment::eSunType type, float intensity, float heading, float pitch, eColor color)
{
    m_eSunType = type;
    m_fSunIntensity = intensity;
    m_fSunHeading = heading;
    m_fSunPitch = pitch;
    m_sunColor = ToVec3(color);
}

void eCamera::UpdateWorldToProj() const
{
    // The projection comes first because the next call multiplies it in. Clearing the stale bit
    // last lets one rebuild serve all three matrix queries.
    GetProjection(m_frustum, &m_projection);
    CalculateWorldToCamera(m_cameraToWorld, m_projection, &m_worldToProjection, &m_worldToCamera,
                           &m_cameraToProjection);
    m_nFlags &= ~kFlagStale;
}

const mMatrix4& eCamera::GetWorldToProjection() const
{
    // The returned reference points into the cache, so its contents change when a later query
    // refreshes it after a setter.
    if (m_nFlags & kFlagStale)
        UpdateWorldToProj();
    return m_worldToProjection;
}

const mMatrix4& eCamera::GetWorldToCamera() const
{
    if (m_nFlags & kFlagStale)
        UpdateWorldToProj();
    return m_worldToCamera;
}

const mMatrix4& eCamera::GetCameraToProjection() const
{
    if (m_nFlags & kFlagStale)
        UpdateWorldToProj();
    return m_cameraToProjection;
}

void eCamera::GetOrthoRect(eRect* rect) const
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    float width = 0.0f;
    float height = 0.0f;
    // With all three settings on, the frustum is not consulted: a 640x480 virtual resolution gives
    // (-320, -240, 640, 480).
    if (config && config->m_bUseVirtualResolution && config->m_bVirtualResolutionKeepsAspect &&
        config->m_bScreenRectIsVirtualResolution)
    {
        width = static_cast<float>(config->m_nVirtualWidth);
        height = static_cast<float>(config->m_nVirtualHeight);
    }
    else
    {
        GetOrthoSize(m_frustum, &width, &height);
        width = mAbs(width);
        height = mAbs(height);
    }
    *rect = eRect{-width / 2.0f, -height / 2.0f, width, height};
}

void eCamera::XformScreenToWorld(const mVec2& screen, mVec3* world) const
{
    // Works on a copy, so this camera's frustum, frame and flags stay as they are; only the
    // extents of the copy's screen rectangle are needed.
    eCamera screenCamera(*this);
    screenCamera.MakeOrtho(nullptr);
    eRect rect;
    screenCamera.GetOrthoRect(&rect);
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    if (IsOrtho())
    {
        float width = 0.0f;
        float height = 0.0f;
        GetOrthoSize(m_frustum, &width, &height);
        // Rescales from screen units to frustum units: x = 320 on a rectangle 640 wide, with a
        // frustum 10 wide, gives 5, the right edge.
        x = screen.x * width / rect.w;
        y = screen.y * height / rect.h;
        depth = GetNear();
    }
    else
    {
        float n = 0.0f, f = 0.0f, l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
        m_frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
        // The same mapping by half extents on the near plane, so the rectangle's edge lands on the
        // frustum's edge there.
        x = screen.x * ((r - l) / 2.0f) / (rect.w / 2.0f);
        y = screen.y * ((t - b) / 2.0f) / (rect.h / 2.0f);
        depth = n;
    }
    const mBasis& axes = m_cameraToWorld.basis;
    mVec3 p = m_cameraToWorld.position;
    // Screen y runs along the frame's up axis and depth along forward, which takes the
    // camera-space point into the world.
    p.AddScaled(axes.right, x);
    p.AddScaled(axes.up, y);
    p.AddScaled(axes.forward, depth);
    *world = p;
}

float eCamera::GetDistanceTo(const mVec3& point) const
{
    return IsOrtho() ? 0.0f : m_cameraToWorld.position.Distance(point);
}

float eCamera::GetFOVDistanceTo(const mVec3& point) const
{
    return IsOrtho() ? 0.0f : m_cameraToWorld.position.Distance(point) * m_fLODDistanceScale;
}
