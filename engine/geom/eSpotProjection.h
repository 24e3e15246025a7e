#pragma once
// The projector part that the spot and spot-omni lights share: the frustum
// that opens from a width x height rectangle at the light's position along
// its forward axis (+Y) to the light's radius, as a perspective cone from an
// apex behind the light or as a parallel box, and what the light's drawing
// and shadow pass make of it.
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class eCamera;
class eDrawContext;
class eLightProperties;

struct eSpotProjection
{
    // The narrowest and widest cone angles (degrees) and the smallest half
    // size the frusta are built with: a cone of 0 or 180 degrees or more, or
    // a spot of no size, has no finite frustum.
    static constexpr float kMinAngle = 0.01f;
    static constexpr float kMaxAngle = 179.99f;
    static constexpr float kMinHalfSize = 0.0005f;

    // The spot as the light's properties give it: width, height, full cone
    // angle (degrees) and the texture projection's scale.
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fConeAngle = 0.0f;
    float m_fProjectionX = 0.0f;
    float m_fProjectionY = 0.0f;
    // Seen from the apex, looking along +Y.
    mFrustum m_projection{};
    // The projection frustum in the light's frame: from y = 0, where its
    // cross-section is width x height, to y = radius.
    mFrustum m_local{};
    // The apex in the light's frame.
    mVec3 m_apex{0.0f, 0.0f, 0.0f};
    // The radius of a sphere around the light's position that holds the
    // local frustum.
    float m_fBoundingRadius = 0.0f;

    // Takes the spot of the properties and builds its frusta reaching the
    // properties' radius in front of the light.
    void Set(const eLightProperties& properties, bool ortho);
    // Builds the frusta for a spot of this width, height and full cone angle
    // (perspective) reaching radius in front of the light.
    void Build(float width, float height, float angle, float radius, bool ortho);

    // The frame of the apex camera: the apex offset, then the light's frame.
    void GetShadowFrame(const mOCS& lightToWorld, mOCS* out) const;
    // The local frustum carried into the world by the light's frame.
    void GetWorldFrustum(const mOCS& lightToWorld, mFrustum* out) const { out->Xform(m_local, lightToWorld); }

    // The projections of the light being drawn: buffer 0's shadow projection
    // from the viewer's camera space (viewer's camera-to-world x the apex
    // camera's world-to-projection x the shadow map's scale and offset), the
    // texture projection with the projection's scale and offset, and the
    // near plane in the world.
    void SetProjections(eDrawContext& dc, const eCamera& viewer, const mOCS& shadowFrame, bool ortho,
                        const mMatrix4& scaleOffset) const;
    // The apex camera of the shadow pass over size x size texels, with the
    // matching depth projection and scissor.
    void SetupShadowCamera(eDrawContext& dc, const mOCS& shadowFrame, int size, bool ortho,
                           eCamera* shadowCamera) const;
};
