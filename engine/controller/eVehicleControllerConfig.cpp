/*
 * Wraps the simulated config's stored data in one more versioned block, whose version is tested
 * before the base reads anything.
 */
#include "engine/controller/eVehicleControllerConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eVehicleControllerConfig, "Vehicle Controller Config", 0xC08516E8, nullptr, nullptr, nullptr, 0)

bool eVehicleControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eSimulatedControllerConfig::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}
