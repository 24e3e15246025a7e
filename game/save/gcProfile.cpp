/*
 * Holds the profile values and save-game values of one player as arrays that run parallel to the
 * sets of the owning gcGameSettings, and moves them to and from the memory card. A save serializes
 * into the settings' work buffer and starts an operation of gcBackgroundSave; a load starts the
 * operation, and the completion method then parses the buffer. Request and work buffer are shared,
 * so a new request is refused while the background save is in use. The streams name no variables:
 * position alone identifies a value, and it lands only where a reset has already made room.
 * Checkpoints use the same save-game sections.
 */
#include "game/save/gcProfile.h"

#include "game/ui/gcListItem.h"

#include "core/cBuildInfo.h"
#include "core/cCRC.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardFinder.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcStringValue.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfileHeader.h"
#include "game/save/gcStringSet.h"
#include "game/script/gcEventStackData.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSTime.h"

#include <cstdio>
#include <cstring>
#include <utility>

C_REFLECTED_TYPE(gcProfile, "Profile", 0x1F6, &gcProfile::New, nullptr, nullptr, 0)

namespace
{
// The index a usable key names (its enumeration resolves and knows the
// entry); -1 for an unusable key.
int ProfileKeyIndex(const cEnumerationValue& key)
{
    const cEnumeration* enumeration = key.Get();
    const cEnumeration::tSubHandle sub = key.GetSubHandle();
    // A zero sub-handle counts as naming no entry, so it is refused before the enumeration is
    // asked about it.
    if (!enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return -1;
    return sub.GetIndex();
}

// The same through the entry itself: the index its own sub-handle carries;
// -1 when the enumeration has no such entry object.
int ProfileKeyEntryIndex(const cEnumerationValue& key)
{
    const cEnumeration* enumeration = key.Get();
    const cEnumeration::tSubHandle sub = key.GetSubHandle();
    if (!enumeration || static_cast<uint32_t>(sub) == 0)
        return -1;
    const cEnumerationEntry* entry = enumeration->GetSubObject(sub, 0);
    // The low 16 bits of the entry's sub-handle are taken as its index, so a value of 0x00020005
    // gives 5.
    return entry ? static_cast<int>(entry->GetSubHandleValue() & 0xFFFFu) : -1;
}

// The variable of (enumeration, index) in the arrays built from sets: the
// first set of that enumeration decides; null when none has it or the index
// lies outside its array.
template <class Array, class Set>
auto* VariableOfSets(Array& arrays, const cBaseArrayT<Set>& sets, const cHandle& enumeration, int index, bool& found)
{
    // Arrays and sets are paired by position. The smaller count bounds the walk, so arrays not yet
    // built for the sets are not indexed past their end: with 0 arrays and 3 sets nothing is
    // found.
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        const Set* set = sets[i];
        if (set && set->GetEnumeration().GetValue() == enumeration.GetValue())
        {
            // Set before the index is tested. An index outside this array gives null and still
            // ends the search in FindProfileVariable; for an array of 4 values, index 4 returns
            // null with found true.
            found = true;
            auto& values = arrays[i];
            return index < values.GetSize() ? &values[index] : nullptr;
        }
    }
    found = false;
    // The cast gives this return the same pointer type as the one above, which the deduced return
    // type needs. It follows the constness of Array, and decltype does not evaluate the
    // expression, so empty arrays are not accessed.
    return static_cast<decltype(&arrays[0][0])>(nullptr);
}

// The profile sets first, then the save-game sets.
template <class Array, class Set>
auto* FindProfileVariable(Array& profile, const cBaseArrayT<Set>& profileSets, Array& saveGame,
                   const cBaseArrayT<Set>& saveGameSets, const cEnumerationValue& key, int index)
{
    bool found = false;
    auto* variable = VariableOfSets(profile, profileSets, key.GetOwnerHandle(), index, found);
    // Tests found, not the pointer: a null from a matching profile set is already the answer, and
    // the save-game sets must not be tried in its place.
    if (found)
        return variable;
    return VariableOfSets(saveGame, saveGameSets, key.GetOwnerHandle(), index, found);
}

// The text a string reference names: the empty text when the table or the
// string is gone.
const char16_t* TextOfStringEntry(const gcStringTableEntry& entry)
{
    const gcString* string = entry.GetSubObject(0);
    return string ? string->Get() : u"";
}

// A count of a profile stream: a compact 32-bit integer that the bits left
// must be able to hold when every element takes minBits at least. False
// when the stream ran out or cannot hold them (it is then marked overrun).
bool ReadProfileCount(cInStream& stream, uint32_t& count, int minBits)
{
    unsigned value = 0;
    stream.Read(value, 32, true);
    if (stream.HasOverrun())
        return false;
    // Bounding the count by the bits left keeps damaged data from driving a huge loop. With 100
    // bits left and minBits 2, a count of 50 passes and 51 is refused. The 64-bit product keeps a
    // count near 0xFFFFFFFF from wrapping to a small number.
    const int64_t left = static_cast<int64_t>(stream.size) * 8 - stream.GetCurrentOffset();
    if (static_cast<int64_t>(value) * minBits > left)
    {
        stream.overrun = true;
        return false;
    }
    count = value;
    return true;
}

// The float, string and table sections of a profile stream (see
// WriteProfilePart); tables null writes a table count of 0.
void WriteVariableSections(cOutStream& stream, const gcProfile::tFloatArrays& floats,
                           const gcProfile::tStringArrays& strings, const cArray<cHandleT<gcTableTemplate>>* tables)
{
    // Counts come before their elements and nothing names a set, so the third float of the second
    // set must be read back as floats[1][2]. A change of order or width here has to be made in
    // ReadFloatSection, ReadStrings, ReadVariableSections, SkipSaveGameVariables and
    // ReadStoredSaveGameFloat too.
    stream.Write(floats.GetSize(), 32, true);
    for (int i = 0; i < floats.GetSize(); ++i)
    {
        const cArray<float>& values = floats[i];
        stream.Write(values.GetSize(), 32, true);
        for (int j = 0; j < values.GetSize(); ++j)
            stream.Write(values[j], true);
    }

    stream.Write(strings.GetSize(), 32, true);
    for (int i = 0; i < strings.GetSize(); ++i)
    {
        const cArray<cStrW>& array = strings[i];
        stream.Write(array.GetSize(), 32, true);
        for (int j = 0; j < array.GetSize(); ++j)
        {
            // The terminator is not stored. The length written ahead of the characters is what
            // tells the reader where the string ends.
            const char16_t* text = array[j].Get();
            const int length = cStrLength(text);
            stream.Write(static_cast<unsigned>(length) & 0xFFFFu, 16, true);
            for (int k = 0; k < length; ++k)
                stream.Write(static_cast<unsigned>(text[k]), 16, false);
        }
    }

    const int count = tables ? tables->GetSize() : 0;
    stream.Write(count, 32, true);
    for (int i = 0; i < count; ++i)
    {
        const gcTableTemplate* table = (*tables)[i].Get();
        // A template that does not resolve leaves just a false flag, so the tables behind it keep
        // their position in the list. Empty column slots are handled the same way below.
        stream.Write(table != nullptr);
        if (!table)
            continue;
        stream.Write(table->GetNumColumns(), 32, true);
        for (int j = 0; j < table->GetNumColumns(); ++j)
        {
            const gcTableColumn* column = table->GetColumn(j);
            stream.Write(column != nullptr);
            if (column)
                column->Write(stream);
        }
    }
}

// The float section: a value lands only inside the present arrays (none
// for empty arrays: everything is read and dropped). False when the data
// ended early.
bool ReadFloatSection(cInStream& stream, gcProfile::tFloatArrays& floats)
{
    uint32_t arrays = 0;
    if (!ReadProfileCount(stream, arrays, 2))
        return false;
    for (uint32_t i = 0; i < arrays; ++i)
    {
        uint32_t length = 0;
        if (!ReadProfileCount(stream, length, 2))
            return false;
        // Null for a stored array that has no counterpart here. Its values are still decoded,
        // because that is the only way to reach the next array: with 2 arrays present and 3
        // stored, the third is read and dropped.
        cArray<float>* values = i < static_cast<uint32_t>(floats.GetSize()) ? &floats[static_cast<int>(i)] : nullptr;
        for (uint32_t j = 0; j < length; ++j)
        {
            float value = 0.0f;
            stream.Read(value, true);
            // Tested before the store, so a value cut off by the end of the data does not replace
            // a good one.
            if (stream.HasOverrun())
                return false;
            if (values && j < static_cast<uint32_t>(values->GetSize()))
                (*values)[static_cast<int>(j)] = value;
        }
    }
    return true;
}

// Reads the sections WriteVariableSections writes into floats, strings and
// tables (null: no tables known). Values beyond the present arrays are read
// and dropped; a stored table whose template does not resolve now, or whose
// column slots differ, ends the table section. False when the data ended
// early or did not match.
bool ReadVariableSections(cInStream& stream, gcProfile::tFloatArrays& floats, gcProfile::tStringArrays& strings,
                          const cArray<cHandleT<gcTableTemplate>>* tables)
{
    // Values go straight into the arrays without a scratch copy, so a false return leaves whatever
    // was read before the failure in place. A caller that needs all or nothing has to walk the
    // stream beforehand.
    if (!ReadFloatSection(stream, floats))
        return false;
    gcProfile::ReadStrings(stream, strings);
    if (stream.HasOverrun())
        return false;

    // Tables. The file has no lengths to skip a table's data with: a table
    // stored while its template now does not resolve, or whose column slots
    // differ, ends the section, and the tables after it keep their values.
    const int known = tables ? tables->GetSize() : 0;
    // The stored count need not equal the known one. Fewer stored tables leave the remaining ones
    // as they are; an entry past the known tables is harmless while its flag is false, and ends
    // the section when it carries data.
    uint32_t count = 0;
    if (!ReadProfileCount(stream, count, 1))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        bool stored = false;
        stream.Read(stored);
        if (stream.HasOverrun())
            return false;
        if (!stored)
            continue;
        gcTableTemplate* table = i < static_cast<uint32_t>(known) ? (*tables)[static_cast<int>(i)].Get() : nullptr;
        if (!table)
            return false;
        uint32_t columns = 0;
        // Columns carry no identity in the stream, so an equal number of slots is required before
        // the first column is read.
        if (!ReadProfileCount(stream, columns, 1) || columns != static_cast<uint32_t>(table->GetNumColumns()))
            return false;
        for (int j = 0; j < table->GetNumColumns(); ++j)
        {
            bool present = false;
            stream.Read(present);
            gcTableColumn* column = table->GetColumn(j);
            // The stored flag must agree with the slot. Data of a column that is gone could not be
            // stepped over, and a column without stored data would take the bits of whatever
            // follows.
            if (stream.HasOverrun() || present != (column != nullptr))
                return false;
            if (column)
            {
                column->Read(stream);
                if (stream.HasOverrun())
                    return false;
            }
        }
    }
    return true;
}

