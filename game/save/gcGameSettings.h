#pragma once
// The game's persistence set-up, embedded in the game and read from the game
// file, and the state that goes with it: the variable sets that define what
// a profile and a save game keep (float and string sets, table templates),
// the summary variables copied into profile and save-game headers, the
// profiles (one per profile slot), the save-game slots per profile, the
// checkpoint capture buffers with their valid flags and request flags, the
// work buffer that checkpoints are built in and profile and save files pass
// through, the listing of the profiles found on the storage, and the save
// title.
//
// Everything here is touched on the main thread only, except the work
// buffer while a background save operation runs (the main thread then leaves
// it alone); a profile listing hands its result over in the work buffer and
// the background save's request words.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cListSubscriber.h"
#include "game/ref/gcString.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcProfile.h"
#include "game/save/gcProfileHeader.h"
#include "game/save/gcStringSet.h"

#include <array>
#include <cstdint>

class cInStream;
class gcBackgroundSave;
class gcGame;
class gcMap;
struct gcSaveGameHeader;

class gcGameSettings : public cBase
{
    C_REFLECTED_CLASS(gcGameSettings, cBase)
public:
    static constexpr unsigned kVersion = 9;
    static constexpr unsigned kOldestVersion = 4;
    // Request flags.
    static constexpr uint32_t kRequestCapture = 0x1;
    static constexpr uint32_t kRequestRestore = 0x2;
    static constexpr uint32_t kRestoreAtStart = 0x4;
    static constexpr uint32_t kRestoreRunning = 0x8;
    // Entries of the profile listing.
    static constexpr int kMaxListedProfiles = 100;
    // The most slots and buffers a settings block may ask for: profile slots
    // whose save-game file names the flash can store (two digits), the
    // save-game slots a listing can show, and capture buffers (each one
    // checkpoint large).
    static constexpr int kMaxProfileSlots = 100;
    static constexpr int kMaxSaveGameSlots = 100;
    static constexpr int kMaxCaptureBuffers = 16;
    // Summary variables of each kind.
    static constexpr int kNumSummaryVariables = 2;
    // The lists a data source can subscribe to.
    enum gcSubscription
    {
        kSubscriptionProfiles = 0,
    };

    // Empty: no sets, profiles or buffers, no request, no listed profile
    // (the last modified one -1), no capture buffer selected (-1).
    explicit gcGameSettings(cBase* owner = nullptr);
    // Takes every subscriber out of its ring (unless the ring is one a copy
    // shares with its source).
    ~gcGameSettings() override;

    // The settings block, versions 4 to 9:
    //   s32 profile slots, s32 save-game slots, from 8 s32 capture buffers
    //   (one before), profile float and string sets (owning arrays), from 7
    //   the profile tables, from 5 the save-game float and string sets, from
    //   7 the save-game tables, the profile summary variables, from 9 the
    //   save-game summary variables (each an s32 count and that many
    //   enumeration values; past two they are read and dropped), from 6 the
    //   save title and a second string reference.
    // A negative count counts as 0. Each slot gets a new empty profile made
    // in pool, each profile the save-game headers, then Reset. Another
    // version, data that ends early, a count the block cannot hold, or more
    // slots or buffers than the kMax counts above (reported): the block is
    // skipped, nothing changes and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Sizes the capture buffers (the checkpoint size: the game
    // configuration's two checkpoint sizes together), the valid flags and
    // the work buffer (the larger of the checkpoint and the profile-data
    // size), keeping what they hold, and the checksum area (the
    // profile-data size); resets the sets; then, slot by slot,
    // makes a profile in pool for an empty slot, resets it (see
    // gcProfile::Reset, without the event) and names it "Profile%i" with the
    // slot + 1.
    void Reset(cMemPool* pool, bool full) override;
    // Every data field, the owning arrays as copies of their elements, and
    // the head of the subscriber ring itself: the copy shares the source's
    // subscribers (and leaves them alone when it goes).
    void AssignCopy(const cBase* source) override;
    // Reports the settings, then visits the sets, the table templates and
    // the two string tables (not the profiles).
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The game's settings; null without a game.
    static gcGameSettings* Get();

    // Resizes the profile slots; profiles cut off are deleted, new slots are
    // empty until Reset fills them. A negative count counts as 0.
    void SetNumProfiles(int n);
    // Gives every profile exactly n save-game headers (and the profiles
    // Reset makes later); kept headers keep their contents, new ones are
    // cleared.
    void SetNumSaveGames(int n);
    // Resizes the capture buffers and their valid flags; kept buffers keep
    // their bytes and flags, new ones are empty (Reset sizes them) and not
    // valid.
    void SetNumCaptureBuffers(int n);

