#pragma once
// The game's persistence set-up, embedded in the game and read from the game
// file: the variable sets a profile and a save game keep, the table
// templates they store, the summary variables, the slot counts and the save
// title, and the checkpoint request flags. So far its stored form and the
// members the game loop uses; profiles, checkpoints and flash files come
// with the persistence.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cListSubscriber.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"

#include "game/save/gcProfile.h"
#include "game/save/gcProfileHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class gcGameSettings : public cBase
{
    C_REFLECTED_CLASS(gcGameSettings, cBase)
public:
    static constexpr unsigned kVersion = 9;
    // Request flags.
    static constexpr uint32_t kRequestCapture = 0x1;
    static constexpr uint32_t kRequestRestore = 0x2;
    static constexpr uint32_t kRestoreAtStart = 0x4;
    static constexpr uint32_t kRestoreRunning = 0x8;
    // Entries of the profile listing.
    static constexpr int kMaxListedProfiles = 100;
    // The lists a data source can subscribe to.
    enum gcSubscription
    {
        kSubscriptionProfiles = 0,
    };

    explicit gcGameSettings(cBase* owner = nullptr);
    // Takes every subscriber out of its rings.
    ~gcGameSettings() override;

    // The settings block, versions 4 to 9; another version is skipped and
    // the read fails. Then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool* pool, bool full) override;
    // Copies nothing yet (the sets and profiles come with the persistence).
    void AssignCopy(const cBase*) override {}

    // The game's settings; null without a game.
    static gcGameSettings* Get();

    uint32_t GetRequestFlags() const { return m_nFlags; }
    void SetRequestFlags(uint32_t flags) { m_nFlags = flags; }
    void ClearRequestFlags(uint32_t flags) { m_nFlags &= ~flags; }
    // The pending checkpoint capture and restore; checkpoints come with the
    // persistence, until then a request stays pending.
    void Capture() {}
    void Restore() {}

    int GetNumProfiles() const { return m_nProfiles; }
    int GetNumSaveGames() const { return m_nSaveGames; }
    int GetNumCaptureBuffers() const { return m_nCaptureBuffers; }
    // The profile in slot i; null when i is outside the slots made.
    gcProfile* GetProfile(int i) const
    {
        return i >= 0 && static_cast<size_t>(i) < m_profiles.size() ? m_profiles[i].get() : nullptr;
    }
    // Makes the profile of the next slot, owned by the settings (the
    // persistence's reset makes one per profile slot).
    gcProfile* AddProfile();

    // Profile listing: starts a listing (nothing to list here), takes its
    // result.
    void ProfileList(int) {}
    void OnProfileListComplete() {}
    int ProfileGetCount() const { return m_nListedProfiles; }
    int ProfileGetLastModified() const { return m_nLastModified; }
    // Entry i of the profile listing (0 up to the capacity); null outside.
    const gcProfileHeader* GetListedProfile(int i) const;
    gcProfileHeader* GetListedProfile(int i);
    // A completed listing: count entries (cut to 0 - capacity) and the
    // index of the most recently modified profile file. Every subscriber of
    // the profile ring is cleared, then told each listed profile (its
    // number + 1) in list order.
    void SetProfileListing(int count, int lastModified);
    // Links the subscriber at the end of the list's ring (a linked one stays
    // where it is) and tells it each listed profile, as a completed listing
    // does.
    void Subscribe(gcSubscription list, cListSubscriber* subscriber);
    // The head of the list's subscriber ring.
    cListSubscriber*& GetSubscribers(gcSubscription) { return m_pProfileSubscribers; }
    // The index of the listed entry with the profile number, or -1.
    int ProfileFind(int number) const;
    bool ProfileExists(int number) const { return ProfileFind(number) >= 0; }

    // Storage still needed to write the profile file of a profile number
    // (user: a number of the save request this console's storage does not
    // use): 0 when the file exists or fits.
    int ProfileCheckFreeSpace(int user, int profile) const;
    // The same for the save-game file of a profile number and slot.
    int SaveGameCheckFreeSpace(int user, int profile, int slot) const;
    // The storage blocks one save game takes: its file and a profile file.
    int SaveGameGetSize() const;
    // The sizes the settings took from the game configuration at Reset: a
    // checkpoint, the profile data, and the work buffer that profile and
    // save files pass through (the larger of the two).
    uint32_t GetCheckpointSize() const { return m_nCheckpointSize; }
    uint32_t GetProfileDataSize() const { return m_nProfileDataSize; }
    uint32_t GetWorkBufferSize() const
    {
        return m_nCheckpointSize > m_nProfileDataSize ? m_nCheckpointSize : m_nProfileDataSize;
    }

    // Whether checkpoint buffer i holds a capture; false outside the buffers.
    bool HasCapture(int i) const;
    // Marks buffer i (nothing outside the buffers).
    void SetCapture(int i, bool captured);

    const cArray<cHandleT<gcTableTemplate>>& GetProfileTables() const { return m_profileTables; }
    const cArray<cHandleT<gcTableTemplate>>& GetSaveGameTables() const { return m_saveGameTables; }
    const cArray<cEnumerationValue>& GetProfileSummary() const { return m_profileSummary; }
    const cArray<cEnumerationValue>& GetSaveGameSummary() const { return m_saveGameSummary; }
    const cHandleT<gcStringTable>& GetSaveTitle() const { return m_saveTitle; }
    uint32_t GetSaveTitleString() const { return m_nSaveTitleString; }

private:
    bool ReadSummary(cReadBlock& block, cArray<cEnumerationValue>& values);
    bool ReadCount(cReadBlock& block, int& count);

    cBaseArray m_profileFloatSets;
    cBaseArray m_profileStringSets;
    cArray<cHandleT<gcTableTemplate>> m_profileTables;
    cBaseArray m_saveGameFloatSets;
    cBaseArray m_saveGameStringSets;
    cArray<cHandleT<gcTableTemplate>> m_saveGameTables;
    uint32_t m_nFlags = 0;
    int32_t m_nListedProfiles = 0;
    int32_t m_nLastModified = -1;
    cArray<cEnumerationValue> m_profileSummary;
    cArray<cEnumerationValue> m_saveGameSummary;
    int32_t m_nProfiles = 0;
    int32_t m_nSaveGames = 0;
    int32_t m_nCaptureBuffers = 1;
    cHandleT<gcStringTable> m_saveTitle;
    uint32_t m_nSaveTitleString = 0;
    cHandleT<gcStringTable> m_secondTable;
    uint32_t m_nSecondTableString = 0;
    std::vector<std::unique_ptr<gcProfile>> m_profiles;
    std::array<gcProfileHeader, kMaxListedProfiles> m_listedProfiles{};
    std::vector<uint8_t> m_captured;
    // The configuration's defaults until Reset reads the configuration.
    uint32_t m_nCheckpointSize = 0x4000 + 0x18000;
    uint32_t m_nProfileDataSize = 0x1000;
    cListSubscriber* m_pProfileSubscribers = nullptr;
};
