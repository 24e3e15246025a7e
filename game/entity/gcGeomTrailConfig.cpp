/*
 * Reads the trail config's version 1 block, with no fields after the generic ones, and names the
 * controller type for controllable trails.
 */
#include "game/entity/gcGeomTrailConfig.h"

#include "game/entity/gcGeomTrailController.h"

C_REFLECTED_TYPE(gcGeomTrailConfig, "GeomTrail", 0x255, &gcGeomTrailConfig::New, nullptr, nullptr, 0)

bool gcGeomTrailConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [](cReadBlock&, unsigned) { return true; });
}

const cType* gcGeomTrailConfig::GetControllerType() const { return gcGeomTrailController::Type(); }
