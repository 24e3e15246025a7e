// A heap allocator for the containers' allocator parameter that counts the
// blocks it has handed out and can be told to refuse every request. Each
// test file names its own tag, so that its counts are its own.
#pragma once

#include <cstddef>
#include <cstdlib>

template <class Tag>
struct FailingAllocator
{
    static inline int s_live = 0;
    static inline bool s_fail = false;
    static void* Malloc(unsigned size, int alignment)
    {
        if (s_fail)
            return nullptr;
        ++s_live;
        const size_t a = static_cast<size_t>(alignment < 16 ? 16 : alignment);
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }
    static void Free(void* p)
    {
        if (!p)
            return;
        --s_live;
        std::free(p);
    }
};