// The two description texts of a save: the values' texts, empty for none.
void FillSaveTexts(gcBackgroundSave& save, const gcStringValue* text1, const gcStringValue* text2)
{
    // The texts are written into buffers of the background save itself, so the pointers placed in
    // the parameters stay usable after this function returns and the operation runs.
    eMemCard::eSaveParams& params = save.GetParams();
    const gcStringValue* texts[2] = {text1, text2};
    for (int i = 0; i < 2; ++i)
    {
        char16_t* text = save.GetText(i);
        text[0] = 0;
        if (texts[i])
            texts[i]->Get(text, gcBackgroundSave::kTextLength);
        // Ends the text at the last place of the buffer, whatever Get wrote there.
        text[gcBackgroundSave::kTextLength - 1] = 0;
    }
    params.description1 = save.GetText(0);
    params.description2 = save.GetText(1);
}

// What a save and a load of the profile file of number put into the
// background save's request: user, file name, title (the text of the
// settings' save title, "AppTitle" when it names no string), the build id
// as tag, the work buffer of the profile-data size, the profile's slot (-1
// outside the settings); no texts, no flags. Null, with nothing filled,
// while the thread is busy, without settings or a work buffer of the
// profile-data size, and for a number that makes no file name.
// Whether the flash can store the profile file of number: its name takes
// the profile number in two digits (with the extension, a longer one is
// more than the flash keeps). A larger number is reported as not done.
bool ProfileNumberStorable(int number, const char* done)
{
    if (number <= gcProfile::kMaxProfileNumber)
        return true;
    OSReportError("profile: profile %i cannot be %s: the flash stores profile numbers 0 to %i", number, done,
                  gcProfile::kMaxProfileNumber);
    return false;
}

// Common first half of Save and Load. The busy test comes first because a running operation still
// uses the request and the work buffer, and the file name is set only once the buffer is known to
// be large enough. The returned settings double as the sign of success; the caller then adds what
// differs, such as texts and flags.
gcGameSettings* BeginProfileFileRequest(const gcProfile& profile, gcBackgroundSave& save, int user, int number)
{
    gcGameSettings* settings = profile.GetSettings();
    if (save.IsInUse() || !settings)
        return nullptr;
    const uint32_t size = settings->GetProfileDataSize();
    cArray<uint8_t>& buffer = settings->GetWorkBuffer();
    if (size < gcProfileHeader::kStoredSize || static_cast<uint32_t>(buffer.GetSize()) < size ||
        !save.SetFileName(0, number, 0))
        return nullptr;
    settings->FillSaveRequest(save, user, buffer.GetData(), size, settings->GetProfileSlot(&profile));
    return settings;
}
} // namespace

gcProfile::gcProfile(cBase* owner) : cNamed(owner) {}

// Detaches the subscribers still linked to the save-game list; the loop ends when unlinking has
// brought the ring head to null. A profile filled by AssignCopy holds the head of its source's
// ring and must leave that ring alone, or the source would lose its subscribers.
gcProfile::~gcProfile()
{
    if (m_bSharesSubscribers)
        return;
    while (m_pSaveGameSubscribers)
        cListSubscriber::UnlinkFromRing(m_pSaveGameSubscribers, m_pSaveGameSubscribers);
}

