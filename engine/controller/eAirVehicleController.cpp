#include "engine/controller/eAirVehicleController.h"

C_REFLECTED_TYPE(eAirVehicleController, "Air Vehicle Controller", 0x6312899F, &eAirVehicleController::New, nullptr, nullptr, 0)
