/*
 * Loads and copies the settings of a biped controller and names the controller type that belongs
 * to them. Both reading and copying run the base template first, then handle the wall-walk mask.
 */
#include "engine/controller/eSimulatedBipedControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eSimulatedBipedController.h"

C_REFLECTED_TYPE(eSimulatedBipedControllerTemplate, "Simulated Biped Controller Template", 0xA16918A3, &eSimulatedBipedControllerTemplate::New, nullptr, nullptr, 0)

const cType* eSimulatedBipedControllerTemplate::GetInstanceType() const
{
    return eSimulatedBipedController::Type();
}

bool eSimulatedBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    // The chain stops at its first failure, so the mask is read only after the base has succeeded.
    // A version 1 block leaves it unchanged.
    const bool ok = version >= 1 && version <= kNewestVersion && eSimulatedControllerTemplate::Read(file, pool) &&
                    (version < 2 || block.Read(m_wallWalkMask));
    if (!ok)
        block.Skip();
    return ok;
}

void eSimulatedBipedControllerTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eSimulatedControllerTemplate::AssignCopy(source);
    m_wallWalkMask = static_cast<const eSimulatedBipedControllerTemplate*>(source)->m_wallWalkMask;
}
