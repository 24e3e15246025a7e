#pragma once
// The header of a save game (the first bytes of every save-game file and of
// every checkpoint capture); a profile's save-game listing is an array of
// them.
#include "core/cGUID.h"
#include "core/cTimeValue.h"

#include <cstdint>

struct gcSaveGameHeader
{
    bool m_bCheckpoint = false; // written by a checkpoint capture
    bool m_bCorrupt = false;    // set only in listings
    int32_t m_nSlot = 0;
    cGUID m_map;
    cTimeValue m_timePlayed;
    cGUID m_loadingScreen;
    float m_fVariables[2] = {};
};
