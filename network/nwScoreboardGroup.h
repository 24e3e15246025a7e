#pragma once
// The group of every loaded scoreboard.
#include "core/cGroup.h"
#include "network/nwScoreboard.h"

class nwScoreboardGroup : public cGroupT<nwScoreboard>
{
    C_REFLECTED_CLASS(nwScoreboardGroup, cGroupT<nwScoreboard>)
public:
    explicit nwScoreboardGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
