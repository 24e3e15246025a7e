#pragma once
// The per-instance lighting records of a region (its lighting object, stored
// in a file of its own under "InstanceData"). The world also uses it as a
// lighting environment: its probe tree (or none) gives the image-based
// lighting samples of a position.
//
// Each record holds the baked colours of one placed instance of one mesh,
// found by the instance's GUID and the mesh's id. A record's sub-handle id
// is its index in the low 16 bits and a check number in the high 16 bits
// (bit 16 always set, so no id is 0), so a reference to a record that was
// replaced is recognised.
#include "core/cBaseArray.h"
#include "core/cFactory.h"
#include "core/cGUID.h"
#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class eIBLProbeTree;
struct eMeshInstanceColors;

class eMeshInstanceData : public cBase
{
    C_REFLECTED_CLASS(eMeshInstanceData, cBase)
public:
    static constexpr uint32_t kNewestVersion = 5;

    explicit eMeshInstanceData(cBase* owner = nullptr) : cBase(owner) {}
    // PlatformFree.
    ~eMeshInstanceData() override;

    // The entry block (versions 1 to 5) with the console colour block
    // inside; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field; the colour record is copied (the copy owns its own).
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Console half: the colour block (a has-colours byte, then the rigid
    // and the skinned colours), in the companion video pool of pool.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree();
    // Null without colours.
    const eMeshInstanceColors* GetColors() const { return m_pColors; }

    cGUID m_instanceGuid;
    uint32_t m_nValueA = 0; // version 3 on; stored
    uint32_t m_nValueB = 0;
    uint32_t m_nValueC = 0; // version 5 on; stored
    uint32_t m_nMeshId = 0xABCD1234;
    cHandle m_reference; // version 4 on
    // Set when an instance claims the record; the clean-up keeps only
    // claimed records.
    uint8_t m_bUsed = 0;
    uint32_t m_nSubHandle = 0;

private:
    eMeshInstanceColors* m_pColors = nullptr;
};

class eMeshInstanceDataManager : public cFactory
{
    C_REFLECTED_CLASS(eMeshInstanceDataManager, cFactory)
public:
    using tRef = cHandlePairT<eMeshInstanceDataManager, cSubHandleT<eMeshInstanceData>>;

    static constexpr uint32_t kNewestVersion = 5;
    // Sub-handle indices are 16 bits.
    static constexpr int kMaxEntries = 0x10000;

    // No records and no attached object; named as the stored object that
    // owns owner, when there is one. Its one group holds the region's placed
    // lights (eLightInstanceGroup), made in the pool that holds it.
    explicit eMeshInstanceDataManager(cBase* owner = nullptr);
    // The factory's groups, the attached object and every record.
    ~eMeshInstanceDataManager() override;

    // The lighting block (versions 1 to 5): the factory part; from version
    // 5 the records, each given a new sub-handle id, the attached object
    // and, when the block goes on, the stored groups (cFactory::ReadGroups),
    // read into this object's own groups. Versions 1 to 4 load no records.
    // Fails (with no records) on a record of another class or more than
    // kMaxEntries records, and when the stored groups break.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies nothing of a lighting object.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The attached object when it is a probe tree (or the tree set by hand).
    const eIBLProbeTree* GetIBLProbeTree() const { return m_pProbeTree; }
    void SetIBLProbeTree(const eIBLProbeTree* tree) { m_pProbeTree = tree; }
    const cBase* GetAttachedObject() const { return m_pAttached; }

    // The manager and the first record (in list order) of that instance
    // and mesh; sub-handle 0 when there is none.
    tRef GetInstanceData(const cGUID& instance, unsigned meshId) const;
    // The record offset places after the one the sub-handle names; null for
    // a negative offset, sub-handle 0, a position past the list, or a
    // sub-handle whose record was replaced or cleaned.
    eMeshInstanceData* GetSubObject(cSubHandleT<eMeshInstanceData> sub, int offset) const;
    // What an instance's owner does when it is reset: the reference of the
    // instance's record for the mesh (the empty reference without a
    // manager), the record it names marked used.
    static tRef Claim(const eMeshInstanceDataManager* manager, const cGUID& instance, unsigned meshId);
    // Appends a record of an instance and mesh with its sub-handle id; null
    // when the list cannot grow or is full.
    eMeshInstanceData* AddInstanceData(const cGUID& instance, unsigned meshId);
    // Deletes every record no instance claimed; the slots stay, empty.
    void CleanUnused();
    int GetNumInstanceData() const { return m_entries.GetSize(); }
    const eMeshInstanceData* GetEntry(int i) const { return m_entries[i]; }

private:
    bool ReadEntries(cReadBlock& block, cMemPool* readPool);
    void SetAttachedObject(cBase* object);

    const eIBLProbeTree* m_pProbeTree = nullptr;
    cBaseArrayT<eMeshInstanceData> m_entries;
    cBase* m_pAttached = nullptr;
};

class eMeshInstanceDataManagerGroup : public cGroupT<eMeshInstanceDataManager>
{
    C_REFLECTED_CLASS(eMeshInstanceDataManagerGroup, cGroupT<eMeshInstanceDataManager>)
public:
    explicit eMeshInstanceDataManagerGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
