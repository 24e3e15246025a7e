#include "engine/controller/eAirVehicleControllerTemplate.h"

#include "engine/controller/eAirVehicleController.h"

C_REFLECTED_TYPE(eAirVehicleControllerTemplate, "Air Vehicle Controller Template", 0xDC44A7E2, &eAirVehicleControllerTemplate::New, nullptr, nullptr, 0)

const cType* eAirVehicleControllerTemplate::GetInstanceType() const
{
    return eAirVehicleController::Type();
}
