#pragma once
// A sub-geometry config for a geometry trail (its geometry template makes an
// eGeomTrail). It adds no data to the generic config; a controllable one
// gets a gcGeomTrailController.
#include "game/entity/gcEntityGeomConfig.h"

class gcGeomTrailConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(gcGeomTrailConfig, gcEntityGeomConfig)
public:
    explicit gcGeomTrailConfig(cBase* owner = nullptr) : gcEntityGeomConfig(owner) {}
    const cType* GetControllerType() const override;
};
