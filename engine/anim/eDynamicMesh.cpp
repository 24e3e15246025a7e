#include "engine/anim/eDynamicMesh.h"

#include "core/cBaseArrayOf.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/world/eStoredFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

C_REFLECTED_TYPE(eDynamicMesh, "Dynamic Mesh", 0x1C, &eDynamicMesh::New, nullptr, nullptr, 0)

namespace
{
// The name as stored, with A-Z lowered (its length and checksum rebuilt).
bool ReadLowerName(cReadBlock& block, cName& name)
{
    const bool ok = name.Read(block);
    char text[cName::kFieldSize];
    std::memcpy(text, name.Get(), sizeof text);
    for (int i = 0; i < name.GetLength(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    text[cName::kMaxLength] = 0;
    name.SetText(text);
    return ok;
}

// A signed count, then that many signed indices; a count below 1 gives an
// empty array and reads nothing more.
bool ReadIndices(cReadBlock& block, cArray<int32_t>& indices)
{
    int32_t count = 0;
    if (!block.Read(count))
        return false;
    if (count < 1)
    {
        indices.RemoveAll();
        return true;
    }
    if (!block.CanHold(static_cast<uint32_t>(count), 4))
        return false;
    indices.SetSize(count);
    return indices.GetSize() == count && block.Read(count, indices.GetData());
}

// A signed count of elements of at least elementSize bytes that the block holds.
bool ReadCount(cReadBlock& block, unsigned elementSize, int32_t& count)
{
    return block.Read(count) && count >= 0 && block.CanHold(static_cast<uint32_t>(count), elementSize);
}

// A collider or joint array: only elements of its class family are taken.
template <class T>
bool ReadOnlyOf(cReadBlock& block, cBaseArrayT<T>& array)
{
    array.RemoveAll();
    return cReadBaseArrayOf(block, cMemPool::GetPoolFromPtr(&array), array);
}

// The fewest bytes of a stored occluder: its count and its bounds.
constexpr unsigned kStoredOccluderSize = 4 + 6 * 4;

// first .. first + count - 1 are nodes (nothing to check for no entries).
bool SpanOfNodes(int first, int count, int nodes)
{
    return count == 0 || (count > 0 && first >= 0 && first + count <= nodes);
}
} // namespace

bool eDynamicMeshNode::Read(cReadBlock& block)
{
    return block.Read(m_parent) && eStoredFrame::Read(block, m_restTransform) && ReadLowerName(block, m_name);
}

bool eDynamicMeshBone::Read(cReadBlock& block)
{
    return eStoredFrame::Read(block, m_inverseBindTransform);
}

bool eDynamicMeshLookAt::Read(cReadBlock& block)
{
    return ReadLowerName(block, m_name) && block.Read(m_node) && eStoredFrame::Read(block, m_frame) &&
           eStoredFrame::ReadVec3(block, m_secondBasis.right) && eStoredFrame::ReadVec3(block, m_secondBasis.forward) &&
           eStoredFrame::ReadVec3(block, m_secondBasis.up);
}

bool eDynamicMeshIkControl::Read(cReadBlock& block)
{
    return ReadLowerName(block, m_name) && eStoredFrame::Read(block, m_effectorFrame) && block.Read(m_nSpare) &&
           ReadIndices(block, m_chainNodes) && ReadIndices(block, m_chainJoints);
}

bool eDynamicMeshIkJoint::Read(cReadBlock& block)
{
    return ReadLowerName(block, m_name) && block.Read(m_kind) && eStoredFrame::Read(block, m_firstFrame) &&
           eStoredFrame::Read(block, m_secondFrame) && block.Read(m_nSpare[0]) && block.Read(m_nSpare[1]) &&
           eStoredFrame::ReadVec3(block, m_minLimits) && eStoredFrame::ReadVec3(block, m_maxLimits) &&
           block.Read(m_bSpare);
}

eDynamicMesh::eDynamicMesh(cBase* owner) : eMesh(owner)
{
    SetPositionScale(kQuantisationScale);
    SetSkinnedOutputScale(1.0f / kQuantisationScale);
    if (eConfigBase::s_pInstance)
        SetBakeMode(static_cast<eMeshBakeMode>(eConfigBase::s_pInstance->m_eDynamicMeshBakeMode));
}

eDynamicMesh::~eDynamicMesh() { Free(); }

bool eDynamicMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    // The mesh part as it was, put back when the console block is refused
    // (the mesh part puts itself back when it fails).
    sStoredFields meshPart(*this);
    if (!eMesh::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The console block is read into a mesh of its own (made outside any
    // block allocation, in the pool that holds this mesh) and taken only
    // when it reads: one that is refused (a bone past the skeleton, say)
    // leaves this mesh as it was, and the read fails.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    std::unique_ptr<eDynamicMesh> console;
    {
        cMemBlockSuspend outside(home);
        console.reset(home ? cPoolNew<eDynamicMesh>(home) : new eDynamicMesh());
    }
    if (!console || !console->PlatformRead(file, pool))
    {
        meshPart.RestoreTo(*this);
        block.Skip();
        return false;
    }
    {
        cMemBlockSuspend outside(pool);
        Free();
        TakeSkeleton(*console);
    }
    console.reset();
    if (version < 10 && eConfigWii::Get())
        SetBakeMode(static_cast<eMeshBakeMode>(eConfigWii::Get()->m_eDynamicMeshBakeMode));

    // The per-state, per-slot answers of the drawing data, so that culling
    // does not walk it.
    m_nNumStates = GetNumStates();
    const int states = m_nNumStates;
    // The stored material-group count is the file's word: the rows hold no
    // more slots than the drawing data has groups.
    const int slots =
        static_cast<int>(std::min<uint32_t>(GetNumMaterialGroups(), static_cast<uint32_t>(GetNumDrawnGroups())));
    m_stateHasObjects.SetSize(states);
    m_stateHasSkins.SetSize(states);
    for (int s = 0; s < m_stateHasObjects.GetSize() && s < m_stateHasSkins.GetSize(); ++s)
    {
        m_stateHasObjects[s].SetSize(slots, false);
        m_stateHasSkins[s].SetSize(slots, false);
        for (int m = 0; m < m_stateHasObjects[s].GetSize(); ++m)
            m_stateHasObjects[s][m] = HasObjects(s, m);
        for (int m = 0; m < m_stateHasSkins[s].GetSize(); ++m)
            m_stateHasSkins[s][m] = HasSkins(s, m);
    }
    block.Skip();
    return true;
}

bool eDynamicMesh::ReadSkeleton(cReadBlock& block)
{
    int32_t states = 0;
    float sphere[4] = {};
    bool ok = block.Read(m_nFirstSkinNode) && block.Read(m_nNumOccluders) && block.Read(m_nFirstOccluderNode) &&
              block.Read(m_nSpare[0]) && block.Read(m_nSpare[1]) && block.Read(m_nodes) &&
              block.Read(m_nodeOrder) && block.Read(m_bones) && block.Read(m_lookAts) && block.Read(m_ikControls) &&
              block.Read(m_ikJoints) && ReadOnlyOf(block, m_colliders) && ReadOnlyOf(block, m_joints) &&
              ReadCount(block, 4, states);
    if (ok)
    {
        m_occlusionMeshes.SetSize(states);
        ok = m_occlusionMeshes.GetSize() == states;
    }
    for (int s = 0; ok && s < states; ++s)
    {
        int32_t count = 0;
        cArray<eOcclusionMesh>& occluders = m_occlusionMeshes[s];
        ok = ReadCount(block, kStoredOccluderSize, count);
        if (ok)
        {
            occluders.SetSize(count);
            ok = occluders.GetSize() == count;
        }
        for (int i = 0; ok && i < count; ++i)
            ok = occluders[i].Read(block);
    }
    ok = ok && block.Read(4, sphere);
    if (!ok)
    {
        FreeSkeleton();
        return false;
    }
    SetBoundingSphere(mSphere(mVec3(sphere[0], sphere[1], sphere[2]), sphere[3]));
    return CheckSkeleton();
}

void eDynamicMesh::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicMesh& from = *static_cast<const eDynamicMesh*>(source);
    eMesh::operator=(from);
    CopySkeleton(from);
    m_nNumStates = from.m_nNumStates;
    m_stateHasObjects = from.m_stateHasObjects;
    m_stateHasSkins = from.m_stateHasSkins;
    // The drawing data is shared: the copy refers to it and never frees it.
    PlatformFree();
    m_pDrawData = from.m_pDrawData;
    m_bOwnsDrawData = false;
}

void eDynamicMesh::CopySkeleton(const eDynamicMesh& from)
{
    m_nFirstSkinNode = from.m_nFirstSkinNode;
    m_nNumOccluders = from.m_nNumOccluders;
    m_nFirstOccluderNode = from.m_nFirstOccluderNode;
    m_nSpare[0] = from.m_nSpare[0];
    m_nSpare[1] = from.m_nSpare[1];
    m_nodes = from.m_nodes;
    m_nodeOrder = from.m_nodeOrder;
    m_bones = from.m_bones;
    m_lookAts = from.m_lookAts;
    m_ikControls = from.m_ikControls;
    m_ikJoints = from.m_ikJoints;
    m_occlusionMeshes = from.m_occlusionMeshes;
    m_joints = from.m_joints;
    m_colliders = from.m_colliders;
}

void eDynamicMesh::TakeSkeleton(eDynamicMesh& from)
{
    CopySkeleton(from);
    SetBoundingSphere(from.GetBoundingSphere());
    // The drawing data changes hands: this mesh frees it from now on.
    eDynamicMeshVisData* data = from.m_bOwnsDrawData ? from.m_pDrawData : nullptr;
    from.m_pDrawData = nullptr;
    from.m_bOwnsDrawData = false;
    AdoptDrawData(data);
}

void eDynamicMesh::FreeSkeleton()
{
    m_occlusionMeshes.RemoveAll();
    m_joints.RemoveAll();
    m_colliders.RemoveAll();
    m_ikJoints.RemoveAll();
    m_ikControls.RemoveAll();
    m_lookAts.RemoveAll();
    m_nodes.RemoveAll();
    m_nodeOrder.RemoveAll();
    m_bones.RemoveAll();
}

void eDynamicMesh::Free()
{
    FreeSkeleton();
    PlatformFree();
}

bool eDynamicMesh::CheckSkeleton()
{
    if (IsSkeletonValid())
        return true;
    FreeSkeleton();
    return false;
}

bool eDynamicMesh::IsSkeletonValid() const
{
    const int nodes = m_nodes.GetSize();
    if (nodes > kMaxNodes || m_ikControls.GetSize() > kMaxIkControls)
        return false;

    // The pose composes in index order from the root.
    for (int i = 0; i < nodes; ++i)
    {
        const int parent = m_nodes[i].m_parent;
        if (i == 0 ? parent > 0 : (parent < 0 || parent >= i))
            return false;
    }
    // The order: every node once, the root first, each after its parent.
    if (m_nodeOrder.GetSize() != nodes)
        return false;
    if (nodes > 0)
    {
        int position[kMaxNodes];
        std::fill(position, position + nodes, -1);
        for (int k = 0; k < nodes; ++k)
        {
            const int node = m_nodeOrder[k];
            if (node < 0 || node >= nodes || position[node] >= 0)
                return false;
            position[node] = k;
        }
        if (m_nodeOrder[0] != 0)
            return false;
        for (int i = 1; i < nodes; ++i)
            if (position[m_nodes[i].m_parent] > position[i])
                return false;
    }

    if (!SpanOfNodes(m_nFirstSkinNode, m_bones.GetSize(), nodes) ||
        !SpanOfNodes(m_nFirstOccluderNode, m_nNumOccluders, nodes))
        return false;
    for (int i = 0; i < m_lookAts.GetSize(); ++i)
        if (m_lookAts[i].m_node < 0 || m_lookAts[i].m_node >= nodes)
            return false;
    const int ikJoints = m_ikJoints.GetSize();
    for (int i = 0; i < m_ikControls.GetSize(); ++i)
    {
        const eDynamicMeshIkControl& control = m_ikControls[i];
        const int length = control.m_chainNodes.GetSize();
        if (length > kMaxIkChainNodes || control.m_chainJoints.GetSize() != length)
            return false;
        for (int k = 0; k < length; ++k)
            if (control.m_chainNodes[k] < 0 || control.m_chainNodes[k] >= nodes ||
                control.m_chainJoints[k] >= ikJoints)
                return false;
    }

    const int colliders = m_colliders.GetSize();
    if (colliders > kMaxColliders)
        return false;
    for (int i = 0; i < colliders; ++i)
    {
        const eShape* shape = m_colliders[i];
        if (!shape)
            continue;
        if (shape->m_nodeIndex < -1 || shape->m_nodeIndex >= nodes || shape->m_baseShapeIndex < -1 ||
            shape->m_baseShapeIndex >= colliders || shape->m_meshState < -1 ||
            shape->m_meshState > kMaxColliderMeshState)
            return false;
        // A slot whose element the reader refused is empty: the bodies of
        // a constrained shape and of a joint must be colliders the mesh has.
        if (shape->IsA(eConstrainedShape::Type()))
        {
            const cArray<int32_t>& parts = static_cast<const eConstrainedShape*>(shape)->m_meshShapeIndices;
            for (int k = 0; k < parts.GetSize(); ++k)
                if (parts[k] < 0 || parts[k] >= colliders || !m_colliders[parts[k]])
                    return false;
        }
    }
    const auto jointBody = [&](int collider) {
        return collider == -1 || (collider >= 0 && collider < colliders && m_colliders[collider]);
    };
    for (int i = 0; i < m_joints.GetSize(); ++i)
    {
        const eJoint* joint = m_joints[i];
        if (joint && (!jointBody(joint->m_colliderA) || !jointBody(joint->m_colliderB)))
            return false;
    }
    for (int s = 0; s < m_occlusionMeshes.GetSize(); ++s)
        if (m_occlusionMeshes[s].GetSize() > m_nNumOccluders)
            return false;
    return true;
}

int eDynamicMesh::GetNumSlots() const
{
    int rows = 0;
    for (int s = 0; s < m_stateHasObjects.GetSize(); ++s)
        rows = std::max(rows, m_stateHasObjects[s].GetSize());
    for (int s = 0; s < m_stateHasSkins.GetSize(); ++s)
        rows = std::max(rows, m_stateHasSkins[s].GetSize());
    return static_cast<int>(std::min<uint32_t>(GetNumMaterialGroups(), static_cast<uint32_t>(rows)));
}

int eDynamicMesh::GetNodeIndex(const cName& name, int start) const
{
    const int count = m_nodes.GetSize();
    if (name.IsEmpty() || start < 0 || start >= count)
        return -1;
    // Length and checksum first, here in the loop: most nodes differ there.
    const int length = name.GetLength();
    const uint16_t checksum = name.GetChecksum();
    for (int i = start; i < count; ++i)
    {
        const cName& node = m_nodes[i].m_name;
        if (node.GetLength() == length && node.GetChecksum() == checksum && node == name)
            return i;
    }
    return -1;
}
