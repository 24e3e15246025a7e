// Controller scripts as a person or a file may give them: any bytes are parsed;
// a script that parses is played on its four channels, and every value it
// leaves stays within the ranges the remotes report.
#include "sdk/wpad/WPADScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
bool Finite(const float* v, int n, float limit)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<WPADScriptEvent> events;
    WPADScriptError error{};
    if (!WPADParseScript(reinterpret_cast<const char*>(data), size, &events, &error))
    {
        if (error.line == 0 && size <= kWPADScriptMaxBytes)
            __builtin_trap(); // a refusal names its line
        return 0;
    }
    WPADDeviceState channels[4] = {WPADDeviceState::AtRest(), WPADDeviceState::AtRest(), WPADDeviceState::AtRest(),
                                   WPADDeviceState::AtRest()};
    int64_t last = 0;
    for (const WPADScriptEvent& e : events)
    {
        if (e.channel >= 4 || e.timeMs < last || e.timeMs > kWPADScriptMaxTimeMs)
            __builtin_trap();
        last = e.timeMs;
        WPADDeviceState& s = channels[e.channel];
        WPADApplyScriptEvent(e, &s);
        if (!Finite(&s.stick[0][0], 4, 1.0f) || !Finite(s.trigger, 2, 1.0f) || s.trigger[0] < 0.0f ||
            s.trigger[1] < 0.0f || !Finite(s.accel, 3, 1000.0f) || !Finite(s.nunchukAccel, 3, 1000.0f) ||
            !Finite(s.gyroSpeed, 3, 1000.0f) || !Finite(&s.gyroDir[0][0], 9, 1000.0f) ||
            !Finite(s.pointer, 2, 1000.0f) || !Finite(&s.distance, 1, 1000.0f) || s.battery > 4)
            __builtin_trap();
    }
    return 0;
}
