#pragma once
// The four game controllers. The portable half (engine/input) runs the
// per-frame update: button states, stick gestures, the pointer, idle time,
// battery warnings and rumble bookkeeping. The console half
// (engine/platform/wii) reads the remotes into the raw bytes and analog
// values of each frame and drives motors, pointers and Motion Plus; its
// operations begin with Platform, and its records are eInputJoystickPlatform.
// All static.
//
// Controller and button indices may come from script data: out of range, the
// accessors answer a released state and the setters do nothing.
#include "core/cHandle.h"
#include "core/cRelaxed.h"
#include "core/cTimeValue.h"
#include "engine/input/eInput.h"

#include <cstdint>

class eSprite;

class eInputJoystick
{
public:
    static constexpr int kMaxControllers = 4;
    static constexpr int kNumButtons = 94;

    enum eButton : int32_t
    {
        kLeftStickX = 0,
        kRightStickX = 1,
        kLeftStickY = 2,
        kRightStickY = 3,
        kButton4 = 4, // nothing writes 4 and 5 on this console
        kButton5 = 5,
        kPadUp = 6,
        kPadDown = 7,
        kPadLeft = 8,
        kPadRight = 9,
        kLeftTrigger = 10,  // analog 0-255
        kLeftTriggerDigital = 11,
        kRightTrigger = 12, // analog 0-255
        kRightTriggerDigital = 13,
        kA = 14,
        kB = 15,
        kC = 16,
        kZ = 17,
        k1 = 18,
        k2 = 19,
        kPlus = 20,
        kMinus = 21,
        kLeftStickClockwise = 22, // a 270-degree turn
        kLeftStickCounterClockwise = 23,
        kRightStickClockwise = 24,
        kRightStickCounterClockwise = 25,
        kLeftStickMagnitude = 26, // value only
        kRightStickMagnitude = 27,
        kLeftStickAngle = 28, // degrees, 0 up, +90 left
        kRightStickAngle = 29,
        kConfirm = 30,
        kBack = 31,
        kStart = 32, // 32 and 33 copy plus
        kPause = 33,
        kShoulderLeft = 34, // 1 (remote) or the left trigger (Classic); repeats
        kShoulderRight = 35,
        kNavigateLeft = 36, // repeats, as do 37-39
        kNavigateRight = 37,
        kNavigateUp = 38,
        kNavigateDown = 39,
        kAccept = 40,    // A or plus
        kAnyButton = 41, // any of 10-21
        // Motion of the remote (42-59) and of the extension (60-77), values only.
        kRemoteRawAccelX = 42,
        kRemoteRawAccelLength = 45,
        kRemoteRelAccelX = 46,
        kRemoteRelAccelLength = 49,
        kRemoteVelocityX = 50,
        kRemoteVelocityLength = 53,
        kRemotePositionX = 54,
        kRemotePositionLength = 57,
        kRemotePitch = 58,
        kRemoteRoll = 59,
        kExtensionRawAccelX = 60,
        kExtensionRoll = 77,
        kPointerX = 78, // -1..1, right and up positive
        kPointerY = 79,
        kPointerDistance = 80,
        kPointerDistanceSpeed = 81,
        kPointerValid = 82,
        kPointerScreenX = 83, // centred screen units, up positive
        kPointerScreenY = 84,
        kHome = 85,
        kHeading = 86,
        kPitch = 87,
        kRoll = 88,
        kHeadingRate = 89,
        kPitchRate = 90,
        kRollRate = 91,
        kRemoteIntegrationValid = 92,
        kExtensionIntegrationValid = 93,
    };

    // What a rebindable platform binds a controller's analog inputs by.
    // Scripts store these as plain numbers; this console names none.
    enum eAnalog : int32_t
    {
    };
    enum eAxis : int32_t
    {
    };
    enum eAxisElement : int32_t
    {
    };

    // Offset from the remote's motion values to the extension's.
    static constexpr int kExtensionMotionOffset = kExtensionRawAccelX - kRemoteRawAccelX;

    // One controller.
    struct eInputState
    {
        // Sets the reset values (present and rumble allowed) and clears the
        // button records; the cursor and the rumble time stay.
        void Reset();

