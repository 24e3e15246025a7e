#pragma once
// A map from keys to values, kept in a red-black tree in key order
// (cKeyOrder: pointers by address, integers unsigned); one entry per key,
// from the allocator. Entries never move while they exist, so a value may be
// a container of its own (a map of sets).
//
// Allocator: a stateless class with static Malloc(unsigned size, int
// alignment) and Free(void*).
#include "core/cKeyOrder.h"
#include "core/cRedBlackTree.h"


#include <utility>

template <class Key, class Value>
struct cMapKeyValue
{
    explicit cMapKeyValue(const Key& k) : key(k), value() {}
    cMapKeyValue(const Key& k, const Value& v) : key(k), value(v) {}

    const Key key;
    Value value;
};

template <class Key, class Value, class Allocator>
class cMap
{
public:
    using cKeyValue = cMapKeyValue<Key, Value>;

private:
    struct cTraits
    {
        static const Key& KeyOf(const cKeyValue& kv) { return kv.key; }
        static bool Less(const Key& a, const Key& b) { return cKeyOrder<Key>::Less(a, b); }
    };
    using cTree = cRedBlackTree<cKeyValue, Allocator, Key, cTraits>;
    using cEntry = typename cTree::cEntry;

public:
    // A position in the map; invalid past the last entry. Removing other
    // entries leaves it good.
    using cIterator = typename cTree::template cIterator<cKeyValue>;

    cMap() = default;
    cMap(const cMap&) = delete;
    cMap& operator=(const cMap&) = delete;

    int GetCount() const { return m_tree.GetCount(); }
    bool IsEmpty() const { return m_tree.IsEmpty(); }

    // The new entry; invalid when the key is already there or the allocator
    // has no memory.
    cIterator Add(const Key& key, const Value& value) { return cIterator(m_tree.Emplace(key, key, value)); }
    // The key's entry, made with a default value when missing; invalid when
    // it has to be made and the allocator has no memory.
    cIterator FindOrAdd(const Key& key)
    {
        if (cEntry* e = m_tree.Find(key))
            return cIterator(e);
        return cIterator(m_tree.Emplace(key, key));
    }
    cIterator Find(const Key& key) const { return cIterator(m_tree.Find(key)); }
    // The entry of the lowest key, invalid when empty.
    cIterator First() const { return cIterator(m_tree.GetFirst()); }

    // False when the key is not there.
    bool Remove(const Key& key) { return m_tree.RemoveKey(key); }
    // Removes the entry at a valid position; the position after it.
    cIterator Remove(cIterator it) { return cIterator(m_tree.RemoveAndNext(it.GetEntry())); }
    void RemoveAll() { m_tree.RemoveAll(); }

    cIterator begin() const { return First(); }
    cIterator end() const { return cIterator(); }

private:
    cTree m_tree;
};
