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

#include <cstddef>
#include <iterator>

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
    class cIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = cKeyValue;
        using difference_type = std::ptrdiff_t;
        using pointer = cKeyValue*;
        using reference = cKeyValue&;

        cIterator() = default;
        bool IsValid() const { return m_pEntry != nullptr; }
        explicit operator bool() const { return IsValid(); }
        cKeyValue& operator*() const { return m_pEntry->GetValue(); }
        cKeyValue* operator->() const { return &m_pEntry->GetValue(); }
        cIterator& operator++()
        {
            m_pEntry = cTree::GetNext(m_pEntry);
            return *this;
        }
        bool operator==(const cIterator& o) const { return m_pEntry == o.m_pEntry; }
        bool operator!=(const cIterator& o) const { return m_pEntry != o.m_pEntry; }

    private:
        friend class cMap;
        explicit cIterator(cEntry* e) : m_pEntry(e) {}
        cEntry* m_pEntry = nullptr;
    };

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
    bool Remove(const Key& key)
    {
        cEntry* e = m_tree.Find(key);
        if (!e)
            return false;
        m_tree.Remove(e);
        return true;
    }
    // Removes the entry at a valid position; the position after it.
    cIterator Remove(cIterator it)
    {
        cEntry* next = cTree::GetNext(it.m_pEntry);
        m_tree.Remove(it.m_pEntry);
        return cIterator(next);
    }
    void RemoveAll() { m_tree.RemoveAll(); }

    cIterator begin() const { return First(); }
    cIterator end() const { return cIterator(); }

private:
    cTree m_tree;
};
