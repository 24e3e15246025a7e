/*
 * Walks the home folder for names that begin with the prefix. The first Find reads the whole
 * listing into names, as zero-terminated strings one after another, and later calls go on from
 * cursor and index until a plain file matches or the listing ends. Restart then drops that
 * position, so the following Find lists the folder afresh.
 */
#include "engine/platform/wii/eMemCardFinder.h"

#include "core/cStr.h"
#include "engine/platform/wii/eMemCardPlatform.h"

#include <cstring>

// The prefix is kept as a pointer, so its string has to outlive the finder. The cursor points into
// the object's own names: a copied finder would go on reading the original's buffer.
eMemCardFinder::eMemCardFinder(int, const char* prefix_, const char16_t*)
    : prefix(prefix_ ? prefix_ : ""), listed(false), index(0), count(0), names{}, cursor(names)
{
}

void eMemCardFinder::Restart()
{
    listed = false;
    index = 0;
    count = 0;
    cursor = names;
}

bool eMemCardFinder::Find(cStr* name, eMemCard::eFileTime*)
{
    const char* home = eMemCardPlatform::s_sHomeDir;
    if (!listed)
    {
        // Without a list the call only counts, so the limit is tested before anything is written
        // into names.
        uint32_t entries = 0;
        if (eMemCardPlatform::UpdateStatus(NANDReadDir(home, nullptr, &entries)) || entries == 0 ||
            entries > kMaxEntries)
            return false;
        uint32_t written = entries;
        if (eMemCardPlatform::UpdateStatus(NANDReadDir(home, names, &written)))
            return false;
        count = written < entries ? written : entries;
        index = 0;
        cursor = names;
        listed = true;
    }
    const size_t prefixLength = std::strlen(prefix);
    const char* end = names + sizeof names;
    while (static_cast<uint32_t>(index) < count)
    {
        // A name runs to its zero byte; a listing that stops without one ends here.
        const char* entry = cursor;
        const char* zero = static_cast<const char*>(std::memchr(entry, 0, static_cast<size_t>(end - entry)));
        if (!zero)
            break;
        // Moves on before the checks below, so that each continue reaches the next entry.
        cursor += zero - entry + 1;
        ++index;

        char path[eMemCardPlatform::kPathSize];
        uint8_t type = NAND_TYPE_NONE;
        if (!eMemCardPlatform::MakePath(path, home, entry, ""))
            continue;
        const int32_t result = NANDGetType(path, &type);
        if (result == NAND_RESULT_NOEXISTS)
            continue; // gone since the listing
        if (eMemCardPlatform::UpdateStatus(result))
        {
            Restart();
            return false;
        }
        if (type != NAND_TYPE_FILE)
            continue;
        cStr found;
        cGetFilename(entry, &found);
        if (std::strncmp(prefix, found, prefixLength) == 0)
        {
            if (name)
                *name = found;
            return true;
        }
    }
    Restart();
    // Tells the plain end from a flash error, which returned above with its own status.
    eMemCard::s_status = 0;
    return false;
}
