/*
 * Hands out draw-command memory from two equal blocks taken from one fast allocator. Initialize
 * has to succeed first, since AllocateVertices refuses a list without a base. Allocations go
 * through s_pCurDisplayList, which Flip switches between the two lists, and Uninitialize returns
 * both lists to their empty state.
 */
#include "engine/platform/wii/eDisplayList.h"

#include "core/cEndian.h"
#include "engine/config/eConfigBase.h"

#include <cstring>

eDisplayList eDisplayList::s_displayList[2];
eDisplayList* eDisplayList::s_pCurDisplayList = &eDisplayList::s_displayList[0];
cStaticMemPool eDisplayList::s_pool("Dynamic Display List", 0, cMemAllocator::kExactSize);

bool eDisplayList::Initialize()
{
    Uninitialize();
    const eConfigBase* config = eConfigBase::s_pInstance;
    const int32_t budget = config ? config->m_nDisplayListSize : eConfigBase::kDefaultDisplayListSize;
    const uint64_t vertices = budget > 0 ? static_cast<uint64_t>(budget) : 0;
    const uint64_t reserve = (vertices * kVertexSize + 512) * 2 + 1024;
    // A budget of 100 vertices gives a block of 2943 rounded down to 2912 bytes and a reserve of
    // 6848, so two blocks fit with 1024 bytes over.
    const uint64_t block = (vertices * kVertexSize + 543) & ~uint64_t(31);
    if (reserve > 0xFFFFFFFFu)
        return false;
    cFastMemAllocator& allocator = s_pool.GetFastAllocator();
    allocator.AllocPoolMemory(static_cast<unsigned>(reserve), nullptr);
    for (eDisplayList& list : s_displayList)
    {
        list.m_pBase = static_cast<uint8_t*>(allocator.Malloc(static_cast<unsigned>(block), 32, __FILE__, __LINE__));
        if (!list.m_pBase)
        {
            // Also gives back the first block when only the second could not be had.
            Uninitialize();
            return false;
        }
        list.m_pCurrent = list.m_pBase;
        list.m_nSize = static_cast<uint32_t>(block);
    }
    s_pCurDisplayList = &s_displayList[0];
    return true;
}

void eDisplayList::Uninitialize()
{
    for (eDisplayList& list : s_displayList)
    {
        if (list.m_pBase)
            cMemPool::FreePtr(list.m_pBase);
        list = eDisplayList();
    }
    s_pool.GetFastAllocator().FreePoolMemory();
}

void eDisplayList::Flip()
{
    s_pCurDisplayList = s_pCurDisplayList == &s_displayList[0] ? &s_displayList[1] : &s_displayList[0];
    s_pCurDisplayList->m_pCurrent = s_pCurDisplayList->m_pBase;
}

uint8_t* eDisplayList::AllocateVertices(GXPrimitive primitive, GXVtxFmt format, int count, uint8_t** chunk)
{
    *chunk = nullptr;
    eDisplayList* list = s_pCurDisplayList;
    if (count < 0 || count > kMaxVertices || !list->m_pBase)
        return nullptr;
    const uint32_t size = GetChunkSize(count);
    const auto used = static_cast<uint32_t>(list->m_pCurrent - list->m_pBase);
    // An exact fit is refused too: an empty block of 2912 bytes takes a chunk of 2880 at most.
    if (size >= list->m_nSize - used)
        return nullptr;
    uint8_t* c = list->m_pCurrent;
    c[0] = 0;
    c[1] = static_cast<uint8_t>((primitive & 0xF8) | (format & 7));
    cStoreBE16(c + 2, static_cast<uint16_t>(count));
    uint8_t* vertices = c + 4;
    const uint32_t vertexBytes = static_cast<uint32_t>(count) * kVertexSize;
    // Three vertices take 4 + 72 = 76 bytes in a chunk of 96, so 20 bytes are cleared; the
    // graphics processor reads zero bytes as no-operations.
    std::memset(vertices + vertexBytes, 0, size - 4 - vertexBytes);
    list->m_pCurrent += size;
    *chunk = c;
    return vertices;
}
