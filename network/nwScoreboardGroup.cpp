/*
 * Registers the scoreboard group, deriving its type flags from the scoreboard's type.
 */
#include "network/nwScoreboardGroup.h"

C_REFLECTED_TYPE(nwScoreboardGroup, nullptr, 0xC4E8C137, &nwScoreboardGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(nwScoreboard::Type()))
