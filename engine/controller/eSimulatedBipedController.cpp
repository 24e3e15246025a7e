#include "engine/controller/eSimulatedBipedController.h"

C_REFLECTED_TYPE(eSimulatedBipedController, "Simulated Biped Controller", 0x1363F5B0, &eSimulatedBipedController::New, nullptr, nullptr, 0)