// Reads only the cNamed part. The variables are not stored here: they come from the settings' sets
// through a reset, or from a profile or save-game file. On failure the block is skipped, so the
// caller can go on behind it.
bool gcProfile::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

// Copies the values, the save-game list and the checksum; null, the profile itself and objects of
// other types are ignored. The subscriber ring is shared rather than copied: only its head pointer
// is taken over, and m_bSharesSubscribers tells the destructor not to unlink it.
void gcProfile::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    cNamed::AssignCopy(source);
    const gcProfile* other = static_cast<const gcProfile*>(source);
    m_floatVariables = other->m_floatVariables;
    m_stringVariables = other->m_stringVariables;
    m_saveGameFloatVariables = other->m_saveGameFloatVariables;
    m_saveGameStringVariables = other->m_saveGameStringVariables;
    m_nStoredChecksum = other->m_nStoredChecksum;
    m_saveGameHeaders = other->m_saveGameHeaders;
    m_nUsedSaveGames = other->m_nUsedSaveGames;
    m_nNewestSaveGame = other->m_nNewestSaveGame;
    m_pSaveGameSubscribers = other->m_pSaveGameSubscribers;
    m_bSharesSubscribers = true;
}

// The settings are found through the owner and a type check instead of a pointer of their own. A
// profile owned by anything else gets null, which callers have to handle.
gcGameSettings* gcProfile::GetSettings() const
{
    return m_owner && m_owner->IsA(gcGameSettings::Type()) ? static_cast<gcGameSettings*>(m_owner) : nullptr;
}

// An unusable key, missing settings and an index outside its array all give 0, so the result alone
// does not tell an unknown variable from one that holds 0.
float gcProfile::GetVariable(const cEnumerationValue& key) const
{
    const gcGameSettings* settings = GetSettings();
    const int index = ProfileKeyIndex(key);
    if (!settings || index < 0)
        return 0.0f;
    const float* variable = FindProfileVariable(m_floatVariables, settings->GetProfileFloatSets(),
                                         m_saveGameFloatVariables, settings->GetSaveGameFloatSets(), key, index);
    return variable ? *variable : 0.0f;
}

// Writes only to a slot that exists; other keys are ignored without a report. The stored checksum
// is left as it is, so a changed profile variable can show up as a difference from CalcCRC.
void gcProfile::SetVariable(const cEnumerationValue& key, float value)
{
    const gcGameSettings* settings = GetSettings();
    const int index = ProfileKeyIndex(key);
    if (!settings || index < 0)
        return;
    if (float* variable = FindProfileVariable(m_floatVariables, settings->GetProfileFloatSets(), m_saveGameFloatVariables,
                                       settings->GetSaveGameFloatSets(), key, index))
        *variable = value;
}

// The buffer is written only when the variable is found. Otherwise it keeps its old content, so a
// caller that needs a defined text has to set one beforehand.
void gcProfile::GetString(const cEnumerationValue& key, char16_t* buffer, int length) const
{
    const gcGameSettings* settings = GetSettings();
    const int index = ProfileKeyIndex(key);
    if (!settings || index < 0)
        return;
    if (const cStrW* variable = FindProfileVariable(m_stringVariables, settings->GetProfileStringSets(),
                                             m_saveGameStringVariables, settings->GetSaveGameStringSets(), key, index))
        cStrCopy(buffer, variable->Get(), length);
}

// Unlike the other accessors, this one takes the index from the entry object, so a key without
// such an object is ignored. A null text stores the empty text, and the copy is bounded by
// kStringLength.
void gcProfile::SetString(const cEnumerationValue& key, const char16_t* text)
{
    const gcGameSettings* settings = GetSettings();
    const int index = ProfileKeyEntryIndex(key);
    if (!settings || index < 0)
        return;
    if (cStrW* variable = FindProfileVariable(m_stringVariables, settings->GetProfileStringSets(), m_saveGameStringVariables,
                                       settings->GetSaveGameStringSets(), key, index))
        cStrCopy(variable->Get(), text ? text : u"", kStringLength);
}

// Brings both groups of variables back to the defaults in the sets. Rumble goes on for this
// profile's own controller, while the time played is cleared for player 0 whichever slot the
// profile has. Without settings the variables stay as they are, but the checksum is still cleared.
void gcProfile::Reset(bool notify)
{
    const int controller = GetControllerId();
    if (controller >= 0)
        eInputJoystick::SetRumbleEnabled(controller, true);
    if (gcPlayer* first = gcPlayer::Get(0))
        first->SetPlayTime(cTimeValue(0));
    gcGameSettings* settings = GetSettings();
    if (settings)
    {
        ResetVariables(m_floatVariables, settings->GetProfileFloatSets());
        ResetStrings(m_stringVariables, settings->GetProfileStringSets());
        ResetVariables(m_saveGameFloatVariables, settings->GetSaveGameFloatSets());
        ResetStrings(m_saveGameStringVariables, settings->GetSaveGameStringSets());
        // Notified after all four lists are rebuilt, so a handler sees the defaults. The argument
        // is 0 here and 1 in ResetSaveGame, which lets a handler tell the two apart.
        if (notify)
            settings->OnProfileReset(0.0f);
    }
    m_nStoredChecksum = 0;
}

// Makes one array per set in the order of the sets, the pairing that lookups and streams depend
// on. A null set leaves an empty array in its place, so the sets behind it keep their positions:
// for a set, a null and a set, the last one still uses arrays[2].
void gcProfile::ResetVariables(tFloatArrays& arrays, const cBaseArrayT<gcFloatSet>& sets)
{
    arrays.SetSize(sets.GetSize());
    // The size is read back after SetSize, so the loop stays within both lists even if the resize
    // gave fewer arrays than asked.
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        if (const gcFloatSet* set = sets[i])
            arrays[i] = set->GetValues();
        else
            arrays[i].RemoveAll();
    }
}

// Follows the same pairing as ResetVariables, but the sets hold references to table strings, so
// each text is looked up and copied. From then on the profile has its own text, which SetString
// can change without touching the table.
void gcProfile::ResetStrings(tStringArrays& arrays, const cBaseArrayT<gcStringSet>& sets)
{
    arrays.SetSize(sets.GetSize());
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        const gcStringSet* set = sets[i];
        cArray<cStrW>& strings = arrays[i];
        strings.SetSize(set ? set->GetSize() : 0);
        // Zero unless the array reached its full size, so after a failed resize no string is
        // filled in.
        const int count = set && strings.GetSize() == set->GetSize() ? strings.GetSize() : 0;
        for (int j = 0; j < count; ++j)
            cStrCopy(strings[j].Get(), TextOfStringEntry(set->Get(j)), kStringLength);
    }
}

