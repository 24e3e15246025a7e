#pragma once
// The header of a save game: where and when the game was saved. It opens
// every save-game file and every checkpoint capture, and a profile keeps
// one per save-game slot, the front of that array being the list of the
// save games it knows. A cleared header has every field 0 (slot 0).
//
// In memory it is a plain record in the order of its stored form (68 bytes,
// big-endian, written and read field by field).
#include "core/cGUID.h"
#include "core/cTimeValue.h"

#include <cstdint>

struct gcSaveGameHeader
{
    static constexpr unsigned kStoredSize = 68;

    bool m_bCheckpoint = false; // a whole checkpoint follows, not the variables alone
    bool m_bCorrupt = false;    // set only in listings, for a file that failed to load
    int32_t m_nSlot = 0;
    cGUID m_map;                // the map that was running
    cTimeValue m_timePlayed;
    cGUID m_loadingScreen;      // the game's loading screen for map loads
    cGUID m_regions[2];         // the regions loaded in the map's two slots
    cGUID m_loadingRegions[2];  // the regions being loaded into them
    float m_fVariables[2] = {}; // the settings' two save-game summary variables
};
