#pragma once
// One owned cBase object held through a tagged word: the object's address
// when it holds one, otherwise its owner's address with bit 0 set, so that an
// object created or read into the slot later gets the right owner.
#include "core/cBase.h"
#include "core/cReadBlock.h"

#include <cstdint>

class cBasePtr
{
public:
    explicit cBasePtr(cBase* owner = nullptr) : m_word(reinterpret_cast<uintptr_t>(owner) | 1) {}
    ~cBasePtr() { Clear(); }
    cBasePtr(const cBasePtr&) = delete;
    // Deep copy: the source's object is copied into the pool that holds this
    // pointer, with this slot's owner. A failed copy leaves the slot empty
    // with its owner.
    cBasePtr& operator=(const cBasePtr& source);

    cBase* Get() const { return (m_word & 1) ? nullptr : reinterpret_cast<cBase*>(m_word); }
    operator cBase*() const { return Get(); }
    cBase* operator->() const { return Get(); }
    bool operator!=(const cBase* other) const { return Get() != other; }
    // The slot's owner: the held object's owner, or the one kept while empty.
    cBase* GetOwner() const
    {
        return (m_word & 1) ? reinterpret_cast<cBase*>(m_word & ~uintptr_t(1)) : Get()->GetOwner();
    }

    // Takes obj (deleting the object held before); null empties the slot.
    void Set(cBase* obj);
    // Deletes the held object; the slot keeps its owner.
    void Clear();

    // The stored form: one polymorphic sub-object, read in the pool that
    // holds this pointer with the slot's owner (an object of the same type
    // already held is read in place). When no object results the slot is
    // empty with its owner. False when the data ended or broke first.
    bool Read(cReadBlock& block) { return ReadTyped<cBase>(block); }

protected:
    // Read with the stored type required to derive from T; an object of
    // another type is passed over.
    template <class T>
    bool ReadTyped(cReadBlock& block)
    {
        cBase* owner = GetOwner();
        T* obj = static_cast<T*>(Get());
        const bool ok = block.ReadBase(cMemPool::GetPoolFromPtr(this), owner, obj);
        Adopt(obj, owner);
        return ok;
    }
    // Holds obj (or is empty with owner) without deleting anything.
    void Adopt(cBase* obj, cBase* owner)
    {
        m_word = obj ? reinterpret_cast<uintptr_t>(obj) : reinterpret_cast<uintptr_t>(owner) | 1;
    }

private:
    uintptr_t m_word;
};

template <class T>
class cBasePtrT : public cBasePtr
{
public:
    explicit cBasePtrT(cBase* owner = nullptr) : cBasePtr(owner) {}
    cBasePtrT& operator=(const cBasePtrT& source)
    {
        cBasePtr::operator=(source);
        return *this;
    }
    T* Get() const { return static_cast<T*>(cBasePtr::Get()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    void Set(T* obj) { cBasePtr::Set(obj); }
    // As cBasePtr::Read; a stored object whose type does not derive from T
    // is passed over and leaves the slot empty.
    bool Read(cReadBlock& block) { return ReadTyped<T>(block); }
    // As Read, with the rule of array elements: an object whose own reader
    // rejects its block is deleted (also one that was in the slot) and the
    // slot left empty, never kept as if it had been read.
    bool ReadElement(cReadBlock& block)
    {
        cBase* owner = GetOwner();
        T* obj = Get();
        const bool ok = block.ReadElement(cMemPool::GetPoolFromPtr(this), owner, obj);
        Adopt(obj, owner);
        return ok;
    }
};
