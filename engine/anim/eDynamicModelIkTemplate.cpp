#include "engine/anim/eDynamicModelIkTemplate.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/graph/eDataGraphObject.h"

#include <cstring>

C_REFLECTED_TYPE(eDynamicModelIkTemplate, "Dynamic Model IK Template", 0x82A6432D, &eDynamicModelIkTemplate::New,
                 nullptr, nullptr, 0)

bool eDynamicModelIkTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file);
    block.Skip();
    return false;
}

void eDynamicModelIkTemplate::GetName(char* out) const
{
    std::strcpy(out, m_name.Get());
}

void eDynamicModelIkTemplate::RefreshPropertyNames(const eDynamicMesh*, int) {}

void eDynamicModelIkTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicModelIkTemplate* other = static_cast<const eDynamicModelIkTemplate*>(source);
    m_name = other->m_name;
    m_jointNames = other->m_jointNames;
    m_jointLimitNames = other->m_jointLimitNames;
    m_iterations = other->m_iterations;
    m_distanceTolerance = other->m_distanceTolerance;
    m_angleTolerance = other->m_angleTolerance;
    m_positionWeightCurve = other->m_positionWeightCurve;
    m_orientationWeightCurve = other->m_orientationWeightCurve;
    m_ikId = other->m_ikId;
    m_bHasInternalTarget = other->m_bHasInternalTarget;
    m_internalTargetNodeName = other->m_internalTargetNodeName;
    m_blendTimes = other->m_blendTimes;
    m_rayLengths = other->m_rayLengths;
    m_targetOffset = other->m_targetOffset;
    m_collisionMask = other->m_collisionMask;
    m_targetMode = other->m_targetMode;
    m_internalTargetNode = other->m_internalTargetNode;
}

void eDynamicModelIkTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_positionWeightCurve.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_orientationWeightCurve.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_ikId.Get(), mark, this, callback, user, pass);
}
