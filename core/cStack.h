#pragma once
// A stack of at most N elements held in place, with no allocation: walks of
// trees keep their pending entries in one on their own stack. Construction
// default-constructs all N elements and leaves the stack empty. A push onto a
// full stack and a pop from an empty one are refused, so a walk that would
// need more room learns it instead of writing past the end.
template <class T, int N>
class cStack
{
public:
    static constexpr int kCapacity = N;

    cStack() = default;

    // Copies the element into the next slot; false, with nothing written,
    // when the stack is full.
    bool Push(const T& element)
    {
        if (m_count >= N)
            return false;
        m_elements[m_count++] = element;
        return true;
    }
    // Copies the top element out and removes it; false when empty.
    bool Pop(T* element)
    {
        if (m_count <= 0)
            return false;
        *element = m_elements[--m_count];
        return true;
    }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= N; }
    int GetCount() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    T m_elements[N] = {};
    int m_count = 0;
};
