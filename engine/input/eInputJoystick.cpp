/*
 * Runs the per-frame update of the controllers and answers queries about their state. For a
 * present controller, Update copies the record to s_prev, collects raw bytes from the platform,
 * then derives sticks, turn gestures, buttons, pointer, idle time and rumble, comparing the new
 * record with the copy where changes matter. The order counts, since later steps read what earlier
 * ones wrote. s_prev is shared by all controllers, so it is valid just for the one being updated.
 * Two tables, each closed by a -1 entry, tell the loops which buttons form a stick and which
 * follow the plain button rule.
 */
#include "engine/input/eInputJoystick.h"

#include "core/cSaturate.h"
#include "engine/config/eConfigBase.h"
#include "math/mMath.h"
#include "math/mVec3.h"

#include <algorithm>
#include <cstdint>

eInputJoystick::eInputState eInputJoystick::s_state[kMaxControllers];
eInputJoystick::eInputState eInputJoystick::s_savedState[kMaxControllers];
int32_t eInputJoystick::s_nMasterRumbleEnabled = 1;
bool eInputJoystick::s_bSimulatedPointerEnabled = false;

const eInputJoystick::eThumbStick eInputJoystick::s_thumbSticks[] = {
    {kLeftStickX, kLeftStickY, kLeftStickMagnitude, kLeftStickAngle, kLeftStickClockwise, kLeftStickCounterClockwise},
    {kRightStickX, kRightStickY, kRightStickMagnitude, kRightStickAngle, kRightStickClockwise,
     kRightStickCounterClockwise},
    {-1, -1, -1, -1, -1, -1},
};

// Both ends of a range are inclusive, and the third field turns on auto-repeat. Ranges are visited
// in this order, so when several buttons are pressed in one frame the last one visited becomes
// lastPressedButton.
const eInputJoystick::eButtonRange eInputJoystick::s_buttonRanges[] = {
    {kButton4, kMinus, 0},
    {kConfirm, kPause, 0},
    {kShoulderLeft, kNavigateDown, 1},
    {kAccept, kAnyButton, 0},
    {kHome, kHome, 0},
    {-1, -1, 0},
};

namespace
{
// The engine configuration's input settings, or their defaults without one.
struct Settings
{
    uint8_t stickDeadZone = 25;
    uint8_t buttonDeadZone = 10;
    float simulatedPointerSpeed = 0.12f;
    float lowBatteryWarningTime = 300.0f;

