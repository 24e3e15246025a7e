// The console half of a baked-lighting record: its colour block, kept in
// the video pool.
#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eStaticMeshVisData.h"

// Clone and PlatformRead rely on this to release whatever a half-filled block already holds.
eMeshInstanceColors::~eMeshInstanceColors()
{
    cMemPool::FreePtr(m_pRigid);
    cMemPool::FreePtr(m_pSkinned);
}

const uint8_t* eMeshInstanceColors::Find(const eMeshInstanceDataManager::tRef& lighting, bool skinned,
                                         uint32_t count)
{
    // A null at one step leaves the next one null, so the single test of colors covers a missing
    // manager, entry or block.
    const eMeshInstanceDataManager* manager = lighting.Get();
    const eMeshInstanceData* entry = manager ? manager->GetSubObject(lighting.GetSubHandle(), 0) : nullptr;
    const eMeshInstanceColors* colors = entry ? entry->GetColors() : nullptr;
    if (!colors)
        return nullptr;
    const uint8_t* data = skinned ? colors->m_pSkinned : colors->m_pRigid;
    const uint32_t n = skinned ? colors->m_nSkinned : colors->m_nRigid;
    // A shorter array would let the mesh's indices read past its end: 300 colours serve a count of
    // 300 but not 301.
    return data && n >= count ? data : nullptr;
}

const uint8_t* eMeshInstanceColors::GetFallback()
{
    alignas(32) static const uint8_t kImage[32] = {0x84, 0x10};
    return kImage;
}

eMeshInstanceColors* eMeshInstanceColors::Clone(cMemPool* pool) const
{
    eMeshInstanceColors* copy = pool ? new (pool) eMeshInstanceColors : new eMeshInstanceColors;
    if (!copy)
        return nullptr;
    copy->m_pRigid = eCopyGraphicsData(pool, m_pRigid, m_nRigid * 2);
    copy->m_nRigid = m_nRigid;
    copy->m_pSkinned = eCopyGraphicsData(pool, m_pSkinned, m_nSkinned * 2);
    copy->m_nSkinned = m_nSkinned;
    // An array the source lacks is no failure; only a source array whose copy came back null is,
    // and then the whole block is dropped.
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
    // A block that does not open still counts as a good read when its version is 0; the record
    // keeps the colours it had.
    if (!eOpenConsoleBlock(block))
        return block.GetVersion() == 0;
    uint8_t hasColors = 0;
    const bool flagRead = block.Read(hasColors);
    if (!flagRead || !hasColors)
    {
        // A record without colours is a success, an unreadable flag is not.
        block.Skip();
        return flagRead;
    }
    cMemPool* video = eGetVideoPool(pool);
    eMeshInstanceColors* colors = video ? new (video) eMeshInstanceColors : new eMeshInstanceColors;
    const bool ok = colors && eReadGraphicsArray(block, video, &colors->m_pRigid, &colors->m_nRigid) &&
                    eReadGraphicsArray(block, video, &colors->m_pSkinned, &colors->m_nSkinned);
    block.Skip();
    // Without a video pool the colours are read and not kept.
    if (ok && video)
    {
        // The old colours go only once both new arrays are read, so a failed read leaves the
        // record's colours as they were.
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
    // Self-assignment has to stop here: PlatformFree below would delete the very colours about to
    // be cloned.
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
    // The clone lives in the pool that holds the source's block; if it cannot be made, m_pColors
    // stays null.
    if (other.m_pColors)
        m_pColors = other.m_pColors->Clone(cMemPool::GetPoolFromPtr(other.m_pColors));
}
