#pragma once
// Shared by the two remote libraries of the stand-in: one lock over all
// their state, the script's clock, the devices it drives, and the reports
// waiting for the next call.
#include "sdk/wpad/WPAD.h"
#include "sdk/wpad/WPADScript.h"

#include <cstdint>
#include <mutex>

namespace WPADInternal
{
// Time-base ticks between two samples of a remote (200 a second).
constexpr int64_t kSamplePeriod = 60750000 / 200;

std::mutex& Mutex();

// Opens every public call of either library: the devices catch up with the
// time base, then, unless this thread is inside one of the library's
// callbacks, the reports that were waiting are delivered (outside the lock).
void Enter();

// The rest are called with the lock held.

// Starts the library: the script's clock is reset to 0, devices, callbacks,
// formats and motors start afresh.
void Start();
// The live devices catch up with the time base; returns the ticks since the
// library started (0 before it starts, never below 0).
int64_t CatchUp();
// The channel's device as the script had it at `ticks` since the start, for
// samples. Times asked of one channel must not go back; asking an earlier
// time gives the device as it already is.
const WPADDeviceState& DeviceAt(int32_t channel, int64_t ticks);
// The live device of the channel (channel 0-3).
const WPADDeviceState& Device(int32_t channel);
// Installs a connection callback; a callback installed on a connected
// channel hears of the remote at the next call.
WPADCallback SetConnectCallback(int32_t channel, WPADCallback callback);

inline bool ValidChannel(int32_t channel) { return channel >= 0 && channel < WPAD_MAX_CHANNELS; }
} // namespace WPADInternal
