#pragma once
// A stable merge sort that works in place and allocates nothing: ranges of
// fewer than 12 elements are insertion-sorted; longer ones are sorted in
// halves, which are then merged by bisection searches and block rotations
// (O(n log^2 n) element moves, recursion depth O(log n)); halves already in
// order, or wholly reversed, are joined without the bisection. Elements that
// compare equal keep their order.
//
// Elements that can be copied as bytes are merged faster through a small
// scratch area in the sort's own stack frame (2 KB, whatever the count):
// a merge whose shorter run fits is one linear pass, and a longer merge is
// split by the bisection and rotation until its parts fit. The order that
// comes out is the same.
//
// T is any swappable element type; less(a, b) answers whether a sorts
// strictly before b. Indices are int and address array[first .. last - 1].
#include <cstring>
#include <type_traits>
#include <utility>

template <class T, class Less>
void cStableSortInsert(T* array, int first, int last, const Less& less)
{
    // Each element is lifted out and the larger ones before it shift up one
    // place: the same comparisons and result as exchanging neighbours, with
    // one move per step instead of three.
    for (int i = first + 1; i < last; ++i)
    {
        if (!less(array[i], array[i - 1]))
            continue;
        T value = std::move(array[i]);
        int j = i;
        do
        {
            array[j] = std::move(array[j - 1]);
            --j;
        } while (j > first && less(value, array[j - 1]));
        array[j] = std::move(value);
    }
}

// Exchanges the blocks [first, middle) and [middle, last), keeping the
// order inside each, in place by exchanges only. The shorter block is swapped
// across in one sequential pass and the rest rotated again (the block-swap
// rotation): the memory is walked in order, where following the rotation's
// exchange cycles jumps by the block length at every step.
template <class T>
void cStableSortRotate(T* array, int first, int middle, int last)
{
    using std::swap;
    while (first != middle && middle != last)
    {
        const int left = middle - first;
        const int right = last - middle;
        if (left <= right)
        {
            // [A B1 B2] with |A| = |B1| -> [B1 A B2]; then rotate [A B2].
            for (int i = 0; i < left; ++i)
                swap(array[first + i], array[middle + i]);
            first += left;
            middle += left;
        }
        else
        {
            // [A1 A2 B] with |A2| = |B| -> [A1 B A2]; then rotate [A1 B].
            for (int i = 0; i < right; ++i)
                swap(array[middle - right + i], array[middle + i]);
            last -= right;
            middle -= right;
        }
    }
}

// The first index in [first, last) whose element does not sort before the
// element at position (read once, before the search), or last.
template <class T, class Less>
int cStableSortLower(T* array, int first, int last, int position, const Less& less)
{
    const T value = array[position];
    int len = last - first;
    while (len > 0)
    {
        const int half = len / 2;
        const int mid = first + half;
        if (less(array[mid], value))
        {
            first = mid + 1;
            len -= half + 1;
        }
        else
        {
            len = half;
        }
    }
    return first;
}

// The first index in [first, last) whose element sorts after the element at
// position, or last.
template <class T, class Less>
int cStableSortUpper(T* array, int first, int last, int position, const Less& less)
{
    const T value = array[position];
    int len = last - first;
    while (len > 0)
    {
        const int half = len / 2;
        const int mid = first + half;
        if (less(value, array[mid]))
        {
            len = half;
        }
        else
        {
            first = mid + 1;
            len -= half + 1;
        }
    }
    return first;
}

// The scratch area of one sort: room for a few elements that are copied as
// bytes (none for other types, which are always merged in place).
template <class T>
struct cStableSortScratch
{
    static constexpr int kBytes = 2048;
    static constexpr int kCapacity =
        std::is_trivially_copyable_v<T> && sizeof(T) <= kBytes / 16 ? static_cast<int>(kBytes / sizeof(T)) : 0;
    alignas(T) unsigned char bytes[kCapacity > 0 ? kCapacity * sizeof(T) : 1];

    T* Data() { return reinterpret_cast<T*>(bytes); }
};

// Exchanges the blocks [first, middle) and [middle, last) through the
// scratch area when the shorter one fits there, else in place.
template <class T>
void cStableSortRotateThrough(T* array, int first, int middle, int last, T* scratch, int capacity)
{
    const int left = middle - first;
    const int right = last - middle;
    if (left == 0 || right == 0)
        return;
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        if (left <= right && left <= capacity)
        {
            std::memcpy(scratch, array + first, sizeof(T) * static_cast<size_t>(left));
            std::memmove(array + first, array + middle, sizeof(T) * static_cast<size_t>(right));
            std::memcpy(array + first + right, scratch, sizeof(T) * static_cast<size_t>(left));
            return;
        }
        if (right <= capacity)
        {
            std::memcpy(scratch, array + middle, sizeof(T) * static_cast<size_t>(right));
            std::memmove(array + first + right, array + first, sizeof(T) * static_cast<size_t>(left));
            std::memcpy(array + first, scratch, sizeof(T) * static_cast<size_t>(right));
            return;
        }
    }
    cStableSortRotate(array, first, middle, last);
}

