#include "engine/controller/eGroundVehicleController.h"

C_REFLECTED_TYPE(eGroundVehicleController, "Ground Vehicle Controller", 0x89AB18DC, &eGroundVehicleController::New, nullptr, nullptr, 0)
