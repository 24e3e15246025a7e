#pragma once
// A player profile kept in the console's flash memory. So far what the game
// loop and the scripts ask of it, the string variables (arrays of
// 256-character texts) and the float variables: one array per set, each set
// named by its enumeration; a variable is addressed by an enumeration value
// (the set of its enumeration, the entry's index). The save games and the
// profile's file come with the persistence, which builds the arrays from the
// game settings and records the checksum at each save or load.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cListSubscriber.h"
#include "core/cStr.h"
#include "game/save/gcSaveGameHeader.h"

#include <cstdint>
#include <vector>

class gcProfile
{
public:
    // Room of a string variable, terminator included.
    static constexpr int kStringLength = cStrW::SIZE;
    // The lists a data source can subscribe to.
    enum gcSubscription
    {
        kSubscriptionSaveGames = 0,
    };

    gcProfile() = default;
    // Takes every subscriber out of its rings.
    ~gcProfile();
    gcProfile(const gcProfile&) = delete;
    gcProfile& operator=(const gcProfile&) = delete;

    // Starts loading the profile file of the listed profile (number, listed
    // index); false when it cannot be started.
    bool Load(int, int) { return false; }

    // Appends a set of count empty string variables for enumeration's entries.
    void AddStringSet(cHandleT<cEnumeration> enumeration, int count);

    // Copies the string variable of key into buffer, at most length - 1
    // characters and a terminator; leaves the buffer as it was when key
    // names no string variable.
    void GetString(const cEnumerationValue& key, char16_t* buffer, int length) const;
    // Sets the string variable of key; a text of more than 255 characters is
    // cut to 255. Nothing when key names no string variable.
    void SetString(const cEnumerationValue& key, const char16_t* text);

    // Appends a set of count float variables (0.0) for enumeration's entries.
    void AddFloatSet(cHandleT<cEnumeration> enumeration, int count);
    // The float variable of key; 0.0 when key names none.
    float GetVariable(const cEnumerationValue& key) const;
    // Sets the float variable of key; nothing when key names none.
    void SetVariable(const cEnumerationValue& key, float value);

    // The checksum of the variables as they are now.
    uint32_t Checksum() const;
    // The checksum recorded at the last save or load; 0 for a new profile.
    uint32_t GetStoredChecksum() const { return m_nStoredChecksum; }
    void SetStoredChecksum(uint32_t checksum) { m_nStoredChecksum = checksum; }
    // Changed since the last save or load.
    bool IsDirty() const { return Checksum() != m_nStoredChecksum; }
    bool IsNew() const { return m_nStoredChecksum == 0; }

    // The save-game listing: the header of entry i (null outside), the
    // number of entries that are corrupt or whose map is in the game's map
    // list, the index of the most recently modified save game, and the index
    // in the game's map list of entry i's map (-1 outside the listing, for a
    // null map or one not in the list).
    const gcSaveGameHeader* GetSaveGame(int i) const;
    int GetNumListedSaveGames() const { return static_cast<int>(m_saveGames.size()); }
    int SaveGameGetCount() const;
    int SaveGameGetLastModified() const { return m_nLastModifiedSaveGame; }
    int SaveGameMapIndex(int i) const;
    // A completed listing; every subscriber of the saved-game ring is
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
    template <class T>
    struct gcVariableSet
    {
        cHandleT<cEnumeration> m_enumeration;
        std::vector<T> m_values;
    };
    // The variable of a usable key (its enumeration resolves and knows the
    // entry) in the first set of the key's enumeration; null otherwise.
    template <class T>
    static const T* Find(const std::vector<gcVariableSet<T>>& sets, const cEnumerationValue& key);

    std::vector<gcVariableSet<cStrW>> m_stringSets;
    std::vector<gcVariableSet<float>> m_floatSets;
    uint32_t m_nStoredChecksum = 0;
    std::vector<gcSaveGameHeader> m_saveGames;
    int32_t m_nLastModifiedSaveGame = 0;
    cListSubscriber* m_pSaveGameSubscribers = nullptr;
};
