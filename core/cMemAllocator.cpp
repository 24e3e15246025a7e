#include "core/cMemAllocator.h"

#include "core/cPlatformMalloc.h"

cMemAllocator::cMemAllocator(const char* name, unsigned flags, float sizeFactor)
    : m_flags(flags), m_name(name), m_sizeFactor(sizeFactor)
{
    OSInitMutex(&m_lock);
}

void cMemAllocator::AllocPoolMemory(unsigned size, void* memory)
{
    cScopedLock lock(*this);
    m_size = size & ~255u;
    if (m_flags & kExactSize)
        m_allocatedSize = m_size;
    else
        m_allocatedSize = static_cast<unsigned>(static_cast<double>(m_size) * 1.0 * m_sizeFactor);
    m_allocatedSize &= ~31u;
    if (memory)
    {
        m_start = static_cast<char*>(memory);
        m_flags |= kSupplied;
    }
    else if (m_allocatedSize == 0)
    {
        m_start = nullptr;
    }
    else
    {
        m_start = static_cast<char*>(cPlatformMalloc(m_allocatedSize, 16, (m_flags & kKindMask) == kKindAux));
    }
    Reset();
}

void cMemAllocator::FreePoolMemory()
{
    LogAllocations();
    Reset();
    cScopedLock lock(*this);
    if (!(m_flags & kSupplied) && m_start)
        cPlatformFree(m_start, (m_flags & kKindMask) == kKindAux);
    m_start = nullptr;
    m_size = 0;
    m_allocatedSize = 0;
}
