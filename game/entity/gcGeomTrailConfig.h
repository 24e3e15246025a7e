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
    // A block of version 1 holding the generic config's block; another
    // version, or a generic block that fails, is skipped whole and the read
    // fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
};
