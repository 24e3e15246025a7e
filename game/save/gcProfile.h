#pragma once
// A player profile: what the game keeps for one player from one play to the
// next. The game settings own one per profile slot, name them "Profile1",
// "Profile2" and so on, and define their shape: four variable arrays, one
// inner array per set of the settings, each as long as its set and built as
// a copy of it:
//   profile float and string variables   (the profile file holds them)
//   save-game float and string variables (save games and checkpoints do)
// A string variable is a 256-character text (255 and a terminator).
//
// Scripts address a variable by an enumeration value: the set whose
// enumeration is the value's enumeration (the same handle), the entry's
// index within it. The profile sets are searched first, so a profile set
// hides a save-game set of the same enumeration.
//
// Profiles are read and changed on the main thread only.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cListSubscriber.h"
#include "core/cNamed.h"
#include "core/cStr.h"
#include "game/save/gcSaveGameHeader.h"

#include <cstdint>
#include <vector>

class cInStream;
class gcFloatSet;
class gcGameSettings;
class gcStringSet;

class gcProfile : public cNamed
{
    C_REFLECTED_CLASS(gcProfile, cNamed)
public:
    static constexpr unsigned kVersion = 1;
    // Room of a string variable, terminator included.
    static constexpr int kStringLength = cStrW::SIZE;
    // The lists a data source can subscribe to.
    enum gcSubscription
    {
        kSubscriptionSaveGames = 0,
    };
    using tFloatArrays = cArray<cArray<float>>;
    using tStringArrays = cArray<cArray<cStrW>>;

    // Empty: no variables, no save-game headers, checksum 0.
    explicit gcProfile(cBase* owner = nullptr);
    // Takes every subscriber out of its ring (unless the ring is one a copy
    // shares with its source).
    ~gcProfile() override;
    gcProfile(const gcProfile&) = delete;
    gcProfile& operator=(const gcProfile&) = delete;

    // One block of version 1 holding the name part; another version is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The name, the four variable arrays, the stored checksum, the
    // save-game headers with their used count and newest index, and the
    // head of the subscriber ring itself: the copy shares the source's
    // subscribers (and leaves them alone when it goes).
    void AssignCopy(const cBase* source) override;

    // The settings that own the profile; null when its owner is none.
    gcGameSettings* GetSettings() const;

    // The float variable of key; 0.0 when key is unusable (its enumeration
    // does not resolve, no entry, or one the enumeration does not know) or
    // names no variable, the entry's index lying past its array included.
    float GetVariable(const cEnumerationValue& key) const;
    // Sets it; nothing when there is none. The stored checksum stays.
    void SetVariable(const cEnumerationValue& key, float value);
    // Copies the string variable of key into buffer, at most length - 1
    // characters and a terminator; leaves the buffer as it was when there
    // is none.
    void GetString(const cEnumerationValue& key, char16_t* buffer, int length) const;
    // Sets the string variable of key (the enumeration's entry must exist);
    // a text of more than 255 characters is cut to 255. Nothing when there
    // is none.
    void SetString(const cEnumerationValue& key, const char16_t* text);

    // The profile's reset (not the reflected one, which does nothing): rumble
    // on for the profile's controller, player 0's time played 0, the four
    // variable arrays rebuilt from the settings' sets, with notify the game
    // event "OnProfileReset" (value 0.0), and the stored checksum 0.
    using cNamed::Reset;
    void Reset(bool notify);

    // Rebuilds arrays from sets: one inner array per set (kept arrays first),
    // each a copy of its set's values; an empty array for an empty slot.
    static void ResetVariables(tFloatArrays& arrays, const cBaseArrayT<gcFloatSet>& sets);
    // The same for string sets: string j is the text of the set's string j,
    // cut to 255 characters; the empty text when the table or the string is
    // gone or the string has no text.
    static void ResetStrings(tStringArrays& arrays, const cBaseArrayT<gcStringSet>& sets);
    // A string section of a bit stream: the array count, then per array its
    // length and its strings (compact 16-bit length and 16-bit characters,
    // 255 kept). A string lands in element j of array i only when both lie
    // inside the arrays; any other is read and dropped. Stops when the
    // stream runs out (the caller sees HasOverrun); counts below 0 read as 0.
    static void ReadStrings(cInStream& stream, tStringArrays& arrays);

