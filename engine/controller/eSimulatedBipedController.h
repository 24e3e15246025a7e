#pragma once
// The character (biped) controller: a simulated body walked by the game.
// Only the type and the defaults are here so far; the stored part is
// passed over as its parent's is.
#include "engine/controller/eSimulatedController.h"

class eSimulatedBipedController : public eSimulatedController
{
    C_REFLECTED_CLASS(eSimulatedBipedController, eSimulatedController)
public:
    explicit eSimulatedBipedController(cBase* owner = nullptr) : eSimulatedController(owner) {}
};
