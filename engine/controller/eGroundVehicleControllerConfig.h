#pragma once
// A ground vehicle controller's per-collider config.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleControllerConfig.h"

class eGroundVehicleControllerConfig : public eVehicleControllerConfig
{
    C_REFLECTED_CLASS(eGroundVehicleControllerConfig, eVehicleControllerConfig)
public:
    explicit eGroundVehicleControllerConfig(cBase* owner = nullptr) : eVehicleControllerConfig(owner) {}
};
