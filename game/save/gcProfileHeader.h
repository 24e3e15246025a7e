#pragma once
// The header of a profile: the record that opens a profile file and the
// entry of the game settings' profile listing, so a list can show a profile
// without loading it. In memory a plain record in the order of its stored
// form (20 bytes, big-endian, written and read field by field).
#include "core/cTimeValue.h"

#include <cstdint>

struct gcProfileHeader
{
    static constexpr unsigned kStoredSize = 20;

    bool m_bCorrupt = false;    // set by a listing for a file that failed to load
    int32_t m_nNumber = 0;      // the profile number of the file name
    float m_fVariables[2] = {}; // the settings' two profile summary variables
    cTimeValue m_timePlayed;
};
