#pragma once
// In-place merge sort of a list linked through one next pointer per record.
// The order is that of a bottom-up merge over four queues: the records are
// dealt alternately onto two queues as runs of one, then runs of A and B are
// merged pairwise, the merged runs going alternately to C and D, which
// become A and B for runs twice as long. Nothing is allocated; the records
// are only relinked.
//
// Compare(x, y) answers whether x sorts before y. Records that compare
// equal come out in no guaranteed order: the dealing reverses and
// interleaves the input.
//
// The dealing puts the records in the order R = A0 B0 A1 B1 ..., which is
// the input reversed, each pair of neighbours then swapped back when the
// count is even; the passes then merge aligned runs of R of 1, 2, 4 ...
// records, a last shorter run joining the run before it at the pass where
// the count's bit of that run length is set. Both are done here without the
// queues: the list is reversed once (pairs swapped back), and each record
// is carried into an array of sorted runs of 2^k records as a binary counter
// carries, runs left at the end merged from the shortest up. The merges are
// the same merges, taking from the later run only when its head sorts before
// the earlier's, so the order that comes out is the same even where Compare
// is not a strict order.
#include <cstdint>

template <class T, class Compare, T* T::*Next = &T::m_pNext>
class cSinglyLinkListSort
{
public:
    static void Sort(T*& head)
    {
        // Reverse, counting.
        T* reversed = nullptr;
        uint32_t count = 0;
        for (T* r = head; r;)
        {
            T* const next = r->*Next;
            r->*Next = reversed;
            reversed = r;
            r = next;
            ++count;
        }
        const Compare before{};
        T* runs[33] = {};
        const bool swapPairs = count % 2 == 0;
        for (T* r = reversed; r;)
        {
            T* first = r;
            T* second = nullptr;
            r = r->*Next;
            if (swapPairs)
            {
                // r is the pair's other record: it goes first.
                second = first;
                first = r;
                r = r->*Next;
            }
            Carry(runs, first, before);
            if (second)
                Carry(runs, second, before);
        }
        T* sorted = nullptr;
        for (T* run : runs)
            if (run)
                sorted = sorted ? Merge(run, sorted, before) : run;
        head = sorted;
    }

private:
    static void Carry(T** runs, T* r, const Compare& before)
    {
        r->*Next = nullptr;
        T* carry = r;
        int k = 0;
        for (; runs[k]; ++k)
        {
            carry = Merge(runs[k], carry, before);
            runs[k] = nullptr;
        }
        runs[k] = carry;
    }

    // Merges two sorted lists, `earlier` holding the records that came
    // first: a record of `later` goes ahead only when it sorts before.
    static T* Merge(T* earlier, T* later, const Compare& before)
    {
        T* out = nullptr;
        T** tail = &out;
        while (earlier && later)
        {
            if (before(*later, *earlier))
            {
                *tail = later;
                tail = &(later->*Next);
                later = later->*Next;
            }
            else
            {
                *tail = earlier;
                tail = &(earlier->*Next);
                earlier = earlier->*Next;
            }
        }
        *tail = earlier ? earlier : later;
        return out;
    }
};
