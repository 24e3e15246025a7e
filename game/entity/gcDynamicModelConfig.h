#pragma once
// A sub-geometry config for a child model of the entity's model (its
// controller scales it). It adds no data to the generic config; a
// controllable one gets a gcDynamicModelController.
#include "game/entity/gcEntityGeomConfig.h"

class gcDynamicModelConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(gcDynamicModelConfig, gcEntityGeomConfig)
public:
    explicit gcDynamicModelConfig(cBase* owner = nullptr) : gcEntityGeomConfig(owner) {}
    const cType* GetControllerType() const override;
};
