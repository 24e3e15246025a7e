/*
 * The node's Evaluate passes its stored state and key to the static overload, which splits the
 * work in two. States about a single key are answered from that key's button record, and states
 * about the device from the shared keyboard state.
 */
#include "game/value/gcValKeyboardState.h"

C_REFLECTED_TYPE(gcValKeyboardState, "Keyboard State", 0x20D, &gcValKeyboardState::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValKeyboardState::s_members[] = {
    gcNodeField<&gcValKeyboardState::m_nState>(),
    gcNodeField<&gcValKeyboardState::m_nKey>(),
};
constinit const gcNodeDescription gcValKeyboardState::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcValKeyboardState::s_members);
GC_NODE_FRAME_DEFINE(gcValKeyboardState, gcValue)

namespace
{
float KeyboardFlag(bool on)
{
    return on ? 1.0f : 0.0f;
}

float Seconds(cTimeValue t)
{
    // Both sides become floats before the division, so fractions survive: half of TICKS_PER_SECOND
    // gives 0.5.
    return static_cast<float>(static_cast<int>(t)) / static_cast<float>(cTimeValue::TICKS_PER_SECOND);
}
} // namespace

// Takes the record as a parameter and touches no keyboard state, so button records of other
// devices can be read the same way.
float gcValKeyboardState::EvaluateRecord(const eInput::eButtonState& record, int state)
{
    switch (state)
    {
    case kPressed:
        return KeyboardFlag(record.pressed);
    case kValue:
    case kValueAlso:
        return record.value;
    case kReleased:
        return KeyboardFlag(record.released);
    case kDoublePressed:
        return KeyboardFlag(record.doublePressed);
    case kHeldTime:
        return Seconds(record.heldTime);
    default:
        return 0.0f;
    }
}

float gcValKeyboardState::EvaluateDevice(int state, cTimeValue idleTime, bool present, bool presenceChanged)
{
    switch (state)
    {
    case kIdleTime:
        return Seconds(idleTime);
    case kPresent:
        return KeyboardFlag(present);
    case kPresenceChanged:
        return KeyboardFlag(presenceChanged);
    default:
        return 0.0f;
    }
}

float gcValKeyboardState::Evaluate(gcState state, eInputKeyboard::eKey key)
{
    // This runs before the state is looked at, so even the device states answer 0 when the key is
    // out of range.
    if (key < 0 || key >= eInputKeyboard::kNumKeys)
        return 0.0f;
    const eInputKeyboard::eInputState& s = eInputKeyboard::s_state;
    // Relies on the enum order, with the device states last. A negative state goes on to
    // EvaluateRecord and gets 0.0 from its default case.
    if (state >= kIdleTime)
        return EvaluateDevice(state, s.idleTime, s.present, s.presenceChanged);
    return EvaluateRecord(s.keys[key], state);
}
