#pragma once
// The keyboard. This console has none: its console half marks it
// unsupported, and an unsupported keyboard is never updated, so every key
// stays released while `present` keeps the value start-up and
// eInput::RecheckPresent give it. All static.
#include "core/cTimeValue.h"
#include "engine/input/eInput.h"

#include <cstdint>

class eInputKeyboard
{
public:
    static constexpr int kNumKeys = 109;

    enum eKey : int32_t
    {
        kEscape = 1,
        kEnter = 61,
        kKeypadEnter = 94,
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

    // Console half.
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static bool PlatformPresent();
    static void PlatformPreUpdate();
    static void PlatformUpdate();

    static eInputState s_state;
};
