#pragma once
// A balanced binary search tree (red-black) of values ordered by a key taken
// from each value. Every entry is one allocation that holds the value itself,
// then the parent link with the entry's colour in its low bit, then the two
// children. Entries never move while they exist: a removal relinks entries
// instead of copying values between them, so pointers into values stay
// good, and a value can hold links of its own (the records of the dynamic
// AABB tree are linked into node rings in place).
//
// Parameters:
//   T          the value, copied into its entry
//   Allocator  a stateless class with
//                static void* Malloc(unsigned size, int alignment)
//                static void Free(void* p)
//   Key        the key type
//   Traits     static const Key& KeyOf(const T&) and
//              static bool Less(const Key&, const Key&)
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

template <class T, class Allocator, class Key, class Traits>
class cRedBlackTree
{
public:
    class cEntry
    {
    public:
        T& GetValue() { return m_value; }
        const T& GetValue() const { return m_value; }
        cEntry* GetParent() const { return reinterpret_cast<cEntry*>(m_parent & ~uintptr_t(1)); }
        bool IsRed() const { return (m_parent & 1) != 0; }
        cEntry* GetLeft() const { return m_child[0]; }
        cEntry* GetRight() const { return m_child[1]; }

    private:
        friend class cRedBlackTree;
        template <class... Args>
        explicit cEntry(std::in_place_t, Args&&... args) : m_value(std::forward<Args>(args)...)
        {
        }

        void SetParent(cEntry* p) { m_parent = reinterpret_cast<uintptr_t>(p) | (m_parent & 1); }
        void SetRed(bool red) { m_parent = (m_parent & ~uintptr_t(1)) | (red ? 1 : 0); }
        // The side (0 left, 1 right) on which child hangs.
        int SideOf(const cEntry* child) const { return m_child[1] == child ? 1 : 0; }

        T m_value;
        uintptr_t m_parent = 0;            // parent address | 1 when red
        cEntry* m_child[2] = {nullptr, nullptr}; // left, right
    };

    // A position in key order that yields Value& for an entry (its value, or
    // a const view of it); invalid past the last entry. Removing other
    // entries leaves it good.
    template <class Value>
    class cIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        cIterator() = default;
        explicit cIterator(cEntry* e) : m_pEntry(e) {}
        bool IsValid() const { return m_pEntry != nullptr; }
        explicit operator bool() const { return IsValid(); }
        reference operator*() const { return m_pEntry->GetValue(); }
        pointer operator->() const { return &m_pEntry->GetValue(); }
        cIterator& operator++()
        {
            m_pEntry = cRedBlackTree::GetNext(m_pEntry);
            return *this;
        }
        bool operator==(const cIterator& o) const { return m_pEntry == o.m_pEntry; }
        bool operator!=(const cIterator& o) const { return m_pEntry != o.m_pEntry; }
        cEntry* GetEntry() const { return m_pEntry; }

    private:
        cEntry* m_pEntry = nullptr;
    };

    cRedBlackTree() = default;
    ~cRedBlackTree() { RemoveAll(); }
    cRedBlackTree(const cRedBlackTree&) = delete;
    cRedBlackTree& operator=(const cRedBlackTree&) = delete;

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    cEntry* GetRoot() const { return m_root; }

    // The entry whose key equals key; null when none.
    cEntry* Find(const Key& key) const
    {
        cEntry* e = m_root;
        while (e)
        {
            const Key& k = Traits::KeyOf(e->m_value);
            if (Traits::Less(key, k))
                e = e->m_child[0];
            else if (Traits::Less(k, key))
                e = e->m_child[1];
            else
                return e;
        }
        return nullptr;
    }

    // A new entry holding a copy of value; null when an entry with an equal
    // key exists or the allocator has no memory.
    cEntry* Add(const T& value) { return Emplace(Traits::KeyOf(value), value); }

    // A new entry whose value is made in place from args; key must be the
    // key that value will have. Null when an entry with an equal key exists
    // or the allocator has no memory (no value is made then).
    template <class... Args>
    cEntry* Emplace(const Key& key, Args&&... args)
    {
        cEntry* parent = nullptr;
        cEntry** link = &m_root;
        while (*link)
        {
            parent = *link;
            const Key& k = Traits::KeyOf(parent->m_value);
            if (Traits::Less(key, k))
                link = &parent->m_child[0];
            else if (Traits::Less(k, key))
                link = &parent->m_child[1];
            else
                return nullptr;
        }
        void* memory = Allocator::Malloc(sizeof(cEntry), alignof(cEntry));
        if (!memory)
            return nullptr;
        cEntry* e = new (memory) cEntry(std::in_place, std::forward<Args>(args)...);
        e->SetParent(parent);
        e->SetRed(true);
        *link = e;
        ++m_count;
        FixAfterInsert(e);
        return e;
    }

    // Unlinks the entry (which must belong to this tree) and frees it.
    void Remove(cEntry* z)
    {
        Unlink(z);
        z->~cEntry();
        Allocator::Free(z);
        --m_count;
    }

    // Removes the entry whose key equals key; false when there is none.
    bool RemoveKey(const Key& key)
    {
        cEntry* e = Find(key);
        if (!e)
            return false;
        Remove(e);
        return true;
    }
    // Removes the entry and answers the one after it in key order.
    cEntry* RemoveAndNext(cEntry* e)
    {
        cEntry* next = GetNext(e);
        Remove(e);
        return next;
    }

    // Frees every entry, children before their parent.
    void RemoveAll()
    {
        cEntry* e = m_root;
        while (e)
        {
            if (e->m_child[0] || e->m_child[1])
            {
                e = e->m_child[0] ? e->m_child[0] : e->m_child[1];
                continue;
            }
            cEntry* parent = e->GetParent();
            if (parent)
                parent->m_child[parent->SideOf(e)] = nullptr;
            e->~cEntry();
            Allocator::Free(e);
            e = parent;
        }
        m_root = nullptr;
        m_count = 0;
    }

    // In key order: the leftmost entry, and the entry after e (null after the
    // last).
    cEntry* GetFirst() const
    {
        cEntry* e = m_root;
        while (e && e->m_child[0])
            e = e->m_child[0];
        return e;
    }
    static cEntry* GetNext(const cEntry* e)
    {
        if (e->m_child[1])
        {
            cEntry* n = e->m_child[1];
            while (n->m_child[0])
                n = n->m_child[0];
            return n;
        }
        cEntry* p = e->GetParent();
        while (p && e == p->m_child[1])
        {
            e = p;
            p = p->GetParent();
        }
        return p;
    }

