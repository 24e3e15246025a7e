#pragma once
// A contact of a moving sphere with a piece of geometry, in world space: the
// normal points away from the geometry, toward the sphere.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mTriangle.h"

#include <cstdint>

class eGeom;

struct eContact
{
    mVec3 normal;                   // unit; zero when the given normal was zero
    mVec3 point;
    float distance;                 // how far along the move the contact occurs
    eSurfacePropertyRef surface;    // both handles zero: no surface
    const eGeom* geom;
    int32_t colliderIndex;
    int32_t subShapeIndex;
    mTriangle::mTriColPos feature;  // 0 when not a triangle contact
    mTriangle triangle;             // the triangle hit, as the shape reported it
};
