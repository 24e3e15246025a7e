#include "engine/material/eMaterialTemplate.h"

C_REFLECTED_TYPE(eMaterialTemplate, "MaterialTemplate", 0xE11B2A4A, &eMaterialTemplate::New, "MaterialTemplates",
                 "mtt", 5)

eMaterialTemplate::eMaterialTemplate(cBase* owner) : cObject(owner), m_renderState(this)
{
    m_renderState.Set(new (cMemPool::GetPoolFromPtr(this)) eMaterialRenderState(this));
}

eMaterialTemplate::~eMaterialTemplate() = default;

void eMaterialTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterialTemplate*>(source);
    m_renderState = from->m_renderState;
    m_bEngineTime = from->m_bEngineTime;
}
