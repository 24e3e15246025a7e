#pragma once
// The per-instance lighting records of a region. The world uses it as a
// lighting environment: its probe tree (or none) gives the image-based
// lighting samples of a position.
#include "core/cFactory.h"

class eIBLProbeTree;

class eMeshInstanceDataManager : public cFactory
{
public:
    explicit eMeshInstanceDataManager(cBase* owner = nullptr) : cFactory(owner) {}

    const eIBLProbeTree* GetIBLProbeTree() const { return m_pProbeTree; }
    void SetIBLProbeTree(const eIBLProbeTree* tree) { m_pProbeTree = tree; }

private:
    const eIBLProbeTree* m_pProbeTree = nullptr;
};
