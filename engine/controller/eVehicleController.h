#pragma once
// What the ground and air vehicle controllers share.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedController.h"

class eVehicleController : public eSimulatedController
{
    C_REFLECTED_CLASS(eVehicleController, eSimulatedController)
public:
    explicit eVehicleController(cBase* owner = nullptr) : eSimulatedController(owner) {}
};
