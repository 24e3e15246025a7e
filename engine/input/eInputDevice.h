#pragma once
// Steps that the keyboard's and the mouse's updates share.
#include "core/cTimeValue.h"
#include "engine/input/eInput.h"

#include <algorithm>
#include <cstddef>

namespace eInputDevice
{
// Presence on a frame that reads the devices: records whether it changed;
// a present device, or one whose presence changed, starts the frame from a
// copy of the record with its raw bytes cleared. False when absent.
template <class State, size_t N>
bool ReadPresence(State& state, State& prev, eInput::eButtonState (State::*records)[N], bool present)
{
    state.presenceChanged = present != state.present;
    state.present = present;
    if (present || state.presenceChanged)
    {
        prev = state;
        for (eInput::eButtonState& b : state.*records)
            b = 0;
    }
    return present;
}

// Idle time grows (when counted) while every record equals the previous
// frame's, and restarts otherwise.
template <size_t N>
void CountIdle(cTimeValue& idleTime, const eInput::eButtonState (&records)[N],
               const eInput::eButtonState (&prev)[N], cTimeValue step, bool countIdle)
{
    if (!std::equal(std::begin(records), std::end(records), std::begin(prev)))
        idleTime = 0;
    else if (countIdle)
        idleTime += step;
}
} // namespace eInputDevice
