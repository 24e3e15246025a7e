#pragma once
// One candidate of a collision query: the geom that owns a piece of
// collision, its shape and which part of it, and the shape's frame at query
// time. Queries hand it to the shapes' casts and swept contacts, which read
// the two options and report the geom and indices with their hits.
#include "math/mOCS.h"

#include <cstdint>

class eGeom;
class eShape;

struct eCollisionInfo
{
    const eGeom* geom = nullptr;   // the static or dynamic model that owns the collision
    const eShape* shape = nullptr; // the whole shape, also when a sub-shape is meant
    uint32_t subShapeIndex = 0;    // a compound's child or a mesh's tri-list
    uint16_t colliderIndex = 0;    // the collider body within a dynamic model; 0 for static geometry
    uint16_t surfaceIndex = 0;     // the shape's surface, for the geom's surface and mask sets
    mOCS localToWorld = mOCS::Identity();
    bool checkBackfaces = false;   // a ray starting inside reports the exit point
    bool countEmbedded = false;    // a ray or sphere starting inside the solid is a hit
};
