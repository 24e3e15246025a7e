#include "engine/controller/eVehicleController.h"

C_REFLECTED_TYPE(eVehicleController, "Vehicle Controller", 0x96DE8065, nullptr, nullptr, nullptr, 0)
