#pragma once
// The skeletal mesh of dynamic models: the mesh part, then the skeleton (the
// node hierarchy with its rest pose and the order in which the pose is
// composed), the bones that skin the vertices, the look-at and IK
// descriptions, the collision shapes and physics joints of the model's
// colliders, each mesh state's occluders and the console's drawing data.
// Models share a mesh read-only and index its arrays directly.
//
// Each mesh state has its own array of occluders; occluder i of a state is
// framed by node (first occluder node + i) of the model. Names stored in the
// records are lower case.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cName.h"
#include "core/cReadBlock.h"
#include "engine/collision/eShape.h"
#include "engine/geom/eMesh.h"
#include "engine/physics/eJoint.h"
#include "engine/render/eOcclusionMesh.h"
#include "math/mBasis.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

struct eDynamicMeshVisData;

// Every record reads itself field by field from the block that holds it
// (a transform is stored as its position and then its three rows) and
// answers false when the block ends first or a stored count does not fit
// what is left of it. Names are lowered (A-Z only) as they are read.

// One skeleton node: stored as its parent, its rest transform, its name.
struct eDynamicMeshNode
{
    int32_t m_parent = 0;
    // The rest (bind) transform relative to the parent.
    mOCS m_restTransform = mOCS::Identity();
    cName m_name;

    bool Read(cReadBlock& block);
};

// One skinned node: the transform from bind-pose mesh space into its node.
struct eDynamicMeshBone
{
    mOCS m_inverseBindTransform = mOCS::Identity();

    bool Read(cReadBlock& block);
};

// A node that turns toward a target: stored as its name, the node, its
// frame and the second basis (three rows).
struct eDynamicMeshLookAt
{
    cName m_name;
    int32_t m_node = 0;
    // Its basis gives the look-at axes; the position is kept, not used.
    mOCS m_frame = mOCS::Identity();
    // Applied before the look-at rotation.
    mBasis m_secondBasis = mBasis::Identity();

    bool Read(cReadBlock& block);
};

// An IK chain: stored as its name, the effector frame, a spare word, then
// the chain's nodes and their joints, each a signed count and that many
// signed indices (a count below 1 gives an empty array).
struct eDynamicMeshIkControl
{
    cName m_name;
    // The effector relative to the chain's last node.
    mOCS m_effectorFrame = mOCS::Identity();
    uint32_t m_nSpare = 0;
    // Node indices from the chain's base to its end.
    cArray<int32_t> m_chainNodes;
    // Per chain node: its entry of the mesh's IK joints, negative for none.
    cArray<int32_t> m_chainJoints;

    bool Read(cReadBlock& block);
};

// The limits of one IK node: stored as its name, the kind, two frames, two
// spare words, the lower and upper limits in degrees and a spare flag byte.
struct eDynamicMeshIkJoint
{
    enum eKind : int32_t
    {
        kBallAndSocket = 0,
        kHinge = 1,
    };

    cName m_name;
    // Hinge, ball-and-socket, any other value: no limit.
    int32_t m_kind = kBallAndSocket;
    mOCS m_firstFrame = mOCS::Identity();
    mOCS m_secondFrame = mOCS::Identity();
    uint32_t m_nSpare[2] = {0, 0};
    mVec3 m_minLimits = mVec3::Zero();
    mVec3 m_maxLimits = mVec3::Zero();
    bool m_bSpare = false;

    bool Read(cReadBlock& block);
};

// The fewest stored bytes of each record (a name takes at least its count
// and its length and checksum words), for the count checks of arrays.
template <>
struct cStoredSize<eDynamicMeshNode>
{
    static constexpr unsigned kMin = 4 + 48 + 8;
};
template <>
struct cStoredSize<eDynamicMeshBone>
{
    static constexpr unsigned kMin = 48;
};
template <>
struct cStoredSize<eDynamicMeshLookAt>
{
    static constexpr unsigned kMin = 8 + 4 + 48 + 36;
};
template <>
struct cStoredSize<eDynamicMeshIkControl>
{
    static constexpr unsigned kMin = 8 + 48 + 4 + 4 + 4;
};
template <>
struct cStoredSize<eDynamicMeshIkJoint>
{
    static constexpr unsigned kMin = 8 + 4 + 48 + 48 + 8 + 12 + 12 + 1;
};

