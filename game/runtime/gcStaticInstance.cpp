#include "game/runtime/gcStaticInstance.h"

C_REFLECTED_TYPE(gcStaticInstance, "Static Instance", 0x67, &gcStaticInstance::New, "StaticInstances", "sti", 0)
C_REFLECTED_TYPE(gcStaticInstanceGroup, nullptr, 0x68, &gcStaticInstanceGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcStaticInstance::Type()))

void gcStaticInstance::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    m_inWorld = true;
}
