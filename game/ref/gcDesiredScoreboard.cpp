/*
 * Defines the reflected type for scoreboard references, created through gcDesiredScoreboard::New.
 */
#include "game/ref/gcDesiredScoreboard.h"

C_REFLECTED_TYPE(gcDesiredScoreboard, "Desired Scoreboard", 0x169300C5, &gcDesiredScoreboard::New, nullptr, nullptr, 0)
