#pragma once
// Memory that no one may touch while it is unused (free heap pieces, the
// rest of a bump allocator, the uncarved part of a block's reserve) is marked
// for AddressSanitizer, so that a read or write of it is reported like one of
// freed host memory. Builds without the sanitizer compile these to nothing.
//
// The sanitizer tracks memory in 8-byte granules: callers poison and unpoison
// ranges that start on 8-byte boundaries.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define C_POISON_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define C_POISON_MEMORY 1
#endif
#endif

#if defined(C_POISON_MEMORY)
#include <sanitizer/asan_interface.h>

constexpr bool cPoisonsMemory = true;

inline void cPoison(const void* p, size_t n)
{
    __asan_poison_memory_region(p, n);
}
inline void cUnpoison(const void* p, size_t n)
{
    __asan_unpoison_memory_region(p, n);
}
// True when the byte at p is marked unused.
inline bool cIsPoisoned(const void* p)
{
    return __asan_address_is_poisoned(p) != 0;
}
#else
constexpr bool cPoisonsMemory = false;

inline void cPoison(const void*, size_t) {}
inline void cUnpoison(const void*, size_t) {}
inline bool cIsPoisoned(const void*)
{
    return false;
}
#endif
