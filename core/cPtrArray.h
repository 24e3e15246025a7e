#pragma once
// An array of pointers that owns the records they point at. The table lives
// in the pool that holds the array object (as for cArray); a record is made
// by the caller in whatever pool it likes and, once stored, is the array's:
// shrinking the array, replacing a slot or deleting the array destroys it and
// frees it to the pool that holds it. Slots may be null.
#include "core/cArray.h"
#include "core/cMemPool.h"
#include "core/cPoolObject.h"

template <class T>
class cPtrArray : public cPoolObject
{
public:
    cPtrArray() = default;
    ~cPtrArray() { RemoveAll(); }
    cPtrArray(const cPtrArray&) = delete;
    cPtrArray& operator=(const cPtrArray&) = delete;

    int GetSize() const { return m_items.GetSize(); }
    // The record at i; null for an empty slot or an index outside the array.
    T* Get(int i) const { return i >= 0 && i < m_items.GetSize() ? m_items[i] : nullptr; }

    // Resizes to n slots: the records past n are deleted, new slots are
    // null. False when the table cannot be had; the records past n are
    // deleted even then (their slots are left null).
    bool SetSize(int n)
    {
        if (n < 0)
            n = 0;
        for (int i = n; i < m_items.GetSize(); ++i)
        {
            Destroy(m_items[i]);
            m_items[i] = nullptr;
        }
        m_items.SetSize(n, nullptr);
        return m_items.GetSize() == n;
    }
    // Stores the record at i, deleting the one the slot held; an index
    // outside the array deletes the record instead.
    void Set(int i, T* record)
    {
        if (i < 0 || i >= m_items.GetSize())
        {
            Destroy(record);
            return;
        }
        if (m_items[i] != record)
            Destroy(m_items[i]);
        m_items[i] = record;
    }
    // Deletes every record and frees the table.
    void RemoveAll()
    {
        SetSize(0);
        m_items.RemoveAll();
    }

private:
    static void Destroy(T* record)
    {
        if (!record)
            return;
        record->~T();
        cMemPool::FreePtr(record);
    }

    cArray<T*> m_items;
};
