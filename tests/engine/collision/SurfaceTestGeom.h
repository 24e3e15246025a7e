#pragma once
// A geom double whose every surface index names one surface property.
#include "engine/geom/eGeom.h"

class SurfaceTestGeom : public eGeom
{
public:
    eSurfacePropertyRef GetSurfaceProperty(int surface) const override
    {
        lastSurface = surface;
        return property;
    }
    void AssignCopy(const cBase*) override {}
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }

    eSurfacePropertyRef property;
    mutable int lastSurface = -1;
};
