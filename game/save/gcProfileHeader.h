#pragma once
// One entry of the game settings' profile listing, filled when the profiles
// on the storage are listed.
#include "core/cTimeValue.h"

#include <cstdint>

struct gcProfileHeader
{
    bool m_bCorrupt = false;
    int32_t m_nNumber = 0;
    float m_fVariables[2] = {};
    cTimeValue m_timePlayed;
};
