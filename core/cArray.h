#pragma once
// Arrays of values (numbers, handles, records, nested arrays) whose storage
// lives in the pool that holds the array object, with the element count in
// the word before the first element. Every change of count replaces the whole
// block; an empty array owns no block.
#include "core/cArrayStorage.h"
#include "core/cMemPool.h"
#include "core/cPoolObject.h"

#include <new>
#include <utility>

template <class T>
class cArrayBase
{
public:
    int GetSize() const { return cArrayStorage::Count(m_pData); }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }

    // Resizes to n elements, keeping the first ones; new elements take fill.
    // Leaves the array unchanged when the pool cannot supply the block.
    void SetSize(int n, const T& fill = T())
    {
        const int count = GetSize();
        if (n == count)
            return;
        T* data = nullptr;
        if (n > 0)
        {
            data = static_cast<T*>(cArrayStorage::Allocate(this, static_cast<size_t>(n), sizeof(T), alignof(T), __LINE__));
            if (!data)
                return;
            const int kept = n < count ? n : count;
            // The new elements first: fill may be one of the old ones.
            for (int i = kept; i < n; ++i)
                new (&data[i]) T(fill);
            for (int i = 0; i < kept; ++i)
                new (&data[i]) T(std::move(m_pData[i]));
        }
        RemoveAll();
        m_pData = data;
    }

    // Exchanges the elements of two arrays of the same pool without copying
    // them (a reader fills a scratch array and swaps it in on success).
    void Swap(cArrayBase& other) noexcept
    {
        T* data = m_pData;
        m_pData = other.m_pData;
        other.m_pData = data;
    }

    // Destroys the elements and frees the block.
    void RemoveAll()
    {
        if (!m_pData)
            return;
        const int count = GetSize();
        for (int i = 0; i < count; ++i)
            m_pData[i].~T();
        cArrayStorage::Free(m_pData);
        m_pData = nullptr;
    }

protected:
    // Copies source's elements; a new block comes from the pool that holds
    // this array. Unchanged when that block cannot be had.
    void AssignFrom(const cArrayBase& source)
    {
        if (&source == this)
            return;
        const int count = source.GetSize();
        if (count == GetSize())
        {
            for (int i = 0; i < count; ++i)
                m_pData[i] = source.m_pData[i];
            return;
        }
        T* data = nullptr;
        if (count > 0)
        {
            data = static_cast<T*>(cArrayStorage::Allocate(this, static_cast<size_t>(count), sizeof(T), alignof(T), __LINE__));
            if (!data)
                return;
            for (int i = 0; i < count; ++i)
                new (&data[i]) T(source.m_pData[i]);
        }
        RemoveAll();
        m_pData = data;
    }

    T* m_pData = nullptr;
};

template <class T>
class cArray : public cArrayBase<T>, public cPoolObject
{
public:
    cArray() = default;
    ~cArray() { this->RemoveAll(); }
    cArray(const cArray& source) { this->AssignFrom(source); }
    // Moving hands the block over (used when the elements of a block move to
    // its replacement in the same pool); the block is still freed to the pool
    // that holds it.
    cArray(cArray&& source) noexcept
    {
        this->m_pData = source.m_pData;
        source.m_pData = nullptr;
    }
    cArray& operator=(const cArray& source)
    {
        this->AssignFrom(source);
        return *this;
    }
};
