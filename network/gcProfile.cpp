/*
 * Stores string variables in one array per enumeration. GetString and SetString both resolve their
 * key through Find, so an unusable key leaves everything unchanged.
 */
#include "network/gcProfile.h"

void gcProfile::AddStringSet(cHandleT<cEnumeration> enumeration, int count)
{
    // A negative count becomes 0 here; cast directly, it would turn into a huge size.
    m_stringSets.push_back({enumeration, std::vector<cStrW>(count > 0 ? static_cast<size_t>(count) : 0)});
}

const cStrW* gcProfile::Find(const cEnumerationValue& key) const
{
    const cEnumeration* enumeration = key.Get();
    if (!enumeration || static_cast<uint32_t>(key.GetSubHandle()) == 0 ||
        !enumeration->IsValid(key.GetSubHandle(), 0))
        return nullptr;
    // The low 16 bits select the entry: sub-handle 0x20003 gives index 3.
    const size_t index = static_cast<uint32_t>(key.GetSubHandle()) & 0xFFFFu;
    for (const gcStringSet& set : m_stringSets)
        if (set.m_enumeration == key.GetOwnerHandle())
            return index < set.m_strings.size() ? &set.m_strings[index] : nullptr;
    return nullptr;
}

void gcProfile::GetString(const cEnumerationValue& key, char16_t* buffer, int length) const
{
    if (const cStrW* variable = Find(key))
        cStrCopy(buffer, variable->Get(), length);
}

void gcProfile::SetString(const cEnumerationValue& key, const char16_t* text)
{
    if (cStrW* variable = const_cast<cStrW*>(Find(key)))
        cStrCopy(variable->Get(), text, kStringLength);
}
