/*
 * Hands out aligned room from a fixed arena by moving a used count forward.
 */
#include "network/nwMsgBuffer.h"

#include <cstddef>

void* nwMsgBuffer::Malloc(unsigned long size, int align)
{
    if (align < 4)
        align = 4;
    if ((align & (align - 1)) != 0)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_data);
    // Rounds up the address, not the offset: with m_data at 0x1000, 5 bytes used and align 8,
    // offset becomes 8.
    const uintptr_t at = (start + static_cast<uintptr_t>(m_nUsed) + static_cast<uintptr_t>(align - 1))
                         & ~static_cast<uintptr_t>(align - 1);
    const uintptr_t offset = at - start;
    if (offset > kSize || size > kSize - offset)
        return nullptr;
    m_nUsed = static_cast<int32_t>(offset + size);
    return m_data + offset;
}
