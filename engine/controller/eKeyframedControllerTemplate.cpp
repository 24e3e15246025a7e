/*
 * Names eKeyframedController as the type this template stands for and reads the template's data.
 * Read checks its own block's version before the base class reads the block nested inside, and
 * fails if either does.
 */
#include "engine/controller/eKeyframedControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eKeyframedController.h"

C_REFLECTED_TYPE(eKeyframedControllerTemplate, "KeyframedControllerTemplate", 0x239,
                 &eKeyframedControllerTemplate::New, nullptr, nullptr, 2)

const cType* eKeyframedControllerTemplate::GetInstanceType() const
{
    return eKeyframedController::Type();
}

bool eKeyframedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (block.GetVersion() != kVersion || !ePhysicsControllerTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
