#include "game/entity/gcLightConfig.h"

#include "game/entity/gcLightController.h"

C_REFLECTED_TYPE(gcLightConfig, "Light", 0x29E, &gcLightConfig::New, nullptr, nullptr, 0)

const cType* gcLightConfig::GetControllerType() const { return gcLightController::Type(); }
