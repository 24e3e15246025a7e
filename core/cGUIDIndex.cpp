#include "core/cGUIDIndex.h"

cGUIDIndex::~cGUIDIndex()
{
    delete[] m_entries;
}

void cGUIDIndex::Clear()
{
    delete[] m_entries;
    m_entries = nullptr;
    m_mask = 0;
    m_count = 0;
}

void cGUIDIndex::Grow()
{
    const uint32_t oldSize = m_entries ? m_mask + 1 : 0;
    const uint32_t size = oldSize ? oldSize * 2 : 16;
    Entry* old = m_entries;
    m_entries = new Entry[size];
    m_mask = size - 1;
    for (uint32_t i = 0; i < oldSize; ++i)
    {
        if (!old[i].first)
            continue;
        uint32_t j = Hash(old[i].guid) & m_mask;
        while (m_entries[j].first)
            j = (j + 1) & m_mask;
        m_entries[j] = old[i];
    }
    delete[] old;
}

cGUIDIndex::Entry* cGUIDIndex::Add(const cGUID& guid, cObject* object)
{
    if (Entry* e = Find(guid))
    {
        ++e->count;
        return e;
    }
    if (!m_entries || (m_count + 1) * 2 > m_mask + 1)
        Grow();
    uint32_t i = Hash(guid) & m_mask;
    while (m_entries[i].first)
        i = (i + 1) & m_mask;
    m_entries[i] = Entry{guid, object, 1};
    ++m_count;
    return &m_entries[i];
}

void cGUIDIndex::Erase(Entry* entry)
{
    // Backward-shift deletion: later entries of the probe run move into the
    // hole when their home slot allows it, so no tombstones are left.
    uint32_t hole = static_cast<uint32_t>(entry - m_entries);
    for (uint32_t i = (hole + 1) & m_mask; m_entries[i].first; i = (i + 1) & m_mask)
    {
        const uint32_t home = Hash(m_entries[i].guid) & m_mask;
        // The entry may move into the hole when its home is not inside the
        // run (hole, i].
        if (((i - home) & m_mask) >= ((i - hole) & m_mask))
        {
            m_entries[hole] = m_entries[i];
            hole = i;
        }
    }
    m_entries[hole] = Entry{};
    --m_count;
}
