/*
 * Keeps eight register values in a plain unlocked array; writes outside 0-7 are dropped.
 */
#include "sdk/os/OSQuantize.h"

namespace
{
uint32_t g_gqr[8] = {};
}

void OSSetGQR(int reg, uint32_t value)
{
    if (reg >= 0 && reg < 8)
        g_gqr[reg] = value;
}

uint32_t OSHostGetGQR(int reg)
{
    return reg >= 0 && reg < 8 ? g_gqr[reg] : 0;
}

void OSHostResetGQR()
{
    for (uint32_t& r : g_gqr)
        r = 0;
}
