#include "engine/material/eTextureMap.h"

C_REFLECTED_TYPE(eTextureMap, "Texture Map", 0xC, &eTextureMap::New, nullptr, nullptr, 0)

eTextureMap::~eTextureMap() = default;

void eTextureMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    m_nStorageKind = static_cast<const eTextureMap*>(source)->m_nStorageKind;
}
