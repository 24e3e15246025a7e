#pragma once
// The controller of vehicles that drive on supports (wheels).
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eVehicleController.h"

class eGroundVehicleController : public eVehicleController
{
    C_REFLECTED_CLASS(eGroundVehicleController, eVehicleController)
public:
    explicit eGroundVehicleController(cBase* owner = nullptr) : eVehicleController(owner) {}

    // The supports of the current config; none until supports are built.
    int GetNumSupports() const { return 0; }
};
