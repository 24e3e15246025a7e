/*
 * Serves requests by moving one cursor through a single memory range, under the allocator's lock.
 * Malloc pushes the cursor forward, and Reset returns it to the start, which ends the life of
 * every earlier allocation at once. The used size therefore includes alignment padding.
 */
#include "core/cFastMemAllocator.h"

#include "core/cPoison.h"

#include <cstdio>

cFastMemAllocator::cFastMemAllocator(const char* name, unsigned size, unsigned flags, void* memory)
    : cMemAllocator(name, flags, 1.0f)
{
    if (size != 0)
        AllocPoolMemory(size, memory);
}

void cFastMemAllocator::Reset()
{
    cScopedLock lock(*this);
    m_cursor = m_start;
    m_flags = m_flags & ~kInactive;
    m_unchecked = true;
    if (m_start)
        cPoison(m_start, m_allocatedSize);
}

unsigned cFastMemAllocator::GetUsedSize() const
{
    cScopedLock lock(*this);
    return static_cast<unsigned>(m_cursor - m_start);
}

void* cFastMemAllocator::Malloc(unsigned size, int alignment, const char*, int)
{
    if (size == 0)
        return nullptr;
    const uintptr_t align = alignment <= 8 ? 8 : static_cast<uintptr_t>(alignment);
    cScopedLock lock(*this);
    if (!m_start)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_start);
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_cursor);
    // Masking needs a power-of-two alignment. The end is rounded too: from a 16-aligned base,
    // cursor offset 8, size 20 and alignment 16 give result 16 and new cursor 48.
    const uintptr_t result = (cursor + align - 1) & ~(align - 1);
    const uintptr_t end = (result + size + align - 1) & ~(align - 1);
    // The first two tests catch address wraparound.
    if (result < cursor || end < result || end > base + m_allocatedSize)
        return nullptr;
    m_cursor = m_start + (end - base);
    m_unchecked = true;
    char* p = m_start + (result - base);
    // Only the requested bytes are unpoisoned, so padding keeps its poison.
    cUnpoison(p, size);
    return p;
}

bool cFastMemAllocator::CheckHeap(char* fault, size_t capacity) const
{
    cScopedLock lock(*this);
    const bool sound = m_start ? m_cursor >= m_start && m_cursor <= m_start + m_allocatedSize : m_cursor == nullptr;
    if (!sound && capacity)
        std::snprintf(fault, capacity, "the cursor lies outside the memory");
    return sound;
}
