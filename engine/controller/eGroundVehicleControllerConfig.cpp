#include "engine/controller/eGroundVehicleControllerConfig.h"

C_REFLECTED_TYPE(eGroundVehicleControllerConfig, "Ground Vehicle Controller Config", 0x5A2E6B68, &eGroundVehicleControllerConfig::New, nullptr, nullptr, 0)
