/*
 * Brings up the controller part of the type system once, at static initialisation, and remembers
 * whether it worked. A static at the bottom of the unit calls Run, and Run keeps its answer in a
 * local static, so later callers get the stored result without registering again. Inside, the
 * physics initializer goes first and the controller types follow, because they build on it.
 */
#include "engine/controller/eControllerInit.h"

#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eAirVehicleControllerTemplate.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eGroundVehicleSupportConfig.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eKeyframedControllerConfig.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eEngineInit.h"

bool eControllerInit::Run()
{
    // A local static is initialised on the first call only, even with several threads calling. The
    // lambda must not lead back into Run, since re-entering the initialisation of a local static
    // is undefined behaviour.
    static const bool s_ready = [] {
        bool ready = ePhysics::RegisterInitializer();
        // RegisterTypes stands to the left of the &&, so the types are registered even when the
        // physics initializer answered false; the result is still false then. Keep a parent above
        // its children when adding a type to the list.
        ready = eEngineInit::RegisterTypes({&eFluidVolume::Type,
                                            &ePhysicsController::Type,
                                            &eKeyframedController::Type,
                                            &ePhysicsControllerConfig::Type,
                                            &eKeyframedControllerConfig::Type,
                                            &ePhysicsControllerTemplate::Type,
                                            &eKeyframedControllerTemplate::Type,
                                            &eSimulatedController::Type,
                                            &eSimulatedBipedController::Type,
                                            &eSimulatedControllerConfig::Type,
                                            &eSimulatedBipedControllerConfig::Type,
                                            &eSimulatedControllerTemplate::Type,
                                            &eSimulatedBipedControllerTemplate::Type,
                                            &eVehicleController::Type,
                                            &eVehicleControllerConfig::Type,
                                            &eVehicleControllerTemplate::Type,
                                            &eAirVehicleController::Type,
                                            &eAirVehicleControllerConfig::Type,
                                            &eAirVehicleControllerTemplate::Type,
                                            &eGroundVehicleController::Type,
                                            &eGroundVehicleSupportConfig::Type,
                                            &eGroundVehicleControllerConfig::Type,
                                            &eGroundVehicleControllerTemplate::Type}) &&
                ready;
        return ready;
    }();
    return s_ready;
}

// Nothing reads this value; it exists for the call. The order of static initialisers across units
// is not fixed, so another unit may reach Run first, and this call then just picks up the stored
// answer.
[[maybe_unused]] static const bool s_controllersRegistered = eControllerInit::Run();
