#pragma once
// The script value of the profile listing, a profile's save-game listing,
// the checkpoint buffers, the auto-save flag and the storage a profile or a
// save game needs (asked of the storage service). While the background save
// runs, only the auto-save flag answers; everything else reads 0.0 and
// nothing of the listings is looked at. Operands are truncated toward zero
// and evaluated only where the mode needs them.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValSaveGame : public gcValue
{
    C_REFLECTED_CLASS(gcValSaveGame, gcValue)
    GC_NODE_FRAME(gcValSaveGame)
public:
    enum eMode : int32_t
    {
        kAutoSave = 0,
        kCheckpointCaptured = 1,
        kLastModifiedProfile = 2,
        kListedProfiles = 3,
        kListingCapacity = 4,
        kProfileSpaceNeeded = 5,
        kEntryNumber = 6,
        kEntryCorrupt = 7,
        kEntryVariable = 8,
        kEntryTimePlayed = 9,
        kProfileExists = 10,
        kProfileIndex = 11,
        kProfileCorrupt = 12,
        kProfileVariable = 13,
        kProfileTimePlayed = 14,
        kSaveGameSize = 15,
        kSaveGames = 16,
        kLastModifiedSaveGame = 17,
        kSaveGameSpaceNeeded = 18,
        kSaveSlot = 19,
        kSaveCheckpoint = 20,
        kSaveCorrupt = 21,
        kSaveMapIndex = 22,
        kSaveVariable = 23,
        kSaveTimePlayed = 24,
    };

    explicit gcValSaveGame(cBase* owner = nullptr) : gcValue(owner), m_a(this), m_b(this), m_c(this) {}

    float Evaluate() const override;

    int32_t GetMode() const { return m_nMode; }

private:
    int32_t m_nMode = kAutoSave;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    gcDesiredValue m_c;
};
