#pragma once
// The base of stored meshes (static and dynamic), each stored in a file of
// its own. A mesh may carry a triangle-mesh shape as its collision; the
// shape belongs to whoever made it and must outlive the mesh's use.
#include "core/cObject.h"

class eMeshShape;

class eMesh : public cObject
{
    C_REFLECTED_CLASS(eMesh, cObject)
public:
    explicit eMesh(cBase* owner = nullptr) : cObject(owner) {}
    ~eMesh() override = default;

    // Null when the mesh has no collision.
    const eMeshShape* GetCollisionMeshShape() const { return m_pCollisionMeshShape; }
    void SetCollisionMeshShape(const eMeshShape* shape) { m_pCollisionMeshShape = shape; }

private:
    const eMeshShape* m_pCollisionMeshShape = nullptr;
};
