#include "engine/nav/eNavMesh.h"

#include "core/cFactory.h"
#include "core/cHandle.h"
#include "core/cHostMargin.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"

#include <algorithm>

C_REFLECTED_TYPE(eNavMesh, "NavMesh", 0xC4, &eNavMesh::New, nullptr, nullptr, 0)

cDynamicMemPool eNavMesh::s_pool("NavMesh", 0, 0);
cLock eNavMesh::s_lock;
eNavMesh::eContainer* eNavMesh::s_dataWalkable = nullptr;
eNavMesh::eContainer* eNavMesh::s_dataCollider = nullptr;

namespace
{
// The stored bytes of an obstacle entry after its present flag: the type id
// and the GUID's two words.
constexpr unsigned kNavObstacleBytes = 12;
// A record's fields before its obstacle lists.
constexpr unsigned kNavRecordHeadV2 = eNavMesh::kRecordBytesV2 - 3 * 4;

// Moves past n bytes of the block; false when it holds fewer.
bool NavSkipBytes(cReadBlock& block, unsigned n)
{
    if (n > block.GetRemaining())
        return false;
    cFile& file = block.GetFile();
    file.SetCurrentPos(file.GetCurrentPos() + n);
    return true;
}

// A stored count that is not negative and names no more elements of at
// least elementBytes each than the block still holds.
bool NavReadCount(cReadBlock& block, unsigned elementBytes, int& count)
{
    return block.Read(count) && count >= 0 && block.CanHold(static_cast<uint64_t>(count), elementBytes);
}

// The first pass over a block's records: true when the triangle count and
// every obstacle count fit what the block holds and no record is cut off.
bool NavBlockFits(cReadBlock& block, unsigned version)
{
    int count = 0;
    if (!NavReadCount(block, version == 1 ? eNavMesh::kRecordBytesV1 : eNavMesh::kRecordBytesV2, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (version == 1)
        {
            if (!NavSkipBytes(block, eNavMesh::kRecordBytesV1))
                return false;
            continue;
        }
        if (!NavSkipBytes(block, kNavRecordHeadV2))
            return false;
        for (int list = 0; list < 3; ++list)
        {
            int entries = 0;
            if (!NavReadCount(block, 1, entries))
                return false;
            for (int j = 0; j < entries; ++j)
            {
                bool present = false;
                if (!block.Read(present) || (present && !NavSkipBytes(block, kNavObstacleBytes)))
                    return false;
            }
        }
    }
    return true;
}

// One edge's obstacle list: an entry names the live object of its stored
// type and GUID, or none. The handles' storage comes from the navigation
// pool, so it is sized under the lock.
bool NavReadObstacles(cReadBlock& block, eNavMesh::eContainer::tHandleVector& handles)
{
    int entries = 0;
    if (!block.Read(entries) || entries < 0)
        return false;
    bool kept = false;
    {
        cLockRef hold(eNavMesh::s_lock, true);
        kept = handles.SetSize(entries);
    }
    // Without room for the handles the entries are still read, and dropped.
    for (int j = 0; j < entries; ++j)
    {
        bool present = false;
        if (!block.Read(present))
            return false;
        if (!present)
            continue;
        unsigned typeId = 0;
        cGUID guid;
        if (!block.Read(typeId) || !block.Read(guid))
            return false;
        const cType* type = cType::GetTypeFromId(typeId);
        if (kept && type)
            *handles[j] = cHandle(cManager::Find(type, guid));
    }
    return true;
}
} // namespace

eNavMesh::~eNavMesh()
{
    RemoveAll();
}

void eNavMesh::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
}

uint8_t eNavMesh::GetId() const
{
    const cBase* factory = GetFirstOwner(cFactory::Type());
    if (!factory)
        return 0;
    return static_cast<uint8_t>((static_cast<const cFactory*>(factory)->GetCleanMark() >> 20) & 0xFF);
}

