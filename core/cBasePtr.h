#pragma once
// One owned cBase object held through a tagged word: the object's address
// when it holds one, otherwise its owner's address with bit 0 set, so that an
// object created or read into the slot later gets the right owner.
#include "core/cBase.h"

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
};
