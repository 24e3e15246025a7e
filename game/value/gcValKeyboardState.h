#pragma once
// The script value of one keyboard key ("Keyboard State"): its pressed,
// released and double-press flags, its value and held time, or the
// keyboard's idle time, presence and presence change. This console has no
// keyboard: after the first input update every state answers 0.
//
// Stored form: a class block of version 1 holding the value part, then the
// state and the key (two 32-bit integers).
#include "engine/input/eInput.h"
#include "engine/input/eInputKeyboard.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValKeyboardState : public gcValue
{
    C_REFLECTED_CLASS(gcValKeyboardState, gcValue)
    GC_NODE_FRAME(gcValKeyboardState)
public:
    // What is read; flags answer 1.0 or 0.0. The mouse value shares 0-8.
    enum gcState : int32_t
    {
        kPressed = 0,
        kValue = 1,
        kReleased = 2,
        kDoublePressed = 3,
        kValueAlso = 4,
        kHeldTime = 5,        // seconds
        kIdleTime = 6,        // seconds since the device's input changed
        kPresent = 7,
        kPresenceChanged = 8, // in this input update
    };

    explicit gcValKeyboardState(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override
    {
        return Evaluate(static_cast<gcState>(m_nState), static_cast<eInputKeyboard::eKey>(m_nKey));
    }
    // One state of one key; a key outside 0-108 answers 0 and reads nothing.
    static float Evaluate(gcState state, eInputKeyboard::eKey key);
    // States 0-5 of one button record (any other state: 0).
    static float EvaluateRecord(const eInput::eButtonState& record, int state);
    // The device facts, states 6-8 (any other state: 0).
    static float EvaluateDevice(int state, cTimeValue idleTime, bool present, bool presenceChanged);

    int GetState() const { return m_nState; }
    int GetKey() const { return m_nKey; }

private:
    int32_t m_nState = kPressed;
    int32_t m_nKey = eInputKeyboard::kSpace;
};
