/*
 * Reads the air vehicle template as a thin wrapper around the vehicle template's data and ties it
 * to the air vehicle controller type.
 */
#include "engine/controller/eAirVehicleControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eAirVehicleController.h"

C_REFLECTED_TYPE(eAirVehicleControllerTemplate, "Air Vehicle Controller Template", 0xDC44A7E2, &eAirVehicleControllerTemplate::New, nullptr, nullptr, 0)

const cType* eAirVehicleControllerTemplate::GetInstanceType() const
{
    return eAirVehicleController::Type();
}

bool eAirVehicleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    // The version test comes first, so the base reader does not run on another layout.
    const bool ok = block.GetVersion() == kVersion && eVehicleControllerTemplate::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}
