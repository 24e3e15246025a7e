#include "engine/controller/eVehicleControllerConfig.h"

C_REFLECTED_TYPE(eVehicleControllerConfig, "Vehicle Controller Config", 0xC08516E8, nullptr, nullptr, nullptr, 0)
