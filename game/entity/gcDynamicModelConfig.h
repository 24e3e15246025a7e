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
    // A block of version 1 holding the generic config's block; another
    // version, or a generic block that fails, is skipped whole and the read
    // fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
};
