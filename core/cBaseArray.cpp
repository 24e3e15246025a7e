#include "core/cBaseArray.h"

#include "core/cReadBlock.h"

#include <cstring>

cBase** cBaseArray::NewTable(int n)
{
    cBase** table = static_cast<cBase**>(
        cArrayStorage::Allocate(this, static_cast<size_t>(n), sizeof(cBase*), alignof(cBase*), __LINE__));
    if (table)
        std::memset(table, 0, sizeof(cBase*) * static_cast<size_t>(n));
    return table;
}

void cBaseArray::SetSize(int n)
{
    const int count = GetSize();
    if (n < 0)
        n = 0;
    if (n == count)
        return;
    cBase** table = nullptr;
    if (n > 0)
    {
        table = NewTable(n);
        if (!table)
        {
            if (n > count)
                return;
            // No room for a smaller table: shrink this one in place.
            for (int i = n; i < count; ++i)
            {
                cBase* obj = m_pData[i];
                m_pData[i] = nullptr;
                delete obj;
            }
            reinterpret_cast<uint32_t*>(m_pData)[-1] =
                (cArrayStorage::CountWord(m_pData) & ~cArrayStorage::kCountMask) | static_cast<uint32_t>(n);
            return;
        }
    }
    const int kept = n < count ? n : count;
    for (int i = 0; i < kept; ++i)
        table[i] = m_pData[i];
    for (int i = n; i < count; ++i)
    {
        cBase* obj = m_pData[i];
        m_pData[i] = nullptr;
        delete obj;
    }
    cArrayStorage::Free(m_pData);
    m_pData = table;
}

void cBaseArray::RemoveAt(int i)
{
    const int count = GetSize();
    if (i < 0 || i >= count)
        return;
    cBase** table = count > 1 ? NewTable(count - 1) : nullptr;
    cBase* obj = m_pData[i];
    m_pData[i] = nullptr;
    delete obj;
    if (count > 1 && !table)
    {
        // No room for a smaller table: close the gap in place.
        std::memmove(&m_pData[i], &m_pData[i + 1], sizeof(cBase*) * static_cast<size_t>(count - 1 - i));
        reinterpret_cast<uint32_t*>(m_pData)[-1] =
            (cArrayStorage::CountWord(m_pData) & ~cArrayStorage::kCountMask) | static_cast<uint32_t>(count - 1);
        return;
    }
    for (int k = 0, out = 0; k < count; ++k)
        if (k != i)
            table[out++] = m_pData[k];
    cArrayStorage::Free(m_pData);
    m_pData = table;
}

bool cBaseArray::InsertAt(int i, cBase* obj)
{
    const int count = GetSize();
    if (i < 0)
        i = 0;
    if (i > count)
        return false;
    cBase** table = NewTable(count + 1);
    if (!table)
        return false;
    for (int k = 0, in = 0; k <= count; ++k)
        table[k] = k == i ? obj : m_pData[in++];
    cArrayStorage::Free(m_pData);
    m_pData = table;
    return true;
}

void cBaseArray::RemoveAll()
{
    const int count = GetSize();
    for (int i = 0; i < count; ++i)
    {
        cBase* obj = m_pData[i];
        m_pData[i] = nullptr;
        delete obj;
    }
    cArrayStorage::Free(m_pData);
    m_pData = nullptr;
}

void cBaseArray::Set(int i, cBase* obj)
{
    if (m_pData[i] == obj)
        return;
    cBase* old = m_pData[i];
    m_pData[i] = nullptr;
    delete old;
    m_pData[i] = obj;
    if (obj)
        obj->SetOwner(m_owner);
}

int cBaseArray::Find(const cBase* obj) const
{
    const int count = GetSize();
    for (int i = 0; i < count; ++i)
        if (m_pData[i] == obj)
            return i;
    return -1;
}

void cBaseArray::Reset(cMemPool* pool)
{
    const int count = GetSize();
    for (int i = 0; i < count; ++i)
        if (m_pData[i])
            m_pData[i]->Reset(pool, true);
}

cBaseArray& cBaseArray::operator=(const cBaseArray& source)
{
    if (&source == this)
        return *this;
    // The copies are made before the old elements go: the source may lie
    // inside one of them (a = a[0]->children).
    const int count = source.GetSize();
    cBase** table = count ? NewTable(count) : nullptr;
    if (table)
    {
        cMemPool* pool = cMemPool::GetPoolFromPtr(this);
        for (int k = 0; k < count; ++k)
            table[k] = source.m_pData[k] ? source.m_pData[k]->Copy(pool, m_owner) : nullptr;
    }
    RemoveAll();
    m_pData = table;
    return *this;
}

namespace
{
// Passes over one stored element (its type id and, unless none, its block)
// without making anything; false when the data ends first or the block does
// not hold together.
bool SkipElement(cReadBlock& block)
{
    uint32_t id = cReadBlock::kNone;
    if (!block.Read(id))
        return false;
    if (id == cReadBlock::kNone)
        return true;
    cReadBlock element(block.GetFile(), 0, false);
    const bool valid = element.IsValid();
    element.Skip();
    return valid;
}
} // namespace

bool cBaseArray::ReadCount(cReadBlock& block, int& n)
{
    uint32_t count = 0;
    if (!block.Read(count))
        return false;
    // Every element takes at least its 4-byte type id.
    if (count > cArrayStorage::kCountMask || !block.CanHold(count, 4))
        return false;
    n = static_cast<int>(count);
    // The stored elements are walked first, making nothing: an array whose
    // elements run out, or one of whose blocks does not hold together, fails
    // before anything of the array changes.
    cFile& file = block.GetFile();
    const unsigned first = file.GetCurrentPos();
    bool whole = true;
    for (int i = 0; i < n && whole; ++i)
        whole = SkipElement(block);
    if (!whole)
        return false;
    file.SetCurrentPos(first);
    SetSize(n);
    if (GetSize() != n)
    {
        // No table: pass over the stored elements.
        for (int i = 0; i < n; ++i)
            if (!block.SkipBase())
                break;
        return false;
    }
    return true;
}

bool cBaseArray::SkipRead(cReadBlock& block)
{
    uint32_t count = 0;
    if (!block.Read(count) || !block.CanHold(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!block.SkipBase())
            return false;
    return true;
}
