#pragma once
// The controller of flying vehicles.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleController.h"

class eAirVehicleController : public eVehicleController
{
    C_REFLECTED_CLASS(eAirVehicleController, eVehicleController)
public:
    explicit eAirVehicleController(cBase* owner = nullptr) : eVehicleController(owner) {}
};
