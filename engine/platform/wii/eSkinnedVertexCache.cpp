/*
 * Hands out vertex ranges from double-buffered memory by moving one counter forward. Initialize
 * sets the capacity, Allocate takes ranges from the current buffer, and Flip swaps buffers and
 * starts again at 0, so earlier ranges are not to be used for new frames.
 */
#include "engine/platform/wii/eSkinnedVertexCache.h"

#include "engine/config/eConfigBase.h"

#include <algorithm>

int32_t eSkinnedVertexCache::s_nAllocatedVerts = 0;
uint8_t* eSkinnedVertexCache::s_pPosCache[2] = {};
uint8_t* eSkinnedVertexCache::s_pNormCache[2] = {};
int32_t eSkinnedVertexCache::s_nCurBuffer = 0;
int32_t eSkinnedVertexCache::s_nNext = 0;
cStaticMemPool eSkinnedVertexCache::s_pool("Skinned Vertex Cache", 0, cMemAllocator::kExactSize);

bool eSkinnedVertexCache::Initialize()
{
    Uninitialize();
    const eConfigBase* config = eConfigBase::s_pInstance;
    const int32_t configured = config ? config->m_nSkinnedVertexCacheSize : kDefaultVerts;
    // The first vertex of a range is stamped in 16 bits.
    const int32_t n = std::clamp<int32_t>(configured, 0, kMaxVerts);
    // A capacity of zero is a success without buffers; Allocate then grants only empty ranges.
    if (n == 0)
        return true;
    cFastMemAllocator& allocator = s_pool.GetFastAllocator();
    // The default 18432 vertices need 18 * 18432 + 1024 = 332800 bytes.
    if (!allocator.AllocPoolMemory(GetPoolSize(n), nullptr))
        return false;
    for (int i = 0; i < 2; ++i)
    {
        s_pPosCache[i] = static_cast<uint8_t*>(allocator.Malloc(kPosSize * n, 32, __FILE__, __LINE__));
        s_pNormCache[i] = static_cast<uint8_t*>(allocator.Malloc(kNormSize * n, 32, __FILE__, __LINE__));
        if (!s_pPosCache[i] || !s_pNormCache[i])
        {
            Uninitialize();
            return false;
        }
    }
    // Set last, so a failed setup leaves no capacity.
    s_nAllocatedVerts = n;
    return true;
}

void eSkinnedVertexCache::Uninitialize()
{
    for (int i = 0; i < 2; ++i)
    {
        cMemPool::FreePtr(s_pPosCache[i]);
        cMemPool::FreePtr(s_pNormCache[i]);
        s_pPosCache[i] = nullptr;
        s_pNormCache[i] = nullptr;
    }
    // The buffers lie in this memory, so they are freed first.
    s_pool.GetFastAllocator().FreePoolMemory();
    s_nAllocatedVerts = 0;
    s_nCurBuffer = 0;
    s_nNext = 0;
}

void eSkinnedVertexCache::Flip()
{
    s_nNext = 0;
    s_nCurBuffer = 1 - s_nCurBuffer;
}

bool eSkinnedVertexCache::Allocate(int32_t count, int32_t* first)
{
    // Subtracting avoids overflow in s_nNext + count. With 100 vertices and 90 taken, 10 fit and
    // 11 are refused.
    if (count < 0 || count > s_nAllocatedVerts - s_nNext)
        return false;
    *first = s_nNext;
    s_nNext += count;
    return true;
}
