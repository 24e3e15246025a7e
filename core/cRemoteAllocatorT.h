#pragma once
// An allocator for memory it never touches (video memory for frame copies):
// all bookkeeping lives in the allocator object, in a fixed table of N block
// records that form a circular list of the managed range in address order.
//
// A handed-out block is identified by its record (cTag); the address to use is
// the record's start rounded up to the block's alignment. A record whose size
// is 0 is free for reuse.
#include "core/cStr.h"

#include <cstdint>
#include <cstring>

template <int N>
class cRemoteAllocatorT
{
public:
    static constexpr int kNameCapacity = 32;
    static constexpr unsigned kMaxBlockSize = 0x7FFFFFFFu;

    struct cTag
    {
        uintptr_t m_start = 0;      // first byte of the block
        uint32_t m_alignment = 0;   // alignment of the address handed out
        uint32_t m_sizeAndFree = 0; // size in bits 1-31, free flag in bit 0
        cTag* m_next = nullptr;
        cTag* m_prev = nullptr;

        unsigned GetSize() const { return m_sizeAndFree >> 1; }
        bool IsFree() const { return (m_sizeAndFree & 1) != 0; }
        void Set(unsigned size, bool free) { m_sizeAndFree = (size << 1) | (free ? 1u : 0u); }
        // Bytes between the block's start and the address handed out.
        unsigned GetPadding() const
        {
            return m_alignment > 1 ? static_cast<unsigned>(AlignUp(m_start, m_alignment) - m_start) : 0;
        }
    };

    cRemoteAllocatorT() { Clear(); }
    cRemoteAllocatorT(const cRemoteAllocatorT&) = delete;
    cRemoteAllocatorT& operator=(const cRemoteAllocatorT&) = delete;

    // Manages [base, base + size): every record cleared, nothing handed out,
    // one free block over the whole range (the size rounded up to the
    // alignment). False, with nothing managed, for a null base, a zero size, a
    // size beyond 31 bits or an alignment that is not a power of two.
    bool Init(const char* name, void* base, unsigned size, unsigned alignment = 32)
    {
        Clear();
        cStrCopy(m_name, name ? name : "", kNameCapacity);
        if (!base || size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0)
            return false;
        const uint64_t managed = (static_cast<uint64_t>(size) + alignment - 1) & ~static_cast<uint64_t>(alignment - 1);
        if (managed > kMaxBlockSize)
            return false;
        m_base = reinterpret_cast<uintptr_t>(base);
        m_size = static_cast<unsigned>(managed);
        m_alignment = alignment;
        m_flags = 1;
        cTag& all = m_tags[0];
        all.m_start = m_base;
        all.m_alignment = alignment;
        all.Set(m_size, true);
        all.m_next = all.m_prev = &all;
        m_head = &all;
        return true;
    }

    // A block of size bytes whose address is aligned to alignment (0: the
    // allocator's). Null when no free block is large enough, no record is free
    // for reuse, or the request is 0 or beyond 31 bits.
    cTag* Malloc(unsigned size, unsigned alignment = 0)
    {
        if (alignment == 0)
            alignment = m_alignment;
        if (!m_head || size == 0 || size > kMaxBlockSize || (alignment & (alignment - 1)) != 0)
            return nullptr;
        cTag* t = m_head;
        do
        {
            if (t->IsFree())
            {
                const uint64_t padding = AlignUp(t->m_start, alignment) - t->m_start;
                const uint64_t needed = padding + size;
                if (needed == t->GetSize())
                {
                    t->m_alignment = alignment;
                    t->Set(static_cast<unsigned>(needed), false);
                    m_used += size;
                    return t;
                }
                if (needed < t->GetSize())
                {
                    cTag* n = FindUnusedTag();
                    if (!n)
                        return nullptr;
                    n->m_start = t->m_start;
                    n->m_alignment = alignment;
                    n->Set(static_cast<unsigned>(needed), false);
                    n->m_next = t;
                    n->m_prev = t->m_prev;
                    t->m_prev->m_next = n;
                    t->m_prev = n;
                    if (t == m_head)
                        m_head = n;
                    t->m_start += needed;
                    t->Set(t->GetSize() - static_cast<unsigned>(needed), true);
                    m_used += size;
                    return n;
                }
            }
            t = t->m_next;
        } while (t != m_head);
        return nullptr;
    }

    // Gives a block back and merges it with free neighbours. Null, a record
    // of another allocator and a block already free are ignored.
    void Free(cTag* tag)
    {
        if (!tag || tag < m_tags || tag >= m_tags + N || tag->GetSize() == 0 || tag->IsFree())
            return;
        // What was handed out is the block less its alignment padding.
        m_used -= tag->GetSize() - tag->GetPadding();
        cTag* prev = tag->m_prev;
        if (prev != tag && prev->IsFree() && prev->m_start + prev->GetSize() == tag->m_start)
        {
            tag->m_start = prev->m_start;
            tag->Set(tag->GetSize() + prev->GetSize(), false);
            if (prev == m_head)
                m_head = tag;
            Unlink(prev);
        }
        cTag* next = tag->m_next;
        if (next != tag && next->IsFree() && tag->m_start + tag->GetSize() == next->m_start)
        {
            tag->Set(tag->GetSize() + next->GetSize(), false);
            Unlink(next);
        }
        tag->m_alignment = m_alignment;
        tag->Set(tag->GetSize(), true);
    }

    // The address a handed-out block is used at.
    void* GetAddress(const cTag* tag) const
    {
        return tag ? reinterpret_cast<void*>(AlignUp(tag->m_start, tag->m_alignment ? tag->m_alignment : 1)) : nullptr;
    }

    unsigned GetUsedSize() const { return m_used; }
    unsigned GetSize() const { return m_size; }
    unsigned GetAlignment() const { return m_alignment; }
    void* GetBase() const { return reinterpret_cast<void*>(m_base); }
    const char* GetName() const { return m_name; }
    const cTag* GetHead() const { return m_head; }
    // Blocks in the list (free and in use).
    int GetBlockCount() const
    {
        if (!m_head)
            return 0;
        int n = 0;
        const cTag* t = m_head;
        do
        {
            ++n;
            t = t->m_next;
        } while (t != m_head);
        return n;
    }

private:
    static uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

    void Clear()
    {
        for (cTag& t : m_tags)
            t = cTag();
        m_head = nullptr;
        m_used = 0;
        m_size = 0;
        m_base = 0;
        m_alignment = 32;
        m_flags = 0;
    }

    cTag* FindUnusedTag()
    {
        for (cTag& t : m_tags)
            if (t.GetSize() == 0)
                return &t;
        return nullptr;
    }

    static void Unlink(cTag* t)
    {
        t->m_prev->m_next = t->m_next;
        t->m_next->m_prev = t->m_prev;
        *t = cTag();
    }

    char m_name[kNameCapacity] = {};
    cTag m_tags[N];
    cTag* m_head = nullptr;
    unsigned m_used = 0;
    unsigned m_size = 0;
    uintptr_t m_base = 0;
    unsigned m_alignment = 32;
    uint8_t m_flags = 0;
};
