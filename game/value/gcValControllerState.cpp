#include "game/value/gcValControllerState.h"

#include "core/cTimeValue.h"
#include "engine/config/eConfigBase.h"
#include "core/cSaturate.h"
#include "engine/input/eInput.h"
#include "game/entity/gcPlayer.h"

#include <algorithm>

namespace
{
// A rumble pulse lasts a third of a second.
constexpr int kRumblePulseTicks = cTimeValue::TICKS_PER_SECOND / 3;

float Flag(bool on)
{
    return on ? 1.0f : 0.0f;
}

float Seconds(cTimeValue t)
{
    return static_cast<float>(static_cast<int>(t)) / static_cast<float>(cTimeValue::TICKS_PER_SECOND);
}

// The low-battery warning starts in the update that loads the countdown
// with the configured period.
bool BatteryWarningStarts(const eInputJoystick::eInputState& s)
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!config || config->m_fLowBatteryWarningTime == 0.0f)
        return false;
    const uint32_t ticks =
        cFloatToUInt(config->m_fLowBatteryWarningTime * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    return static_cast<uint32_t>(static_cast<int>(s.lowBatteryWarningTime)) == ticks;
}
} // namespace

float gcValControllerState::Evaluate(gcState state, eInputJoystick::eButton button, int controller)
{
    return controller >= 0 ? EvaluateController(controller, state, button) : EvaluateAll(state, button, controller);
}

float gcValControllerState::EvaluateController(int controller, gcState state, eInputJoystick::eButton button)
{
    if (!eInputJoystick::ValidController(controller))
        return state == kControllerId ? static_cast<float>(controller) : 0.0f;
    eInputJoystick::eInputState& s = eInputJoystick::s_state[controller];
    const eInput::eButtonState& b = *eInputJoystick::GetButtonState(controller, button);
    switch (state)
    {
    case kPressed:
        return Flag(b.pressed);
    case kValue:
    case kValueAlso:
        return b.value;
    case kReleased:
        return Flag(b.released);
    case kDoublePressed:
        return Flag(b.doublePressed);
    case kLastPressed:
        return Flag(s.lastPressedButton == button);
    case kHeldTime:
        return Seconds(b.heldTime);
    case kIdleTime:
        return Seconds(eInputJoystick::GetIdleTime(controller));
    case kPresent:
        return Flag(s.present);
    case kPresenceChanged:
        return Flag(s.presenceChanged);
    case kControllerId:
        return static_cast<float>(controller);
    case kRumblePulse:
        s.rumbleTime = cTimeValue(kRumblePulseTicks);
        return 0.0f;
    case kBinding:
        return static_cast<float>(eInputJoystick::GetButtonBinding(controller, button));
    case kBatteryLow:
        return Flag(s.batteryLow);
    case kBatteryWarning:
        return Flag(BatteryWarningStarts(s));
    case kExtension:
        return static_cast<float>(eInputJoystick::GetControllerExtension(controller));
    case kCalibrating:
        return Flag(eInputJoystick::IsControllerCalibrating(controller));
    case kPointerActive:
        return Flag(s.present && s.pointerEnabled.Load());
    case kPlayerId:
    default:
        return 0.0f;
    }
}

float gcValControllerState::EvaluateAll(gcState state, eInputJoystick::eButton button, int selector)
{
    float sum = 0.0f;
    float least = 0.0f;
    int read = 0;
    auto readOne = [&](int controller) {
        const float v = EvaluateController(controller, state, button);
        sum += v;
        least = read == 0 ? v : std::min(least, v);
        ++read;
    };
    if (selector == kAllControllers)
    {
        for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
            readOne(c);
    }
    else if (selector == kPlayerControllers)
    {
        for (int player = 0; player < gcPlayer::kNumPlayers; ++player)
            if (gcPlayer::s_nLocalControllerId[player] >= 0)
                readOne(gcPlayer::s_nLocalControllerId[player]);
    }
    return state == kIdleTime ? least : sum;
}
