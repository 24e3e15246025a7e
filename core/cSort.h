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
    constexpr unsigned long kSmall = 8;
    constexpr int kStackSize = 30;
    struct Range
    {
        T* first;
        unsigned long count;
    };
    Range stack[kStackSize];
    int top = 0;
    Range range{first, count};
    for (;;)
    {
        T* lo = range.first;
        const unsigned long n = range.count;
        if (n > kSmall)
        {
            // Median of three: afterwards *lo <= *mid <= *hi.
            T* hi = lo + (n - 1);
            T* mid = lo + n / 2;
            if (less(*mid, *lo))
                swap(*mid, *lo);
            if (less(*hi, *mid))
            {
                swap(*hi, *mid);
                if (less(*mid, *lo))
                    swap(*mid, *lo);
            }
            // The pivot waits at lo while the rest is split; *hi is not less
            // than it and *lo not greater, so both scans stop inside the
            // range.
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

            // The parts before and after the pivot: the larger waits, the
            // smaller goes next.
            const Range left{lo, static_cast<unsigned long>(j - lo)};
            const Range right{j + 1, static_cast<unsigned long>(hi - j)};
            const bool leftSmaller = left.count < right.count;
            const Range& smaller = leftSmaller ? left : right;
            const Range& larger = leftSmaller ? right : left;
            if (larger.count > 1)
                stack[top++] = larger;
            if (smaller.count > 1)
            {
                range = smaller;
                continue;
            }
        }
        else
        {
            for (T* end = lo + (n - 1); end > lo; --end)
            {
                T* largest = lo;
                for (T* p = lo + 1; p <= end; ++p)
                    if (less(*largest, *p))
                        largest = p;
                if (largest != end)
                    swap(*largest, *end);
            }
        }
        if (top == 0)
            return;
        range = stack[--top];
    }
}

template <class T>
void cSort(T* first, unsigned count)
{
    cSort(first, count, cLess());
}