    // The controller of the player whose number is the profile's slot in the
    // settings; -1 for a profile outside the slots or beyond the eight
    // players, and for a player without a controller.
    int GetControllerId() const;

    tFloatArrays& GetFloatVariables() { return m_floatVariables; }
    const tFloatArrays& GetFloatVariables() const { return m_floatVariables; }
    tStringArrays& GetStringVariables() { return m_stringVariables; }
    const tStringArrays& GetStringVariables() const { return m_stringVariables; }
    tFloatArrays& GetSaveGameFloatVariables() { return m_saveGameFloatVariables; }
    const tFloatArrays& GetSaveGameFloatVariables() const { return m_saveGameFloatVariables; }
    tStringArrays& GetSaveGameStringVariables() { return m_saveGameStringVariables; }
    const tStringArrays& GetSaveGameStringVariables() const { return m_saveGameStringVariables; }

    // Starts loading the profile file of the listed profile (number, listed
    // index); false when it cannot be started.
    bool Load(int, int) { return false; }

    // The checksum of the profile variables as they are now.
    uint32_t Checksum() const;
    // The checksum recorded at the last save or load; 0 after a reset.
    uint32_t GetStoredChecksum() const { return m_nStoredChecksum; }
    void SetStoredChecksum(uint32_t checksum) { m_nStoredChecksum = checksum; }
    // Changed since the last save or load.
    bool IsDirty() const { return Checksum() != m_nStoredChecksum; }
    bool IsNew() const { return m_nStoredChecksum == 0; }

    // The save-game headers, one per save-game slot of the settings; those
    // that exist keep their contents, new ones are cleared. Unchanged when
    // the pool cannot supply the storage.
    void SetNumSaveGames(int n);
    int GetNumSaveGameHeaders() const { return m_saveGameHeaders.GetSize(); }
    gcSaveGameHeader* GetSaveGameHeaderAt(int i)
    {
        return i >= 0 && i < m_saveGameHeaders.GetSize() ? &m_saveGameHeaders[i] : nullptr;
    }

    // The save-game listing, the used headers at the front: the header of
    // entry i (null outside), the number of entries that are corrupt or
    // whose map is in the game's map list, the index of the most recently
    // modified save game, and the index in the game's map list of entry i's
    // map (-1 outside the listing, for a null map or one not in the list).
    const gcSaveGameHeader* GetSaveGame(int i) const;
    int GetNumListedSaveGames() const;
    int SaveGameGetCount() const;
    int SaveGameGetLastModified() const { return m_nNewestSaveGame; }
    int SaveGameMapIndex(int i) const;
    // A completed listing: the headers go to the front (the header array
    // grows to hold them), every subscriber of the saved-game ring is
    // cleared, then told each listed saved game (its slot number + 1) in
    // list order.
    void SetSaveGameListing(std::vector<gcSaveGameHeader> headers, int lastModified);

    // Links the subscriber at the end of the list's ring (a linked one stays
    // where it is) and tells it each listed saved game, as a completed
    // listing does.
    void Subscribe(gcSubscription list, cListSubscriber* subscriber);
    // The head of the list's subscriber ring.
    cListSubscriber*& GetSubscribers(gcSubscription) { return m_pSaveGameSubscribers; }

private:
    tFloatArrays m_floatVariables;
    tStringArrays m_stringVariables;
    tFloatArrays m_saveGameFloatVariables;
    tStringArrays m_saveGameStringVariables;
    uint32_t m_nStoredChecksum = 0;
    cArray<gcSaveGameHeader> m_saveGameHeaders;
    int32_t m_nUsedSaveGames = 0;
    int32_t m_nNewestSaveGame = 0;
    cListSubscriber* m_pSaveGameSubscribers = nullptr;
    // Set on a copy: the ring belongs to the source.
    bool m_bSharesSubscribers = false;
};
