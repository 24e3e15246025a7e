#pragma once
// The base of everything placed in a world and drawn or collided with. Of it
// the collision code asks, by a shape's surface index, for the surface
// property and the collision mask that apply to the surface.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "engine/world/eSurfacePropertyTable.h"

class eCollisionMask;

class eGeom : public cBase
{
    C_REFLECTED_CLASS(eGeom, cBase)
public:
    explicit eGeom(cBase* owner = nullptr) : cBase(owner) {}
    ~eGeom() override = default;

    // The surface property of a surface index; the base geom has none (an
    // empty reference).
    virtual eSurfacePropertyRef GetSurfaceProperty(int surface) const;
    // The collision mask of a surface index; the base geom has none.
    virtual cHandleT<eCollisionMask> GetCollisionMask(int surface) const;
};
