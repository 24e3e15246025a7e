#pragma once
// Unskinned level geometry placed by static models. The mesh owns its
// occluder, when it has one.
#include "engine/geom/eMesh.h"

struct eOcclusionMesh;

class eStaticMesh : public eMesh
{
    C_REFLECTED_CLASS(eStaticMesh, eMesh)
public:
    explicit eStaticMesh(cBase* owner = nullptr) : eMesh(owner) {}
    ~eStaticMesh() override;

    // Null when the mesh has no occluder.
    const eOcclusionMesh* GetOcclusionMesh() const { return m_pOcclusionMesh; }
    // Takes ownership of an occluder made in a pool (replacing the old one).
    void SetOcclusionMesh(eOcclusionMesh* mesh);

private:
    eOcclusionMesh* m_pOcclusionMesh = nullptr;
};
