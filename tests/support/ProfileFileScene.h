#pragma once
// Game settings of a fixed shape for the profile-file fuzz target, its
// seeds and the profile-file benchmarks, in a pool of their own: profile
// float sets "Scores" (1, 2, 3) and "Extra" (7, 8), a profile string set
// "Names" of two strings, a save-game float set, and two profile tables: A
// with a float column, an empty slot and a byte column, B with a float
// column and a text column (two rows each: floats 10 + row, bytes 20 + row,
// texts "r<row>"). Two profile slots. Built into settings of its own (no
// game: no event fires), or into given settings (a game's), which the
// scene then fills but does not own.
#include "core/cMemPool.h"

#include <cstdint>
#include <vector>

class cEnumeration;
class gcGameSettings;
class gcProfile;
class gcTableTemplate;

class ProfileFileScene
{
public:
    explicit ProfileFileScene(gcGameSettings* into = nullptr);
    ~ProfileFileScene();
    ProfileFileScene(const ProfileFileScene&) = delete;
    ProfileFileScene& operator=(const ProfileFileScene&) = delete;

    // Puts the profiles and the table cells back as they were built.
    void Restore();

    gcGameSettings* settings = nullptr;
    gcProfile* profile = nullptr;
    cEnumeration* scores = nullptr;
    cEnumeration* extra = nullptr;
    cEnumeration* names = nullptr;
    cEnumeration* progress = nullptr;
    gcTableTemplate* tables[2] = {};

private:
    cEnumeration* MakeEnumeration(int entries);

    cDynamicMemPool m_pool{"profile file scene", 1024 * 1024, 0};
    std::vector<cEnumeration*> m_enumerations;
    bool m_bOwnsSettings = true;
    uint32_t m_nextGUID = 1;
};