private:
    static bool IsRed(const cEntry* e) { return e && e->IsRed(); }

    void Replace(cEntry* parent, cEntry* old, cEntry* with)
    {
        if (!parent)
            m_root = with;
        else
            parent->m_child[parent->SideOf(old)] = with;
    }

    // Turns x down toward side dir (0: left): its other child takes its place.
    void Rotate(cEntry* x, int dir)
    {
        cEntry* y = x->m_child[1 - dir];
        x->m_child[1 - dir] = y->m_child[dir];
        if (y->m_child[dir])
            y->m_child[dir]->SetParent(x);
        cEntry* p = x->GetParent();
        y->SetParent(p);
        Replace(p, x, y);
        y->m_child[dir] = x;
        x->SetParent(y);
    }

    void FixAfterInsert(cEntry* z)
    {
        while (IsRed(z->GetParent()))
        {
            cEntry* p = z->GetParent();
            cEntry* g = p->GetParent(); // a red entry is never the root
            const int side = g->SideOf(p);
            cEntry* u = g->m_child[1 - side];
            if (IsRed(u))
            {
                p->SetRed(false);
                u->SetRed(false);
                g->SetRed(true);
                z = g;
                continue;
            }
            if (z == p->m_child[1 - side])
            {
                z = p;
                Rotate(z, side);
                p = z->GetParent();
            }
            p->SetRed(false);
            g->SetRed(true);
            Rotate(g, 1 - side);
        }
        m_root->SetRed(false);
    }

    // Takes z out of the tree and restores the balance. When z has two
    // children its successor takes z's place (position and colour) by
    // relinking, so no value moves.
    void Unlink(cEntry* z)
    {
        cEntry* x;       // the entry that moves into the removed position (may be null)
        cEntry* xParent; // its parent after the move
        bool removedRed;
        if (!z->m_child[0] || !z->m_child[1])
        {
            x = z->m_child[0] ? z->m_child[0] : z->m_child[1];
            xParent = z->GetParent();
            removedRed = z->IsRed();
            if (x)
                x->SetParent(xParent);
            Replace(xParent, z, x);
        }
        else
        {
            cEntry* y = z->m_child[1];
            while (y->m_child[0])
                y = y->m_child[0];
            removedRed = y->IsRed();
            x = y->m_child[1];
            if (y->GetParent() == z)
            {
                xParent = y;
            }
            else
            {
                xParent = y->GetParent();
                xParent->m_child[0] = x;
                if (x)
                    x->SetParent(xParent);
                y->m_child[1] = z->m_child[1];
                y->m_child[1]->SetParent(y);
            }
            cEntry* zp = z->GetParent();
            Replace(zp, z, y);
            y->SetParent(zp);
            y->m_child[0] = z->m_child[0];
            y->m_child[0]->SetParent(y);
            y->SetRed(z->IsRed());
        }
        z->m_child[0] = z->m_child[1] = nullptr;
        z->m_parent = 0;
        if (!removedRed)
            FixAfterRemove(x, xParent);
    }

    void FixAfterRemove(cEntry* x, cEntry* parent)
    {
        while (x != m_root && !IsRed(x))
        {
            // x may be null, so its side comes from the parent's other child.
            const int side = parent->m_child[0] == x ? 0 : 1;
            cEntry* w = parent->m_child[1 - side];
            if (IsRed(w))
            {
                w->SetRed(false);
                parent->SetRed(true);
                Rotate(parent, side);
                w = parent->m_child[1 - side];
            }
            if (!IsRed(w->m_child[0]) && !IsRed(w->m_child[1]))
            {
                w->SetRed(true);
                x = parent;
                parent = x->GetParent();
                continue;
            }
            if (!IsRed(w->m_child[1 - side]))
            {
                w->m_child[side]->SetRed(false);
                w->SetRed(true);
                Rotate(w, 1 - side);
                w = parent->m_child[1 - side];
            }
            w->SetRed(parent->IsRed());
            parent->SetRed(false);
            w->m_child[1 - side]->SetRed(false);
            Rotate(parent, side);
            x = m_root;
        }
        if (x)
            x->SetRed(false);
    }

    cEntry* m_root = nullptr;
    int m_count = 0;
};
