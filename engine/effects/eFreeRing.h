#pragma once
// The free rings of the effects pool: circular doubly linked rings through a
// record's own m_pPrev and m_pNext, reached through their head. Records are
// taken at the head and given back at the tail (before the head), so a
// record just given back is the last to be taken again.
template <class T>
struct eFreeRing
{
    // Takes the head with its links cleared; null for an empty ring. The
    // next record becomes the head.
    static T* PopHead(T*& head)
    {
        T* const record = head;
        if (record)
            Unlink(head, record);
        return record;
    }

    // Takes the record out of the ring it is in, wherever it sits, with its
    // links cleared; the next record becomes the head when it was the head.
    static void Unlink(T*& head, T* record)
    {
        T* const next = record->m_pNext;
        if (next == record)
        {
            head = nullptr;
        }
        else
        {
            T* const prev = record->m_pPrev;
            prev->m_pNext = next;
            next->m_pPrev = prev;
            if (head == record)
                head = next;
        }
        record->m_pNext = nullptr;
        record->m_pPrev = nullptr;
    }

    // Appends at the tail; the record becomes the head of an empty ring.
    static void PushTail(T*& head, T* record)
    {
        if (!head)
        {
            record->m_pNext = record;
            record->m_pPrev = record;
            head = record;
            return;
        }
        T* const tail = head->m_pPrev;
        record->m_pPrev = tail;
        record->m_pNext = head;
        tail->m_pNext = record;
        head->m_pPrev = record;
    }
};