unsigned eNavMesh::GetPoolRequest(int32_t configured)
{
    const uint32_t recorded = configured > 0 ? static_cast<uint32_t>(configured) : 0;
    return std::max<uint32_t>(kMinPoolBytes, cHostPoolSize(recorded));
}

bool eNavMesh::Initialize()
{
    // A configuration object takes the instance's place while it lives, so
    // the defaults are made only when there is no configuration.
    const eConfigBase* config = eConfigBase::s_pInstance;
    const int32_t configured = config ? config->m_nNavMeshMemPoolSize : eConfigBase().m_nNavMeshMemPoolSize;
    s_pool.GetAllocator()->AllocPoolMemory(GetPoolRequest(configured), nullptr);
    if (!s_dataWalkable)
        s_dataWalkable = new (&s_pool) eContainer;
    if (!s_dataWalkable)
        return false;
    if (!s_dataCollider)
        s_dataCollider = new (&s_pool) eContainer;
    return s_dataCollider != nullptr;
}

void eNavMesh::Uninitialize()
{
    cLockRef hold(s_lock, true);
    // The elements are freed one by one before their memory goes: an edge's
    // obstacle set keeps its entries on the general heap.
    for (eContainer** data : {&s_dataWalkable, &s_dataCollider})
    {
        if (!*data)
            continue;
        (*data)->RemoveAll();
        delete *data;
        *data = nullptr;
    }
    s_pool.GetAllocator()->FreePoolMemory();
}

void eNavMesh::RemoveAll()
{
    const uint8_t id = GetId();
    cLockRef hold(s_lock, true);
    for (eContainer* data : {s_dataWalkable, s_dataCollider})
    {
        if (!data)
            continue;
        auto entry = data->trisById.Find(id);
        if (!entry.IsValid())
            continue;
        // The set stays as it is while its triangles go (in address order).
        for (eTri* tri : entry->value)
            data->RemoveTriEx(tri);
        data->trisById.Remove(entry);
    }
}

bool eNavMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kBlockVersion, true);
    const unsigned version = block.GetVersion();
    if (!block.IsVersionKnown(kBlockVersion) || !cBase::Read(file, pool) || !s_dataWalkable)
    {
        block.Skip();
        return false;
    }
    const unsigned start = file.GetCurrentPos();
    const bool fits = NavBlockFits(block, version);
    file.SetCurrentPos(start);
    if (!fits)
    {
        block.Skip();
        return false;
    }

    RemoveAll();
    const uint8_t id = GetId();
    int count = 0;
    block.Read(count);
    for (int i = 0; i < count; ++i)
    {
        // The obstacle lists take their memory from the navigation pool,
        // which other threads use under the lock.
        cLockRef hold(s_lock, true);
        float corners[9];
        bool constrained[3] = {};
        bool constrainedStatic[3] = {};
        float reserved[3];
        eContainer::tHandleVector obstacles[3];
        bool ok = block.Read(9, corners) && block.Read(3, constrained) &&
                  (version < 2 || block.Read(3, constrainedStatic)) && block.Read(3, reserved);
        for (int list = 0; ok && version >= 2 && list < 3; ++list)
            ok = NavReadObstacles(block, obstacles[list]);

        eTri* tri = ok ? s_dataWalkable->AddTri(mVec3(corners[0], corners[1], corners[2]),
                                                mVec3(corners[3], corners[4], corners[5]),
                                                mVec3(corners[6], corners[7], corners[8]), id, 0.0f, true)
                       : nullptr;
        for (int slot = 0; tri && slot < 3; ++slot)
        {
            eEdge* edge = tri->pEdges[slot];
            edge->SetConstrained(constrained[slot]);
            edge->SetConstrainedStatic(constrainedStatic[slot]);
            s_dataWalkable->AddDynamicObject(edge, obstacles[slot]);
        }
        for (eContainer::tHandleVector& list : obstacles)
            list.Clear();
        if (!ok)
            break; // the first pass rules this out
    }
    block.Skip();
    return true;
}
