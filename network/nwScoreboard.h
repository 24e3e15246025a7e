#pragma once
// A scoreboard of the network game ("Scoreboards", "sb"). So far only its
// type record: rows and their operations come with the network layer.
#include "core/cObject.h"

class nwScoreboard : public cObject
{
    C_REFLECTED_CLASS(nwScoreboard, cObject)
public:
    explicit nwScoreboard(cBase* owner = nullptr) : cObject(owner) {}
};
