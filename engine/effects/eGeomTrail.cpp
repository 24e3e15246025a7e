#include "engine/effects/eGeomTrail.h"

C_REFLECTED_TYPE(eGeomTrail, "Geom Trail", 0x34, &eGeomTrail::New, nullptr, nullptr, 0)

void eGeomTrail::Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
                      unsigned) const
{
}

void eGeomTrail::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eGeomTrail::Type()))
        return;
    const eGeomTrail* other = static_cast<const eGeomTrail*>(source);
    eDynamicGeom::operator=(*other);
    m_nAddCount = other->m_nAddCount;
}

void eGeomTrail::Reset(cMemPool*, bool deep)
{
    if (deep)
        DirtyUpdateFlag(kUpdateAll);
    m_nAddCount = 0;
}
