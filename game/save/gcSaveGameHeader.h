#pragma once
// The header of a save game: where and when the game was saved. It opens
// every save-game file and every checkpoint capture, and a profile keeps
// one per save-game slot, the front of that array being the list of the
// save games it knows. A cleared header has every field 0 (slot 0).
//
// In memory it is a plain record in the order of its stored form (68 bytes,
// big-endian, written and read field by field).
#include "core/cEndian.h"
#include "core/cGUID.h"
#include "core/cTimeValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // Stored form: checkpoint flag, damaged flag (one byte each), two bytes
    // of padding (written 0), slot, map, time played, loading screen, the
    // two regions, the two loading regions, the two summary values. GUIDs
    // go high half first.
    void Store(uint8_t* out) const
    {
        std::memset(out, 0, kStoredSize);
        out[0] = m_bCheckpoint ? 1 : 0;
        out[1] = m_bCorrupt ? 1 : 0;
        cStoreBE32(out + 4, static_cast<uint32_t>(m_nSlot));
        StoreGUID(out + 8, m_map);
        cStoreBE32(out + 16, static_cast<uint32_t>(static_cast<int>(m_timePlayed)));
        StoreGUID(out + 20, m_loadingScreen);
        StoreGUID(out + 28, m_regions[0]);
        StoreGUID(out + 36, m_regions[1]);
        StoreGUID(out + 44, m_loadingRegions[0]);
        StoreGUID(out + 52, m_loadingRegions[1]);
        cStoreBEFloat(out + 60, m_fVariables[0]);
        cStoreBEFloat(out + 64, m_fVariables[1]);
    }
    // Reads the stored form; false, with the header unchanged, when fewer
    // than kStoredSize bytes are given. A flag byte other than 0 reads as set.
    bool Load(const uint8_t* data, size_t size)
    {
        if (!data || size < kStoredSize)
            return false;
        m_bCheckpoint = data[0] != 0;
        m_bCorrupt = data[1] != 0;
        m_nSlot = static_cast<int32_t>(cLoadBE32(data + 4));
        m_map = LoadGUID(data + 8);
        m_timePlayed = cTimeValue(static_cast<int>(cLoadBE32(data + 16)));
        m_loadingScreen = LoadGUID(data + 20);
        m_regions[0] = LoadGUID(data + 28);
        m_regions[1] = LoadGUID(data + 36);
        m_loadingRegions[0] = LoadGUID(data + 44);
        m_loadingRegions[1] = LoadGUID(data + 52);
        m_fVariables[0] = cLoadBEFloat(data + 60);
        m_fVariables[1] = cLoadBEFloat(data + 64);
        return true;
    }

private:
    static void StoreGUID(uint8_t* out, const cGUID& guid)
    {
        cStoreBE32(out, guid.m_high);
        cStoreBE32(out + 4, guid.m_low);
    }
    static cGUID LoadGUID(const uint8_t* data) { return cGUID(cLoadBE32(data), cLoadBE32(data + 4)); }
};