// Returns nothing: a count that does not fit or a string that is cut short shows only in the
// stream's overrun flag, which a caller must test afterwards. Strings read before that point have
// already been stored.
void gcProfile::ReadStrings(cInStream& stream, tStringArrays& arrays)
{
    uint32_t count = 0;
    if (!ReadProfileCount(stream, count, 2))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        if (!ReadProfileCount(stream, length, 2))
            return;
        // Null for lists past those present. SkipSaveGameVariables relies on this: it passes no
        // arrays at all, so every string is decoded and dropped.
        cArray<cStrW>* strings = i < static_cast<uint32_t>(arrays.GetSize()) ? &arrays[static_cast<int>(i)] : nullptr;
        for (uint32_t j = 0; j < length; ++j)
        {
            // A string cut by the end of the stream is not kept.
            cStrW string;
            string.Read(stream);
            if (stream.HasOverrun())
                return;
            if (strings && j < static_cast<uint32_t>(strings->GetSize()))
                (*strings)[static_cast<int>(j)] = string;
        }
    }
}

// Goes from the profile's slot in the settings to the player of that number and on to the
// controller; -1 when there is no such player.
int gcProfile::GetControllerId() const
{
    const gcGameSettings* settings = GetSettings();
    const gcPlayer* player = gcPlayer::Get(settings ? settings->GetProfileSlot(this) : -1);
    return player ? player->GetController() : -1;
}

// Leaves out the save-game variables and tables, so they neither enter the profile file nor
// influence CalcCRC.
void gcProfile::WriteProfilePart(cOutStream& stream) const
{
    const gcGameSettings* settings = GetSettings();
    WriteVariableSections(stream, m_floatVariables, m_stringVariables, settings ? &settings->GetProfileTables() : nullptr);
}

// Serializes the profile part into the checksum area and takes a CRC with start value 0xFFFFFFFF
// and a final inversion. The area is cleared first and summed over its full size, so the bytes
// behind the data are the same each time and equal variables give an equal result. The file header
// is not part of it, so time played alone changes nothing. 0 is returned when the settings or the
// area cannot be used, and is also the value a reset stores.
uint32_t gcProfile::CalcCRC() const
{
    const gcGameSettings* settings = GetSettings();
    if (!settings)
        return 0;
    cArray<uint8_t>& area = settings->GetChecksumArea();
    const uint32_t size = settings->GetProfileDataSize();
    if (size == 0 || static_cast<uint32_t>(area.GetSize()) != size)
        return 0;
    std::memset(area.GetData(), 0, size);
    cOutStream stream(area.GetData(), static_cast<int>(size));
    WriteProfilePart(stream);
    return ~cCRC::Update(0xFFFFFFFFu, area.GetData(), size);
}

// Builds the complete file in the work buffer, header first and then the profile part, before the
// operation starts. A true result means only that the operation was started; the stored checksum
// is not touched until OnSaveComplete.
bool gcProfile::Save(int user, int number, bool overwrite, const gcStringValue* text1, const gcStringValue* text2)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (!ProfileNumberStorable(number, "saved"))
        return false;
    gcGameSettings* settings = BeginProfileFileRequest(*this, *save, user, number);
    if (!settings)
        return false;
    const uint32_t size = settings->GetProfileDataSize();
    uint8_t* buffer = settings->GetWorkBuffer().GetData();

    const int slot = settings->GetProfileSlot(this);
    gcProfileHeader header;
    header.m_nNumber = number;
    for (int i = 0; i < gcGameSettings::kNumSummaryVariables; ++i)
        header.m_fVariables[i] = GetVariable(settings->GetProfileSummary(i));
    const gcPlayer* player = slot < gcPlayer::kNumPlayers ? gcPlayer::Get(slot) : nullptr;
    header.m_timePlayed = player ? player->GetPlayTime() : cTimeValue(0);
    uint8_t stored[gcProfileHeader::kStoredSize];
    header.Store(stored);

    cOutStream stream(buffer, static_cast<int>(size));
    // The header goes through the stream instead of directly into the buffer, so its bytes count
    // towards the overflow test and the profile part starts right behind it.
    stream.WriteRaw(static_cast<int>(sizeof stored), stored);
    WriteProfilePart(stream);
    if (stream.HasBufferOverflowed())
    {
        // A file that held only what fitted would load as another profile.
        OSReportError("Profile %i not saved: its data takes %i bytes, the profile file holds %u", number,
                      stream.NumBytesWritten(), size);
        return false;
    }
    // The work buffer is shared, so the rest is cleared to keep bytes of an earlier use out of the
    // file. With a size of 4096 and 1000 bytes used, the last 3096 are zeroed.
    const uint32_t used = static_cast<uint32_t>(stream.NumBytesWritten());
    std::memset(buffer + used, 0, size - used);

    FillSaveTexts(*save, text1, text2);
    eMemCard::eSaveParams& params = save->GetParams();
    params.overwrite = overwrite;
    params.secondFlag = true;
    return save->StartOperation(gcBackgroundSave::kProfileSave);
}

// Records the checksum of the variables as they stand now, the value a later CalcCRC can be
// compared with to find out whether the profile has changed.
void gcProfile::OnSaveComplete()
{
    m_nStoredChecksum = CalcCRC();
}

// Only starts the read into the work buffer. The profile keeps its values until OnLoadComplete
// parses that buffer.
bool gcProfile::Load(int user, int number)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (!ProfileNumberStorable(number, "loaded") || !BeginProfileFileRequest(*this, *save, user, number))
        return false;
    // No description texts, no overwrite, the second flag clear.
    return save->StartOperation(gcBackgroundSave::kProfileLoad);
}

// The blocking part of a load, which fills the buffer named in the request and leaves the profile
// alone. The start time is taken before the load, so the time the card needs counts towards the
// minimum duration.
bool gcProfile::LoadBackground()
{
    const OSTime start = OSGetTime();
    eMemCard::Load(gcBackgroundSave::Get()->GetParams());
    gcBackgroundSave::WaitAtLeast(start, eMemCard::GetMinLoadTime());
    return eMemCard::s_status == 0;
}

// Turns the loaded buffer into the live profile. The reset has to come first: it sizes the arrays,
// without which the values read would be dropped, and it gives defaults to variables the file
// lacks. The checksum is taken after the event, so changes made by its handlers count as part of
// the loaded state.
void gcProfile::OnLoadComplete()
{
    // Rumble, player 0's time played, the variables rebuilt, "OnProfileReset"
    // and the stored checksum 0, as a reset does.
    Reset(true);
    const gcGameSettings* settings = GetSettings();
    if (settings)
    {
        const cArray<uint8_t>& buffer = settings->GetWorkBuffer();
        const uint32_t size = settings->GetProfileDataSize();
        const uint32_t held = static_cast<uint32_t>(buffer.GetSize());
        // Uses the smaller of the two sizes, so the parser never gets a length beyond the buffer.
        ReadProfileFile(buffer.GetData(), size < held ? size : held);
    }
    if (const gcGame* game = gcGame::s_pGame)
        game->RunEvent(gcGame::kOnProfileLoaded,
                       gcEventStackData(static_cast<float>(settings ? settings->GetProfileSlot(this) : -1)));
    m_nStoredChecksum = CalcCRC();
}

