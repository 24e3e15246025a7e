/*
 * Loads, copies and hands out the collider name of a config. Read checks the version before it
 * touches the name.
 */
#include "engine/controller/ePhysicsControllerConfig.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(ePhysicsControllerConfig, "ePhysicsControllerConfig", 0x23D, nullptr, nullptr, nullptr, 0)

bool ePhysicsControllerConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kBaseVersion);
    if (block.GetVersion() != kBaseVersion || !m_name.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void ePhysicsControllerConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    m_name = static_cast<const ePhysicsControllerConfig*>(source)->m_name;
}

void ePhysicsControllerConfig::GetName(char* out) const
{
    // The added byte carries the terminating zero, so an empty name still writes one byte.
    std::memcpy(out, m_name.Get(), static_cast<size_t>(m_name.GetLength()) + 1);
}
