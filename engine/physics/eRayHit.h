#pragma once
// The result of a ray or sphere cast: where along the ray, where in the
// world, the surface normal there, and which geom, shape, piece and surface
// was hit.
#include "core/cHandle.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstdint>

class eCollisionMask;
class eGeom;
class eShape;

class eRayHit
{
public:
    static constexpr float kNoDistance = 3.4028235e38f;

    float m_distance = kNoDistance;      // from the start along the unit direction
    mVec3 m_point = mVec3::Zero();       // world position of the hit
    mVec3 m_normal = mVec3(0, 0, 1);     // world surface normal (not re-normalised)
    int32_t m_subShapeIndex = -1;        // sub-shape, or tri-list of a mesh
    int32_t m_colliderIndex = -1;        // collider of a dynamic model; 0 for static geometry
    int32_t m_extraIndex = 0;
    const eGeom* m_pGeom = nullptr;
    const eShape* m_pShape = nullptr;
    eSurfacePropertyRef m_surface;       // the geom's property of the hit surface
    cHandleT<eCollisionMask> m_collisionMask; // the geom's mask of the hit surface
};
