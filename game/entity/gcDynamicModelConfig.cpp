/*
 * Registers a child model's sub-geometry config and names the controller type that goes with it.
 */
#include "game/entity/gcDynamicModelConfig.h"

#include "game/entity/gcDynamicModelController.h"

C_REFLECTED_TYPE(gcDynamicModelConfig, "Model", 0xE1, &gcDynamicModelConfig::New, nullptr, nullptr, 0)

bool gcDynamicModelConfig::Read(cFile& file, cMemPool* pool)
{
    // The callback accepts at once because nothing follows the generic config's block.
    return ReadKind(file, pool, 1, 1, [](cReadBlock&, unsigned) { return true; });
}

const cType* gcDynamicModelConfig::GetControllerType() const { return gcDynamicModelController::Type(); }
