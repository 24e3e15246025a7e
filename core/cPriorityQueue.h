#pragma once
// A binary min-heap of at most N elements held in place, with no
// allocation. Compare::Less(a, b) orders the elements; the smallest is on
// top. A push moves the new element up while it is strictly less than its
// parent; a pop moves the last element down from the top toward the smaller
// child (the left one when neither is less) while that child is strictly
// less. A push onto a full heap and a pop from an empty one are refused.
template <class T, int N, class Compare>
class cPriorityQueue
{
public:
    static constexpr int kCapacity = N;

    cPriorityQueue() = default;

    // False, with nothing stored, when the heap is full.
    bool Push(const T& element)
    {
        if (m_count >= N)
            return false;
        int i = m_count++;
        while (i > 0)
        {
            const int parent = (i - 1) / 2;
            if (!Compare::Less(element, m_elements[parent]))
                break;
            m_elements[i] = m_elements[parent];
            i = parent;
        }
        m_elements[i] = element;
        return true;
    }
    // Copies the top element out and removes it; false when empty.
    bool Pop(T* element)
    {
        if (m_count <= 0)
            return false;
        *element = m_elements[0];
        const T last = m_elements[--m_count];
        int i = 0;
        for (;;)
        {
            const int left = 2 * i + 1;
            if (left >= m_count)
                break;
            const int right = left + 1;
            const int child = right < m_count && Compare::Less(m_elements[right], m_elements[left]) ? right : left;
            if (!Compare::Less(m_elements[child], last))
                break;
            m_elements[i] = m_elements[child];
            i = child;
        }
        m_elements[i] = last;
        return true;
    }
    const T& Top() const { return m_elements[0]; }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= N; }
    int GetCount() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    T m_elements[N] = {};
    int m_count = 0;
};

// Orders elements by the distance they report, the nearest first.
struct cPriorityQueueCompare
{
    template <class T>
    static bool Less(const T& a, const T& b)
    {
        return a.GetDistance() < b.GetDistance();
    }
};
