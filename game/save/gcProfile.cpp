#include "game/save/gcProfile.h"

#include "game/ui/gcListItem.h"

#include "core/cInStream.h"
#include "core/cReadBlock.h"
#include "engine/input/eInputJoystick.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcStringTable.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcStringSet.h"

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
    return entry ? static_cast<int>(entry->GetSubHandleValue() & 0xFFFFu) : -1;
}

// The variable of (enumeration, index) in the arrays built from sets: the
// first set of that enumeration decides; null when none has it or the index
// lies outside its array.
template <class Array, class Set>
auto* VariableOfSets(Array& arrays, const cBaseArrayT<Set>& sets, const cHandle& enumeration, int index, bool& found)
{
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        const Set* set = sets[i];
        if (set && set->GetEnumeration().GetValue() == enumeration.GetValue())
        {
            found = true;
            auto& values = arrays[i];
            return index < values.GetSize() ? &values[index] : nullptr;
        }
    }
    found = false;
    return static_cast<decltype(&arrays[0][0])>(nullptr);
}

// The profile sets first, then the save-game sets.
template <class Array, class Set>
auto* FindProfileVariable(Array& profile, const cBaseArrayT<Set>& profileSets, Array& saveGame,
                   const cBaseArrayT<Set>& saveGameSets, const cEnumerationValue& key, int index)
{
    bool found = false;
    auto* variable = VariableOfSets(profile, profileSets, key.GetOwnerHandle(), index, found);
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
} // namespace

gcProfile::gcProfile(cBase* owner) : cNamed(owner) {}

gcProfile::~gcProfile()
{
    if (m_bSharesSubscribers)
        return;
    while (m_pSaveGameSubscribers)
        cListSubscriber::UnlinkFromRing(m_pSaveGameSubscribers, m_pSaveGameSubscribers);
}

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

gcGameSettings* gcProfile::GetSettings() const
{
    return m_owner && m_owner->IsA(gcGameSettings::Type()) ? static_cast<gcGameSettings*>(m_owner) : nullptr;
}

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
        if (notify)
            settings->OnProfileReset(0.0f);
    }
    m_nStoredChecksum = 0;
}

void gcProfile::ResetVariables(tFloatArrays& arrays, const cBaseArrayT<gcFloatSet>& sets)
{
    arrays.SetSize(sets.GetSize());
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        if (const gcFloatSet* set = sets[i])
            arrays[i] = set->GetValues();
        else
            arrays[i].RemoveAll();
    }
}

void gcProfile::ResetStrings(tStringArrays& arrays, const cBaseArrayT<gcStringSet>& sets)
{
    arrays.SetSize(sets.GetSize());
    const int n = arrays.GetSize() < sets.GetSize() ? arrays.GetSize() : sets.GetSize();
    for (int i = 0; i < n; ++i)
    {
        const gcStringSet* set = sets[i];
        cArray<cStrW>& strings = arrays[i];
        strings.SetSize(set ? set->GetSize() : 0);
        const int count = set && strings.GetSize() == set->GetSize() ? strings.GetSize() : 0;
        for (int j = 0; j < count; ++j)
            cStrCopy(strings[j].Get(), TextOfStringEntry(set->Get(j)), kStringLength);
    }
}

void gcProfile::ReadStrings(cInStream& stream, tStringArrays& arrays)
{
    int count = 0;
    stream.Read(count, 32, true);
    for (int i = 0; i < count && !stream.HasOverrun(); ++i)
    {
        int length = 0;
        stream.Read(length, 32, true);
        cArray<cStrW>* strings = i < arrays.GetSize() ? &arrays[i] : nullptr;
        for (int j = 0; j < length && !stream.HasOverrun(); ++j)
        {
            if (strings && j < strings->GetSize())
            {
                (*strings)[j].Read(stream);
            }
            else
            {
                cStrW dropped;
                dropped.Read(stream);
            }
        }
    }
}

int gcProfile::GetControllerId() const
{
    const gcGameSettings* settings = GetSettings();
    const gcPlayer* player = gcPlayer::Get(settings ? settings->GetProfileSlot(this) : -1);
    return player ? player->GetController() : -1;
}

uint32_t gcProfile::Checksum() const
{
    // FNV-1a over the profile float variables' bits and the profile string
    // variables' characters, array by array.
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t word) {
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (word >> (8 * i)) & 0xFFu;
            hash *= 16777619u;
        }
    };
    for (int i = 0; i < m_floatVariables.GetSize(); ++i)
        for (int j = 0; j < m_floatVariables[i].GetSize(); ++j)
        {
            uint32_t bits;
            std::memcpy(&bits, &m_floatVariables[i][j], sizeof bits);
            mix(bits);
        }
    for (int i = 0; i < m_stringVariables.GetSize(); ++i)
        for (int j = 0; j < m_stringVariables[i].GetSize(); ++j)
            for (const char16_t* c = m_stringVariables[i][j].Get(); *c; ++c)
                mix(*c);
    return hash;
}

void gcProfile::SetNumSaveGames(int n)
{
    m_saveGameHeaders.SetSize(n < 0 ? 0 : n, gcSaveGameHeader());
}

int gcProfile::GetNumListedSaveGames() const
{
    const int used = m_nUsedSaveGames < m_saveGameHeaders.GetSize() ? m_nUsedSaveGames : m_saveGameHeaders.GetSize();
    return used > 0 ? used : 0;
}

const gcSaveGameHeader* gcProfile::GetSaveGame(int i) const
{
    return i >= 0 && i < GetNumListedSaveGames() ? &m_saveGameHeaders[i] : nullptr;
}

int gcProfile::SaveGameMapIndex(int i) const
{
    const gcSaveGameHeader* header = GetSaveGame(i);
    const gcGame* game = gcGame::Get();
    if (!header || !game || !header->m_map.IsValid())
        return -1;
    return game->GetMapIndex(header->m_map);
}

int gcProfile::SaveGameGetCount() const
{
    int count = 0;
    for (int i = 0; i < GetNumListedSaveGames(); ++i)
        if (m_saveGameHeaders[i].m_bCorrupt || SaveGameMapIndex(i) >= 0)
            ++count;
    return count;
}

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
