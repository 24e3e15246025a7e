#pragma once
// A sub-geometry config for a light (its geometry template makes an eLight,
// which its controller switches and colours). It adds no data to the
// generic config; a controllable one gets a gcLightController.
#include "game/entity/gcEntityGeomConfig.h"

class gcLightConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(gcLightConfig, gcEntityGeomConfig)
public:
    explicit gcLightConfig(cBase* owner = nullptr) : gcEntityGeomConfig(owner) {}
    const cType* GetControllerType() const override;
};
