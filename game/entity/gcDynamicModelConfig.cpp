#include "game/entity/gcDynamicModelConfig.h"

#include "game/entity/gcDynamicModelController.h"

C_REFLECTED_TYPE(gcDynamicModelConfig, "Model", 0xE1, &gcDynamicModelConfig::New, nullptr, nullptr, 0)

const cType* gcDynamicModelConfig::GetControllerType() const { return gcDynamicModelController::Type(); }
