#include "engine/controller/eAirVehicleControllerConfig.h"

C_REFLECTED_TYPE(eAirVehicleControllerConfig, "Air Vehicle Controller Config", 0x091C0C84, &eAirVehicleControllerConfig::New, nullptr, nullptr, 0)
