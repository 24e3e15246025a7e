#include "engine/anim/eDynamicModelIkTemplate.h"

C_REFLECTED_TYPE(eDynamicModelIkTemplate, "Dynamic Model IK Template", 0x82A6432D, &eDynamicModelIkTemplate::New,
                 nullptr, nullptr, 0)

void eDynamicModelIkTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eDynamicModelIkTemplate* other = static_cast<const eDynamicModelIkTemplate*>(source);
    m_ikId = other->m_ikId;
    m_blendTimes = other->m_blendTimes;
}

void eDynamicModelIkTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_ikId.Get(), mark, this, callback, user, pass);
}
