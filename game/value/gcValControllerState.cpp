#include "game/value/gcValControllerState.h"

float gcValControllerState::Evaluate(int, int, int)
{
    return 0.0f;
}
