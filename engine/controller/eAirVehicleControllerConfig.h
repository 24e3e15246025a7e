#pragma once
// An air vehicle controller's per-collider config.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleControllerConfig.h"

class eAirVehicleControllerConfig : public eVehicleControllerConfig
{
    C_REFLECTED_CLASS(eAirVehicleControllerConfig, eVehicleControllerConfig)
public:
    explicit eAirVehicleControllerConfig(cBase* owner = nullptr) : eVehicleControllerConfig(owner) {}
};
