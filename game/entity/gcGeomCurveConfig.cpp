#include "game/entity/gcGeomCurveConfig.h"

#include "game/entity/gcGeomCurveController.h"

C_REFLECTED_TYPE(gcGeomCurveConfig, "Geom Curve", 0x1D6, &gcGeomCurveConfig::New, nullptr, nullptr, 0)

gcGeomCurveConfig::gcGeomCurveConfig(cBase* owner) : gcEntityGeomConfig(owner) { SetHasController(true); }

gcGeomCurveConfig::~gcGeomCurveConfig()
{
    m_ignoredEntities.RemoveAll();
    m_eventParams.Set(nullptr);
}

const cType* gcGeomCurveConfig::GetControllerType() const { return gcGeomCurveController::Type(); }

void gcGeomCurveConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcGeomCurveConfig::Type()))
        return;
    gcEntityGeomConfig::AssignCopy(source);
    const gcGeomCurveConfig* other = static_cast<const gcGeomCurveConfig*>(source);
    m_bCollides = other->m_bCollides;
    m_nCollisionSegments = other->m_nCollisionSegments;
    m_hitEvent = other->m_hitEvent;
    m_eventParams = other->m_eventParams;
    m_nCollisionMask = other->m_nCollisionMask;
    m_surfaceProperty = other->m_surfaceProperty;
    m_ignoredEntities = other->m_ignoredEntities;
}

void gcGeomCurveConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcEntityGeomConfig::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_hitEvent, mark, this, callback, user, pass);
    cObject::VisitReference(m_eventParams.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_surfaceProperty.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_ignoredEntities.GetSize(); ++i)
        cObject::VisitReference(m_ignoredEntities[i].m_explicit.Get(), mark, this, callback, user, pass);
}
