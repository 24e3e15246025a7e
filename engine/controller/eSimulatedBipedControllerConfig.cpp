#include "engine/controller/eSimulatedBipedControllerConfig.h"

C_REFLECTED_TYPE(eSimulatedBipedControllerConfig, "Simulated Biped Controller Config", 0xAE393073, &eSimulatedBipedControllerConfig::New, nullptr, nullptr, 0)