    uint32_t GetRequestFlags() const { return m_nFlags; }
    void SetRequestFlags(uint32_t flags) { m_nFlags = flags; }
    void ClearRequestFlags(uint32_t flags) { m_nFlags &= ~flags; }
    // A restore crossed to another map and is finished when it starts.
    bool IsCaptureRestoreAtStart() const { return (m_nFlags & kRestoreAtStart) != 0; }
    // Checkpoints (gcGameSettingsCheckpoint.cpp). A checkpoint is the
    // 68-byte save-game header of profile slot 0, then a bit stream (no
    // check bytes, full floats): per profile slot its save-game variables
    // and tables, the map's dynamically loaded objects, the whole game
    // (gcGame::MemCardReplicate), the map's object-load requester and its
    // pending object loads.
    //
    // Requests a capture into buffer i: when a game and a map exist and i
    // names a buffer. Otherwise nothing.
    void Capture(int i);
    // Requests a restore of buffer i: when i names a valid buffer.
    void Restore(int i);
    // Performs the pending capture; the frame loop's call. It waits (the
    // request stays) while a region swap is in its first steps or the
    // background save thread is busy; "OnGameCanSave" may refuse it; a
    // checkpoint too large for the checkpoint size keeps the buffer's old
    // contents and flag. "OnGameSaved" when done.
    void Capture();
    // Performs the pending restore; the frame loop's call. It waits while
    // the save thread is busy or there is no game or map. The checkpoint is
    // first walked without storing anything; one that does not match this
    // game (counts past its end, more objects than a map loads, tables that
    // differ) is refused with its report line and changes nothing. A
    // checkpoint of another map ends the running map and is finished when
    // the next map starts; otherwise the game is rebuilt in place behind
    // the restore dialog, with events held off and "OnGameRestored" after.
    void Restore();
    // Forgets stored region states: all (group below 0), or those of a
    // region-set group's set (set below 0: all its sets); a group past the
    // map's groups, or no map, does nothing.
    void CaptureClear(int group, int set);

    int GetNumProfiles() const { return m_profiles.GetSize(); }
    int GetNumSaveGames() const { return m_nSaveGames; }
    int GetNumCaptureBuffers() const { return m_captureBuffers.GetSize(); }
    // The profile in slot i; null when i is outside the slots or the slot
    // is empty.
    gcProfile* GetProfile(int i) const
    {
        return i >= 0 && i < m_profiles.GetSize() ? m_profiles[i] : nullptr;
    }
    // The slot of profile; -1 when it is none of the settings' profiles.
    int GetProfileSlot(const gcProfile* profile) const { return profile ? m_profiles.Find(profile) : -1; }

    // Fires the game event "OnProfileReset" with value (when it has actions
    // and events are on); nothing without a game.
    void OnProfileReset(float value) const;

    // --- Storage housekeeping ---
    //
    // Every request goes through the background save thread, one at a time:
    // a request made while the thread is busy is dropped (false), and the
    // completions run on the main thread only after success.

    // Lists the profile files (names beginning with "0"): each is loaded
    // into the work buffer with the profile-data size; a loaded file's entry
    // is its stored profile header, a damaged one (bad check data, size or
    // build) a blank entry with the damaged flag and the number in the
    // name's second and third characters; other failures are not listed.
    // At most kMaxListedProfiles entries; files past them are loaded but
    // not listed. After a damaged file the card status is 7. The last
    // modified entry becomes -1 at once.
    bool ProfileList(int user);
    // Save thread: the listing's work. The entries go to the front of the
    // work buffer, their count and the last modified entry into the request
    // words. Always succeeds, padded to the minimum load time.
    bool ProfileListBackground();
    // The listed entries (at most the entries the work buffer and the
    // listing hold) become the listing; subscribers are cleared and told
    // each entry (number + 1).
    void OnProfileListComplete();
    // Deletes the profile file of number (flag passed to the storage as
    // its first flag); the completion takes the number out of the listing.
    // False, with nothing done, for a number that makes no file name.
    bool ProfileDelete(int user, int profile, bool flag);
    // The deleted number's entry leaves the listing (one removal,
    // number + 1); nothing when it was not listed.
    void OnProfileDeleteComplete();
    // Empties the listing without telling the subscribers.
    void ProfileListClear();
    // Deletes the user's files; formats the storage. Their completions
    // change nothing.
    bool DeleteList(int user);
    void OnDeleteListComplete() {}
    bool Format();
    void OnFormatComplete() {}
    // The request fields every file operation fills: user, the name in
    // save's file-name buffer, the title (the text of the save title,
    // "AppTitle" when it names no string), the build id as tag, the data
    // and its size, the profile index; descriptions and flags cleared.
    void FillSaveRequest(gcBackgroundSave& save, int user, uint8_t* data, uint32_t size, int profileIndex) const;
    int ProfileGetCount() const { return m_nListedProfiles; }
    int ProfileGetLastModified() const { return m_nLastModified; }
    // The number of the profile a quick start loads: that of the last
    // modified listed entry, or of the first when none is known; -1 when no
    // profile is listed.
    int ProfileGetQuickStartNumber() const;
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
    // Capture buffer i; null outside the buffers.
    cArray<uint8_t>* GetCaptureBuffer(int i)
    {
        return i >= 0 && i < m_captureBuffers.GetSize() ? &m_captureBuffers[i] : nullptr;
    }
    cArray<uint8_t>& GetWorkBuffer() { return m_workBuffer; }
    const cArray<uint8_t>& GetWorkBuffer() const { return m_workBuffer; }
    // The area a profile's checksum is computed in: the profile-data size,
    // sized by Reset. Main thread only (unlike the work buffer, the save
    // thread never touches it).
    cArray<uint8_t>& GetChecksumArea() const { return m_checksumArea; }
    // The buffer the pending or last capture or restore uses; -1 for none.
    int GetSelectedCapture() const { return m_nSelectedCapture; }
    void SetSelectedCapture(int i) { m_nSelectedCapture = i; }

