#pragma once
// The 32-bit digest of a GUID that bit streams carry for a reference: high
// half XOR low half. 0 means no object; different GUIDs can share a key.
#include "core/cGUID.h"

#include <cstdint>

class cObjectKey
{
public:
    constexpr cObjectKey() = default;
    constexpr explicit cObjectKey(uint32_t key) : m_key(key) {}
    constexpr explicit cObjectKey(const cGUID& guid) : m_key(guid.m_high ^ guid.m_low) {}

    constexpr uint32_t GetKey() const { return m_key; }
    constexpr bool IsValid() const { return m_key != 0; }
    constexpr bool operator==(const cObjectKey& other) const { return m_key == other.m_key; }
    constexpr bool operator!=(const cObjectKey& other) const { return m_key != other.m_key; }

private:
    uint32_t m_key = 0;
};
