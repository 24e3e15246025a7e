#pragma once
// Host side of the voice library.
#include "sdk/ax/AX.h"

#include <cstdint>

struct AXHostStats
{
    uint32_t frames;        // audio frames mixed since AXInit
    uint32_t addressFaults; // voices stopped because their address left the arenas
    uint32_t voicesStarted; // voices set running from stopped since AXInit
};

AXHostStats AXHostGetStats();
