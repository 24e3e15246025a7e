#pragma once
// A stable merge sort that works in place and allocates nothing: ranges of
// fewer than 12 elements are insertion-sorted; longer ones are sorted in
// halves, which are then merged by bisection searches and block rotations
// (O(n log^2 n) comparisons, recursion depth O(log n)). Elements that compare
// equal keep their order.
//
// T is any swappable element type; less(a, b) answers whether a sorts
// strictly before b. Indices are int and address array[first .. last - 1].
#include <utility>

template <class T, class Less>
void cStableSortInsert(T* array, int first, int last, const Less& less)
{
    using std::swap;
    for (int i = first + 1; i < last; ++i)
        for (int j = i; j > first && less(array[j], array[j - 1]); --j)
            swap(array[j], array[j - 1]);
}

// Exchanges the blocks [first, middle) and [middle, last), keeping the
// order inside each, by following the exchange cycles of the rotation.
template <class T>
void cStableSortRotate(T* array, int first, int middle, int last)
{
    using std::swap;
    if (first == middle || middle == last)
        return;
    const int shift = middle - first;
    int a = last - first;
    int b = shift;
    while (b != 0)
    {
        const int r = a % b;
        a = b;
        b = r;
    }
    for (int k = a - 1; k >= 0; --k)
    {
        const int start = first + k;
        int p = start;
        int q = start + shift;
        while (q != start)
        {
            swap(array[p], array[q]);
            p = q;
            q = last - q > shift ? q + shift : first + shift - (last - q);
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

// Merges the sorted runs [first, middle) and [middle, last) of lengths len1
// and len2.
template <class T, class Less>
void cStableSortRecurse(T* array, int first, int middle, int last, int len1, int len2, const Less& less)
{
    using std::swap;
    if (len1 == 0 || len2 == 0)
        return;
    if (len1 + len2 == 2)
    {
        if (less(array[middle], array[first]))
            swap(array[first], array[middle]);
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
    cStableSortRotate(array, cut1, middle, cut2);
    const int newMiddle = cut1 + len22;
    cStableSortRecurse(array, first, cut1, newMiddle, len11, len22, less);
    cStableSortRecurse(array, newMiddle, cut2, last, len1 - len11, len2 - len22, less);
}

template <class T, class Less>
void cStableSort(T* array, int first, int last, const Less& less)
{
    if (last - first < 12)
    {
        cStableSortInsert(array, first, last, less);
        return;
    }
    const int middle = (first + last) / 2;
    cStableSort(array, first, middle, less);
    cStableSort(array, middle, last, less);
    cStableSortRecurse(array, first, middle, last, middle - first, last - middle, less);
}

template <class T, class Less>
void cStableSort(T* array, int count, const Less& less)
{
    cStableSort(array, 0, count, less);
}
