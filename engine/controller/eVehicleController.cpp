/*
 * Adds the desired orientation and the power switch to the simulated controller's loading, reset
 * and copying; neither is stored in the file, so they come from Reset or the owner.
 */
#include "engine/controller/eVehicleController.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eVehicleController, "Vehicle Controller", 0x96DE8065, nullptr, nullptr, nullptr, 0)

bool eVehicleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eSimulatedController::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void eVehicleController::Reset(cMemPool* pool, bool deep)
{
    // A shallow reset leaves the simulated part untouched and restores only the two fields below.
    if (deep)
        eSimulatedController::Reset(pool, deep);
    m_desiredHPR = mVec3::Zero();
    m_powerEnabled = true;
}

void eVehicleController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eSimulatedController::AssignCopy(source);
    const auto* o = static_cast<const eVehicleController*>(source);
    m_desiredHPR = o->m_desiredHPR;
    m_powerEnabled = o->m_powerEnabled;
}
