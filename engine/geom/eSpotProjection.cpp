/*
 * Builds a spot's frusta and turns them into the values its drawing and shadow pass need. Set
 * keeps the light's spot values and calls Build, which makes one frustum seen from the apex and
 * one in the light's frame. GetShadowFrame places the apex in the world, and its result is the
 * shadowFrame that SetProjections and SetupShadowCamera expect. Build must therefore have run
 * before the others, with the same ortho choice.
 */
#include "engine/geom/eSpotProjection.h"

#include "engine/geom/eLightProperties.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "math/mVec2.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.29578f;

// The value held within [low, high]; a value that is not a number becomes low.
float Within(float value, float low, float high)
{
    return value >= low ? std::min(value, high) : low;
}

// At least low; a value that is not a number becomes low.
float AtLeast(float value, float low)
{
    return value >= low ? value : low;
}
} // namespace

void eSpotProjection::Set(const eLightProperties& properties, bool ortho)
{
    m_fWidth = properties.m_fSpotWidth;
    m_fHeight = properties.m_fSpotHeight;
    // Kept as given; only Build limits the angle, so an angle of 180 stays 180 here while the
    // frustum is built with 179.99.
    m_fConeAngle = properties.m_fSpotAngle;
    m_fProjectionX = properties.m_fProjectionX;
    m_fProjectionY = properties.m_fProjectionY;
    Build(m_fWidth, m_fHeight, m_fConeAngle, properties.m_fRadius, ortho);
}

void eSpotProjection::Build(float width, float height, float angle, float radius, bool ortho)
{
    const float hw = 0.5f * width;
    const float hh = 0.5f * height;
    if (ortho)
    {
        m_apex = mVec3(0.0f, 0.0f, 0.0f);
        // The distance from the light to a far corner of the box: width 6, height 8 and radius 12
        // give sqrt(9 + 16 + 144) = 13.
        m_fBoundingRadius = std::sqrt(hw * hw + hh * hh + radius * radius);
        m_projection.SetOrtho(0.0f, radius, -hw, hw, hh, -hh);
        m_local = m_projection;
        return;
    }
    const float t = std::tan(0.5f * Within(angle, kMinAngle, kMaxAngle) * kDegToRad);
    // The larger half size fixes how far behind the light the apex lies, so the cone angle holds
    // along the longer side. Width 2, height 1 and angle 90 give t = 1 and a distance of 1. The
    // lower limit keeps the distance above zero, which the divisions below rely on.
    const float nearDist = AtLeast(hw <= hh ? hh : hw, kMinHalfSize) / t;
    m_apex = mVec3(0.0f, -nearDist, 0.0f);
    const float farDist = nearDist + radius;
    // Takes the far end as a square of the larger half size, so the sphere also holds a narrower
    // rectangle. With the numbers above and radius 10, farDist is 11, spread about 15.56 and the
    // bounding radius about 18.49.
    const float spread = farDist * t * std::sqrt(2.0f);
    m_fBoundingRadius = std::sqrt(spread * spread + radius * radius);
    // Each axis gets its own full angle from its half size at the near plane: 90 degrees across
    // and about 53.13 in height for the 2 x 1 spot.
    m_projection.SetFOV(2.0f * kRadToDeg * std::atan(hw / nearDist), 2.0f * kRadToDeg * std::atan(hh / nearDist),
                        nearDist, farDist);
    // Moving the frustum by the apex offset puts its near plane at the light's position, y = 0.
    m_local.Xform(m_projection, mOCS(m_apex, mBasis::Identity()));
}

void eSpotProjection::GetShadowFrame(const mOCS& lightToWorld, mOCS* out) const
{
    out->Xform(mOCS(m_apex, mBasis::Identity()), lightToWorld);
}

void eSpotProjection::SetProjections(eDrawContext& dc, const eCamera& viewer, const mOCS& shadowFrame, bool ortho,
                                     const mMatrix4& scaleOffset) const
{
    // The viewer's camera space to the world (the inverse of its
    // world-to-camera frame), then the world to the apex camera's view as a
    // camera with this frame has it: both rigid, so they are joined as
    // frames before the one product with the projection.
    mOCS viewerWorldToCamera;
    viewer.GetWorldToCamera().Get(&viewerWorldToCamera);
    mOCS viewerCameraToWorld;
    viewerCameraToWorld.Inverse(viewerWorldToCamera);
    mOCS worldToShadow;
    worldToShadow.Inverse(shadowFrame);
    mOCS worldToShadowView;
    worldToShadowView.Xform(worldToShadow, eCamera::s_cameraToAPI);
    mOCS viewToShadowView;
    viewToShadowView.Xform(viewerCameraToWorld, worldToShadowView);
    mMatrix4 projection;
    eCamera::GetProjection(m_projection, &projection);
    mMatrix4 viewToLight;
    viewToLight.Xform(mMatrix4(viewToShadowView), projection);
    mMatrix4 shadowProjection;
    // The scale and offset come last because they act on projected coordinates.
    shadowProjection.Xform(viewToLight, scaleOffset);
    dc.SetLightShadowProjection(shadowProjection, 0);

    // A projection scale of 1 gives 0, 2 gives 0.5 and 0 gives -0.5. The same pair is passed for
    // both vector arguments.
    const mVec2 v(0.5f * m_fProjectionX - 0.5f, 0.5f * m_fProjectionY - 0.5f);
    mMatrix4 texture;
    mMatrix4 projector;
    eCamera::MakeTextureProjectionMatrix(&texture, &projector, viewer.GetCameraToWorld(), shadowFrame, m_projection,
                                         ortho, v, v);
    dc.SetTextureProjection(texture);

    mPlane nearPlane;
    nearPlane.Xform(m_projection.planes[mFrustum::kNear], shadowFrame);
    dc.SetLightNearPlane(nearPlane);
}

void eSpotProjection::SetupShadowCamera(eDrawContext& dc, const mOCS& shadowFrame, int size, bool ortho,
                                        eCamera* shadowCamera) const
{
    // Both distances are read back from the planes, the far one with its sign turned, so the
    // camera and the depth projection match the frustum Build made.
    const float nearDist = m_projection.planes[mFrustum::kNear].offset;
    const float farDist = -m_projection.planes[mFrustum::kFar].offset;
    const eViewport viewport(0, 0, size, size);
    // Without a camera the context's depth projection and scissor are still set.
    if (shadowCamera)
    {
        shadowCamera->SetCameraToWorld(shadowFrame, true, false);
        shadowCamera->SetFrustum(m_projection);
        shadowCamera->SetNearFar(nearDist, farDist);
        shadowCamera->SetViewport(&viewport, false);
    }
    dc.SetInverseZProjection(nearDist, farDist, ortho);
    dc.SetScissor(&viewport, false);
}
