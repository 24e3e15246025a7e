#include "engine/geom/eGeom.h"

#include "engine/collision/eCollisionMask.h"

C_REFLECTED_TYPE(eGeom, "Geom", 0x16, nullptr, nullptr, nullptr, 0)

eSurfacePropertyRef eGeom::GetSurfaceProperty(int) const
{
    return eSurfacePropertyRef();
}

cHandleT<eCollisionMask> eGeom::GetCollisionMask(int) const
{
    return cHandleT<eCollisionMask>();
}
