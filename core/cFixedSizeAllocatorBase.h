#pragma once
// A pool of at most a fixed number of T over storage that the caller owns:
// slots are handed out in order until every one has been used once, then
// from the list of freed slots (the last freed first). Nothing is allocated
// and nothing is freed to a heap.
#include <cstddef>
#include <new>
#include <utility>

template <class T>
class cFixedSizeAllocatorBase
{
public:
    // One element's room; a freed slot holds the link to the next freed one.
    union cSlot
    {
        cSlot* pNextFree;
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    // storage holds capacity slots and outlives the allocator.
    cFixedSizeAllocatorBase(cSlot* storage, int capacity)
        : m_pStorage(storage), m_nCapacity(capacity > 0 ? capacity : 0)
    {
    }
    cFixedSizeAllocatorBase(const cFixedSizeAllocatorBase&) = delete;
    cFixedSizeAllocatorBase& operator=(const cFixedSizeAllocatorBase&) = delete;

    // A new element made from args in the next never-used slot, else in the
    // last freed one; null when every slot holds an element.
    template <class... Args>
    T* New(Args&&... args)
    {
        cSlot* slot;
        if (m_nNextUnused < m_nCapacity)
            slot = &m_pStorage[m_nNextUnused++];
        else if (m_pFreeList)
        {
            slot = m_pFreeList;
            m_pFreeList = slot->pNextFree;
        }
        else
            return nullptr;
        ++m_nLive;
        return new (slot->bytes) T(std::forward<Args>(args)...);
    }

    // Destroys an element of this allocator and keeps its slot for the next
    // New; null is ignored.
    void Delete(T* element)
    {
        if (!element)
            return;
        element->~T();
        cSlot* slot = reinterpret_cast<cSlot*>(element);
        slot->pNextFree = m_pFreeList;
        m_pFreeList = slot;
        --m_nLive;
    }

    int GetCapacity() const { return m_nCapacity; }
    int GetLiveCount() const { return m_nLive; }

protected:
    cSlot* m_pStorage;
    cSlot* m_pFreeList = nullptr;
    int m_nCapacity;
    int m_nNextUnused = 0;
    int m_nLive = 0;
};
