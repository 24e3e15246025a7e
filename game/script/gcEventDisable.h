#pragma once
// Suspends every event, message handler, state handler and state-machine
// delivery while it lives (restoring or replicating state, closing all
// dialogs, removing a map). Guards nest.
#include "game/script/gcEvent.h"

class gcEventDisable
{
public:
    gcEventDisable() { --gcEvent::s_nEnableEvents; }
    ~gcEventDisable() { ++gcEvent::s_nEnableEvents; }
    gcEventDisable(const gcEventDisable&) = delete;
    gcEventDisable& operator=(const gcEventDisable&) = delete;
};