class eDynamicMesh : public eMesh
{
    C_REFLECTED_CLASS(eDynamicMesh, eMesh)
public:
    static constexpr uint32_t kOldestVersion = 9;
    static constexpr uint32_t kNewestVersion = 10;
    // What the pose and skinning buffers of a model hold.
    static constexpr int kMaxNodes = 125;
    static constexpr int kMaxIkControls = 32;
    static constexpr int kMaxIkChainNodes = 50;
    // A collider index is kept in 8 bits.
    static constexpr int kMaxColliders = 255;
    // A collider belongs to every mesh state (-1) or to one of these.
    static constexpr int kMaxColliderMeshState = 7;
    static constexpr float kQuantisationScale = 1024.0f;

    // Positions quantised by 1024 (and back by 1/1024); the bake mode of
    // dynamic meshes when an engine configuration exists.
    explicit eDynamicMesh(cBase* owner = nullptr);
    // Free, then the arrays and the mesh part.
    ~eDynamicMesh() override;

    // The dynamic-mesh block (versions 9 and 10): the mesh block, then the
    // console block. Another version is skipped and fails with the mesh
    // unchanged; so does a failing mesh block, with the skeleton of an
    // earlier read kept. Otherwise the console block is read aside: a
    // rejected one fails the read with the mesh as it was (mesh part and
    // earlier skeleton), an accepted one replaces the earlier data; a
    // version-9 block takes the console configuration's dynamic-mesh bake
    // mode; the state count and the per-state flag caches come from the
    // drawing data.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies of every field and array (the colliders and joints as new
    // objects owned by this mesh); the drawing data is shared, never owned:
    // only the source's Free and destructor release it. Nothing for a
    // source that is not a dynamic mesh.
    void AssignCopy(const cBase* source) override;

    // Releases the skeleton, IK, collider, joint and occluder data and the
    // drawing data the mesh owns, leaving empty arrays. The five 16-bit
    // values, the state count and the flag caches stay.
    void Free();
    // Whether the skeleton holds together as the pose pipeline, the
    // controllers and the skinning code index it: at most 125 nodes and 32
    // IK controls; each parent below its node (the root's not positive);
    // the node order a permutation of the nodes from node 0 with every node
    // after its parent; bones and occluders on existing nodes; look-ats and
    // IK chains (at most 50 nodes, one joint entry per node) on existing
    // nodes and IK joints; at most 255 colliders whose nodes, predecessors,
    // mesh states and sub-shapes exist (a sub-shape in a slot that is not
    // empty); joints between existing colliders (not empty slots; an empty
    // slot that nothing names is allowed);
    // no state with more occluders than the occluder count. When it does
    // not, the mesh keeps no skeleton, IK data, colliders, joints or
    // occluders (as Free leaves them, the drawing data kept) and false is
    // answered.
    bool CheckSkeleton();
    // The skeleton part of the console block, in its stored order: the five
    // 16-bit values, the nodes, node order, bones, look-ats, IK controls and
    // IK joints (each a count and its records), the colliders and the joints
    // (owning arrays of stored objects; a stored object of a known class
    // that is not a collision shape, or not a physics joint, fails the read;
    // one of an unknown type leaves its slot empty), the occluders (a state count, then
    // per state a count and its occluders) and the bounding sphere; then
    // CheckSkeleton. A count that is negative or more than the block holds,
    // data that ends first or a skeleton that fails the check leaves the
    // mesh with no skeleton, IK data, colliders, joints or occluders, and
    // answers false.
    bool ReadSkeleton(cReadBlock& block);

    // The first node at or after start whose name equals name (length and
    // checksum first, then the text); -1 for an empty name, a start that is
    // negative or not below the node count, or no match.
    int GetNodeIndex(const cName& name, int start) const;
    int GetNumColliders() const { return m_colliders.GetSize(); }

