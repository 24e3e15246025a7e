// The game's input query: one state of one controller, and the same summed
// over the four controllers (-1), over resting records.
#include "game/value/gcValControllerState.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ControllerStateQuery(benchmark::State& state)
{
    const int controller = static_cast<int>(state.range(0));
    eInputJoystick::s_state[1].buttons[eInputJoystick::kConfirm].pressed = true;
    for (auto _ : state)
    {
        float v = gcValControllerState::Evaluate(gcValControllerState::kPressed, eInputJoystick::kConfirm, controller);
        benchmark::DoNotOptimize(v);
    }
    eInputJoystick::s_state[1].buttons[eInputJoystick::kConfirm].pressed = false;
}
BENCHMARK(BM_ControllerStateQuery)->Arg(1)->Arg(-1);
} // namespace
