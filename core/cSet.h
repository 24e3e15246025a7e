#pragma once
// A set of values with no duplicates, kept in a red-black tree in key order
// (cKeyOrder: pointers by address, integers unsigned). Each value is one
// entry from the allocator; entries never move while they exist.
//
// Allocator: a stateless class with static Malloc(unsigned size, int
// alignment) and Free(void*).
#include "core/cKeyOrder.h"
#include "core/cRedBlackTree.h"


template <class T, class Allocator>
class cSet
{
    struct cTraits
    {
        static const T& KeyOf(const T& value) { return value; }
        static bool Less(const T& a, const T& b) { return cKeyOrder<T>::Less(a, b); }
    };
    using cTree = cRedBlackTree<T, Allocator, T, cTraits>;
    using cEntry = typename cTree::cEntry;

public:
    // A position in the set; invalid past the last value. Removing other
    // values leaves it good.
    using cIterator = typename cTree::template cIterator<const T>;

    cSet() = default;
    cSet(const cSet&) = delete;
    cSet& operator=(const cSet&) = delete;

    int GetCount() const { return m_tree.GetCount(); }
    bool IsEmpty() const { return m_tree.IsEmpty(); }

    // The new value's position; invalid when the value is already there or
    // the allocator has no memory.
    cIterator Add(const T& value) { return cIterator(m_tree.Add(value)); }
    cIterator Find(const T& value) const { return cIterator(m_tree.Find(value)); }
    bool Contains(const T& value) const { return m_tree.Find(value) != nullptr; }
    // The lowest value, invalid when empty.
    cIterator First() const { return cIterator(m_tree.GetFirst()); }

    // False when the value is not there.
    bool Remove(const T& value) { return m_tree.RemoveKey(value); }
    // Removes the value at a valid position; the position after it.
    cIterator Remove(cIterator it) { return cIterator(m_tree.RemoveAndNext(it.GetEntry())); }
    void RemoveAll() { m_tree.RemoveAll(); }

    // Both hold the same values.
    bool operator==(const cSet& o) const
    {
        if (GetCount() != o.GetCount())
            return false;
        for (cIterator a = First(), b = o.First(); a.IsValid(); ++a, ++b)
            if (cKeyOrder<T>::Less(*a, *b) || cKeyOrder<T>::Less(*b, *a))
                return false;
        return true;
    }

    cIterator begin() const { return First(); }
    cIterator end() const { return cIterator(); }

private:
    cTree m_tree;
};
