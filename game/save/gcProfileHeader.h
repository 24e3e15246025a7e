#pragma once
// The header of a profile: the record that opens a profile file and the
// entry of the game settings' profile listing, so a list can show a profile
// without loading it. In memory a plain record in the order of its stored
// form.
//
// Stored form, 20 bytes, big-endian, written and read field by field:
//   0   u8   damaged flag (written 0)
//   1   3    padding (written 0, not read)
//   4   s32  profile number
//   8   f32  first summary value
//   12  f32  second summary value
//   16  s32  time played in ticks
#include "core/cEndian.h"
#include "core/cTimeValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct gcProfileHeader
{
    static constexpr unsigned kStoredSize = 20;

    bool m_bCorrupt = false;    // set by a listing for a file that failed to load
    int32_t m_nNumber = 0;      // the profile number of the file name
    float m_fVariables[2] = {}; // the settings' two profile summary variables
    cTimeValue m_timePlayed;

    // Writes the stored form into out (kStoredSize bytes).
    void Store(uint8_t* out) const
    {
        std::memset(out, 0, kStoredSize);
        out[0] = m_bCorrupt ? 1 : 0;
        cStoreBE32(out + 4, static_cast<uint32_t>(m_nNumber));
        cStoreBEFloat(out + 8, m_fVariables[0]);
        cStoreBEFloat(out + 12, m_fVariables[1]);
        cStoreBE32(out + 16, static_cast<uint32_t>(static_cast<int>(m_timePlayed)));
    }
    // Reads the stored form from the size bytes at data; false, with the
    // record unchanged, when they are fewer than kStoredSize.
    bool Load(const uint8_t* data, size_t size)
    {
        if (!data || size < kStoredSize)
            return false;
        m_bCorrupt = data[0] != 0;
        m_nNumber = static_cast<int32_t>(cLoadBE32(data + 4));
        m_fVariables[0] = cLoadBEFloat(data + 8);
        m_fVariables[1] = cLoadBEFloat(data + 12);
        m_timePlayed = cTimeValue(static_cast<int>(cLoadBE32(data + 16)));
        return true;
    }
};
