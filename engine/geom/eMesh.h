#pragma once
// The base of stored meshes (static and dynamic), each stored in a file of
// its own. A mesh may carry a triangle-mesh shape as its collision; the
// shape belongs to whoever made it and must outlive the mesh's use.
#include "core/cObject.h"

#include <cstdint>

class eMeshShape;

class eMesh : public cObject
{
    C_REFLECTED_CLASS(eMesh, cObject)
public:
    // How the mesh's static lighting is baked; kBakedPerInstance keeps the
    // colours of each placed instance in its region's lighting object.
    enum eMeshBakeMode : uint32_t
    {
        kBakedPerInstance = 2,
    };
    // The id of meshes stored before ids were.
    static constexpr uint32_t kOldMeshId = 0xABCD1234;

    explicit eMesh(cBase* owner = nullptr) : cObject(owner) {}
    ~eMesh() override = default;

    eMeshBakeMode GetBakeMode() const { return m_nBakeMode; }
    void SetBakeMode(eMeshBakeMode mode) { m_nBakeMode = mode; }
    uint32_t GetMeshId() const { return m_nMeshId; }
    void SetMeshId(uint32_t id) { m_nMeshId = id; }

    // Null when the mesh has no collision.
    const eMeshShape* GetCollisionMeshShape() const { return m_pCollisionMeshShape; }
    void SetCollisionMeshShape(const eMeshShape* shape) { m_pCollisionMeshShape = shape; }

private:
    const eMeshShape* m_pCollisionMeshShape = nullptr;
    eMeshBakeMode m_nBakeMode = eMeshBakeMode(0);
    uint32_t m_nMeshId = kOldMeshId;
};
