/*
 * Names the vehicle controller as the type this template stands for, and reads the simulated
 * template's data from inside one more versioned block, skipping that block on failure.
 */
#include "engine/controller/eVehicleControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eVehicleController.h"

C_REFLECTED_TYPE(eVehicleControllerTemplate, "Vehicle Controller Template", 0xE5E5C99E, nullptr, nullptr, nullptr, 0)

const cType* eVehicleControllerTemplate::GetInstanceType() const
{
    return eVehicleController::Type();
}

bool eVehicleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eSimulatedControllerTemplate::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}
