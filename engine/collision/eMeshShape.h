#pragma once
// The triangle-mesh shape of static models and large dynamic meshes. Its
// triangles, in the shape's own frame, are grouped into runs (tri-lists)
// under a bounding tree; every query addresses one tri-list at a time (the
// sub-shape index). A mesh has no volume and no inertia.
#include "core/cArray.h"
#include "engine/collision/eShape.h"
#include "math/mPlane.h"

#include <cstdint>

class eCollisionSupport;

// A node of the bounding tree (8 bytes in files). Bits 31, 30 and 29 of the
// link tell whether a first, second and third child exist; a node with any
// of them is internal and bits 0-28 hold the index of its first existing
// child (the others follow); a leaf's bits 0-28 hold its first tri-list.
struct eMeshShapeNode
{
    static constexpr uint32_t kChildBits = 0xE0000000u;
    static constexpr uint32_t kIndexMask = 0x1FFFFFFFu;

    bool IsLeaf() const { return (link & kChildBits) == 0; }
    // Children of an internal node: one per set bit of 31, 30 and 29.
    int GetChildCount() const
    {
        return static_cast<int>(((link >> 31) & 1u) + ((link >> 30) & 1u) + ((link >> 29) & 1u));
    }
    uint32_t GetIndex() const { return link & kIndexMask; }

    uint32_t link;
    uint32_t box; // index in the boxes of the bounds of everything below the node
};

// A run of consecutive triangles (24 bytes in files).
struct eMeshShapeTriList
{
    static constexpr uint16_t kLastOfLeaf = 0x80;
    static constexpr uint16_t kCountMask = 0xFF7F;

    int GetCount() const { return countFlags & kCountMask; }
    bool IsLastOfLeaf() const { return (countFlags & kLastOfLeaf) != 0; }

    uint32_t firstTriangle;
    uint32_t vertexBase;
    uint32_t planeBase;
    uint32_t normalBase;
    uint32_t box;        // index in the boxes of the bounds of its triangles
    uint16_t countFlags; // the triangle count, and kLastOfLeaf on the last tri-list of a leaf
    uint16_t surface;    // surface index of all its triangles
};

// A triangle (16 bytes in files); indices relative to its tri-list's bases.
// Flag bit i (0-2): edge i, corner i to corner i + 1, is active; bit 3 + i:
// corner i is active.
struct eMeshShapeTriangle
{
    uint16_t vertex[3];
    uint16_t normal[3];
    uint16_t plane;
    uint16_t flags;
};

// A packed corner normal: x in bits 21-31 and y in bits 10-20 as signed
// 11-bit fields over 512, z in bits 0-9 as a signed 10-bit field over 256.
struct eMeshShapeNormal
{
    // Packs the three stored components (two's complement, only their low
    // bits kept).
    static uint32_t Pack(uint32_t x, uint32_t y, uint32_t z) { return (x << 21) | ((y & 0x7FFu) << 10) | (z & 0x3FFu); }
    int GetX() const { return static_cast<int32_t>(word) >> 21; }
    int GetY() const { return static_cast<int32_t>(word << 11) >> 21; }
    int GetZ() const { return static_cast<int32_t>(word << 22) >> 22; }
    mVec3 Get() const
    {
        return mVec3(static_cast<float>(GetX()) / 512.0f, static_cast<float>(GetY()) / 512.0f,
                     static_cast<float>(GetZ()) / 256.0f);
    }

    uint32_t word;
};

class eMeshShape : public eShape
{
    C_REFLECTED_CLASS(eMeshShape, eShape)
public:
    static constexpr unsigned kVersion = 8;
    static constexpr unsigned kOldestVersion = 6;
    // The depth of the stacks tree walkers keep: a tree that needs more is
    // refused when read.
    static constexpr int kWalkStack = 256;

    explicit eMeshShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eMeshShape() override = default;
    eMeshShape(const eMeshShape&) = delete;
    eMeshShape& operator=(const eMeshShape& source);

    E_SHAPE_COLLIDE_ROWS
    E_SHAPE_COLLIDE_CYLINDER_ROW
    using eShape::GetSupport;

    // A block of version 6, 7 or 8. Every count is checked against the bytes
    // left before anything is allocated, and every index (corners, planes
    // and normals from their tri-list's bases, tri-list runs and boxes, node
    // links and boxes, each leaf's run ending with a flagged tri-list, a tree
    // reached from node 0 without revisiting a node and within the walkers'
    // stacks) before the mesh takes the block. A failing block is skipped and
    // the mesh keeps what it held.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The masks of every tri-list's surface in range of the set, or-ed.
    uint32_t GetAllCollisionMasks(const eCollisionMaskSet* set) const override;
    // True as soon as one tri-list's surface (in range of the set) names no
    // property or a property that is not soft.
    bool HasHardSurface(const eSurfacePropertySet* set) const override;

    // On the tri-list the info's sub-shape index names (nothing outside the
    // tri-lists). A missed ray leaves the largest float as the distance; of
    // two hits at one distance the later triangle's stays.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // From the root box: its furthest corner, its projection.
    float GetShapeRadius() const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    // Exact: every vertex.
    void GetColliderSnapHeight(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetInertialTensor(float, mVec3* out) const override { *out = mVec3::Zero(); }
    float GetVolume() const override { return 0.0f; }

    // The support feature of one triangle along dir (from the other shape
    // into the triangle): the triangle within about 1 degree of its normal,
    // else the first edge within about 1 degree of perpendicular, else the
    // lowest corner (the first on ties).
    static void GetLocalSupport(const mVec3* corners, const mVec3* edgeDirs, const mVec3& faceNormal, unsigned flags,
                                const mVec3& dir, eCollisionSupport* out);

    // The root box: the one node 0 names. Null when there is no node 0 or
    // its box index lies outside the boxes.
    const mBox* GetRootBox() const { return m_nodes.GetSize() > 0 ? GetBox(m_nodes[0].box) : nullptr; }
    // The box of a tri-list; null for an index outside the tri-lists or a
    // box index outside the boxes.
    const mBox* GetTriListBox(int triList) const
    {
        return triList >= 0 && triList < m_triLists.GetSize() ? GetBox(m_triLists[triList].box) : nullptr;
    }
    // Triangle i of a tri-list as an mTriangle with its plane and flags.
    void GetTriangle(const eMeshShapeTriList& list, int i, struct mTriangle* out) const;

    cArray<mVec3> m_vertices;
    cArray<eMeshShapeNormal> m_normals;
    cArray<mPlane> m_planes;
    cArray<eMeshShapeTriangle> m_triangles;
    cArray<mBox> m_boxes; // bounds in the local frame, shared by nodes and tri-lists
    cArray<eMeshShapeNode> m_nodes; // node 0 is the root
    cArray<eMeshShapeTriList> m_triLists;
    uint16_t m_headerValue = 0; // kept and copied, never interpreted

private:
    const mBox* GetBox(uint32_t i) const
    {
        return i < static_cast<uint32_t>(m_boxes.GetSize()) ? &m_boxes[static_cast<int>(i)] : nullptr;
    }
    const eMeshShapeTriList* GetTriList(const eCollisionInfo& info) const;
    bool IsValid() const;
};
