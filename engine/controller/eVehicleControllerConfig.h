#pragma once
// What the vehicle controller configs share.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedControllerConfig.h"

class eVehicleControllerConfig : public eSimulatedControllerConfig
{
    C_REFLECTED_CLASS(eVehicleControllerConfig, eSimulatedControllerConfig)
public:
    explicit eVehicleControllerConfig(cBase* owner = nullptr) : eSimulatedControllerConfig(owner) {}
};
