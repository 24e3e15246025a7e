#pragma once
// A group's objects by GUID: for each GUID in the group's ring, the first
// object with it (from the head) and how many have it. Open addressing with
// linear probing over a power-of-two table, grown at half full; host memory,
// so the pools the objects live in are not touched.
#include "core/cGUID.h"

#include <cstdint>

class cObject;

class cGUIDIndex
{
public:
    cGUIDIndex() = default;
    ~cGUIDIndex();
    cGUIDIndex(const cGUIDIndex&) = delete;
    cGUIDIndex& operator=(const cGUIDIndex&) = delete;

    struct Entry
    {
        cGUID guid;
        cObject* first = nullptr; // null: the slot is free
        uint32_t count = 0;
    };

    // The entry of guid; null when no object has it.
    Entry* Find(const cGUID& guid) const
    {
        if (m_count == 0)
            return nullptr;
        for (uint32_t i = Hash(guid) & m_mask;; i = (i + 1) & m_mask)
        {
            Entry& e = m_entries[i];
            if (!e.first)
                return nullptr;
            if (e.guid == guid)
                return &e;
        }
    }
    // Counts one more object with guid; a new GUID's first object is object.
    // Answers the entry.
    Entry* Add(const cGUID& guid, cObject* object);
    // Forgets an entry once no object has its GUID.
    void Erase(Entry* entry);
    void Clear();

private:
    static uint32_t Hash(const cGUID& guid)
    {
        uint64_t key = (uint64_t(guid.m_high) << 32 | guid.m_low) * 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(key >> 32);
    }
    void Grow();

    Entry* m_entries = nullptr;
    uint32_t m_mask = 0;
    uint32_t m_count = 0;
};
