/*
 * Reads a keyframed config as a versioned block around the base config's own block, skipping the
 * outer block when either of the two is refused.
 */
#include "engine/controller/eKeyframedControllerConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eKeyframedControllerConfig, "KeyframedControllerConfig", 0x265, &eKeyframedControllerConfig::New,
                 nullptr, nullptr, 0)

bool eKeyframedControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (block.GetVersion() != kVersion || !ePhysicsControllerConfig::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
