#pragma once
// The base of stored meshes (static and dynamic), each stored in a file of
// its own: the platform-neutral header every mesh file begins with. The
// concrete mesh class reads its own block around this one.
//
// A mesh may carry a triangle-mesh shape as its collision. A static mesh
// points it at the shape its file carries; one set from outside belongs to
// whoever made it and must outlive the mesh's use.
#include "core/cArray.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "math/mSphere.h"

#include <cstdint>

class eMeshShape;

class eMesh : public cObject
{
    C_REFLECTED_CLASS(eMesh, cObject)
public:
    // How the mesh's static lighting is baked (its colour mode): with the
    // mesh's own vertex colours, or per placed instance in its region's
    // lighting object.
    enum eMeshBakeMode : uint32_t
    {
        kBakedWithMesh = 1,
        kBakedPerInstance = 2,
    };
    // The id of meshes stored before ids were.
    static constexpr uint32_t kOldMeshId = 0xABCD1234;
    static constexpr uint32_t kOldestVersion = 6;
    static constexpr uint32_t kNewestVersion = 13;
    static constexpr int kDefaultLODLevels = 3;

    // Baked per instance, a random id, no radius, no attached object and
    // three level-of-detail distances of 1.
    explicit eMesh(cBase* owner = nullptr);
    // Deletes the attached object.
    ~eMesh() override;

    // The mesh block (versions 6 to 13); another version is skipped and
    // fails, as does a failing stored-object part. A block that fails part
    // way leaves the mesh as it was, name and flags included.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field; the attached object is copied into the pool that holds
    // this mesh, owned by it. Nothing for a source that is not a mesh.
    void AssignCopy(const cBase* source) override;
    // The stored-object part, then the attached object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    eMeshBakeMode GetBakeMode() const { return m_eColorMode; }
    void SetBakeMode(eMeshBakeMode mode) { m_eColorMode = mode; }
    uint32_t GetMeshId() const { return m_nMeshId; }
    void SetMeshId(uint32_t id) { m_nMeshId = id; }
    uint32_t GetNumMaterialGroups() const { return m_nMaterialGroups; }
    void SetNumMaterialGroups(uint32_t count) { m_nMaterialGroups = count; }
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float radius) { m_fRadius = radius; }
    float GetPositionScale() const { return m_fPositionScale; }
    void SetPositionScale(float scale) { m_fPositionScale = scale; }
    float GetSkinnedOutputScale() const { return m_fSkinnedOutputScale; }
    void SetSkinnedOutputScale(float scale) { m_fSkinnedOutputScale = scale; }
    const mSphere& GetBoundingSphere() const { return m_boundingSphere; }
    void SetBoundingSphere(const mSphere& sphere) { m_boundingSphere = sphere; }
    const cBase* GetAttachedObject() const { return m_pAttached; }
    // Takes ownership (deleting the old one); null for none.
    void SetAttachedObject(cBase* object);

    // Null when the mesh has no collision.
    const eMeshShape* GetCollisionMeshShape() const { return m_pCollisionMeshShape; }
    void SetCollisionMeshShape(const eMeshShape* shape) { m_pCollisionMeshShape = shape; }

    // Stored fields that are read, kept and copied.
    bool m_bCentredVolume = false; // version 11 on
    float m_fHeaderA = 8.0f;
    uint32_t m_nHeaderB = 0;
    uint32_t m_nHeaderC = 0;
    // The cull flags of the animated models: with the first clear the mesh
    // is left out of views of cull type 0x10, with the second set out of
    // views of cull type 0x08 or 0x10. Set only at construction.
    bool m_bInCullType10Views = true;
    bool m_bOutOfCullType08Views = false;
    cStr m_name; // version 9 on
    uint32_t m_nPlatformWord = 0;
    // Level of detail: the distances times the scale, when the own-distances
    // flag is set, else the configuration's table.
    float m_fLODScale = 1.0f;
    float m_fLODValue = 1.0f;
    bool m_bOwnLODDistances = false;
    cArray<float> m_lodDistances;
    bool m_bLODFlag = false;
    uint32_t m_nLODWord = 0;

protected:
    eMesh& operator=(const eMesh& source);

    // Everything the mesh block writes, kept so that a read failing part
    // way (here or in a derived mesh's block after it) can be undone.
    struct sStoredFields
    {
        explicit sStoredFields(const eMesh& mesh);
        void RestoreTo(eMesh& mesh);

        cName objectName;
        unsigned objectFlags;
        uint32_t materialGroups;
        float radius;
        bool centredVolume;
        float positionScale;
        float skinnedOutputScale;
        float headerA;
        uint32_t headerB;
        uint32_t headerC;
        eMeshBakeMode colorMode;
        uint32_t meshId;
        cStr name;
        float lodValue;
        float lodScale;
        bool ownLODDistances;
        cArray<float> lodDistances;
        bool lodFlag;
        uint32_t lodWord;
    };

private:

    bool ReadLODBlock(cReadBlock& block);

    uint32_t m_nMaterialGroups = 0;
    float m_fRadius = 0.0f;
    cBase* m_pAttached = nullptr;
    eMeshBakeMode m_eColorMode = kBakedPerInstance;
    float m_fPositionScale = 0.0f;
    float m_fSkinnedOutputScale = 0.0f;
    uint32_t m_nMeshId;
    mSphere m_boundingSphere;
    const eMeshShape* m_pCollisionMeshShape = nullptr;
};