// Merges [first, middle) and [middle, last) when the first run is the one
// in the scratch area: front to back, an element of the second run going
// first only when it sorts strictly before. The choice is made without a
// branch, since on unordered keys it cannot be predicted.
template <class T, class Less>
void cStableSortMergeForward(T* array, int first, int middle, int last, const Less& less, T* scratch)
{
    const int len1 = middle - first;
    std::memcpy(scratch, array + first, sizeof(T) * static_cast<size_t>(len1));
    const T* b = scratch;
    const T* const bEnd = scratch + len1;
    T* right = array + middle;
    T* const rightEnd = array + last;
    T* out = array + first;
    while (b != bEnd && right != rightEnd)
    {
        const bool takeRight = less(*right, *b);
        *out++ = takeRight ? *right : *b;
        right += takeRight;
        b += !takeRight;
    }
    // What is left of the second run already lies in place.
    std::memcpy(out, b, sizeof(T) * static_cast<size_t>(bEnd - b));
}

// The same with the second run in the scratch area: back to front, an
// element of the first run going last only when the second's sorts strictly
// before it.
template <class T, class Less>
void cStableSortMergeBackward(T* array, int first, int middle, int last, const Less& less, T* scratch)
{
    const int len2 = last - middle;
    std::memcpy(scratch, array + middle, sizeof(T) * static_cast<size_t>(len2));
    const T* b = scratch + len2;
    T* left = array + middle;
    T* const leftBegin = array + first;
    T* out = array + last;
    while (b != scratch && left != leftBegin)
    {
        const bool takeLeft = less(b[-1], left[-1]);
        *--out = takeLeft ? left[-1] : b[-1];
        left -= takeLeft;
        b -= !takeLeft;
    }
    // What is left of the first run already lies in place.
    std::memcpy(leftBegin, scratch, sizeof(T) * static_cast<size_t>(b - scratch));
}

// Merges the sorted runs [first, middle) and [middle, last), through the
// scratch area (capacity elements, 0 for none) where a run fits.
template <class T, class Less>
void cStableSortMerge(T* array, int first, int middle, int last, const Less& less, T* scratch, int capacity)
{
    using std::swap;
    int len1 = middle - first;
    int len2 = last - middle;
    if (len1 == 0 || len2 == 0)
        return;
    if (len1 + len2 == 2)
    {
        if (less(array[middle], array[first]))
            swap(array[first], array[middle]);
        return;
    }
    // Runs already in order need no work; a second run wholly before the
    // first (strictly, so no equal elements change places) is one rotation.
    if (!less(array[middle], array[middle - 1]))
        return;
    if (less(array[last - 1], array[first]))
    {
        cStableSortRotateThrough(array, first, middle, last, scratch, capacity);
        return;
    }
    // The head of the first run that does not sort after the second run's
    // first element, and the tail of the second that does not sort before the
    // first run's last, are already in place.
    first = cStableSortUpper(array, first, middle, middle, less);
    last = cStableSortLower(array, middle, last, middle - 1, less);
    len1 = middle - first;
    len2 = last - middle;
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        if (len1 <= len2 && len1 <= capacity)
        {
            cStableSortMergeForward(array, first, middle, last, less, scratch);
            return;
        }
        if (len2 <= capacity)
        {
            cStableSortMergeBackward(array, first, middle, last, less, scratch);
            return;
        }
    }
    if (len1 + len2 <= 16)
    {
        // Short runs: each element of the second slides down into the first
        // (the insertion sort's step, which never passes an equal element).
        for (int i = middle; i < last; ++i)
        {
            T value = std::move(array[i]);
            int j = i;
            while (j > first && less(value, array[j - 1]))
            {
                array[j] = std::move(array[j - 1]);
                --j;
            }
            array[j] = std::move(value);
        }
        return;
    }
    int cut1 = 0;
    int cut2 = 0;
    int len11 = 0;
    int len22 = 0;
    if (len1 > len2)
    {
        len11 = len1 / 2;
        cut1 = first + len11;
        cut2 = cStableSortLower(array, middle, last, cut1, less);
        len22 = cut2 - middle;
    }
    else
    {
        len22 = len2 / 2;
        cut2 = middle + len22;
        cut1 = cStableSortUpper(array, first, middle, cut2, less);
        len11 = cut1 - first;
    }
    cStableSortRotateThrough(array, cut1, middle, cut2, scratch, capacity);
    const int newMiddle = cut1 + len22;
    cStableSortMerge(array, first, cut1, newMiddle, less, scratch, capacity);
    cStableSortMerge(array, newMiddle, cut2, last, less, scratch, capacity);
}

// Merges the sorted runs [first, middle) and [middle, last) of lengths len1
// and len2, in place.
template <class T, class Less>
void cStableSortRecurse(T* array, int first, int middle, int last, int len1, int len2, const Less& less)
{
    if (len1 == 0 || len2 == 0)
        return;
    cStableSortMerge(array, first, middle, last, less, static_cast<T*>(nullptr), 0);
}

// The sort of [first, last) with the scratch area of the outermost call.
template <class T, class Less>
void cStableSortRange(T* array, int first, int last, const Less& less, T* scratch, int capacity)
{
    if (last - first < 12)
    {
        cStableSortInsert(array, first, last, less);
        return;
    }
    const int middle = (first + last) / 2;
    cStableSortRange(array, first, middle, less, scratch, capacity);
    cStableSortRange(array, middle, last, less, scratch, capacity);
    cStableSortMerge(array, first, middle, last, less, scratch, capacity);
}

template <class T, class Less>
void cStableSort(T* array, int first, int last, const Less& less)
{
    if (last - first < 12)
    {
        cStableSortInsert(array, first, last, less);
        return;
    }
    cStableSortScratch<T> scratch;
    cStableSortRange(array, first, last, less, scratch.Data(), scratch.kCapacity);
}

template <class T, class Less>
void cStableSort(T* array, int count, const Less& less)
{
    cStableSort(array, 0, count, less);
}
