#pragma once
// The storage block shared by the owning arrays: optional alignment words,
// the count word, then the elements. The count word holds the element count
// in bits 0-29 and the number of alignment words in front of it in bits 30-31,
// so the block's start is found from the element pointer alone.
//
// Blocks come from the pool that holds the container object (found from the
// container's own address), or from the main heap for a container that lies
// in no pool; each block goes back to whoever holds it.
#include <cstddef>
#include <cstdint>

namespace cArrayStorage
{

constexpr uint32_t kCountMask = 0x3FFFFFFF;

// Allocates a block for count elements of elementSize bytes whose first
// element is aligned to elementAlign (at most 16); answers the first element,
// or null when count is 0, too large, or the memory is exhausted.
void* Allocate(const void* container, size_t count, size_t elementSize, size_t elementAlign, int line);
// Frees the block whose first element is data (null is ignored).
void Free(void* data);

inline uint32_t CountWord(const void* data)
{
    return static_cast<const uint32_t*>(data)[-1];
}

inline int Count(const void* data)
{
    return data ? static_cast<int>(CountWord(data) & kCountMask) : 0;
}

} // namespace cArrayStorage
