#pragma once
// A growable vector with spare capacity whose storage comes from an allocator
// class rather than a pool. cVectorAllocator takes it from the main platform
// heap.
#include <cstddef>
#include <new>
#include <utility>

struct cVectorAllocator
{
    // Null when the heap is exhausted or bytes is 0.
    static void* Alloc(size_t bytes, size_t alignment);
    static void Free(void* p);
};

template <class T, class A = cVectorAllocator>
class cVector
{
public:
    cVector() = default;
    ~cVector()
    {
        Clear();
    }
    cVector(const cVector&) = delete;
    cVector& operator=(const cVector&) = delete;

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    T* operator[](int i) { return &m_pData[i]; }
    const T* operator[](int i) const { return &m_pData[i]; }

    // Appends a copy of value: when full, the capacity becomes r + r / 2 for
    // r the smallest multiple of 4 not below the new size (6, 12, 18 ...).
    // False, with nothing changed, when the storage cannot grow.
    bool Append(const T& value)
    {
        if (m_size + 1 > m_capacity)
        {
            // value may be an element of this vector: it is copied before the
            // old storage goes.
            T copy(value);
            if (!Grow(m_size + 1))
                return false;
            new (&m_pData[m_size]) T(static_cast<T&&>(copy));
        }
        else
        {
            new (&m_pData[m_size]) T(value);
        }
        ++m_size;
        return true;
    }

    // Resizes to n elements, keeping the first ones; new elements take fill.
    // False, with nothing changed, when the storage cannot grow.
    bool SetSize(int n, const T& fill = T())
    {
        if (n < 0)
            n = 0;
        if (n > m_capacity)
        {
            // fill may be an element of this vector: copied before the old
            // storage goes.
            const T copy(fill);
            if (!Reallocate(n))
                return false;
            for (int i = m_size; i < n; ++i)
                new (&m_pData[i]) T(copy);
            m_size = n;
            return true;
        }
        for (int i = n; i < m_size; ++i)
            m_pData[i].~T();
        for (int i = m_size; i < n; ++i)
            new (&m_pData[i]) T(fill);
        m_size = n;
        return true;
    }

    // Destroys the elements, frees the storage and zeroes the three members.
    void Clear()
    {
        for (int i = 0; i < m_size; ++i)
            m_pData[i].~T();
        A::Free(m_pData);
        m_pData = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    bool Grow(int needed)
    {
        const long long r = (static_cast<long long>(needed) + 3) / 4 * 4;
        const long long capacity = r + r / 2;
        if (capacity > 0x7FFFFFFF / static_cast<long long>(sizeof(T)))
            return false;
        return Reallocate(static_cast<int>(capacity));
    }

    bool Reallocate(int capacity)
    {
        T* data = static_cast<T*>(A::Alloc(static_cast<size_t>(capacity) * sizeof(T), alignof(T)));
        if (!data)
            return false;
        for (int i = 0; i < m_size; ++i)
        {
            new (&data[i]) T(std::move(m_pData[i]));
            m_pData[i].~T();
        }
        A::Free(m_pData);
        m_pData = data;
        m_capacity = capacity;
        return true;
    }

    T* m_pData = nullptr;
    int m_size = 0;
    int m_capacity = 0;
};
