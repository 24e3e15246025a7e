/*
 * Registers the trail controller's type and reads its block through the shared ReadKindBlock.
 */
#include "game/entity/gcGeomTrailController.h"

C_REFLECTED_TYPE(gcGeomTrailController, "GeomTrail Controller", 0x254, &gcGeomTrailController::New, nullptr, nullptr, 0)

bool gcGeomTrailController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }
