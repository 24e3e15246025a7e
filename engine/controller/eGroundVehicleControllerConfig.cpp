#include "engine/controller/eGroundVehicleControllerConfig.h"

C_REFLECTED_TYPE(eGroundVehicleControllerConfig, "Ground Vehicle Controller Config", 0x5A2E6B68, &eGroundVehicleControllerConfig::New, nullptr, nullptr, 0)

void eGroundVehicleControllerConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eVehicleControllerConfig::AssignCopy(source);
    m_supports = static_cast<const eGroundVehicleControllerConfig*>(source)->m_supports;
}
