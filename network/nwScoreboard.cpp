#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(nwScoreboard, "Scoreboard", 0x5315C571, &nwScoreboard::New, "Scoreboards", "sb", 5)
