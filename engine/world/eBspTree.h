#pragma once
// A tree of planes that divides space into an empty region and a solid
// region, with an optional triangle mesh (the hull mesh) for drawing. Rooms
// locate points with it (a room's inside is the empty region); fluid volumes
// use it the other way about (the fluid is the solid region) and ask how
// much of a collision shape lies in it and where its surface is.
//
// A node holds a plane index and two children. A child is a node index or a
// leaf code: 0xFFFE the empty leaf (only ever a front child), 0xFFFF the
// solid leaf (only ever a back child). A point p is in front of a plane when
// n.p - d >= 0.
//
// Stored trees are checked when read: at least one node, every plane index
// inside the planes, every child a node index or its side's leaf code, every
// hull index inside the hull vertices. Every walk is bounded by the node
// count and keeps its pending nodes in a fixed stack, so no tree, however
// linked, can make a walk loop, recurse without end or write past a buffer;
// a walk that would need more is abandoned (see each walk).
#include "core/cArray.h"
#include "core/cBase.h"
#include "engine/render/eDrawContext.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

#include <cstdint>

class cReadBlock;
class eCamera;
class eDrawContext;
class eShape;

struct eBspNode
{
    uint16_t m_nPlane = 0;
    uint16_t m_nBack = 0;
    uint16_t m_nFront = 0;
};

class eBspTree : public cBase
{
    C_REFLECTED_CLASS(eBspTree, cBase)
public:
    static constexpr unsigned kVersion = 3;
    static constexpr uint16_t kEmptyLeaf = 0xFFFE;
    static constexpr uint16_t kSolidLeaf = 0xFFFF;
    // The answer of a point walk that reaches no leaf (no nodes, or a tree
    // made in code with a bad index).
    static constexpr uint16_t kNoLeaf = 0;
    static constexpr int kMaxNodes = 0xFFFE;
    // Containment answers.
    static constexpr int kOutside = 0;
    static constexpr int kPartly = 1;
    static constexpr int kInside = 2;

    explicit eBspTree(cBase* owner = nullptr) : cBase(owner) {}
    ~eBspTree() override;

    // One block of version 1 to 3: nodes (bytes in version 1, the child
    // bytes 0xFE and 0xFF widening to the leaf codes), planes, then the hull
    // mesh (versions 1-2: a nested block whose flag byte says whether a mesh
    // follows; a 0 flag keeps the mesh as it was; version 3: the mesh
    // directly). A rejected version, data that ends early or indices that
    // fail the checks skip the block and answer false with the tree as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The older layout inside the caller's block: nodes (bytes when that
    // block has version 1) and planes, no hull mesh. False, with the tree as
    // it was, when the data ends early or fails the checks.
    bool ReadOld(cReadBlock& block);
    // Nodes, planes, hull vertices, hull indices and hull word of another
    // tree.
    void AssignCopy(const cBase* source) override;
    void SetHullData(int vertexCount, const mVec3* vertices, int indexCount, const unsigned short* indices,
                     unsigned hullWord);

    // The leaf a point's walk ends at: kEmptyLeaf, kSolidLeaf, or kNoLeaf
    // when the walk reaches no leaf.
    uint16_t LocatePoint(const mVec3& p) const;
    bool IsPointInEmpty(const mVec3& p) const { return LocatePoint(p) == kEmptyLeaf; }
    bool IsPointInSolid(const mVec3& p) const { return LocatePoint(p) == kSolidLeaf; }

    // How the shape placed by shapeFrame lies in the tree placed by
    // treeFrame: kOutside, kPartly or kInside. When a surface is asked for
    // and the shape is not outside, the plane where vertical probes through
    // the shape first enter the solid, in world space; no probe hitting (or
    // an abandoned walk) answers kOutside.
    int Contains(const mOCS& treeFrame, const eShape* shape, const mOCS& shapeFrame, mPlane* surface) const;
    // Classifies the shape (placed by a frame relative to the tree) from a
    // node: sets *solid when it reaches the solid leaf, *empty the empty
    // one. False when the walk was abandoned.
    bool Contains(int node, const eShape* shape, const mOCS& relativeFrame, bool* solid, bool* empty) const;
    // The point where segment a-b enters the solid region closest to the
    // origin, and the plane it lies on (plane indices of the ends: -1 for
    // ends that lie on no plane). Keeps *best (squared distance) and sets
    // *hit when a closer entry is found. False when the walk was abandoned.
    bool Intersect(int node, const mVec3& origin, const mVec3& a, const mVec3& b, int planeA, int planeB, bool* hit,
                   float* best, mPlane* surface) const;

    // Draws the hull mesh placed by the frame in opaque white, with the
    // state's material applied when it has one: one chunk of triangles with
    // their positions in index order. Nothing is drawn when the chunk cannot
    // begin. Stored hull indices were checked when read; a hull set in code
    // is drawn as given.
    void Draw(eDrawContext& dc, const eCamera& camera, const mOCS& frame, const eDrawContext::eState& state) const;

    int GetNumNodes() const { return m_nodes.GetSize(); }
    int GetNumPlanes() const { return m_planes.GetSize(); }

    cArray<eBspNode> m_nodes;
    cArray<mPlane> m_planes;
    cArray<mVec3> m_hullVertices;
    cArray<uint16_t> m_hullIndices;
    uint32_t m_nHullWord = 0;

private:
    // Nodes and planes in the stored layout (bytes or words), checked.
    static bool ReadNodesAndPlanes(cReadBlock& block, bool bytes, cArray<eBspNode>& nodes, cArray<mPlane>& planes);
    static bool ReadHullMesh(cReadBlock& block, cArray<mVec3>& vertices, cArray<uint16_t>& indices,
                             uint32_t& hullWord);
};
