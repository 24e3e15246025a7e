/*
 * Names the controller type that goes with this template and reads its versioned block; a wrong
 * version is refused before the inner vehicle template is read, and any failure skips to the
 * block's end.
 */
#include "engine/controller/eGroundVehicleControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eGroundVehicleController.h"

C_REFLECTED_TYPE(eGroundVehicleControllerTemplate, "Ground Vehicle Controller Template", 0x2F72462E, &eGroundVehicleControllerTemplate::New, nullptr, nullptr, 0)

const cType* eGroundVehicleControllerTemplate::GetInstanceType() const
{
    return eGroundVehicleController::Type();
}

bool eGroundVehicleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eVehicleControllerTemplate::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}
