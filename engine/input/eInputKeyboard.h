#pragma once
// The keyboard. The portable half turns the raw bytes the console half
// writes into key states, derived keys (either-side modifiers, confirm and
// back, keypad navigation while Num Lock is off) and the character typed on
// the frame. This console has none: its console half marks it unsupported,
// and an unsupported keyboard is never updated, so every key stays released
// while `present` keeps the value start-up and eInput::RecheckPresent give
// it. All static.
#include "core/cTimeValue.h"
#include "engine/input/eInput.h"

#include <array>
#include <cstdint>

class eInputKeyboard
{
public:
    static constexpr int kNumKeys = 109;

    enum eKey : int32_t
    {
        kEscape = 1,
        k0 = 14, // digits 0-9 are 14-23
        kA = 24, // letters a-z are 24-49
        kZ = 49,
        kBackspace = 53,
        kTab = 54,
        kCapsLock = 58,
        kEnter = 61,
        kShift = 62, // derived: either Shift
        kLeftShift = 63,
        kRightShift = 67,
        kEitherA = 68, // derived from 70 or 74
        kEitherB = 69, // derived from 71 or 73
        kSpace = 72,
        kInsert = 78,
        kHome = 79,
        kPageUp = 80,
        kDelete = 81,
        kEnd = 82,
        kPageDown = 83,
        kUp = 84,
        kLeft = 85,
        kDown = 86,
        kRight = 87,
        kNumLock = 88,
        kKeypadSlash = 89,
        kKeypadPeriod = 92,
        kKeypadEnter = 94,
        kKeypad0 = 95, // keypad digits 0-9 are 95-104
        kAnyExit = 105, // derived: Escape, Enter or keypad Enter
        kAnyExit2 = 106,
        kConfirm = 107, // Enter or keypad Enter
        kBack = 108,    // Escape
    };

    struct eInputState
    {
        // Clears the key records, sets the initial values, then asks the
        // console half whether a keyboard is supported.
        void Reset();
        void PlatformReset();

        eInput::eButtonState keys[kNumKeys];
        char lastASCIIChar = 0;
        bool present = false;
        bool presenceChanged = false;
        bool supported = false;
        cTimeValue idleTime;
    };

    // Returns at once while the keyboard is unsupported.
    static void Update(cTimeValue step, bool readDevices, bool countIdle);
    static bool IsPresent() { return s_state.present; }
    // No range checks: key is one of eKey's 109 values.
    static eInput::eButtonState* GetKeyState(eKey key) { return &s_state.keys[key]; }
    // Pressed or auto-repeated on this frame.
    static bool IsKeyRepeated(eKey key) { return s_state.keys[key].pressed || s_state.keys[key].repeated; }
    // The character typed on this frame, 0 when none.
    static char GetLastASCIIChar() { return s_state.lastASCIIChar; }

    // Console half.
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static bool PlatformPresent();
    static void PlatformPreUpdate();
    static void PlatformUpdate();
    // A stand-in device for host tests: while set, the device is present
    // and this writes the raw state of each update. Null on the console.
    static void (*s_pHostRawInput)();

    static eInputState s_state;
    static eInputState s_savedState;
    // Two characters per key, unshifted then shifted; 0 for none.
    static const std::array<std::array<char, 2>, kNumKeys> s_keyToCharMap;
};