// Data that is null or shorter than a header is refused before anything changes. After that the
// time played goes to player 0 ahead of the variables, so it is kept even when the sections behind
// it turn out to be short or do not match.
bool gcProfile::ReadProfileFile(const uint8_t* data, uint32_t size)
{
    if (!data || size < gcProfileHeader::kStoredSize)
        return false;
    cInStream stream(data, static_cast<int>(size & cArrayStorage::kCountMask));
    uint8_t stored[gcProfileHeader::kStoredSize];
    stream.ReadRaw(static_cast<int>(sizeof stored), stored);
    gcProfileHeader header;
    header.Load(stored, sizeof stored);
    if (gcPlayer* first = gcPlayer::Get(0))
        first->SetPlayTime(header.m_timePlayed);

    const gcGameSettings* settings = GetSettings();
    return ReadVariableSections(stream, m_floatVariables, m_stringVariables,
                                settings ? &settings->GetProfileTables() : nullptr);
}

// Sets the room for headers and with it the slots SaveGameSave accepts: with 10 headers these are
// 0 to 9. A negative number counts as 0.
void gcProfile::SetNumSaveGames(int n)
{
    m_saveGameHeaders.SetSize(n < 0 ? 0 : n, gcSaveGameHeader());
}

// The used count is clamped because it is kept apart from the array size: SetNumSaveGames can
// shrink the array without touching it. A count of 5 with 3 headers left gives 3.
int gcProfile::GetNumListedSaveGames() const
{
    const int used = m_nUsedSaveGames < m_saveGameHeaders.GetSize() ? m_nUsedSaveGames : m_saveGameHeaders.GetSize();
    return used > 0 ? used : 0;
}

// The argument is a position in the list, not a slot number. The slot is in the header, and the
// two differ as soon as the slots have gaps.
const gcSaveGameHeader* gcProfile::GetSaveGame(int i) const
{
    return i >= 0 && i < GetNumListedSaveGames() ? &m_saveGameHeaders[i] : nullptr;
}

// -1 stands for a position outside the list, no running game, or a header without a valid map
// GUID.
int gcProfile::SaveGameMapIndex(int i) const
{
    const gcSaveGameHeader* header = GetSaveGame(i);
    const gcGame* game = gcGame::Get();
    if (!header || !game || !header->m_map.IsValid())
        return -1;
    return game->GetMapIndex(header->m_map);
}

// Counts damaged entries and those whose map the game knows. The result can be smaller than the
// number of listed entries, so it is no bound for positions: of 4 entries with one unknown map it
// counts 3, while position 3 is still valid.
int gcProfile::SaveGameGetCount() const
{
    int count = 0;
    for (int i = 0; i < GetNumListedSaveGames(); ++i)
        if (m_saveGameHeaders[i].m_bCorrupt || SaveGameMapIndex(i) >= 0)
            ++count;
    return count;
}

// Replaces the list with given headers, without reading the card. The array grows when needed but
// is not shrunk, and if it cannot grow the listing is cut to what fits. Headers and count are
// complete before subscribers are told, so a callback that looks at the list sees the new one.
void gcProfile::SetSaveGameListing(std::vector<gcSaveGameHeader> headers, int lastModified)
{
    const int listed = static_cast<int>(headers.size());
    if (listed > m_saveGameHeaders.GetSize())
        m_saveGameHeaders.SetSize(listed, gcSaveGameHeader());
    m_nUsedSaveGames = listed < m_saveGameHeaders.GetSize() ? listed : m_saveGameHeaders.GetSize();
    for (int i = 0; i < m_nUsedSaveGames; ++i)
        m_saveGameHeaders[i] = headers[static_cast<size_t>(i)];
    m_nNewestSaveGame = lastModified;
    cListSubscriber::NotifyClear(m_pSaveGameSubscribers);
    for (int i = 0; i < m_nUsedSaveGames; ++i)
        cListSubscriber::NotifyAdd(m_pSaveGameSubscribers, gcListItem::FromNumber(m_saveGameHeaders[i].m_nSlot));
}

// Links the subscriber and then reports the present entries to it alone, so it starts level with
// those linked earlier and they get no entry twice.
void gcProfile::Subscribe(gcSubscription list, cListSubscriber* subscriber)
{
    if (!subscriber)
        return;
    cListSubscriber::LinkToRing(GetSubscribers(list), subscriber);
    for (int i = 0; i < m_nUsedSaveGames; ++i)
    {
        const gcSaveGameHeader* header = GetSaveGameHeaderAt(i);
        subscriber->OnAdded(header ? gcListItem::FromNumber(header->m_nSlot) : gcListItem::FromBits(0));
    }
}

namespace
{
// Request words of the background save used by save games.
constexpr int kSaveGameRequestWord = 0;  // the capture buffer of a load, the slot of a delete
constexpr int kSaveGameListedWord = 1;   // the entries a listing left in the work buffer

// Save-game slots make at most five digits, profile slots two.
constexpr int kMaxSaveGameSlot = 99999;
// The format %02i pads to two digits but does not cut a longer number. A profile slot of 100 would
// push the save slot one place along, where SaveGameListBackground would misread it.
constexpr int kMaxProfileSlotInName = 99;

// The request of a save game of slot (-1: the listing prefix) for profile:
// user, the file name (or prefix), title, build id, the whole work buffer,
// the profile's slot. Null, with nothing filled, while the thread is busy,
// without settings, with a work buffer shorter than the settings ask or
// than a header, and for slots outside the names.
gcGameSettings* BeginSaveGameRequest(const gcProfile& profile, gcBackgroundSave& save, int user, int slot)
{
    gcGameSettings* settings = profile.GetSettings();
    if (save.IsInUse() || !settings)
        return nullptr;
    const int profileSlot = settings->GetProfileSlot(&profile);
    cArray<uint8_t>& buffer = settings->GetWorkBuffer();
    const uint32_t held = static_cast<uint32_t>(buffer.GetSize());
    if (profileSlot < 0 || profileSlot > kMaxProfileSlotInName || slot < -1 || slot > kMaxSaveGameSlot ||
        held < gcSaveGameHeader::kStoredSize || held < settings->GetWorkBufferSize())
        return nullptr;
    char* name = save.GetFileNameBuffer();
    // Profile slot 2 with save slot 37 gives "10200037", and the listing prefix for that profile
    // is "102". Because of the fixed widths the save slot starts at character 3 in each name.
    if (slot < 0)
        std::snprintf(name, gcBackgroundSave::kFileNameSize, "%i%02i", 1, profileSlot);
    else
        std::snprintf(name, gcBackgroundSave::kFileNameSize, "%i%02i%05i", 1, profileSlot, slot);
    settings->FillSaveRequest(save, user, buffer.GetData(), held, profileSlot);
    return settings;
}

// Bytes of a capture buffer a save game carries: as many as capture buffer
// 0 holds, bounded by both buffers.
uint32_t CheckpointBytes(gcGameSettings& settings, const cArray<uint8_t>& capture)
{
    // With 100 bytes in buffer 0, 80 in the capture buffer and 90 in the work buffer, 80 are
    // copied. Saving and loading both use this bound, so neither copy runs past the end of a
    // buffer.
    const cArray<uint8_t>* first = settings.GetCaptureBuffer(0);
    uint32_t bytes = first ? static_cast<uint32_t>(first->GetSize()) : 0;
    if (bytes > static_cast<uint32_t>(capture.GetSize()))
        bytes = static_cast<uint32_t>(capture.GetSize());
    if (bytes > static_cast<uint32_t>(settings.GetWorkBuffer().GetSize()))
        bytes = static_cast<uint32_t>(settings.GetWorkBuffer().GetSize());
    return bytes;
}
} // namespace

