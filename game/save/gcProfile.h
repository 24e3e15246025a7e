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
class cOutStream;
class gcFloatSet;
class gcGameSettings;
class gcStringSet;
class gcStringValue;
class gcTableTemplate;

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
    // stream runs out; a count the bits left cannot hold (each array and
    // string takes 2 bits at least) stops it too and marks the stream
    // overrun, so the caller sees HasOverrun either way.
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

    // --- The profile file ---
    //
    // A profile file "0<number, two digits at least>00000" holds exactly the
    // settings' profile-data size: the 20-byte profile header, then from
    // byte 20 a bit stream of the profile part, then bytes nothing reads.
    // The profile part, every count and length a compact 32-bit integer:
    //   floats:  the number of profile float arrays; per array its length and
    //            its values (compact floats; -0.0 goes out as 0.0)
    //   strings: the number of profile string arrays; per array its length;
    //            per string its length (the characters before the 0, modulo
    //            65,536, compact 16 bits), then each character as 16 bits
    //   tables:  the number of the settings' profile tables; per table one
    //            bit, 1 when it resolves to a live template, and then the
    //            template's number of column slots and per slot one bit, 1
    //            when it holds a column, followed by the column's own data.
    // The save-game variables, the name and the time played are not part of
    // it.

    // Writes the profile part into stream.
    void WriteProfilePart(cOutStream& stream) const;
    // CRC-32 (as zlib's crc32) of the profile part written from bit 0 into
    // the settings' checksum area, zero bytes after it, over the profile-data
    // size. 0 for a profile outside settings, or when the area could not be
    // sized.
    uint32_t CalcCRC() const;
    // The checksum recorded at the last save or load; 0 after a reset.
    uint32_t GetStoredChecksum() const { return m_nStoredChecksum; }
    void SetStoredChecksum(uint32_t checksum) { m_nStoredChecksum = checksum; }
    // Changed since the last save or load.
    bool IsDirty() const { return CalcCRC() != m_nStoredChecksum; }
    bool IsNew() const { return m_nStoredChecksum == 0; }

    // Profile numbers whose file names the flash can store.
    static constexpr int kMaxProfileNumber = 99;
    // Starts writing the profile file of number (user: a field of the save
    // request this console's storage does not use) through the background
    // save thread: the header and the profile part go into the settings'
    // work buffer, the texts of the two values (empty for none) become the
    // save's descriptions. Nothing happens, and false is answered, while
    // the thread is busy, for a number outside 0..kMaxProfileNumber
    // (reported: the flash could not store its name), without
    // settings or a work buffer of the profile-data size, and (reported)
    // when the profile part does not fit the profile-data size.
    bool Save(int user, int number, bool overwrite, const gcStringValue* text1, const gcStringValue* text2);
    // Completion of a save: the stored checksum becomes CalcCRC.
    void OnSaveComplete();
    // Starts reading the profile file of number into the work buffer
    // through the background save thread; false, with nothing done, as Save.
    bool Load(int user, int number);
    // On the save thread: the save layer reads the file into the work
    // buffer, padded to its minimum load time; true when it succeeded. The
    // profile itself is not touched.
    bool LoadBackground();
    // Completion of a load, main thread: rumble on for the profile's
    // controller, player 0's time played 0, the four variable arrays
    // rebuilt, "OnProfileReset" (0.0), then the work buffer read back (see
    // ReadProfileFile), "OnProfileLoaded" with the profile's slot, and the
    // stored checksum CalcCRC.
    void OnLoadComplete();
    // Reads a profile file's bytes (size of them) into the profile: player
    // 0's time played from the header, then the profile part. Values beyond
    // the present arrays are read and dropped; a stored table whose template
    // does not resolve now, or whose column slots differ in number or in
    // which hold a column, ends the table section (later tables keep their
    // values; a table stored as absent carries nothing and is passed); a
    // count that the bits left cannot hold, or data that ends early, ends
    // the reading with what was read. False when the data ended early or did
    // not match.
    bool ReadProfileFile(const uint8_t* data, uint32_t size);

    // The save-game variables as a checkpoint holds them for each profile
    // slot: the float, string and table sections (encoded as the profile
    // part), the tables being the settings' save-game tables.
    void WriteSaveGameVariables(cOutStream& stream) const;
    // Reads them back (values beyond the present arrays read and dropped);
    // false when the data ended early or did not match.
    bool ReadSaveGameVariables(cInStream& stream);
    // Passes over such sections storing nothing: false, with the stream
    // marked overrun, when a count cannot fit in the bits left, the data
    // ends early, or the stored table count, a table's presence, its column
    // count or a column's presence differs from tables.
    static bool SkipSaveGameVariables(cInStream& stream, const cArray<cHandleT<gcTableTemplate>>& tables);

    // --- Save games ---
    //
    // A save-game file "1<profile slot, two digits at least><save-game slot,
    // five digits at least>" holds the settings' work buffer: the 68-byte
    // save-game header, then either a whole checkpoint (the contents of a
    // capture buffer, header included) or, from byte 68, a bit stream of the
    // save-game variables (floats, strings and the settings' save-game
    // tables, encoded as the profile part) within the profile-data size.
    // Requests do nothing while the background save thread is busy, and for
    // a profile slot outside 0..99 or a save-game slot outside 0..99999.

    // Fills header (cleared by the caller) for the present moment: slot,
    // checkpoint flag, the running map and its regions (zero GUIDs without a
    // running map), the time played of this profile's player, the summary
    // values and the game's next loading screen.
    void GetSaveGameHeader(gcSaveGameHeader& header, int slot, bool checkpoint) const;
    // Player 0's time played 0 and the save-game variables rebuilt; with
    // notify, "OnProfileReset" (1.0).
    void ResetSaveGame(bool notify);
    // Starts writing save-game slot from capture buffer (-1: the variables
    // form). Nothing happens for a capture buffer that is out of range or
    // not captured, a slot outside the headers, or variables that do not
    // fit the profile-data size.
    bool SaveGameSave(int user, int slot, int capture, bool overwrite, const gcStringValue* text1,
                      const gcStringValue* text2);
    // Save thread: status 10 and failure when the file exists and overwrite
    // is off; the file written when no space is missing and the card status
    // is 0. Padded to the minimum save time either way.
    bool SaveGameSaveBackground();
    // The saved header replaces the listed one of its slot, or is appended
    // (with a notification) while the header array has room.
    void OnSaveGameSaveComplete();
    // Starts reading save-game slot; a checkpoint goes into capture buffer
    // (-1: dropped).
    bool SaveGameLoad(int user, int slot, int capture);
    // A variables-form file is read into the save-game variables (nothing
    // reset first); a checkpoint into the recorded capture buffer, which
    // becomes captured.
    void OnSaveGameLoadComplete();
    // The value of save-game float variable (set, index) that the data of
    // a save-game file holds (size bytes; the variables form uses at most
    // variablesSize of them): profile slot 0's in the checkpoint form, the
    // saving profile's in the variables form. False when the data is
    // shorter than its header, its float section does not read, or it
    // holds no such variable.
    static bool ReadStoredSaveGameFloat(const uint8_t* data, uint32_t size, uint32_t variablesSize, int set,
                                        int index, float& value);
    // Starts listing this profile's save games: the headers are cleared at
    // once and refilled by the completion.
    bool SaveGameList(int user);
    // Save thread: every file of the profile loaded into the work buffer,
    // at most kMaxListedSaveGames headers (a damaged file gives a header
    // with the damaged flag and the slot of its name) copied to its front.
    bool SaveGameListBackground();
    // The listed headers, as many as the header array holds, become the
    // list; subscribers are cleared and told each one.
    void OnSaveGameListComplete();
    // Starts deleting save-game slot.
    bool SaveGameDelete(int user, int slot, bool overwrite);
    // The deleted slot's header leaves the list (one removal notified).
    void OnSaveGameDeleteComplete();
    // Entries a listing keeps.
    static constexpr int kMaxListedSaveGames = 100;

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
    int32_t m_nNewestSaveGame = -1;
    cListSubscriber* m_pSaveGameSubscribers = nullptr;
    // Set on a copy: the ring belongs to the source.
    bool m_bSharesSubscribers = false;
};