    // Console half: the drawing data's state count and whether a state has
    // rigid (objects) or skinned geometry in a material slot (at least one
    // triangle list there); 0 and false without drawing data or outside it.
    int GetNumStates() const;
    bool HasObjects(int state, int slot) const;
    bool HasSkins(int state, int slot) const;
    // The most material groups any state of the drawing data holds lists
    // for; 0 without drawing data.
    int GetNumDrawnGroups() const;
    // The material slots a model draws and skins: the stored material-group
    // count, bounded by the per-state answers (made from the drawing data
    // when the mesh was read), so that a stored count past the drawing data
    // sizes nothing.
    int GetNumSlots() const;
    // Reads the console block that follows the mesh block, with the pool's
    // block allocation suspended: a block of version 0 is passed over;
    // from version 1 on, the skeleton part (ReadSkeleton), then a nested
    // block holding a has-drawing-data byte and the drawing data. The
    // drawing data is made in the video pool that pool stores under the
    // video pool id, and kept (empty when the byte is 0); without a video
    // pool it is read, checked and dropped, and the skeleton kept. A block
    // that does not read, or drawing data that does not hold together for
    // the skeleton (see eDynamicMeshVisData::IsValid), leaves the mesh with
    // no skeleton and no drawing data, and answers false (as does a broken
    // block); otherwise true.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Releases the drawing data when the mesh owns it (its arrays, the
    // display lists, the list arrays and the record, each through the pool
    // that holds it); the pointer becomes null either way.
    void PlatformFree();
    const eDynamicMeshVisData* GetDrawData() const { return m_pDrawData; }
    // The console reader hands over drawing data made in a pool (freed
    // through the pool that holds it); the mesh owns it from then on.
    void AdoptDrawData(eDynamicMeshVisData* data);

    const cArray<cArray<eOcclusionMesh>>& GetOcclusionMeshes() const { return m_occlusionMeshes; }
    cArray<cArray<eOcclusionMesh>>& GetOcclusionMeshes() { return m_occlusionMeshes; }
    int GetFirstOccluderNode() const { return m_nFirstOccluderNode; }
    void SetFirstOccluderNode(int16_t node) { m_nFirstOccluderNode = node; }

    // Bone i belongs to node m_nFirstSkinNode + i.
    int16_t m_nFirstSkinNode = 0;
    // Occluder slots of every mesh state.
    int16_t m_nNumOccluders = 0;
    int16_t m_nFirstOccluderNode = 0;
    int16_t m_nSpare[2] = {0, 0};
    // Mesh states of the drawing data, taken when the mesh is read.
    int32_t m_nNumStates = 0;
    // Node 0 is the root.
    cArray<eDynamicMeshNode> m_nodes;
    // The order in which the pose is composed.
    cArray<int32_t> m_nodeOrder;
    cArray<eDynamicMeshBone> m_bones;
    cArray<eDynamicMeshLookAt> m_lookAts;
    cArray<eDynamicMeshIkControl> m_ikControls;
    cArray<eDynamicMeshIkJoint> m_ikJoints;
    cBaseArrayT<eJoint> m_joints{this};
    cBaseArrayT<eShape> m_colliders{this};
    // Per mesh state, its occluders by slot.
    cArray<cArray<eOcclusionMesh>> m_occlusionMeshes;
    // Per mesh state and material slot: rigid and skinned geometry exist.
    cArray<cArray<bool>> m_stateHasObjects;
    cArray<cArray<bool>> m_stateHasSkins;

private:
    // Frees every skeleton array, the colliders, joints and occluders.
    void FreeSkeleton();
    // Copies the skeleton arrays, the colliders, joints and occluders (not
    // the per-state tables).
    void CopySkeleton(const eDynamicMesh& from);
    // Copies the skeleton, colliders, joints, occluders and bounding sphere
    // of a mesh that read a console block, and takes over its drawing data.
    void TakeSkeleton(eDynamicMesh& from);
    bool IsSkeletonValid() const;

    eDynamicMeshVisData* m_pDrawData = nullptr;
    // False for a copy, which refers to its source's drawing data.
    bool m_bOwnsDrawData = false;
};