// Fills a header from the running game. Fields without a source, such as the summary values when
// there are no settings, keep what the caller passed in, so a newly constructed header should be
// handed over.
void gcProfile::GetSaveGameHeader(gcSaveGameHeader& header, int slot, bool checkpoint) const
{
    header.m_bCheckpoint = checkpoint;
    header.m_nSlot = slot;
    const gcGameSettings* settings = GetSettings();
    const int profileSlot = settings ? settings->GetProfileSlot(this) : -1;
    const gcPlayer* player =
        profileSlot >= 0 && profileSlot < gcPlayer::kNumPlayers ? gcPlayer::Get(profileSlot) : nullptr;
    header.m_timePlayed = player ? player->GetPlayTime() : cTimeValue(0);
    if (settings)
        for (int i = 0; i < gcGameSettings::kNumSummaryVariables; ++i)
            header.m_fVariables[i] = GetVariable(settings->GetSaveGameSummary(i));
    if (const gcGame* game = gcGame::Get())
        header.m_loadingScreen = game->GetNextLoadingScreen();
    // Without a running map the map and region GUIDs stay zero.
    if (const gcMap* map = gcMap::s_pMap)
    {
        header.m_map = map->GetGUID();
        // The index is the region slot. An empty slot keeps its old GUID and the later regions do
        // not move up.
        for (int i = 0; i < gcMap::kNumRegionSlots; ++i)
            if (const gcRegion* region = map->GetRegionInSlot(i))
                header.m_regions[i] = region->GetGUID();
        map->GetLoadingRegions(header.m_loadingRegions);
    }
}

// The narrower counterpart of Reset: profile variables, rumble and the stored checksum are left
// alone. The time played of player 0 is cleared even when the profile has no settings.
void gcProfile::ResetSaveGame(bool notify)
{
    if (gcPlayer* first = gcPlayer::Get(0))
        first->SetPlayTime(cTimeValue(0));
    gcGameSettings* settings = GetSettings();
    if (!settings)
        return;
    ResetVariables(m_saveGameFloatVariables, settings->GetSaveGameFloatSets());
    ResetStrings(m_saveGameStringVariables, settings->GetSaveGameStringSets());
    if (notify && gcGame::Get())
        settings->OnProfileReset(1.0f);
}

// Writes one of two kinds of file: with capture at 0 or above the checkpoint in that capture
// buffer, with a negative capture only the save-game variables. The buffer must hold a checkpoint,
// and the slot must lie within the header array so that the list can take the new entry.
bool gcProfile::SaveGameSave(int user, int slot, int capture, bool overwrite, const gcStringValue* text1,
                             const gcStringValue* text2)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    gcGameSettings* settings = GetSettings();
    if (save->IsInUse() || !settings)
        return false;
    if (capture >= 0 && (capture >= settings->GetNumCaptureBuffers() || !settings->HasCapture(capture)))
        return false;
    if (slot < 0 || slot >= m_saveGameHeaders.GetSize())
        return false;
    if (!BeginSaveGameRequest(*this, *save, user, slot))
        return false;
    uint8_t* work = settings->GetWorkBuffer().GetData();
    const uint32_t held = static_cast<uint32_t>(settings->GetWorkBuffer().GetSize());

    if (capture >= 0)
    {
        // The header in the capture buffer takes the slot and the time played.
        cArray<uint8_t>& buffer = *settings->GetCaptureBuffer(capture);
        gcSaveGameHeader header;
        if (!header.Load(buffer.GetData(), static_cast<size_t>(buffer.GetSize())))
            return false;
        header.m_nSlot = slot;
        const gcPlayer* first = gcPlayer::Get(0);
        header.m_timePlayed = first ? first->GetPlayTime() : cTimeValue(0);
        header.Store(buffer.GetData());
        // Has to follow the Store above, or the file would carry the slot and the time played of
        // the capture.
        std::memcpy(work, buffer.GetData(), CheckpointBytes(*settings, buffer));
    }
    else
    {
        // A variables save is held to the profile-data size even in a larger work buffer, and
        // OnSaveGameLoadComplete reads it back under the same limit. With a data size of 4000 and
        // a buffer of 60000 bytes, the stream ends at 4000.
        const uint32_t size = settings->GetProfileDataSize() < held ? settings->GetProfileDataSize() : held;
        cOutStream stream(work, static_cast<int>(size & cArrayStorage::kCountMask));
        gcSaveGameHeader header;
        GetSaveGameHeader(header, slot, false);
        uint8_t stored[gcSaveGameHeader::kStoredSize];
        header.Store(stored);
        stream.WriteRaw(static_cast<int>(sizeof stored), stored);
        WriteVariableSections(stream, m_saveGameFloatVariables, m_saveGameStringVariables,
                              &settings->GetSaveGameTables());
        // Returns before the operation starts, so a save with part of its variables missing does
        // not reach the card.
        if (stream.HasBufferOverflowed())
        {
            OSReportError("save game: save failed: slot %i: the variables take %i bytes of %u", slot,
                          stream.NumBytesWritten(), size);
            return false;
        }
    }

    FillSaveTexts(*save, text1, text2);
    eMemCard::eSaveParams& params = save->GetParams();
    params.overwrite = overwrite;
    params.secondFlag = true;
    return save->StartOperation(gcBackgroundSave::kSaveGameSave);
}

// Writes only when no file stands in the way and the card needs no further space. A kept name is
// refused even with overwrite set, an existing file only without it. False covers a refusal as
// well as a failed write, and each way passes the same minimum wait.
bool gcProfile::SaveGameSaveBackground()
{
    const OSTime start = OSGetTime();
    const eMemCard::eSaveParams& params = gcBackgroundSave::Get()->GetParams();
    bool saved = false;
    // A file a load of this run could not use is not replaced either.
    if (gcBackgroundSave::Get()->IsKept(params.name) || (!params.overwrite && eMemCard::FileExists(params, nullptr)))
        eMemCard::s_status = 10;
    else if (eMemCard::GetRequiredFreeSpace(params) < 1 && eMemCard::s_status == 0)
    {
        eMemCard::Save(params);
        saved = eMemCard::s_status == 0;
    }
    gcBackgroundSave::WaitAtLeast(start, eMemCard::GetMinSaveTime());
    return saved;
}

// Brings the list up to date from the header still in the work buffer, without listing the card
// again. When the slot is already listed, its header is replaced and subscribers are not told,
// because their items carry just the slot number. A new slot is appended and announced.
void gcProfile::OnSaveGameSaveComplete()
{
    const gcGameSettings* settings = GetSettings();
    gcSaveGameHeader header;
    if (!settings || !header.Load(settings->GetWorkBuffer().GetData(),
                                  static_cast<size_t>(settings->GetWorkBuffer().GetSize())))
        return;
    OSReport("save game: saved slot %i (%i bytes)\n", static_cast<int>(header.m_nSlot),
             static_cast<int>(gcBackgroundSave::Get()->GetParams().size));
    // Only the listed headers count: those behind them are leftovers.
    const int used = GetNumListedSaveGames();
    if (header.m_nSlot != -1)
        for (int i = 0; i < used; ++i)
            if (m_saveGameHeaders[i].m_nSlot == header.m_nSlot)
            {
                m_saveGameHeaders[i] = header;
                return;
            }
    // One header per slot: a list that fills the array takes no more.
    if (used >= m_saveGameHeaders.GetSize())
        return;
    cListSubscriber::NotifyAdd(m_pSaveGameSubscribers, gcListItem::FromNumber(header.m_nSlot));
    m_saveGameHeaders[used] = header;
    m_nUsedSaveGames = used + 1;
}

