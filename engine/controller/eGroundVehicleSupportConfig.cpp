#include "engine/controller/eGroundVehicleSupportConfig.h"

#include "engine/controller/ePhysicsController.h"

C_REFLECTED_TYPE(eGroundVehicleSupportConfig, "Ground Vehicle Support Config", 0x2DFEEA92,
                 &eGroundVehicleSupportConfig::New, nullptr, nullptr, 0)

bool eGroundVehicleSupportConfig::Read(cFile& file, cMemPool*)
{
    return ePhysicsSkipBlock(file);
}

void eGroundVehicleSupportConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eGroundVehicleSupportConfig*>(source);
    m_flags = other->m_flags;
    m_wheelNodeName = other->m_wheelNodeName;
}
