/*
 * Gives an allocator one contiguous range, from a platform heap or from the caller, and tells
 * which pointers lie in it. AllocPoolMemory sizes and takes the range, then calls the derived
 * Reset; FreePoolMemory checks and logs before letting it go. Changes of the range are mirrored
 * for MayHold, which pointer look-ups ask before taking the lock.
 */
#include "core/cMemAllocator.h"

#include "core/cPlatformMalloc.h"
#include "core/cPoison.h"
#include "core/cSaturate.h"

#include <atomic>

namespace
{
std::atomic<cMemAllocator::tFaultHandler> s_faultHandler{nullptr};
}

cMemAllocator::cMemAllocator(const char* name, unsigned flags, float sizeFactor)
    : m_flags(flags), m_name(name), m_sizeFactor(sizeFactor)
{
    OSInitMutex(&m_lock);
}

cMemAllocator::~cMemAllocator()
{
    if (m_start)
        cUnpoison(m_start, m_allocatedSize);
}

void cMemAllocator::SetFlagsOnOff(unsigned on, unsigned off)
{
    OSLockMutex(&m_lock);
    // A bit in both arguments ends up set, since on is applied last.
    m_flags = on | (m_flags & ~off);
    OSUnlockMutex(&m_lock);
}

bool cMemAllocator::HoldsActive(const void* p) const
{
    // Only a quick refusal; the range may change before the lock is held, so Contains decides.
    if (!MayHold(p))
        return false;
    cScopedLock lock(*this);
    return !(m_flags & kInactive) && Contains(p);
}

void cMemAllocator::MirrorRange()
{
    m_rangeStart = reinterpret_cast<uintptr_t>(m_start);
    m_rangeSize = m_start ? m_allocatedSize : 0;
}

bool cMemAllocator::FreeIfHeld(void* p)
{
    if (!MayHold(p))
        return false;
    cScopedLock lock(*this);
    if ((m_flags & kInactive) || !Contains(p))
        return false;
    Free(p); // takes the lock again, which its holder does without waiting
    return true;
}

bool cMemAllocator::HoldsAddress(uintptr_t address) const
{
    cScopedLock lock(*this);
    if (m_flags & (kInactive | kHoldsNothing))
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_start);
    // Measured against m_size, before scaling, while Contains uses m_allocatedSize. Subtracting
    // avoids an overflow of start plus size.
    return m_start && address >= start && address - start < m_size;
}

void cMemAllocator::ReleaseMemory()
{
    if (m_start)
    {
        cUnpoison(m_start, m_allocatedSize);
        if (!(m_flags & kSupplied))
            cPlatformFree(m_start, (m_flags & kKindMask) == kKindAux);
    }
    m_start = nullptr;
    MirrorRange();
}

unsigned cMemAllocator::GetRecordSize(const char*) const
{
    return 1;
}

bool cMemAllocator::AllocPoolMemory(unsigned size, void* memory)
{
    cScopedLock lock(*this);
    if (m_start)
    {
        CheckIfChanged();
        ReleaseMemory();
    }
    // A size of 1000 becomes 768; with a factor of 1.1 that is about 844, cut to 832 below.
    m_size = size & ~255u;
    if ((m_flags & kExactSize) || memory)
        m_allocatedSize = m_size; // given memory holds size bytes, no more
    else
        m_allocatedSize = cSaturate<unsigned>(static_cast<double>(m_size) * 1.0 * m_sizeFactor);
    m_allocatedSize &= ~31u;
    if (memory && m_allocatedSize < GetRecordSize(static_cast<char*>(memory)))
    {
        // Too small for the allocator's own records: none of it is taken.
        m_flags = m_flags & ~kSupplied;
        m_start = nullptr;
        m_size = 0;
        m_allocatedSize = 0;
    }
    else if (memory)
    {
        m_start = static_cast<char*>(memory);
        m_flags = m_flags | kSupplied;
    }
    else
    {
        // Memory taken from a heap goes back to it, whatever was given before.
        m_flags = m_flags & ~kSupplied;
        m_start = m_allocatedSize == 0
                      ? nullptr
                      : static_cast<char*>(cPlatformMalloc(m_allocatedSize, 16, (m_flags & kKindMask) == kKindAux));
    }
    MirrorRange();
    // Reset also runs when no memory was taken, so derived classes must accept a null m_start.
    Reset();
    return m_start != nullptr;
}

void cMemAllocator::FreePoolMemory()
{
    // The check and the log need the bookkeeping as the allocations left it, so they precede
    // Reset.
    CheckIfChanged();
    LogAllocations();
    Reset();
    cScopedLock lock(*this);
    ReleaseMemory();
    m_size = 0;
    m_allocatedSize = 0;
    Reset(); // no cursor or bin may still point into the memory just let go
}

void cMemAllocator::SetFaultHandler(tFaultHandler handler)
{
    s_faultHandler = handler;
}

bool cMemAllocator::CheckIfChanged() const
{
    const tFaultHandler handler = s_faultHandler;
    if (!handler)
        return true;
    cScopedLock lock(*this);
    if (!m_unchecked)
        return true;
    // Cleared before the check, so a fault is reported once and later calls answer true until the
    // bookkeeping changes again.
    m_unchecked = false;
    char fault[256];
    if (CheckHeap(fault, sizeof fault))
        return true;
    // Runs with the lock held when locking is on; fault is a local buffer, so the handler must
    // copy text it keeps.
    handler(m_name ? m_name : "", fault);
    return false;
}