// The kind of file is known only after it has been loaded, so the target capture buffer is passed
// on to the completion method. A negative capture is accepted, but then only a variables save can
// be taken over. The slot is checked against the file name's range, not against the header array.
bool gcProfile::SaveGameLoad(int user, int slot, int capture)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    const gcGameSettings* settings = GetSettings();
    if (save->IsInUse() || !settings || capture >= settings->GetNumCaptureBuffers() || slot < 0)
        return false;
    if (!BeginSaveGameRequest(*this, *save, user, slot))
        return false;
    // Written only after the request was accepted, so a refused call does not change a word that a
    // running operation still needs.
    save->SetRequestWord(kSaveGameRequestWord, capture);
    return save->StartOperation(gcBackgroundSave::kSaveGameLoad);
}

// The checkpoint flag in the header decides. Variables go straight into the save-game arrays
// without a reset, so those the file lacks keep their present values. A checkpoint is only copied
// into its capture buffer and marked as present; putting it into effect takes a separate restore
// by the settings.
void gcProfile::OnSaveGameLoadComplete()
{
    gcGameSettings* settings = GetSettings();
    if (!settings)
        return;
    const cArray<uint8_t>& work = settings->GetWorkBuffer();
    const uint32_t held = static_cast<uint32_t>(work.GetSize());
    gcSaveGameHeader header;
    if (!header.Load(work.GetData(), held))
        return;
    OSReport("save game: loaded slot %i\n", static_cast<int>(header.m_nSlot));
    if (!header.m_bCheckpoint)
    {
        const uint32_t size = settings->GetProfileDataSize() < held ? settings->GetProfileDataSize() : held;
        cInStream stream(work.GetData(), static_cast<int>(size & cArrayStorage::kCountMask));
        uint8_t stored[gcSaveGameHeader::kStoredSize];
        // The header has been parsed above; it is read again just to move the stream to the first
        // section.
        stream.ReadRaw(static_cast<int>(sizeof stored), stored);
        ReadVariableSections(stream, m_saveGameFloatVariables, m_saveGameStringVariables,
                             &settings->GetSaveGameTables());
        return;
    }
    const int capture = gcBackgroundSave::Get()->GetRequestWord(kSaveGameRequestWord);
    cArray<uint8_t>* buffer = settings->GetCaptureBuffer(capture);
    if (capture < 0 || !buffer)
        return;
    std::memcpy(buffer->GetData(), work.GetData(), CheckpointBytes(*settings, *buffer));
    settings->SetCapture(capture, true);
}

// Gets a single float out of a stored save without changing a profile. Nothing in the stream says
// where a value starts, so the ones before it are decoded too. Both positions count from 0: set 1,
// index 2 is the third value of the second array. The scan continues to the end of the float
// section, so a cut section gives false even after value was assigned.
bool gcProfile::ReadStoredSaveGameFloat(const uint8_t* data, uint32_t size, uint32_t variablesSize, int set,
                                        int index, float& value)
{
    gcSaveGameHeader header;
    if (!data || !header.Load(data, size))
        return false;
    // For data of 60000 bytes and a variablesSize of 4000, a variables save is read up to 4000 and
    // a checkpoint up to 60000.
    const uint32_t end = header.m_bCheckpoint || variablesSize > size ? size : variablesSize;
    if (end < gcSaveGameHeader::kStoredSize)
        return false;
    cInStream stream(data + gcSaveGameHeader::kStoredSize,
                     static_cast<int>((end - gcSaveGameHeader::kStoredSize) & cArrayStorage::kCountMask));
    // Checkpoints are written with fullFloats set, as gcGameSettings::Capture shows. The reading
    // side has to use the same setting, or the floats would be decoded wrongly.
    stream.fullFloats = header.m_bCheckpoint;
    uint32_t arrays = 0;
    if (!ReadProfileCount(stream, arrays, 2))
        return false;
    bool found = false;
    for (uint32_t i = 0; i < arrays; ++i)
    {
        uint32_t length = 0;
        if (!ReadProfileCount(stream, length, 2))
            return false;
        for (uint32_t j = 0; j < length; ++j)
        {
            float stored = 0.0f;
            stream.Read(stored, true);
            if (stream.HasOverrun())
                return false;
            // Compared as signed 64-bit numbers, so a negative set or index matches nothing
            // instead of turning into a large unsigned one.
            if (static_cast<int64_t>(i) == set && static_cast<int64_t>(j) == index)
            {
                value = stored;
                found = true;
            }
        }
    }
    return found;
}

// The busy test comes before the clearing, so a call refused for that reason leaves the headers
// alone. Past it the old headers are wiped even when the card test then fails. Slot -1 makes the
// request carry the prefix shared by this profile's files.
bool gcProfile::SaveGameList(int user)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (save->IsInUse() || !GetSettings())
        return false;
    m_nNewestSaveGame = -1;
    for (int i = 0; i < m_saveGameHeaders.GetSize(); ++i)
        m_saveGameHeaders[i] = gcSaveGameHeader();
    if (!eMemCard::CardPresent() || eMemCard::s_status != 0)
        return false;
    if (!BeginSaveGameRequest(*this, *save, user, -1))
        return false;
    return save->StartOperation(gcBackgroundSave::kSaveGameList);
}

