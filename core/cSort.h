#pragma once
// The core's in-place sort: afterwards no element is less than the one
// before it under less. A quicksort on an explicit stack: the median of the
// first, middle and last element becomes the pivot, the range is split
// around it, the larger part waits on a stack of at most 30 ranges and the
// smaller part is sorted next (so the stack never needs more than log2 of
// the count); ranges of at most 8 elements are sorted by moving their
// largest element (the first of equal ones) to their end, over and over.
// Counts below 2 do nothing. Equal elements keep no particular order.
#include <utility>

// "a < b" for the sort's default order.
struct cLess
{
    template <class T>
    bool operator()(const T& a, const T& b) const
    {
        return a < b;
    }
};

template <class T, class Less>
void cSort(T* first, unsigned count, Less less)
{
    using std::swap;
    if (!first || count < 2)
        return;
    constexpr unsigned kSmall = 8;
    constexpr int kStackSize = 30;
    struct Range
    {
        T* lo;
        T* hi; // inclusive
    };
    Range stack[kStackSize];
    int top = 0;
    T* lo = first;
    T* hi = first + (count - 1);
    for (;;)
    {
        const auto n = static_cast<unsigned long>(hi - lo) + 1;
        if (n <= kSmall)
        {
            for (; hi > lo; --hi)
            {
                T* largest = lo;
                for (T* p = lo + 1; p <= hi; ++p)
                    if (less(*largest, *p))
                        largest = p;
                if (largest != hi)
                    swap(*largest, *hi);
            }
            if (top == 0)
                return;
            --top;
            lo = stack[top].lo;
            hi = stack[top].hi;
            continue;
        }

        // Median of three: afterwards *lo <= *mid <= *hi.
        T* mid = lo + n / 2;
        if (less(*mid, *lo))
            swap(*mid, *lo);
        if (less(*hi, *mid))
        {
            swap(*hi, *mid);
            if (less(*mid, *lo))
                swap(*mid, *lo);
        }
        // The pivot waits at lo while the rest is split; *hi is not less than
        // it and *lo not greater, so both scans stop inside the range.
        swap(*lo, *mid);
        T* i = lo;
        T* j = hi + 1;
        for (;;)
        {
            do
                ++i;
            while (less(*i, *lo));
            do
                --j;
            while (less(*lo, *j));
            if (i >= j)
                break;
            swap(*i, *j);
        }
        swap(*lo, *j);

        // Left part lo .. j - 1, right part j + 1 .. hi.
        T* leftHi = j - 1;
        T* rightLo = j + 1;
        const auto left = static_cast<unsigned long>(j - lo);
        const auto right = static_cast<unsigned long>(hi - j);
        if (left < right)
        {
            if (right > 1)
                stack[top++] = Range{rightLo, hi};
            if (left > 1)
                hi = leftHi;
            else if (top > 0)
            {
                --top;
                lo = stack[top].lo;
                hi = stack[top].hi;
            }
            else
                return;
        }
        else
        {
            if (left > 1)
                stack[top++] = Range{lo, leftHi};
            if (right > 1)
                lo = rightLo;
            else if (top > 0)
            {
                --top;
                lo = stack[top].lo;
                hi = stack[top].hi;
            }
            else
                return;
        }
    }
}

template <class T>
void cSort(T* first, unsigned count)
{
    cSort(first, count, cLess());
}
