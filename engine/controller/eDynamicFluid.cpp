#include "engine/controller/eDynamicFluid.h"

#include "engine/controller/eFluidVolume.h"

C_REFLECTED_TYPE(eDynamicFluid, "Dynamic Fluid", 0x259, &eDynamicFluid::New, nullptr, nullptr, 0)

eDynamicFluid::~eDynamicFluid()
{
    delete m_pVolume;
}

void eDynamicFluid::AssignCopy(const cBase* source)
{
    eGeom::AssignCopy(source);
}

bool eDynamicFluid::ContainsPoint(const mVec3& p)
{
    if (!m_pVolume)
        return false;
    const mOCS& frame = GetLocalToWorld();
    mVec3 offset, local;
    offset.Sub(p, frame.position);
    local.Set(offset.Dot(frame.basis.right), offset.Dot(frame.basis.forward), offset.Dot(frame.basis.up));
    return m_pVolume->ContainsPoint(local);
}
