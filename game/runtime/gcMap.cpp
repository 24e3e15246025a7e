#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcMap, "Map", 0x65, &gcMap::New, "Maps", "map", 1)

gcMap* gcMap::s_pMap = nullptr;

gcMap::gcMap(cBase* owner) : gcRegionBase(owner)
{
    s_pMap = this;
}

gcMap::~gcMap()
{
    if (s_pMap == this)
        s_pMap = nullptr;
}

void gcMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcMap::Type()))
        return;
    cFactory::AssignCopy(source);
    m_entity = static_cast<const gcMap*>(source)->m_entity;
}
