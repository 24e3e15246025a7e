#pragma once
// The script value of a controller's button states, and with it the input
// query of the whole game framework: the static Evaluate answers one state of
// one button for a controller (0-3), or summed over several. So far the
// static query; the value node that scripts hold comes with the script
// values.
#include "engine/input/eInputJoystick.h"

#include <cstdint>

class gcValControllerState
{
public:
    // What is read of a controller and one of its buttons; flags answer 1.0
    // or 0.0.
    enum gcState : int32_t
    {
        kPressed = 0,        // went down (or repeated) in this input update
        kValue = 1,          // the button's value
        kReleased = 2,       // came up in this input update
        kDoublePressed = 3,  // pressed within the double-press time
        kLastPressed = 4,    // the button is the last one pressed
        kValueAlso = 5,      // as kValue
        kHeldTime = 6,       // seconds held
        kIdleTime = 7,       // seconds since any input changed
        kPresent = 8,        // connected
        kPresenceChanged = 9, // connected or disconnected in this update
        kControllerId = 10,  // the controller number itself
        kRumblePulse = 11,   // a third of a second of rumble; answers 0
        kBinding = 12,       // the button it is bound to
        kBatteryLow = 13,    // the last battery probe found it low
        kBatteryWarning = 14, // a low-battery warning period starts now
        kExtension = 15,     // what is plugged into the remote
        kCalibrating = 16,   // a Motion Plus calibration runs
        kPlayerId = 17,      // the value node's own; 0 here
        kPointerActive = 18, // connected with its pointer on
    };

    // Controller selectors of Evaluate and EvaluateAll: controllers 0-3, or
    // the local controller of each player that has one.
    static constexpr int kAllControllers = -1;
    static constexpr int kPlayerControllers = -2;

    // One controller for a number of 0 or more, else several (EvaluateAll).
    static float Evaluate(gcState state, eInputJoystick::eButton button, int controller);
    // One state of one controller. A controller or button outside the
    // records answers 0 and touches nothing.
    static float EvaluateController(int controller, gcState state, eInputJoystick::eButton button);
    // The sum over the controllers the selector names (-1 or -2; any other
    // reads none); the idle time is instead the smallest one read, 0 when
    // none was.
    static float EvaluateAll(gcState state, eInputJoystick::eButton button, int selector);
};
