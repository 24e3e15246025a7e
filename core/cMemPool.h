#pragma once
// Named memory pools. Every pool owns one allocator over one range of memory;
// all pools are linked in one ring, so the pool that holds any pointer can be
// found from the pointer alone (GetPoolFromPtr), which is how objects are
// freed. A pool can carry up to 8 pointers keyed by GUID (its companion
// pools).
//
// Objects are created with new (pool) T(...) and freed through the pool that
// holds them: reflected objects by delete (cBase routes it here), other
// memory by cMemPool::FreePtr.
#include "core/cDynamicMemAllocator.h"
#include "core/cFastMemAllocator.h"
#include "core/cGUID.h"
#include "sdk/os/OSMutex.h"

#include <cstddef>
#include <cstdint>
#include <new>

class cFactory;

class cMemPool
{
public:
    static constexpr int kMaxValues = 8;
    static constexpr int kNameCapacity = 32;
    // The Global pool's size as measured on the console.
    static constexpr unsigned kGlobalPoolSize = 0x4000;

    cMemPool(cMemAllocator* allocator, const char* name);
    virtual ~cMemPool();
    cMemPool(const cMemPool&) = delete;
    cMemPool& operator=(const cMemPool&) = delete;

    cMemAllocator* GetAllocator() const { return m_allocator; }
    cFactory* GetFactory() const { return m_factory; }
    void SetFactory(cFactory* factory) { m_factory = factory; }
    const char* GetName() const { return m_name; }
    uint32_t GetNameCRC() const { return m_nameCRC; }
    // Copies at most 31 characters and recomputes the name's CRC.
    void SetName(const char* name);

    // Stores a value under a key (replacing the old value of the key). False,
    // with nothing stored, when all 8 slots hold other keys.
    bool SetValue(const cGUID& key, void* value);
    bool GetValue(const cGUID& key, void** out) const;

    // The first pool in creation order whose active allocator holds p; null
    // when none does.
    static cMemPool* GetPoolFromPtr(const void* p);
    // Frees p through the pool that holds it; memory that no pool holds goes
    // back to the main platform heap. Null is ignored.
    static void FreePtr(void* p);
    static void OnFactoryDeleted(const cFactory* factory);
    // Heap checks of test and fuzz builds: checks every pool whose allocator
    // changed since its last check (cMemAllocator::CheckIfChanged); false
    // when one is broken.
    static bool CheckPools();
    // Creates the "Global" pool on the first call (a bump allocator over the
    // main heap of kGlobalPoolSize bytes with the host margin,
    // core/cHostMargin.h); every call returns it. It holds the game's
    // configuration and globals.
    static cMemPool* AllocGlobalPool();
    static OSMutex& GetPoolsListLock();

    cMemPool* GetNext() const { return m_next; }

    static cMemPool* s_pPoolList;
    static cMemPool* s_pGlobalPool;

protected:
    // For pools that embed their allocator: the pool joins the ring (Link)
    // once the allocator is built.
    explicit cMemPool(const char* name);
    void Link(cMemAllocator* allocator);
    // Unlinks the pool and releases its allocator's memory (once).
    void Release();

    uint32_t m_nameCRC = 0;
    char m_name[kNameCapacity] = {};
    cMemAllocator* m_allocator = nullptr;
    cFactory* m_factory = nullptr;
    cMemPool* m_next = nullptr;
    cMemPool* m_prev = nullptr;
    cGUID m_valueKeys[kMaxValues];
    void* m_values[kMaxValues] = {};
    int m_valueCount = 0;
};

// A pool with an embedded bump allocator.
class cStaticMemPool : public cMemPool
{
public:
    cStaticMemPool();
    cStaticMemPool(const char* name, unsigned size, unsigned flags);
    ~cStaticMemPool() override;
    cFastMemAllocator& GetFastAllocator() { return m_fast; }

private:
    cFastMemAllocator m_fast;
};

// A pool with an embedded heap allocator.
class cDynamicMemPool : public cMemPool
{
public:
    cDynamicMemPool(const char* name, unsigned size, unsigned flags);
    ~cDynamicMemPool() override;
    cDynamicMemAllocator& GetDynamicAllocator() { return m_dynamic; }

private:
    cDynamicMemAllocator m_dynamic;
};

// Allocation in a pool: 8-byte alignment, or the type's own when larger. Null
// when the pool is exhausted (constructors are then not run). The build
// declares 8 as the default new alignment, so new (pool) T passes T's own
// alignment whenever it is larger.
void* operator new(std::size_t size, cMemPool* pool) noexcept;
void* operator new(std::size_t size, std::align_val_t align, cMemPool* pool) noexcept;
void operator delete(void* p, cMemPool* pool) noexcept;
void operator delete(void* p, std::align_val_t align, cMemPool* pool) noexcept;

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= 8, "new (pool) T must pass alignments above 8 to the pool");

// new (memory) T for a type aligned above 8: the memory is the caller's, as
// with the standard placement form (which takes no alignment, so the pool's
// aligned form would otherwise be the only one offered).
inline void* operator new(std::size_t, std::align_val_t, void* memory) noexcept
{
    return memory;
}
inline void operator delete(void*, std::align_val_t, void*) noexcept {}

// new (pool) T(args...): T's own alignment, whatever it is.
template <class T, class... Args>
T* cPoolNew(cMemPool* pool, Args&&... args)
{
    return new (pool) T(static_cast<Args&&>(args)...);
}