    // The sets that define the variables (a change takes effect on the
    // profiles at the next Reset).
    const cBaseArrayT<gcFloatSet>& GetProfileFloatSets() const { return m_profileFloatSets; }
    const cBaseArrayT<gcStringSet>& GetProfileStringSets() const { return m_profileStringSets; }
    const cBaseArrayT<gcFloatSet>& GetSaveGameFloatSets() const { return m_saveGameFloatSets; }
    const cBaseArrayT<gcStringSet>& GetSaveGameStringSets() const { return m_saveGameStringSets; }
    cBaseArrayT<gcFloatSet>& GetProfileFloatSets() { return m_profileFloatSets; }
    cBaseArrayT<gcStringSet>& GetProfileStringSets() { return m_profileStringSets; }
    cBaseArrayT<gcFloatSet>& GetSaveGameFloatSets() { return m_saveGameFloatSets; }
    cBaseArrayT<gcStringSet>& GetSaveGameStringSets() { return m_saveGameStringSets; }
    const cArray<cHandleT<gcTableTemplate>>& GetProfileTables() const { return m_profileTables; }
    cArray<cHandleT<gcTableTemplate>>& GetProfileTables() { return m_profileTables; }
    const cArray<cHandleT<gcTableTemplate>>& GetSaveGameTables() const { return m_saveGameTables; }
    // Summary variable i (0 or 1) of each kind; none unless the block named it.
    const cEnumerationValue& GetProfileSummary(int i) const { return m_profileSummary[i]; }
    const cEnumerationValue& GetSaveGameSummary(int i) const { return m_saveGameSummary[i]; }
    const gcStringTableEntry& GetSaveTitle() const { return m_saveTitle; }
    const gcStringTableEntry& GetSecondString() const { return m_secondString; }

private:
    // Walks items of a checkpoint up to its loaded objects without storing
    // anything; null when they fit this game, else why not. The header is
    // loaded into header.
    const char* CheckCheckpoint(const cArray<uint8_t>& buffer, gcSaveGameHeader& header) const;
    // The rebuild of a checkpoint of the running map from its game state on.
    void RestoreOnRunningMap(gcGame& game, gcMap& map, cInStream& in, const gcSaveGameHeader& header);

    cBaseArrayT<gcFloatSet> m_profileFloatSets{this};
    cBaseArrayT<gcStringSet> m_profileStringSets{this};
    cArray<cHandleT<gcTableTemplate>> m_profileTables;
    cBaseArrayT<gcFloatSet> m_saveGameFloatSets{this};
    cBaseArrayT<gcStringSet> m_saveGameStringSets{this};
    cArray<cHandleT<gcTableTemplate>> m_saveGameTables;
    uint32_t m_nFlags = 0;
    int32_t m_nListedProfiles = 0;
    int32_t m_nLastModified = -1;
    std::array<gcProfileHeader, kMaxListedProfiles> m_listedProfiles{};
    cEnumerationValue m_profileSummary[kNumSummaryVariables];
    cEnumerationValue m_saveGameSummary[kNumSummaryVariables];
    cBaseArrayT<gcProfile> m_profiles{this};
    cArray<uint8_t> m_workBuffer;
    mutable cArray<uint8_t> m_checksumArea;
    cArray<uint8_t> m_captureValid;
    cArray<cArray<uint8_t>> m_captureBuffers;
    int32_t m_nSelectedCapture = -1;
    gcStringTableEntry m_saveTitle;
    gcStringTableEntry m_secondString;
    cListSubscriber* m_pProfileSubscribers = nullptr;
    // Set on a copy: the ring belongs to the source.
    bool m_bSharesSubscribers = false;
    // The save-game slots of the last SetNumSaveGames.
    int32_t m_nSaveGames = 0;
    // The configuration's defaults until Reset reads the configuration.
    uint32_t m_nCheckpointSize = 0x4000 + 0x18000;
    uint32_t m_nProfileDataSize = 0x1000;
};
