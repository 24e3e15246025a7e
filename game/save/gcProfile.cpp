#include "game/save/gcProfile.h"

#include "game/ui/gcListItem.h"

#include "game/runtime/gcGame.h"

#include <cstring>
#include <utility>

void gcProfile::AddStringSet(cHandleT<cEnumeration> enumeration, int count)
{
    m_stringSets.push_back({enumeration, std::vector<cStrW>(count > 0 ? static_cast<size_t>(count) : 0)});
}

void gcProfile::AddFloatSet(cHandleT<cEnumeration> enumeration, int count)
{
    m_floatSets.push_back({enumeration, std::vector<float>(count > 0 ? static_cast<size_t>(count) : 0, 0.0f)});
}

template <class T>
const T* gcProfile::Find(const std::vector<gcVariableSet<T>>& sets, const cEnumerationValue& key)
{
    const cEnumeration* enumeration = key.Get();
    if (!enumeration || static_cast<uint32_t>(key.GetSubHandle()) == 0 ||
        !enumeration->IsValid(key.GetSubHandle(), 0))
        return nullptr;
    const size_t index = static_cast<uint32_t>(key.GetSubHandle()) & 0xFFFFu;
    for (const gcVariableSet<T>& set : sets)
        if (set.m_enumeration == key.GetOwnerHandle())
            return index < set.m_values.size() ? &set.m_values[index] : nullptr;
    return nullptr;
}

void gcProfile::GetString(const cEnumerationValue& key, char16_t* buffer, int length) const
{
    if (const cStrW* variable = Find(m_stringSets, key))
        cStrCopy(buffer, variable->Get(), length);
}

void gcProfile::SetString(const cEnumerationValue& key, const char16_t* text)
{
    if (cStrW* variable = const_cast<cStrW*>(Find(m_stringSets, key)))
        cStrCopy(variable->Get(), text, kStringLength);
}

float gcProfile::GetVariable(const cEnumerationValue& key) const
{
    const float* variable = Find(m_floatSets, key);
    return variable ? *variable : 0.0f;
}

void gcProfile::SetVariable(const cEnumerationValue& key, float value)
{
    if (float* variable = const_cast<float*>(Find(m_floatSets, key)))
        *variable = value;
}

uint32_t gcProfile::Checksum() const
{
    // FNV-1a over the float variables' bits and the string variables'
    // characters, set by set.
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t word) {
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (word >> (8 * i)) & 0xFFu;
            hash *= 16777619u;
        }
    };
    for (const gcVariableSet<float>& set : m_floatSets)
        for (float value : set.m_values)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            mix(bits);
        }
    for (const gcVariableSet<cStrW>& set : m_stringSets)
        for (const cStrW& text : set.m_values)
            for (const char16_t* c = text.Get(); *c; ++c)
                mix(*c);
    return hash;
}

const gcSaveGameHeader* gcProfile::GetSaveGame(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < m_saveGames.size() ? &m_saveGames[static_cast<size_t>(i)] : nullptr;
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
        if (m_saveGames[static_cast<size_t>(i)].m_bCorrupt || SaveGameMapIndex(i) >= 0)
            ++count;
    return count;
}

gcProfile::~gcProfile()
{
    while (m_pSaveGameSubscribers)
        cListSubscriber::UnlinkFromRing(m_pSaveGameSubscribers, m_pSaveGameSubscribers);
}

void gcProfile::SetSaveGameListing(std::vector<gcSaveGameHeader> headers, int lastModified)
{
    m_saveGames = std::move(headers);
    m_nLastModifiedSaveGame = lastModified;
    cListSubscriber::NotifyClear(m_pSaveGameSubscribers);
    for (const gcSaveGameHeader& header : m_saveGames)
        cListSubscriber::NotifyAdd(m_pSaveGameSubscribers, gcListItem::FromNumber(header.m_nSlot));
}

void gcProfile::Subscribe(gcSubscription list, cListSubscriber* subscriber)
{
    if (!subscriber)
        return;
    cListSubscriber::LinkToRing(GetSubscribers(list), subscriber);
    for (const gcSaveGameHeader& header : m_saveGames)
        subscriber->OnAdded(gcListItem::FromNumber(header.m_nSlot));
}
