#pragma once
// In-place merge sort of a list linked through one next pointer per record.
// Bottom-up over four queues: the records are dealt alternately onto two
// queues as runs of one, then runs of A and B are merged pairwise, the
// merged runs going alternately to C and D, which become A and B for runs
// twice as long. Nothing is allocated; the records are only relinked.
//
// Compare(x, y) answers whether x sorts before y. Records that compare
// equal come out in no guaranteed order: the dealing reverses and
// interleaves the input.
#include <cstdint>

template <class T, class Compare, T* T::*Next = &T::m_pNext>
class cSinglyLinkListSort
{
public:
    static void Sort(T*& head)
    {
        Queue a, b;
        bool toA = true;
        for (T* r = head; r;)
        {
            T* const next = r->*Next;
            (toA ? a : b).PushFront(r);
            toA = !toA;
            r = next;
        }
        const Compare before{};
        for (uint32_t run = 1; b.count != 0; run *= 2)
        {
            Queue c, d;
            Queue* out = &c;
            // A holds at least as many runs as B, so B never outlasts A; the
            // test of both only keeps a record from being lost if it did.
            while (a.count != 0 || b.count != 0)
            {
                uint32_t fromA = 0, fromB = 0;
                for (;;)
                {
                    const bool aLeft = fromA < run && a.count != 0;
                    const bool bLeft = fromB < run && b.count != 0;
                    if (!aLeft && !bLeft)
                        break;
                    if (!aLeft || (bLeft && before(*b.head, *a.head)))
                    {
                        out->PushBack(b.PopFront());
                        ++fromB;
                    }
                    else
                    {
                        out->PushBack(a.PopFront());
                        ++fromA;
                    }
                }
                out = out == &c ? &d : &c;
            }
            a = c;
            b = d;
        }
        if (a.tail)
            a.tail->*Next = nullptr;
        head = a.head;
    }

private:
    struct Queue
    {
        T* head = nullptr;
        T* tail = nullptr;
        uint32_t count = 0;

        void PushFront(T* r)
        {
            r->*Next = head;
            head = r;
            if (!tail)
                tail = r;
            ++count;
        }
        void PushBack(T* r)
        {
            if (tail)
                tail->*Next = r;
            else
                head = r;
            tail = r;
            ++count;
        }
        // Only the count tells where a queue ends: links past its tail are
        // stale until the end of the sort.
        T* PopFront()
        {
            T* r = head;
            head = --count != 0 ? r->*Next : nullptr;
            if (count == 0)
                tail = nullptr;
            return r;
        }
    };
};
