/*
 * Keeps the lighting records of a region's placed meshes, together with an attached object and the
 * group of placed lights. Records are read from the file or added one by one, and are found by
 * instance id and mesh id. Callers hold a handle made of a slot index and a check number, which
 * GetSubObject compares with the record before giving it out. Claim marks a record as used and
 * CleanUnused empties the slots of the rest, so claims must come before the cleaning.
 */
#include "engine/geom/eMeshInstanceDataManager.h"

#include "core/cMemPool.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/material/eIBLProbeTree.h"

C_REFLECTED_TYPE(eMeshInstanceData, "Mesh Instance Data", 0x2F6, &eMeshInstanceData::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(eMeshInstanceDataManager, "Lighting", 0x2F5, &eMeshInstanceDataManager::New, "InstanceData",
                 "light", 1)
C_REFLECTED_TYPE(eMeshInstanceDataManagerGroup, nullptr, 0x2F7, &eMeshInstanceDataManagerGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMeshInstanceDataManager::Type()))

namespace
{
// Index in the low 16 bits; a random 15-bit check number with its lowest
// bit forced on in the high 16, so bit 16 is always set.
uint32_t MakeSubHandle(int index)
{
    // Index 5 with random bits 0x1234 gives check 0x1235 and handle 0x12350005. The forced bit
    // keeps a handle from being 0, the value for no record. The index is not masked, so it must
    // fit in 16 bits.
    const uint32_t check = (cIRand() & 0x7FFFu) | 1u;
    return static_cast<uint32_t>(index) | (check << 16);
}

// The one group a lighting object makes: its placed lights. Their group
// type is flagged 0x20, so no filter of CreateGroups admits it.
int LightGroupType(const cType** list)
{
    list[0] = eLightInstanceGroup::Type();
    return 1;
}

// Makes factory the factory of pool while it lives, so that the objects of
// the stored groups read with pool go into factory's own groups.
class cPoolFactoryScope
{
public:
    cPoolFactoryScope(cMemPool* pool, cFactory* factory) : m_pool(pool), m_saved(pool ? pool->GetFactory() : nullptr)
    {
        if (m_pool)
            m_pool->SetFactory(factory);
    }
    // Runs on each way out of the scope, so a failed group read also gives the pool its former
    // factory back.
    ~cPoolFactoryScope()
    {
        if (m_pool)
            m_pool->SetFactory(m_saved);
    }
    cPoolFactoryScope(const cPoolFactoryScope&) = delete;
    cPoolFactoryScope& operator=(const cPoolFactoryScope&) = delete;

private:
    cMemPool* m_pool;
    cFactory* m_saved;
};
} // namespace

// --- Records --------------------------------------------------------------------

eMeshInstanceData::~eMeshInstanceData() { PlatformFree(); }

bool eMeshInstanceData::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion))
    {
        block.Skip();
        return false;
    }
    const uint32_t version = block.GetVersion();
    bool ok = block.Read(m_instanceGuid);
    if (ok && version >= 2)
        ok = block.Read(m_nMeshId);
    if (ok && version >= 3)
        ok = block.Read(m_nValueA) && block.Read(m_nValueB);
    // The stored order is not the order of versions: value C, new in version 5, comes before the
    // reference that version 4 brought in.
    if (ok && version >= 5)
        ok = block.Read(m_nValueC);
    if (ok && version >= 4)
    {
        m_reference = cHandle();
        ok = m_reference.Read(block, pool);
    }
    if (ok)
    {
        // Platform data from an earlier read is released only once the common fields have been
        // read, and before new data takes its place.
        PlatformFree();
        ok = PlatformRead(file, pool);
    }
    block.Skip();
    return ok;
}

void eMeshInstanceData::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_reference.Get(), mark, this, callback, user, pass);
}

// --- The lighting object ----------------------------------------------------------

eMeshInstanceDataManager::eMeshInstanceDataManager(cBase* owner) : cFactory(owner), m_entries(this)
{
    if (const cObject* external = owner ? cObject::GetExternalOwner(owner) : nullptr)
        SetName(external->GetName());
    CreateGroups(false, false, false, &LightGroupType);
}

eMeshInstanceDataManager::~eMeshInstanceDataManager()
{
    DeleteGroups();
    // The attached object is held by a plain pointer, so this call is what deletes it.
    SetAttachedObject(nullptr);
    m_entries.RemoveAll();
}

void eMeshInstanceDataManager::SetAttachedObject(cBase* object)
{
    if (object == m_pAttached)
        return;
    // The probe tree pointer is a typed view of the attached object and must be cleared before the
    // delete, or it would dangle. One that points elsewhere is kept.
    if (m_pAttached && m_pProbeTree == m_pAttached)
        m_pProbeTree = nullptr;
    delete m_pAttached;
    m_pAttached = object;
    if (m_pAttached && m_pAttached->IsA(eIBLProbeTree::Type()))
        m_pProbeTree = static_cast<const eIBLProbeTree*>(m_pAttached);
}

bool eMeshInstanceDataManager::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    bool ok = true;
    // Blocks older than version 5 give only the factory part; the read still succeeds and the
    // records already held stay.
    if (block.GetVersion() >= 5)
    {
        ok = ReadEntries(block, pool);
        if (ok)
        {
            cBase* attached = nullptr;
            ok = block.ReadBase(pool, this, attached);
            // Called even when ReadBase fails, so the old object goes and anything left in the
            // pointer gets an owner.
            SetAttachedObject(attached);
        }
        // The placed lights of the region, as a factory stores its groups,
        // when the block goes on past the attached object.
        if (ok && block.GetRemaining() > 0)
        {
            cMemPool* home = cMemPool::GetPoolFromPtr(this);
            // The scope and ReadGroups must be given the same pool, since the objects read find
            // their factory through it.
            cPoolFactoryScope scope(home ? home : pool, this);
            ok = ReadGroups(block, home ? home : pool);
        }
    }
    block.Skip();
    return ok;
}

