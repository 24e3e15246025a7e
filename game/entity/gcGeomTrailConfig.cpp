#include "game/entity/gcGeomTrailConfig.h"

#include "game/entity/gcGeomTrailController.h"

C_REFLECTED_TYPE(gcGeomTrailConfig, "GeomTrail", 0x255, &gcGeomTrailConfig::New, nullptr, nullptr, 0)

const cType* gcGeomTrailConfig::GetControllerType() const { return gcGeomTrailController::Type(); }
