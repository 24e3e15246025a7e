#include "engine/controller/eGroundVehicleSupportConfig.h"

#include "engine/controller/ePhysicsController.h"

C_REFLECTED_TYPE(eGroundVehicleSupportConfig, "Ground Vehicle Support Config", 0x2DFEEA92,
                 &eGroundVehicleSupportConfig::New, nullptr, nullptr, 0)

bool eGroundVehicleSupportConfig::Read(cFile& file, cMemPool*)
{
    return ePhysicsSkipBlock(file);
}
