#pragma once
// The script value of a controller's button states. So far the form the
// game's update asks: the state of a button summed over one controller (0-3)
// or all of them (-1); the states come with the input values, until then
// every state reads 0.
class gcValControllerState
{
public:
    static constexpr int kStateChanged = 9;
    static constexpr int kStateBatteryLow = 14;
    static constexpr int kButtonAny = 14;
    static constexpr int kAllControllers = -1;

    static float Evaluate(int state, int button, int controller);
};
