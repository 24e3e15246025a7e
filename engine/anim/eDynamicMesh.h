#pragma once
// The skeletal mesh of dynamic models. Each mesh state has its own array of
// occluders; occluder i of a state is framed by node (first occluder node +
// i) of the model.
#include "core/cArray.h"
#include "engine/geom/eMesh.h"
#include "engine/render/eOcclusionMesh.h"

#include <cstdint>

class eDynamicMesh : public eMesh
{
    C_REFLECTED_CLASS(eDynamicMesh, eMesh)
public:
    explicit eDynamicMesh(cBase* owner = nullptr) : eMesh(owner) {}
    ~eDynamicMesh() override = default;

    const cArray<cArray<eOcclusionMesh>>& GetOcclusionMeshes() const { return m_occlusionMeshes; }
    cArray<cArray<eOcclusionMesh>>& GetOcclusionMeshes() { return m_occlusionMeshes; }
    int GetFirstOccluderNode() const { return m_nFirstOccluderNode; }
    void SetFirstOccluderNode(int16_t node) { m_nFirstOccluderNode = node; }

private:
    cArray<cArray<eOcclusionMesh>> m_occlusionMeshes;
    int16_t m_nFirstOccluderNode = 0;
};
