#pragma once
#include <cstring>
#include <type_traits>

// A stack of at most N elements held in place, with no allocation: walks of
// trees keep their pending entries in one on their own stack. Elements are
// plain values (trivially copyable); construction writes none of the N slots
// (a walk starts many of these and pushes few), and a slot holds an element
// once pushed. A push onto a full stack and a pop from an empty one are
// refused, so a walk that would need more room learns it instead of writing
// past the end.
template <class T, int N>
class cStack
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "stack elements are plain values");

public:
    static constexpr int kCapacity = N;

    cStack() {}

    // Copies the element into the next slot; false, with nothing written,
    // when the stack is full.
    bool Push(const T& element)
    {
        if (m_count >= N)
            return false;
        std::memcpy(m_storage + sizeof(T) * static_cast<size_t>(m_count++), &element, sizeof(T));
        return true;
    }
    // Copies the top element out and removes it; false when empty.
    bool Pop(T* element)
    {
        if (m_count <= 0)
            return false;
        std::memcpy(element, m_storage + sizeof(T) * static_cast<size_t>(--m_count), sizeof(T));
        return true;
    }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= N; }
    int GetCount() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    alignas(T) unsigned char m_storage[sizeof(T) * N];
    int m_count = 0;
};
