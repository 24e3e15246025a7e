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
    // A block of versions 1 to 6 holding the generic config's block; before
    // version 6 three words follow that are no longer used: they are read
    // and dropped, and anything after them in the block is passed over.
    // Another version, or data that fails, is skipped whole and the read
    // fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 6;
};
