#pragma once
// The per-instance lighting records of a region. The world uses it as a
// lighting environment: its probe tree (or none) gives the image-based
// lighting samples of a position.
//
// Each record holds the baked colours of one placed instance of one mesh,
// found by the instance's GUID and the mesh's id. A record's sub-handle id
// is its index in the low 16 bits and a check number in the high 16 bits,
// so a reference to a record that was replaced is recognised.
#include "core/cBaseArray.h"
#include "core/cFactory.h"
#include "core/cGUID.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class eIBLProbeTree;

class eMeshInstanceData : public cBase
{
    C_REFLECTED_CLASS(eMeshInstanceData, cBase)
public:
    explicit eMeshInstanceData(cBase* owner = nullptr) : cBase(owner) {}

    void AssignCopy(const cBase*) override {}

    cGUID m_instanceGuid;
    uint32_t m_nMeshId = 0xABCD1234;
    uint32_t m_nSubHandle = 0;
    // Set when an instance claims the record; the clean-up keeps only
    // claimed records.
    uint8_t m_bUsed = 0;
};

class eMeshInstanceDataManager : public cFactory
{
public:
    using tRef = cHandlePairT<eMeshInstanceDataManager, cSubHandleT<eMeshInstanceData>>;

    explicit eMeshInstanceDataManager(cBase* owner = nullptr) : cFactory(owner), m_entries(this) {}

    const eIBLProbeTree* GetIBLProbeTree() const { return m_pProbeTree; }
    void SetIBLProbeTree(const eIBLProbeTree* tree) { m_pProbeTree = tree; }

    // The manager and the first record (in list order) of that instance
    // and mesh; sub-handle 0 when there is none.
    tRef GetInstanceData(const cGUID& instance, unsigned meshId) const;
    // The record offset places after the one the sub-handle names; null for
    // a negative offset, sub-handle 0, a position past the list, or a
    // sub-handle whose record was replaced.
    eMeshInstanceData* GetSubObject(cSubHandleT<eMeshInstanceData> sub, int offset) const;
    // Appends a record of an instance and mesh with its sub-handle id; null
    // when the list cannot grow or is full.
    eMeshInstanceData* AddInstanceData(const cGUID& instance, unsigned meshId);
    int GetNumInstanceData() const { return m_entries.GetSize(); }

private:
    const eIBLProbeTree* m_pProbeTree = nullptr;
    cBaseArrayT<eMeshInstanceData> m_entries;
    uint16_t m_nNextCheck = 1;
};
