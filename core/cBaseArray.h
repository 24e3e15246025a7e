#pragma once
// Arrays that own cBase-derived objects through pointers. The table of
// pointers lives in the pool that holds the array object (count word first,
// as for cArray); the elements are given the array's owner and are deleted
// when removed, replaced or when the array goes. A null element is allowed.
#include "core/cArrayStorage.h"
#include "core/cBase.h"

class cBaseArray
{
public:
    explicit cBaseArray(cBase* owner = nullptr) : m_owner(owner) {}
    ~cBaseArray() { RemoveAll(); }
    cBaseArray(const cBaseArray&) = delete;
    // Deep copy: the copies are made in the pool that holds this array, with
    // this array's owner. Empty when the table cannot be had; a slot whose
    // copy fails is null.
    cBaseArray& operator=(const cBaseArray& source);

    // An array object made on its own is freed to the pool that holds it.
    static void operator delete(void* p) { cMemPool::FreePtr(p); }

    int GetSize() const { return cArrayStorage::Count(m_pData); }
    cBase* operator[](int i) const { return m_pData[i]; }
    cBase* const* GetData() const { return m_pData; }
    cBase* GetOwner() const { return m_owner; }
    void SetOwner(cBase* owner) { m_owner = owner; }

    // Resizes, keeping the first min(n, count) elements; new slots are null,
    // elements beyond n are deleted.
    void SetSize(int n);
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
    // Passes the reset on to every element.
    void Reset(cMemPool* pool);

protected:
    cBase** NewTable(int n);
    // Gives an object its owner (cBase keeps the field to itself).
    static void GiveOwner(cBase* obj, cBase* owner);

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
};