// Each load overwrites the work buffer, so the headers are collected in local entries and packed
// into the buffer only after the last file. OnSaveGameListComplete unpacks them there, using the
// count left in the request word.
bool gcProfile::SaveGameListBackground()
{
    const OSTime start = OSGetTime();
    gcBackgroundSave* save = gcBackgroundSave::Get();
    const eMemCard::eSaveParams request = save->GetParams();
    uint8_t* work = static_cast<uint8_t*>(request.buffer);
    // The listing builds its entries here and hands them over in the work
    // buffer; files past the entries are still loaded, but not listed.
    gcSaveGameHeader entries[kMaxListedSaveGames];
    int found = 0;
    bool damaged = false;
    eMemCardFinder finder(request.user, request.name, request.title);
    cStr name;
    eMemCard::eFileTime time;
    while (gcBackgroundSave::LoadNextFound(finder, request, name, time))
    {
        // Null once the entries are full. The loop still goes on, so a damaged file further back
        // is noticed and shows in the final status.
        gcSaveGameHeader* entry = found < kMaxListedSaveGames ? &entries[found] : nullptr;
        if (eMemCard::s_status == 0)
        {
            if (entry)
                entry->Load(work, request.size);
        }
        else if (eMemCard::s_status == 7)
        {
            damaged = true;
            if (entry)
            {
                entry->m_bCorrupt = true;
                // The loaded data of a damaged file is not used, so the slot is taken from the
                // file name instead, from the five digits behind the prefix.
                entry->m_nSlot = gcBackgroundSave::NumberInName(name.Get(), 3, 5);
            }
        }
        else if (eMemCard::s_status == 2)
        {
            // This status ends the whole listing. The wait is repeated here because the return
            // bypasses the one at the end, and no count is handed over.
            gcBackgroundSave::WaitAtLeast(start, eMemCard::GetMinLoadTime());
            return false;
        }
        ++found;
    }
    // The status follows the latest file, so damage found earlier is put back here after the
    // remaining files have been loaded.
    if (damaged)
        eMemCard::s_status = 7;
    int listed = found < kMaxListedSaveGames ? found : kMaxListedSaveGames;
    // Only whole headers count: a buffer with room for two and a half passes on two.
    const int room = static_cast<int>(request.size / gcSaveGameHeader::kStoredSize);
    if (listed > room)
        listed = room;
    for (int i = 0; i < listed; ++i)
        entries[i].Store(work + static_cast<size_t>(i) * gcSaveGameHeader::kStoredSize);
    save->SetRequestWord(kSaveGameListedWord, listed);
    gcBackgroundSave::WaitAtLeast(start, eMemCard::GetMinLoadTime());
    return true;
}

// Rebuilds the list from the packed headers. The used count is raised before each notification, so
// a callback can already read the entry it is told about. The first header that does not load ends
// the list, keeping those before it; without settings the list stays empty.
void gcProfile::OnSaveGameListComplete()
{
    const gcGameSettings* settings = GetSettings();
    cListSubscriber::NotifyClear(m_pSaveGameSubscribers);
    m_nUsedSaveGames = 0;
    int listed = gcBackgroundSave::Get()->GetRequestWord(kSaveGameListedWord);
    if (listed > m_saveGameHeaders.GetSize())
        listed = m_saveGameHeaders.GetSize();
    const cArray<uint8_t>* work = settings ? &settings->GetWorkBuffer() : nullptr;
    for (int i = 0; work && i < listed; ++i)
    {
        const size_t offset = static_cast<size_t>(i) * gcSaveGameHeader::kStoredSize;
        if (!m_saveGameHeaders[i].Load(work->GetData() + offset, static_cast<size_t>(work->GetSize()) - offset))
            break;
        m_nUsedSaveGames = i + 1;
        cListSubscriber::NotifyAdd(m_pSaveGameSubscribers, gcListItem::FromNumber(m_saveGameHeaders[i].m_nSlot));
    }
    eMemCard::CardPresent();
}

// A negative slot is refused here because BeginSaveGameRequest takes -1 as the listing prefix,
// which names no single file. The slot is kept in a request word for the completion method.
bool gcProfile::SaveGameDelete(int user, int slot, bool overwrite)
{
    gcBackgroundSave* save = gcBackgroundSave::Get();
    if (slot < 0 || !BeginSaveGameRequest(*this, *save, user, slot))
        return false;
    save->GetParams().overwrite = overwrite;
    save->SetRequestWord(kSaveGameRequestWord, slot);
    return save->StartOperation(gcBackgroundSave::kSaveGameDelete);
}

// Removes the entry and closes the gap, since the listed headers must lie in one run from 0: slots
// 0, 4, 7 without 4 become 0, 7 with a count of 2. The old last header stays in the array behind
// the count. A slot that is not listed changes nothing.
void gcProfile::OnSaveGameDeleteComplete()
{
    const int slot = gcBackgroundSave::Get()->GetRequestWord(kSaveGameRequestWord);
    const int used = GetNumListedSaveGames();
    for (int i = 0; i < used; ++i)
    {
        if (m_saveGameHeaders[i].m_nSlot != slot)
            continue;
        OSReport("save game: deleted slot %i\n", slot);
        cListSubscriber::NotifyRemove(m_pSaveGameSubscribers, gcListItem::FromNumber(slot));
        for (int j = i + 1; j < used; ++j)
            m_saveGameHeaders[j - 1] = m_saveGameHeaders[j];
        m_nUsedSaveGames = used - 1;
        return;
    }
}

// Writes at the stream's current position, with no header or length of its own. Several profiles
// in one checkpoint must therefore be read back in the order they were written, with the same
// float setting on the stream.
void gcProfile::WriteSaveGameVariables(cOutStream& stream) const
{
    const gcGameSettings* settings = GetSettings();
    WriteVariableSections(stream, m_saveGameFloatVariables, m_saveGameStringVariables,
                          settings ? &settings->GetSaveGameTables() : nullptr);
}

// Does not reset first, so an array longer than the stored one keeps its remaining values.
// gcGameSettings::Restore ignores the result because CheckCheckpoint has already walked the same
// sections.
bool gcProfile::ReadSaveGameVariables(cInStream& stream)
{
    const gcGameSettings* settings = GetSettings();
    return ReadVariableSections(stream, m_saveGameFloatVariables, m_saveGameStringVariables,
                                settings ? &settings->GetSaveGameTables() : nullptr);
}

// A dry run of ReadSaveGameVariables that stores nothing. It is stricter about tables: their
// number must match exactly, where the read accepts a different one. After true the stream stands
// right behind this profile's sections, which CheckCheckpoint needs to go on with the next
// profile.
bool gcProfile::SkipSaveGameVariables(cInStream& stream, const cArray<cHandleT<gcTableTemplate>>& tables)
{
    // Floats and strings, read into no arrays: passed over.
    tFloatArrays noFloats;
    tStringArrays noStrings;
    if (!ReadFloatSection(stream, noFloats))
        return false;
    ReadStrings(stream, noStrings);
    if (stream.HasOverrun())
        return false;

    // Tables: everything stored must match the running game's tables,
    // otherwise what follows cannot be found.
    uint32_t count = 0;
    if (!ReadProfileCount(stream, count, 1))
        return false;
    bool matches = count == static_cast<uint32_t>(tables.GetSize());
    for (int i = 0; matches && i < tables.GetSize(); ++i)
    {
        bool stored = false;
        stream.Read(stored);
        gcTableTemplate* table = tables[i].Get();
        // A template missing on both sides is passed over, while one missing on only one side is a
        // mismatch.
        if (stream.HasOverrun() || stored != (table != nullptr))
        {
            matches = false;
            break;
        }
        if (!table)
            continue;
        uint32_t columns = 0;
        if (!ReadProfileCount(stream, columns, 1) || columns != static_cast<uint32_t>(table->GetNumColumns()))
        {
            matches = false;
            break;
        }
        for (int j = 0; matches && j < table->GetNumColumns(); ++j)
        {
            bool present = false;
            stream.Read(present);
            gcTableColumn* column = table->GetColumn(j);
            if (stream.HasOverrun() || present != (column != nullptr))
                matches = false;
            else if (column)
                column->Skip(stream);
            if (stream.HasOverrun())
                matches = false;
        }
    }
    // A mismatch can occur with data left in the stream, so the overrun mark is set by hand.
    // Callers that look only at the stream then see the failure as well.
    if (!matches)
        stream.overrun = true;
    return matches;
}
