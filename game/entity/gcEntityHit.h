#pragma once

class eRayHit;

// The collider and node of an entity that a ray or sphere hit: set only when
// the hit geometry is a dynamic geom whose hits name the collider bodies of
// the entity's model; −1 otherwise.
struct gcEntityHitIndices
{
    int collider = -1;
    int node = -1;
};

gcEntityHitIndices gcGetEntityHitIndices(const eRayHit& hit);
