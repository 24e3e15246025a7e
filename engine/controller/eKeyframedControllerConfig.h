#pragma once
// A keyframed controller's config: the collider name alone.
#include "engine/controller/ePhysicsControllerConfig.h"

class eKeyframedControllerConfig : public ePhysicsControllerConfig
{
    C_REFLECTED_CLASS(eKeyframedControllerConfig, ePhysicsControllerConfig)
public:
    static constexpr unsigned kVersion = 1;

    explicit eKeyframedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

    // A block of version 1 holding the config's base block. Any other
    // version of either skips the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
};
