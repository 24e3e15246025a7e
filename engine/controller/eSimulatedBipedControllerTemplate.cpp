#include "engine/controller/eSimulatedBipedControllerTemplate.h"

#include "engine/controller/eSimulatedBipedController.h"

C_REFLECTED_TYPE(eSimulatedBipedControllerTemplate, "Simulated Biped Controller Template", 0xA16918A3, &eSimulatedBipedControllerTemplate::New, nullptr, nullptr, 0)

const cType* eSimulatedBipedControllerTemplate::GetInstanceType() const
{
    return eSimulatedBipedController::Type();
}
