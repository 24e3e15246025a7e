#pragma once
// A simulated controller's per-collider config.
// Its own stored part is not read yet: Read passes over the block and
// answers false.
#include "engine/controller/ePhysicsControllerConfig.h"

class eSimulatedControllerConfig : public ePhysicsControllerConfig
{
    C_REFLECTED_CLASS(eSimulatedControllerConfig, ePhysicsControllerConfig)
public:
    explicit eSimulatedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
};
