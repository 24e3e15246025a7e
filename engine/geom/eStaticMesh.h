#pragma once
// Unskinned level geometry placed by static models: the mesh header, a
// visibility tree over its drawable items, the console's draw data, an
// optional occluder and the object its file attaches (the collision shape
// when it is a mesh shape). The mesh owns all of them; a copy owns copies.
#include "engine/geom/eMesh.h"
#include "engine/geom/eStaticMeshVisTree.h"

struct eOcclusionMesh;
struct eStaticMeshVisData;

class eStaticMesh : public eMesh
{
    C_REFLECTED_CLASS(eStaticMesh, eMesh)
public:
    static constexpr uint32_t kOldestVersion = 7;
    static constexpr uint32_t kNewestVersion = 10;

    explicit eStaticMesh(cBase* owner = nullptr) : eMesh(owner) {}
    // PlatformFree, then the tree and the mesh part.
    ~eStaticMesh() override;

    // The static-mesh block (versions 7 to 10) around the mesh block and
    // the console block. Another version, a failing mesh block or a console
    // block that does not hold together is skipped and fails; the mesh then
    // keeps the tree and draw data it held.
    bool Read(cFile& file, cMemPool* pool) override;
    // The mesh part, the tree, and copies of the draw data, occluder and
    // attached object. Nothing for a source that is not a static mesh.
    void AssignCopy(const cBase* source) override;

    // Console half. The console block: the tree, the attached object, the
    // bounding sphere, the triangle groups, the occluder and the draw data
    // (in the companion video pool of pool; without one it is checked and
    // not kept). Everything is checked before anything replaces what the
    // mesh holds; false, with the mesh unchanged, when a check fails.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Frees the draw data, the attached object and the occluder.
    void PlatformFree();

    const eStaticMeshVisTree& GetVisTree() const { return m_visTree; }
    eStaticMeshVisTree& GetVisTree() { return m_visTree; }
    // Null without draw data.
    const eStaticMeshVisData* GetVisData() const { return m_pVisData; }
    // Null when the mesh has no occluder.
    const eOcclusionMesh* GetOcclusionMesh() const { return m_pOcclusionMesh; }
    // Takes ownership of an occluder made in a pool (replacing the old one).
    void SetOcclusionMesh(eOcclusionMesh* mesh);
    const cBase* GetPlatformObject() const { return m_pPlatformObject; }

private:
    eStaticMeshVisTree m_visTree;
    eStaticMeshVisData* m_pVisData = nullptr;
    eOcclusionMesh* m_pOcclusionMesh = nullptr;
    cBase* m_pPlatformObject = nullptr;
};
