#pragma once
// A biped controller's per-collider config.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedControllerConfig.h"

class eSimulatedBipedControllerConfig : public eSimulatedControllerConfig
{
    C_REFLECTED_CLASS(eSimulatedBipedControllerConfig, eSimulatedControllerConfig)
public:
    explicit eSimulatedBipedControllerConfig(cBase* owner = nullptr) : eSimulatedControllerConfig(owner) {}
};
