#pragma once
// Base of the allocators that manage the memory of one pool: one contiguous
// range taken from a platform heap or supplied by the caller.
#include "core/cRelaxed.h"
#include "sdk/os/OSMutex.h"

#include <cstddef>
#include <cstdint>

class cMemBlockAllocation;

class cMemAllocator
{
public:
    // Flag bits.
    static constexpr unsigned kKindMask = 0x7;   // memory kind; 4 takes the aux (MEM1) heap
    static constexpr unsigned kKindAux = 4;
    static constexpr unsigned kLocking = 0x8;    // every operation holds the lock
    static constexpr unsigned kSupplied = 0x10;  // memory given by the caller, never freed to a heap
    static constexpr unsigned kInactive = 0x20;  // ignored by pool look-ups from a pointer
    static constexpr unsigned kExactSize = 0x40; // no size factor
    static constexpr unsigned kHoldsNothing = 0x80; // address tests answer no

    cMemAllocator(const char* name, unsigned flags, float sizeFactor);
    cMemAllocator(const cMemAllocator&) = delete;
    cMemAllocator& operator=(const cMemAllocator&) = delete;
    // Does not give the memory back (the owning pool does), but lets the
    // sanitizer see all of it as usable again.
    virtual ~cMemAllocator();

    virtual void Reset() = 0;
    virtual void LogAllocations() const {}
    virtual unsigned GetUsedSize() const = 0;
    virtual void* Malloc(unsigned size, int alignment, const char* file, int line) = 0;
    virtual void Free(void* p) = 0;
    virtual cMemBlockAllocation* BeginBlock(cMemBlockAllocation*) { return nullptr; }
    virtual void EndBlock(cMemBlockAllocation*, cMemBlockAllocation*) {}
    virtual void StopBlock(bool) {}
    virtual float GetSizeScale() const = 0;
    // Walks the allocator's bookkeeping; false, with the first fault found
    // described in fault (capacity bytes), when it is broken.
    virtual bool CheckHeap(char* fault, size_t capacity) const = 0;

    // Takes memory for the allocator: the size rounded down to 256, scaled
    // (unless kExactSize) and rounded down to 32; the given memory, or a
    // 16-aligned block of the heap of the allocator's kind. Memory it held
    // before is let go first. Then Reset.
    //
    // Given memory is the caller's size bytes: whatever the flags, the
    // allocator never spans more of it than that (no size factor), and when
    // that is too small for the allocator's own records it takes none of it
    // (nothing is written there). Answers whether the allocator holds memory
    // now: false for a size too small, or when the heap cannot supply it.
    bool AllocPoolMemory(unsigned size, void* memory);
    void FreePoolMemory();

    char* GetStart() const { return m_start; }
    unsigned GetSize() const { return m_size; }
    unsigned GetAllocatedSize() const { return m_start ? m_allocatedSize : 0; }
    unsigned GetFlags() const { return m_flags; }
    const char* GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }
    // flags = on | (flags & ~off), changed under the lock, so that turning
    // locking off waits for an operation that holds it.
    void SetFlagsOnOff(unsigned on, unsigned off);
    bool Contains(const void* p) const
    {
        const char* c = static_cast<const char*>(p);
        return m_start && c >= m_start && c < m_start + m_allocatedSize;
    }
    // Contains, for an allocator not flagged inactive: what a pool look-up
    // from a pointer asks, in one hold of the lock.
    bool HoldsActive(const void* p) const;
    // Whether p may lie in the memory, read without the lock: the range is
    // mirrored whenever it changes, so that a look-up from a pointer passes
    // the pools that cannot hold it without taking their locks. (No memory
    // holds nothing.)
    bool MayHold(const void* p) const
    {
        return reinterpret_cast<uintptr_t>(p) - m_rangeStart.Load() < m_rangeSize.Load();
    }
    // Frees p when HoldsActive(p), in the same hold of the lock; false, with
    // nothing freed, otherwise.
    bool FreeIfHeld(void* p);
    // Whether an address lies in the allocator's range (start inclusive,
    // start plus size exclusive), read under the lock while allocation is
    // locked. No for an allocator flagged inactive or kHoldsNothing.
    bool HoldsAddress(uintptr_t address) const;

    // Heap checks of test and fuzz builds. Once a fault handler is installed,
    // an allocator checks itself before it lets its memory go, and
    // CheckIfChanged checks one that changed since its last check; every
    // fault found goes to the handler with the allocator's name.
    using tFaultHandler = void (*)(const char* allocator, const char* fault);
    static void SetFaultHandler(tFaultHandler handler);
    // False when a check found a fault. Without a handler nothing is checked.
    bool CheckIfChanged() const;

protected:
    // The fewest bytes of memory at start the allocator's own records need
    // (its bookkeeping inside the memory); memory that holds less is not
    // taken.
    virtual unsigned GetRecordSize(const char* start) const;

    // Scoped hold of the lock while the allocator is locking. The flag is read
    // once, so switching it on or off inside the scope stays balanced.
    class cScopedLock
    {
    public:
        explicit cScopedLock(const cMemAllocator& a) : m_a(a), m_held((a.m_flags.Load() & kLocking) != 0)
        {
            if (m_held)
                OSLockMutex(&a.m_lock);
        }
        ~cScopedLock()
        {
            if (m_held)
                OSUnlockMutex(&m_a.m_lock);
        }
        cScopedLock(const cScopedLock&) = delete;
        cScopedLock& operator=(const cScopedLock&) = delete;

    private:
        const cMemAllocator& m_a;
        bool m_held;
    };

    // Lets go of the memory held (to its heap unless it was supplied).
    void ReleaseMemory();

    unsigned m_size = 0;
    unsigned m_allocatedSize = 0;
    char* m_start = nullptr;
    cRelaxed<unsigned> m_flags;
    const char* m_name = nullptr;
    float m_sizeFactor = 1.0f;
    mutable OSMutex m_lock;
    // The bookkeeping changed since the last check (heap checks only).
    mutable bool m_unchecked = false;

private:
    void MirrorRange();

    cRelaxed<uintptr_t> m_rangeStart;
    cRelaxed<uintptr_t> m_rangeSize; // 0 without memory
};