    Settings()
    {
        if (const eConfigBase* c = eConfigBase::s_pInstance)
        {
            stickDeadZone = c->m_nStickDeadZone;
            buttonDeadZone = c->m_nButtonDeadZone;
            simulatedPointerSpeed = c->m_fSimulatedPointerSpeed;
            lowBatteryWarningTime = c->m_fLowBatteryWarningTime;
        }
    }
};

constexpr int kBatteryCheckInterval = cTimeValue::TICKS_PER_SECOND * 120; // ticks

// t - step, not below 0.
void CountDown(cTimeValue& t, cTimeValue step)
{
    // The subtraction is done in 64 bits so that it cannot overflow before the clamp; 5 ticks left
    // and a step of 16 give 0.
    const int64_t left = static_cast<int64_t>(static_cast<int>(t)) - static_cast<int>(step);
    t = static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

// The released state that out-of-range indices answer.
const eInput::eButtonState s_released{};
// The record before this frame's update (main thread only).
eInputJoystick::eInputState s_prev;

// Two countdowns run here. batteryCheckTime spaces the platform queries two minutes apart, and
// being 0 after a Reset it makes the first update query at once. lowBatteryWarningTime cycles
// through the warning period while the battery is low.
void UpdateBattery(eInputJoystick::eInputState& s, int controller, cTimeValue step, float warningPeriod)
{
    if (static_cast<int>(s.batteryCheckTime) == 0)
    {
        s.batteryLow = eInputJoystick::PlatformControllerBatteryLow(controller);
        s.batteryCheckTime = kBatteryCheckInterval;
    }
    else
    {
        CountDown(s.batteryCheckTime, step);
    }
    if (!s.batteryLow)
    {
        // Clearing the countdown makes the next low reading start a full warning period.
        s.lowBatteryWarningTime = 0;
        return;
    }
    if (static_cast<int>(s.lowBatteryWarningTime) == 0)
    {
        // The period in ticks as an unsigned count, kept within what a time value holds.
        const uint32_t ticks = cFloatToUInt(warningPeriod * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
        s.lowBatteryWarningTime = static_cast<int>(std::min<uint32_t>(ticks, INT32_MAX));
    }
    else
    {
        CountDown(s.lowBatteryWarningTime, step);
    }
}

void UpdateSticks(eInputJoystick::eInputState& s, eInputJoystick::eInputState& prev, uint8_t deadZone)
{
    // Both axes are updated first, because magnitude, angle and turn are computed from their
    // values after the dead zone.
    for (const eInputJoystick::eThumbStick* stick = eInputJoystick::s_thumbSticks; stick->xButton != -1; ++stick)
    {
        eInput::eButtonState& bx = s.buttons[stick->xButton];
        eInput::eButtonState& by = s.buttons[stick->yButton];
        bx.Update(prev.buttons[stick->xButton], false, true, deadZone);
        by.Update(prev.buttons[stick->yButton], false, true, deadZone);
        const float x = bx.value;
        const float y = by.value;
        // A stick pushed into a corner can reach sqrt(1 + 1) = 1.41, so the magnitude is capped at
        // 1.
        s.buttons[stick->magnitudeButton].value = mMin(1.0f, mSqrt(x * x + y * y));
        float angle = mATan2(-x, y);
        // Folds -180 onto 180, so that one direction has one angle and the result lies above -180
        // and up to 180.
        if (angle <= -180.0f)
            angle += 360.0f;
        s.buttons[stick->angleButton].value = angle;
        float& turn = s.turnAngle[stick - eInputJoystick::s_thumbSticks];
        turn = eInputJoystick::CheckThumb360(turn, &s, &prev, *stick);
        // CheckThumb360 has just written the raw bytes of the two turn buttons, so their edges
        // have to be worked out after it. The dead zone is 0 because those bytes are 0 or 255.
        s.buttons[stick->clockwiseButton].Update(prev.buttons[stick->clockwiseButton], false, false, 0);
        s.buttons[stick->counterClockwiseButton].Update(prev.buttons[stick->counterClockwiseButton], false, false, 0);
    }
}

void UpdatePointer(eInputJoystick::eInputState& s, const Settings& settings, int halfWidth, int halfHeight)
{
    using J = eInputJoystick;
    if (J::s_bSimulatedPointerEnabled)
    {
        const float dx = eInput::eButtonState::CentredValue(s.buttons[J::kRightStickX].raw, settings.stickDeadZone);
        const float dy = eInput::eButtonState::CentredValue(s.buttons[J::kRightStickY].raw, settings.stickDeadZone);
        // The stick moves the pointer by a fixed amount per update, not scaled by the time step.
        // At the default speed of 0.12 and full deflection, it goes from the centre to the edge in
        // 9 updates.
        s.simulatedPointer[0] = mClamp(s.simulatedPointer[0] + settings.simulatedPointerSpeed * dx, -1.0f, 1.0f);
        s.simulatedPointer[1] = mClamp(s.simulatedPointer[1] + settings.simulatedPointerSpeed * dy, -1.0f, 1.0f);
        s.buttons[J::kPointerX].value = s.simulatedPointer[0];
        s.buttons[J::kPointerY].value = s.simulatedPointer[1];
    }
    const float hw = static_cast<float>(halfWidth);
    const float hh = static_cast<float>(halfHeight);
    const float x = mClamp(s.buttons[J::kPointerX].value * hw, -hw, hw);
    const float y = mClamp(s.buttons[J::kPointerY].value * hh, -hh, hh);
    // The screen values still hold the last position here, as clearing the raw bytes does not
    // touch them, so the comparison must precede the two writes below.
    s.pointerMoved = x != s.buttons[J::kPointerScreenX].value || y != s.buttons[J::kPointerScreenY].value;
    s.buttons[J::kPointerScreenX].value = x;
    s.buttons[J::kPointerScreenY].value = y;
}
} // namespace

void eInputJoystick::eInputState::Reset()
{
    for (eInput::eButtonState& b : buttons)
        b = eInput::eButtonState();
    lastPressedButton = kAnyButton;
    present = true;
    presenceChanged = false;
    batteryLow = false;
    lowBatteryWarningTime = 0;
    batteryCheckTime = 0;
    rumbleEnabled = true;
    pointerEnabled = false;
    pointerMoved = false;
    simulatedPointer[0] = simulatedPointer[1] = 0.0f;
    idleTime = 0;
    rumbleStrength = 0.0f;
    turnAngle[0] = turnAngle[1] = 0.0f;
}

// Adds up how far the stick has turned, taking the angle between the last and the current
// direction from their cross product. Turning against the running total restarts it with the new
// step: a total of -60 followed by 20 counter-clockwise becomes 20, not -40.
float eInputJoystick::CheckThumb360(float turnAngle, eInputState* current, eInputState* previous, const eThumbStick& stick)
{
    mVec3 before(previous->buttons[stick.xButton].value, previous->buttons[stick.yButton].value, 0.0f);
    mVec3 now(current->buttons[stick.xButton].value, current->buttons[stick.yButton].value, 0.0f);
    before.Normalize();
    now.Normalize();
    // A stick back at the centre has no direction, so the gesture starts over.
    if (now.Length() <= 1e-5f)
    {
        turnAngle = 0.0f;
    }
    else
    {
        mVec3 cross;
        cross.Cross(now, before);
        const float s = mClamp(cross.z, -1.0f, 1.0f);
        const float step = mASin(s); // -step: the angle turned, counter-clockwise positive
        if (s > 0.0f)
            turnAngle = turnAngle > 0.0f ? -step : turnAngle - step;
        else if (s < 0.0f)
            turnAngle = turnAngle < 0.0f ? -step : turnAngle - step;
    }
    // A total of 270 degrees is enough to fire, for example three steps of 90. The total then
    // returns to 0, so a further press needs another 270.
    if (turnAngle >= 270.0f)
    {
        current->buttons[stick.counterClockwiseButton] = 255;
        turnAngle = 0.0f;
    }
    else if (turnAngle <= -270.0f)
    {
        current->buttons[stick.clockwiseButton] = 255;
        turnAngle = 0.0f;
    }
    else
    {
        current->buttons[stick.clockwiseButton] = 0;
        current->buttons[stick.counterClockwiseButton] = 0;
    }
    return turnAngle;
}

void eInputJoystick::Update(cTimeValue step, bool readDevices, bool countIdle)
{
    int halfWidth = 0;
    int halfHeight = 0;
    eInput::GetVirtualHalfExtents(&halfWidth, &halfHeight);
    PlatformPreUpdate();
    const Settings settings;
    // Read once, after eInput::Update has advanced the clock, so that all controllers share one
    // time.
    const cTimeValue now = eInput::s_curTime;

    for (int i = 0; i < kMaxControllers; ++i)
    {
        eInputState& s = s_state[i];
        eInputState& prev = s_prev;
        if (readDevices)
        {
            const bool present = PlatformControllerPresent(i);
            s.presenceChanged = present != s.present;
            s.present = present;
            if (present || s.presenceChanged)
            {
                // The copy has to be taken before the raw bytes are cleared, or the edges would
                // have nothing to compare with.
                prev = s;
                for (eInput::eButtonState& b : s.buttons)
                    b = 0;
            }
            // An absent controller stops here, so its idle time and rumble countdown stand still.
            if (!s.present)
                continue;
            // A configured warning time of 0 switches the battery check off.
            if (ShouldHandleBatteryChecking() && settings.lowBatteryWarningTime != 0.0f)
                UpdateBattery(s, i, step, settings.lowBatteryWarningTime);
        }
        else
        {
            prev = s;
            // The rule takes the dead zone off an unsigned raw byte each time
            // it runs; give it back, so that a frozen button keeps its raw
            // byte and value and is never released by the freeze.
            for (const eButtonRange* r = s_buttonRanges; r->first != -1; ++r)
                for (int b = r->first; b <= r->last; ++b)
                    if (s.buttons[b].raw != 0)
                        s.buttons[b].raw = static_cast<uint8_t>(std::min(255, s.buttons[b].raw + settings.buttonDeadZone));
        }

        // The axes rest at 128, not 0, so they are centred before the platform fills in its
        // readings. On a frozen frame they stay centred, which also resets the turn total.
        for (int b = kLeftStickX; b <= kRightStickY; ++b)
            s.buttons[b] = 128;
        if (readDevices)
            PlatformUpdate(i);
        else
            for (eInput::eButtonState& b : s.buttons)
                b.pressTime = now;

        UpdateSticks(s, prev, settings.stickDeadZone);
        for (const eButtonRange* r = s_buttonRanges; r->first != -1; ++r)
            for (int b = r->first; b <= r->last; ++b)
            {
                s.buttons[b].Update(prev.buttons[b], r->repeat != 0, false, settings.buttonDeadZone);
                // pressed is also set by auto-repeat, so a held repeating button keeps claiming
                // this field.
                if (s.buttons[b].pressed)
                    s.lastPressedButton = b;
            }

        if (s.present && s.pointerEnabled)
            UpdatePointer(s, settings, halfWidth, halfHeight);

        // Idle time looks at values, not raw bytes, so stick jitter inside the dead zone does not
        // count as activity; a button held steady counts as idle too. The pointer was updated
        // above, so its movement ends idleness.
        bool changed = false;
        for (int b = 0; b < kNumButtons && !changed; ++b)
            changed = s.buttons[b].value != prev.buttons[b].value;
        if (changed)
            s.idleTime = 0;
        else if (countIdle)
            s.idleTime += step;
        PlatformUpdateIdle(i, countIdle);

        if (static_cast<int>(s.rumbleTime.Load()) > 0)
        {
            s.rumbleStrength += 1.0f;
            // CountDown needs a plain time value, so the remaining time is copied out, reduced and
            // stored back.
            cTimeValue left = s.rumbleTime;
            CountDown(left, step);
            s.rumbleTime = left;
        }
        if (s_nMasterRumbleEnabled > 0 && s.rumbleEnabled)
            PlatformUpdateRumble(i);
    }
}

// An index out of range yields a shared released state, so the result is never null. A valid one
// points into the live record, whose contents change with the next update.
const eInput::eButtonState* eInputJoystick::GetButtonState(int controller, eButton button)
{
    if (!ValidController(controller) || button < 0 || button >= kNumButtons)
        return &s_released;
    return &s_state[controller].buttons[button];
}

// A negative index asks for the least idle time of all controllers, so activity on one keeps the
// whole set from looking idle: times of 500, 200, 900 and 900 give 200. An index past the end
// gives 0.
cTimeValue eInputJoystick::GetIdleTime(int controller)
{
    if (controller >= kMaxControllers)
        return 0;
    if (controller >= 0)
        return s_state[controller].idleTime;
    cTimeValue least = s_state[0].idleTime;
    for (const eInputState& s : s_state)
        if (static_cast<int>(s.idleTime) < static_cast<int>(least))
            least = s.idleTime;
    return least;
}

// Asks the platform directly instead of reading the stored present flags, which Reset sets to true
// before a device has been checked.
int eInputJoystick::GetFirstPresentController()
{
    for (int i = 0; i < kMaxControllers; ++i)
        if (PlatformControllerPresent(i))
            return i;
    return -1;
}

// Enabling and disabling are counted, so nested calls must balance. From 1, two disables lead to
// -1, and rumble stays off until two enables bring the count back to 1. StopRumble runs just on
// the step that reaches 0.
void eInputJoystick::SetMasterRumbleEnabled(bool enabled)
{
    if (enabled)
    {
        ++s_nMasterRumbleEnabled;
        return;
    }
    if (--s_nMasterRumbleEnabled == 0)
        StopRumble(-1);
}
