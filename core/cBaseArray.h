#pragma once
// Arrays that own cBase-derived objects through pointers. The table of
// pointers lives in the pool that holds the array object (count word first,
// as for cArray); the elements are given the array's owner and are deleted
// when removed, replaced or when the array goes. A null element is allowed.
#include "core/cArrayStorage.h"
#include "core/cBase.h"
#include "core/cPoolObject.h"
#include "core/cReadBlock.h"

#include <algorithm>

class cBaseArray : public cPoolObject
{
public:
    explicit cBaseArray(cBase* owner = nullptr) : m_owner(owner) {}
    ~cBaseArray() { RemoveAll(); }
    cBaseArray(const cBaseArray&) = delete;
    // Deep copy: the copies are made in the pool that holds this array, with
    // this array's owner. Empty when the table cannot be had; a slot whose
    // copy fails is null.
    cBaseArray& operator=(const cBaseArray& source);

    int GetSize() const { return cArrayStorage::Count(m_pData); }
    cBase* operator[](int i) const { return m_pData[i]; }
    cBase* const* GetData() const { return m_pData; }
    cBase* GetOwner() const { return m_owner; }
    void SetOwner(cBase* owner) { m_owner = owner; }

    // Resizes, keeping the first min(n, count) elements; new slots are null,
    // elements beyond n are deleted.
    void SetSize(int n);
    // Exchanges the elements of two arrays of the same pool and owner without
    // copying them (a reader fills a scratch array and swaps it in on
    // success); the elements keep their owner.
    void Swap(cBaseArray& other) noexcept
    {
        cBase** data = m_pData;
        m_pData = other.m_pData;
        other.m_pData = data;
    }
    // Puts obj in slot i without deleting what the slot held: for functions
    // that make, keep or delete the element of a slot themselves. The slot's
    // object becomes the array's to delete; its owner is left as it is.
    void Store(int i, cBase* obj) { m_pData[i] = obj; }
    // Deletes element i and closes the gap.
    void RemoveAt(int i);
    // Inserts obj before element i (a negative index counts as 0, one past
    // the count as the end). The object keeps its owner. False, with the
    // array unchanged and obj still the caller's, when the index is past the
    // end or the table cannot grow.
    bool InsertAt(int i, cBase* obj);
    void RemoveAll();
    // Replaces element i (deleting the old one) and gives obj the array's owner.
    void Set(int i, cBase* obj);
    // The first slot holding obj, -1 when none does.
    int Find(const cBase* obj) const;
    // The stored form: a u32 count, then each element as a polymorphic
    // sub-object (type id, 0xFFFFFFFF for none, then its blocks). Resizes to
    // the count and reads each slot in the pool that holds the array with the
    // array's owner; an element of the same type already in a slot is read
    // in place. An element whose reader rejects its block (a newer version,
    // say) is passed over: it is deleted, its slot stays empty and the array
    // reads on. A count that the block cannot hold, or a table that cannot be
    // had, leaves the array as it was and answers false (the stored elements
    // are passed over when the count fits). So does data that ends before
    // the last element, or an element block that does not hold together.
    bool Read(cReadBlock& block) { return ReadTyped<cBase>(block); }
    // Passes over a stored array without creating anything; false when the
    // data ends first.
    bool SkipRead(cReadBlock& block);
    // Passes the reset on to every element.
    void Reset(cMemPool* pool);
    // Reorders the slots (null ones included) so that less holds between
    // neighbours; the order of equal elements is not kept.
    template <class Less>
    void Sort(Less less)
    {
        if (m_pData)
            std::sort(m_pData, m_pData + GetSize(), less);
    }

protected:
    // Read with every element required to derive from T: a stored element of
    // another type is passed over and leaves its slot null.
    template <class T>
    bool ReadTyped(cReadBlock& block)
    {
        int n = 0;
        if (!ReadCount(block, n))
            return false;
        cMemPool* pool = cMemPool::GetPoolFromPtr(this);
        for (int i = 0; i < n; ++i)
        {
            T* slot = static_cast<T*>(m_pData[i]);
            const bool ok = block.ReadElement(pool, m_owner, slot);
            m_pData[i] = slot;
            if (!ok)
                return false;
        }
        return true;
    }
    // Reads the count and resizes to it; false (array unchanged) when the
    // block cannot hold that many elements or the table cannot be had.
    bool ReadCount(cReadBlock& block, int& n);

    cBase** NewTable(int n);

    cBase** m_pData = nullptr;
    cBase* m_owner;
};

template <class T>
class cBaseArrayT : public cBaseArray
{
public:
    explicit cBaseArrayT(cBase* owner = nullptr) : cBaseArray(owner) {}
    cBaseArrayT& operator=(const cBaseArrayT& source)
    {
        cBaseArray::operator=(source);
        return *this;
    }
    T* operator[](int i) const { return static_cast<T*>(m_pData[i]); }
    bool InsertAt(int i, T* obj) { return cBaseArray::InsertAt(i, obj); }
    void Set(int i, T* obj) { cBaseArray::Set(i, obj); }
    void Store(int i, T* obj) { cBaseArray::Store(i, obj); }
    // As cBaseArray::Read; a stored element whose type does not derive from
    // T is passed over and leaves its slot null.
    bool Read(cReadBlock& block) { return ReadTyped<T>(block); }
};
