#include "engine/effects/eGeomCurve.h"

C_REFLECTED_TYPE(eGeomCurve, "Geom Curve", 0x1D4, &eGeomCurve::New, nullptr, nullptr, 0)

void eGeomCurve::Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
                      unsigned) const
{
}

void eGeomCurve::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eGeomCurve::Type()))
        return;
    const eGeomCurve* other = static_cast<const eGeomCurve*>(source);
    eDynamicGeom::operator=(*other);
    m_targetFrame = other->m_targetFrame;
    m_bTargetSet = other->m_bTargetSet;
    m_bDrawable = other->m_bDrawable;
    m_bRayCast = other->m_bRayCast;
    m_nRaySubdivisions = other->m_nRaySubdivisions;
    m_nCollisionMask = other->m_nCollisionMask;
    m_nNumIgnored = other->m_nNumIgnored;
    for (int i = 0; i < kMaxIgnored; ++i)
        m_pIgnored[i] = other->m_pIgnored[i];
    m_bHit = other->m_bHit;
    m_hitFrame = other->m_hitFrame;
    m_pHitGeom = other->m_pHitGeom;
    m_hitSurface = other->m_hitSurface;
}

void eGeomCurve::Update(cTimeValue step, cTimeValue time)
{
    eDynamicGeom::Update(step, time);
    if (m_bTargetSet)
        m_bDrawable = 1;
    // The beam follows its ends every frame.
    DirtyUpdateFlag(kUpdateCurve);
}

void eGeomCurve::SetCast(bool on, int32_t segments, uint32_t mask, int count, eDynamicGeom* const* ignored)
{
    m_bRayCast = on;
    m_nRaySubdivisions = segments;
    m_nCollisionMask = mask;
    if (count < 0 || !ignored)
        count = 0;
    if (count > kMaxIgnored)
        count = kMaxIgnored;
    m_nNumIgnored = count;
    for (int i = 0; i < kMaxIgnored; ++i)
        m_pIgnored[i] = i < count ? ignored[i] : nullptr;
}
