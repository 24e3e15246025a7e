// The input update at the start of every frame: four remotes with Motion Plus
// and the pointer on, each sending ten samples a frame through the remote
// stand-in; and one motion tracker's update of ten samples with the gyro.
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eMotionTrackingState.h"
#include "engine/platform/wii/eConfigWii.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/wpad/WPADHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
void BM_InputUpdateFourRemotesWithMotionPlus(benchmark::State& state)
{
    KPADHostReset();
    OSSetManualTime(true);
    OSSetTime(0);
    eConfigWii config;
    config.m_nMaxControllers = 4;
    char script[1024];
    size_t used = 0;
    for (int c = 0; c < 4; ++c)
        used += static_cast<size_t>(std::snprintf(script + used, sizeof(script) - used,
                                                  "0 %d connect mpls\n0 %d gyro speed 0.1 0.2 0.05\n"
                                                  "0 %d accel remote 0.1 -1 0.2\n0 %d pointer 0.2 0.3 1.5\n",
                                                  c, c, c, c));
    WPADHostLoadScript(script, used, nullptr);
    if (!eInput::Initialize())
    {
        state.SkipWithError("input did not start");
        return;
    }
    for (int c = 0; c < 4; ++c)
        eInputJoystick::EnablePointer(c, true);
    for (auto _ : state)
    {
        OSAdvanceTime(OSMillisecondsToTicks(50)); // ten samples a remote
        eInput::Update(20, true, true);
    }
    benchmark::DoNotOptimize(eInputJoystick::s_state[3].buttons[eInputJoystick::kHeadingRate].value);
    eInput::Uninitialize();
    KPADHostReset();
}
BENCHMARK(BM_InputUpdateFourRemotesWithMotionPlus);

void BM_MotionTrackerTenSamplesWithGyro(benchmark::State& state)
{
    eMotionTrackingState t;
    t.SetGyroEnabled(true);
    int i = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < eMotionTrackingState::kMaxSamples; ++k, ++i)
            t.AddAccelSample(mVec3(0.1f * static_cast<float>(i % 7), 0.05f, 1.0f));
        t.AddGyroSample(mVec3(20.0f, 10.0f, static_cast<float>(i % 50)));
        t.Update(1.0f / 30.0f);
        benchmark::DoNotOptimize(t.RelativePosition());
    }
}
BENCHMARK(BM_MotionTrackerTenSamplesWithGyro);
} // namespace