// All or nothing for the list as a whole: a bad count, a foreign type id or a failed allocation
// drops all records, while a refused record costs only its own slot.
bool eMeshInstanceDataManager::ReadEntries(cReadBlock& block, cMemPool* readPool)
{
    // Each record: its type id (none for an empty slot), then its block. A
    // record of another class fails the read: the file picks no class here.
    // A record whose own block is refused leaves its slot empty.
    constexpr uint32_t kNoObject = 0xFFFFFFFF;
    uint32_t count = 0;
    // The count is checked before the array is sized by it. Each slot needs at least its four-byte
    // type id, so 1000 slots need 4000 bytes still in the block.
    bool ok = block.Read(count) && count <= static_cast<uint32_t>(kMaxEntries) && block.CanHold(count, 4);
    if (ok)
    {
        m_entries.SetSize(static_cast<int>(count));
        // Confirms that the array really reached the size asked for.
        ok = m_entries.GetSize() == static_cast<int>(count);
    }
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    cMemPool* pool = home ? home : readPool;
    for (int i = 0; ok && i < m_entries.GetSize(); ++i)
    {
        // Clears what an earlier read left in the slot, so that a slot stored as empty ends up
        // empty.
        m_entries.Set(i, nullptr);
        uint32_t typeId = kNoObject;
        ok = block.Read(typeId) && (typeId == kNoObject || typeId == eMeshInstanceData::Type()->GetTypeId());
        if (!ok || typeId == kNoObject)
            continue;
        eMeshInstanceData* entry = cPoolNew<eMeshInstanceData>(pool, this);
        if (!entry)
        {
            ok = false;
            break;
        }
        m_entries.Set(i, entry);
        // Record::Read passes over its block even when it refuses it, so the next type id is still
        // read from the right place and later records keep their index.
        if (!entry->Read(block.GetFile(), readPool))
            m_entries.Set(i, nullptr);
    }
    if (!ok)
    {
        m_entries.RemoveAll();
        return false;
    }
    // Handles are made last, once the whole list stands, and each carries the slot its record is
    // in.
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (eMeshInstanceData* entry = m_entries[i])
            entry->m_nSubHandle = MakeSubHandle(i);
    return true;
}

// Copying takes nothing from the source, not even the base part.
void eMeshInstanceDataManager::AssignCopy(const cBase*) {}

void eMeshInstanceDataManager::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    cFactory::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_pAttached, mark, this, callback, user, pass);
}

// A linear search in which the first match wins, so of two records with the same ids the later one
// is not found. Without a match the reference carries handle 0, which GetSubObject answers with
// null.
eMeshInstanceDataManager::tRef eMeshInstanceDataManager::GetInstanceData(const cGUID& instance,
                                                                         unsigned meshId) const
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
    {
        const eMeshInstanceData* entry = m_entries[i];
        if (entry && entry->m_instanceGuid == instance && entry->m_nMeshId == meshId)
            return tRef(this, entry->m_nSubHandle);
    }
    return tRef(this, 0);
}

eMeshInstanceDataManager::tRef eMeshInstanceDataManager::Claim(const eMeshInstanceDataManager* manager,
                                                               const cGUID& instance, unsigned meshId)
{
    if (!manager)
        return tRef();
    const tRef ref = manager->GetInstanceData(instance, meshId);
    // An unmatched reference gives null here and marks nothing, yet is still returned.
    if (eMeshInstanceData* record = manager->GetSubObject(ref.GetSubHandle(), 0))
        record->m_bUsed = 1;
    return ref;
}

eMeshInstanceData* eMeshInstanceDataManager::GetSubObject(cSubHandleT<eMeshInstanceData> sub, int offset) const
{
    if (offset < 0 || static_cast<uint32_t>(sub) == 0)
        return nullptr;
    const int index = sub.GetIndex();
    // With five slots, index 2 and offset 2 reach the last one, while offset 3 gives 5 and null.
    if (index + offset >= m_entries.GetSize())
        return nullptr;
    const eMeshInstanceData* named = m_entries[index];
    // The check number turns away a handle whose slot has since been given another record. Only
    // the named record is compared; the one at the offset is returned as found, null for an empty
    // slot.
    if (!named || named->m_nSubHandle != static_cast<uint32_t>(sub))
        return nullptr;
    return m_entries[index + offset];
}

// Appends without looking for a record with the same ids. Null when the list is full or memory
// runs out.
eMeshInstanceData* eMeshInstanceDataManager::AddInstanceData(const cGUID& instance, unsigned meshId)
{
    const int index = m_entries.GetSize();
    if (index >= kMaxEntries)
        return nullptr;
    eMeshInstanceData* entry = cPoolNew<eMeshInstanceData>(cMemPool::GetPoolFromPtr(this), this);
    if (!entry)
        return nullptr;
    if (!m_entries.InsertAt(index, entry))
    {
        // The array did not take the record, so it is still this method's to delete.
        delete entry;
        return nullptr;
    }
    entry->m_instanceGuid = instance;
    entry->m_nMeshId = meshId;
    entry->m_nSubHandle = MakeSubHandle(index);
    return entry;
}

void eMeshInstanceDataManager::CleanUnused()
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
    {
        eMeshInstanceData* entry = m_entries[i];
        // The slot is emptied rather than removed, because handles hold indexes: with slot 1 of
        // three unused, the handle for slot 2 still resolves. The marks are not reset, so claimed
        // records also survive a later call.
        if (entry && !entry->m_bUsed)
            m_entries.Set(i, nullptr);
    }
}
