// The console half of a baked-lighting record: its colour block, kept in
// the video pool.
#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideo.h"
#include "sdk/os/OSCache.h"

#include <cstring>

namespace
{
bool ReadColors(cReadBlock& block, cMemPool* video, uint8_t** data, uint32_t* count)
{
    int32_t n = 0;
    if (!block.Read(n) || n < 0 || !block.CanHold(static_cast<uint32_t>(n), 2))
        return false;
    *count = static_cast<uint32_t>(n);
    if (n == 0)
        return true;
    const uint32_t bytes = static_cast<uint32_t>(n) * 2;
    *data = eAllocGraphicsData(video, bytes);
    if (!*data || block.ReadBytes(*data, bytes) != bytes)
        return false;
    DCStoreRangeNoSync(*data, bytes);
    return true;
}

uint8_t* CopyColors(cMemPool* pool, const uint8_t* source, uint32_t count)
{
    if (!source)
        return nullptr;
    uint8_t* copy = eAllocGraphicsData(pool, count * 2);
    if (copy)
        std::memcpy(copy, source, count * 2);
    return copy;
}
} // namespace

eMeshInstanceColors::~eMeshInstanceColors()
{
    cMemPool::FreePtr(m_pRigid);
    cMemPool::FreePtr(m_pSkinned);
}

eMeshInstanceColors* eMeshInstanceColors::Clone(cMemPool* pool) const
{
    eMeshInstanceColors* copy = pool ? new (pool) eMeshInstanceColors : new eMeshInstanceColors;
    if (!copy)
        return nullptr;
    copy->m_pRigid = CopyColors(pool, m_pRigid, m_nRigid);
    copy->m_nRigid = m_nRigid;
    copy->m_pSkinned = CopyColors(pool, m_pSkinned, m_nSkinned);
    copy->m_nSkinned = m_nSkinned;
    if ((m_pRigid && !copy->m_pRigid) || (m_pSkinned && !copy->m_pSkinned))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool eMeshInstanceData::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
        return block.GetVersion() == 0;
    uint8_t hasColors = 0;
    const bool flagRead = block.Read(hasColors);
    if (!flagRead || !hasColors)
    {
        block.Skip();
        return flagRead;
    }
    void* videoPool = nullptr;
    cMemPool* video = pool && pool->GetValue(eVideo::GetVideoPoolId(), &videoPool)
                          ? static_cast<cMemPool*>(videoPool)
                          : nullptr;
    eMeshInstanceColors* colors = video ? new (video) eMeshInstanceColors : new eMeshInstanceColors;
    const bool ok = colors && ReadColors(block, video, &colors->m_pRigid, &colors->m_nRigid) &&
                    ReadColors(block, video, &colors->m_pSkinned, &colors->m_nSkinned);
    block.Skip();
    // Without a video pool the colours are read and not kept.
    if (ok && video)
    {
        PlatformFree();
        m_pColors = colors;
    }
    else
    {
        delete colors;
    }
    return ok;
}

void eMeshInstanceData::PlatformFree()
{
    delete m_pColors;
    m_pColors = nullptr;
}

void eMeshInstanceData::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eMeshInstanceData::Type()))
        return;
    const eMeshInstanceData& other = *static_cast<const eMeshInstanceData*>(source);
    m_instanceGuid = other.m_instanceGuid;
    m_nValueA = other.m_nValueA;
    m_nValueB = other.m_nValueB;
    m_nValueC = other.m_nValueC;
    m_nMeshId = other.m_nMeshId;
    m_reference = other.m_reference;
    m_bUsed = other.m_bUsed;
    m_nSubHandle = other.m_nSubHandle;
    // A copy of its own: sharing the record would free it twice.
    PlatformFree();
    if (other.m_pColors)
        m_pColors = other.m_pColors->Clone(cMemPool::GetPoolFromPtr(other.m_pColors));
}