        eInput::eButtonState buttons[kNumButtons];
        int32_t lastPressedButton = 0; // the last button of a range that got a press
        bool present = false;
        bool presenceChanged = false; // also set when the attached extension changes
        bool batteryLow = false;
        cTimeValue lowBatteryWarningTime; // count-down of the warning period
        cTimeValue batteryCheckTime;      // count-down to the next battery query
        bool rumbleEnabled = false;       // the player's setting
        // Scripts write these three while the drawing thread reads the
        // first two: each is read and written whole.
        cRelaxed<bool> pointerEnabled;
        bool pointerMoved = false;
        cRelaxed<cHandleT<eSprite>> cursor; // drawn at the pointer
        float simulatedPointer[2] = {0.0f, 0.0f};
        cTimeValue idleTime;
        float rumbleStrength = 0.0f; // this frame's request; the console half consumes it
        float turnAngle[2] = {0.0f, 0.0f};
        cRelaxed<cTimeValue> rumbleTime; // remaining time of a requested rumble
    };

    struct eThumbStick
    {
        int32_t xButton, yButton, magnitudeButton, angleButton, clockwiseButton, counterClockwiseButton;
    };

    struct eButtonRange
    {
        int32_t first, last; // inclusive
        uint8_t repeat;
    };

    // The per-frame update of the four controllers.
    static void Update(cTimeValue step, bool readDevices, bool countIdle);
    // The turn gesture of one stick: returns the new accumulated angle and
    // presses the stick's turn button on the frame a 270-degree turn ends.
    static float CheckThumb360(float turnAngle, eInputState* current, eInputState* previous, const eThumbStick& stick);

    static const eInput::eButtonState* GetButtonState(int controller, eButton button);
    // A negative index: the smallest idle time of the four.
    static cTimeValue GetIdleTime(int controller);
    // The first controller the console reports connected, or -1.
    static int GetFirstPresentController();
    // Disables nest: rumble runs again after as many enables.
    static void SetMasterRumbleEnabled(bool enabled);

    // Console half.
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static void PlatformPreUpdate();
    static bool PlatformControllerPresent(int controller);
    static void PlatformUpdate(int controller);
    static bool ShouldHandleBatteryChecking() { return true; }
    static bool PlatformControllerBatteryLow(int controller);
    static void PlatformUpdateIdle(int controller, bool countIdle);
    static void PlatformUpdateRumble(int controller);
    static void PlatformCapture(int controller);
    // One controller's motor, or all of them for a negative index.
    static void StopRumble(int controller);
    static void SetRumbleEnabled(int controller, bool enabled);
    static void EnablePointer(int controller, bool enabled);
    static void EnableAimingMode(int controller, bool enabled);
    static void SetPointerParam(int controller, float playRadius, float sensitivity);
    static void SetAccelParam(int controller, float playRadius, float sensitivity);
    // Binding hooks for platforms with rebindable controls; no remapping on
    // this console, so they do nothing.
    static void BindReset(int controller);
    static void BindButton(int controller, eButton button, bool flag);
    static void BindAnalog(int controller, eAnalog analog, eAxis axis, eAxisElement element);
    static eButton GetButtonBinding(int controller, eButton button);
    static void ZeroMainAccelPosVel(int controller);
    static void ZeroExtAccelPosVel(int controller);
    static void ZeroMpls(int controller);
    static void EnableMpls(int controller, bool enabled);
    static void EnableMplsZeroPlay(int controller, bool enabled, float angle);
    static void EnableMplsAttitudeCorrection(int controller, bool enabled, float strength);
    static void EnableMplsAccelCorrection(int controller, bool enabled, float strength, float range);
    static void EnableMplsPointerCorrection(int controller, bool enabled, float strength);
    static void Calibrate(int controller);
    static void StopCalibration(int controller);
    static bool IsControllerCalibrating(int controller);
    // The attached extension as the engine numbers it (0-8).
    static int GetControllerExtension(int controller);

    static bool ValidController(int controller) { return controller >= 0 && controller < kMaxControllers; }

    static eInputState s_state[kMaxControllers];
    static eInputState s_savedState[kMaxControllers];
    static const eThumbStick s_thumbSticks[];
    static const eButtonRange s_buttonRanges[];
    static int32_t s_nMasterRumbleEnabled;
    static bool s_bSimulatedPointerEnabled;
};
