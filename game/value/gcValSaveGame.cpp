/*
 * Answers questions about profiles and saved games from the game settings, with one mode for each
 * question. Evaluate handles the auto-save flag first, then leaves with 0.0 while a background
 * save runs or when there are no settings. The remaining modes fall into groups that share a
 * lookup: the listing as a whole, an entry by its position, an entry found through ProfileFind,
 * and a saved game inside a profile. Operands are evaluated in the branches that use them, so an
 * unused one has no effect.
 */
#include "game/value/gcValSaveGame.h"

#include "core/cSaturate.h"
#include "engine/platform/wii/eMemCard.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"

C_REFLECTED_TYPE(gcValSaveGame, "Save Game Info", 0x1B6, &gcValSaveGame::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValSaveGame::s_members[] = {
    gcNodeField<&gcValSaveGame::m_nMode>(),
    gcNodeField<&gcValSaveGame::m_a>(),
    gcNodeField<&gcValSaveGame::m_b>(),
    gcNodeField<&gcValSaveGame::m_c>(),
};
// Version 4 is both the lowest and the highest version, so no member needs a starting version and
// there is no conversion step.
constinit const gcNodeDescription gcValSaveGame::s_frame = gcNodeDescribe(gcNodeVersions(4, 4), s_members);
GC_NODE_FRAME_DEFINE(gcValSaveGame, gcValue)

namespace
{
float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}

int Operand(const gcDesiredValue& value)
{
    return cFloatToInt(value.Evaluate());
}

// Header variable a (0 or 1) of a record; 0.0 for another number.
float Variable(const float (&variables)[2], int a)
{
    // The test keeps a script operand from indexing outside the two-element array.
    return a == 0 || a == 1 ? variables[a] : 0.0f;
}
} // namespace

float gcValSaveGame::Evaluate() const
{
    // This flag is not part of the listings, so it can be answered even while a save is running.
    if (m_nMode == kAutoSave)
        return Flag(eMemCard::s_bAutoSaveEnabled);
    // The save thread rewrites the listings while it is busy: read nothing
    // else until it is done.
    if (gcBackgroundSave::Get()->IsBusy())
        return 0.0f;
    const gcGameSettings* settings = gcGameSettings::Get();
    if (!settings)
        return 0.0f;
    switch (m_nMode)
    {
    case kCheckpointCaptured:
        return Flag(settings->HasCapture(Operand(m_c)));
    case kLastModifiedProfile:
        return static_cast<float>(settings->ProfileGetLastModified());
    case kListedProfiles:
        return static_cast<float>(settings->ProfileGetCount());
    case kListingCapacity:
        return static_cast<float>(gcGameSettings::kMaxListedProfiles);
    case kProfileSpaceNeeded:
    {
        // Reading a into a local first fixes the order, a before b. Order matters for operands
        // with side effects, such as a random number that draws from the synchronized generator.
        const int a = Operand(m_a);
        return static_cast<float>(settings->ProfileCheckFreeSpace(a, Operand(m_b)));
    }
    case kSaveGameSize:
        return static_cast<float>(settings->SaveGameGetSize());
    case kSaveGameSpaceNeeded:
    {
        // Function arguments have no fixed order of evaluation in C++, so a and b are read in
        // statements of their own before c.
        const int a = Operand(m_a);
        const int b = Operand(m_b);
        return static_cast<float>(settings->SaveGameCheckFreeSpace(a, b, Operand(m_c)));
    }
    case kEntryNumber:
    case kEntryCorrupt:
    case kEntryVariable:
    case kEntryTimePlayed:
    {
        const gcProfileHeader* entry = settings->GetListedProfile(Operand(m_b));
        // A missing entry gives -1.0 for its number, which sets it apart from an entry numbered 0.
        if (!entry)
            return m_nMode == kEntryNumber ? -1.0f : 0.0f;
        if (m_nMode == kEntryNumber)
            return static_cast<float>(entry->m_nNumber);
        if (m_nMode == kEntryCorrupt)
            return Flag(entry->m_bCorrupt);
        if (m_nMode == kEntryVariable)
            return Variable(entry->m_fVariables, Operand(m_a));
        return entry->m_timePlayed.GetSeconds();
    }
    case kProfileExists:
        return Flag(settings->ProfileExists(Operand(m_b)));
    case kProfileIndex:
        return static_cast<float>(settings->ProfileFind(Operand(m_b)));
    case kProfileCorrupt:
    case kProfileVariable:
    case kProfileTimePlayed:
    {
        // Here b goes through ProfileFind to get a listing index, whereas the entry modes above
        // use b as that index directly. If the lookup yields no entry, the result is 0.0.
        const gcProfileHeader* entry = settings->GetListedProfile(settings->ProfileFind(Operand(m_b)));
        if (!entry)
            return 0.0f;
        if (m_nMode == kProfileCorrupt)
            return Flag(entry->m_bCorrupt);
        if (m_nMode == kProfileVariable)
            return Variable(entry->m_fVariables, Operand(m_a));
        return entry->m_timePlayed.GetSeconds();
    }
    case kSaveGames:
    case kLastModifiedSaveGame:
    case kSaveSlot:
    case kSaveCheckpoint:
    case kSaveCorrupt:
    case kSaveMapIndex:
    case kSaveVariable:
    case kSaveTimePlayed:
    {
        const gcProfile* profile = settings->GetProfile(Operand(m_b));
        if (!profile)
            return 0.0f;
        // The two modes answered here need just the profile, so they return before operand c is
        // evaluated.
        if (m_nMode == kSaveGames)
            return static_cast<float>(profile->SaveGameGetCount());
        if (m_nMode == kLastModifiedSaveGame)
            return static_cast<float>(profile->SaveGameGetLastModified());
        // The value is kept because the map index mode uses it again. A second evaluation could
        // give another number and so mix two saved games.
        const int c = Operand(m_c);
        const gcSaveGameHeader* header = profile->GetSaveGame(c);
        // Slot and map index use -1.0 for a missing saved game, as 0 could be a real answer; the
        // other modes give 0.0.
        if (!header)
            return m_nMode == kSaveSlot || m_nMode == kSaveMapIndex ? -1.0f : 0.0f;
        switch (m_nMode)
        {
        case kSaveSlot:
            return static_cast<float>(header->m_nSlot);
        case kSaveCheckpoint:
            return Flag(header->m_bCheckpoint);
        case kSaveCorrupt:
            return Flag(header->m_bCorrupt);
        case kSaveMapIndex:
            return static_cast<float>(profile->SaveGameMapIndex(c));
        case kSaveVariable:
            return Variable(header->m_fVariables, Operand(m_a));
        // The one mode left is kSaveTimePlayed. A mode added to the outer case list without a case
        // here would also return the time played.
        default:
            return header->m_timePlayed.GetSeconds();
        }
    }
    default:
        return 0.0f;
    }
}
