/*
 * Lays out and releases array blocks: Allocate records in the count word how far the elements lie
 * from the block's start, and Free reads that back to recover the start.
 */
#include "core/cArrayStorage.h"

#include "core/cMemPool.h"
#include "core/cPlatformMalloc.h"

namespace cArrayStorage
{

void* Allocate(const void* container, size_t count, size_t elementSize, size_t elementAlign, int line)
{
    if (count == 0 || count > kCountMask || elementAlign > 16)
        return nullptr;
    const size_t align = elementAlign < 4 ? 4 : elementAlign;
    // The count word sits directly before the first element; in front of it,
    // 0 to 3 words bring the first element to its alignment.
    const size_t head = align;
    // Dividing keeps the check itself from overflowing; the total must fit the pool's unsigned
    // size.
    if (elementSize && count > (0xFFFFFFFFu - head) / elementSize)
        return nullptr;
    const size_t bytes = count * elementSize + head;

    cMemPool* pool = cMemPool::GetPoolFromPtr(container);
    void* block = pool ? pool->GetAllocator()->Malloc(static_cast<unsigned>(bytes), static_cast<int>(align), "cArray", line)
                       : cPlatformMalloc(bytes, static_cast<int>(align), false);
    if (!block)
        return nullptr;
    uint8_t* data = static_cast<uint8_t*>(block) + head;
    // Alignment 16 gives a head of 16 and 3 pad words, the most two bits hold; Free then steps
    // back 4 + 12 bytes.
    const uint32_t padWords = static_cast<uint32_t>((head - 4) / 4);
    reinterpret_cast<uint32_t*>(data)[-1] = static_cast<uint32_t>(count) | (padWords << 30);
    return data;
}

void Free(void* data)
{
    if (!data)
        return;
    const uint32_t padWords = CountWord(data) >> 30;
    cMemPool::FreePtr(static_cast<uint8_t*>(data) - 4 - 4 * padWords);
}

} // namespace cArrayStorage
