#pragma once
// Inserting and removing single elements of a cArray: the block is replaced
// by one an element larger or smaller and the others keep their order.
#include "core/cArray.h"

// Inserts value at pos (0..n); false, unchanged, when the pool has no room.
template <class T>
bool cArrayInsertAt(cArray<T>& array, int pos, const T& value)
{
    const int n = array.GetSize();
    if (pos < 0 || pos > n)
        return false;
    array.SetSize(n + 1);
    if (array.GetSize() != n + 1)
        return false;
    for (int i = n; i > pos; --i)
        array[i] = array[i - 1];
    array[pos] = value;
    return true;
}

// Removes the element at pos; nothing outside 0..n-1.
template <class T>
void cArrayRemoveAt(cArray<T>& array, int pos)
{
    const int n = array.GetSize();
    if (pos < 0 || pos >= n)
        return;
    if (n == 1)
    {
        array.RemoveAll();
        return;
    }
    for (int i = pos; i < n - 1; ++i)
        array[i] = array[i + 1];
    array.SetSize(n - 1);
}
