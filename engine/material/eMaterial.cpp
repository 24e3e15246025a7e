#include "engine/material/eMaterial.h"

#include "engine/material/eMaterialTemplate.h"

C_REFLECTED_TYPE(eMaterial, "Material", 0x10, &eMaterial::New, "Materials", "mtl", 5)

eMaterial::~eMaterial() = default;

void eMaterial::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterial*>(source);
    m_template = from->m_template;
    m_renderState = from->m_renderState;
}
