#pragma once
// Enumerates, one call at a time, the saves of the home folder whose names
// begin with a prefix (case-sensitive). The folder is listed once per
// enumeration; a folder of more than 256 entries yields nothing.
#include "engine/platform/wii/eMemCard.h"
#include "sdk/nand/NAND.h"

#include <cstdint>

class cStr;

class eMemCardFinder
{
public:
    static constexpr uint32_t kMaxEntries = 256;
    // Room for the longest listing: 256 names of the longest flash name.
    static constexpr uint32_t kListingSize = kMaxEntries * (NAND_MAX_NAME + 1);

    // The user and the title are not used on this console.
    eMemCardFinder(int user, const char* prefix, const char16_t* title);

    // The next matching plain file, its name without folder and extension in
    // name; false, with the enumeration starting over, at the end (status 0)
    // or on a flash error (its status). The time is not filled.
    bool Find(cStr* name, eMemCard::eFileTime* time);

    const char* prefix;
    bool listed;
    int32_t index;
    uint32_t count;
    char names[kListingSize];
    char* cursor;

private:
    void Restart();
};
