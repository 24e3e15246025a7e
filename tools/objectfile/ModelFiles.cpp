#include "tools/objectfile/ModelFiles.h"

namespace ModelFiles
{
namespace
{
void VecFields(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

void IndexArray(ObjectFileWriter& w, const std::vector<int32_t>& indices, std::optional<int32_t> count)
{
    w.S32(count ? *count : static_cast<int32_t>(indices.size()));
    for (int32_t i : indices)
        w.S32(i);
}
} // namespace

void FrameFields(ObjectFileWriter& w, const Frame& frame)
{
    VecFields(w, frame.position);
    VecFields(w, frame.right);
    VecFields(w, frame.forward);
    VecFields(w, frame.up);
}

void NodeRecord(ObjectFileWriter& w, const Node& node)
{
    w.S32(node.parent);
    FrameFields(w, node.rest);
    w.Name(node.name, 0);
}

void BoneRecord(ObjectFileWriter& w, const Bone& bone)
{
    FrameFields(w, bone.inverseBind);
}

void LookAtRecord(ObjectFileWriter& w, const LookAt& lookAt)
{
    w.Name(lookAt.name, 0);
    w.S32(lookAt.node);
    FrameFields(w, lookAt.frame);
    for (const Vec& row : lookAt.secondBasis)
        VecFields(w, row);
}

void IkControlRecord(ObjectFileWriter& w, const IkControl& control)
{
    w.Name(control.name, 0);
    FrameFields(w, control.effector);
    w.U32(control.spare);
    IndexArray(w, control.chainNodes, control.nodeCount);
    IndexArray(w, control.chainJoints, control.jointCount);
}

void IkJointRecord(ObjectFileWriter& w, const IkJoint& joint)
{
    w.Name(joint.name, 0);
    w.S32(joint.kind);
    FrameFields(w, joint.first);
    FrameFields(w, joint.second);
    w.U32(joint.spare[0]).U32(joint.spare[1]);
    VecFields(w, joint.minLimits);
    VecFields(w, joint.maxLimits);
    w.U8(joint.flag);
}

void OccluderRecord(ObjectFileWriter& w, const Occluder& occluder)
{
    w.U32(static_cast<uint32_t>(occluder.vertices.size()));
    for (const auto& v : occluder.vertices)
        w.F32(v[0]).F32(v[1]).F32(v[2]).F32(v[3]);
    VecFields(w, occluder.min);
    VecFields(w, occluder.max);
}

void StoredArray(ObjectFileWriter& w, const std::vector<Stored>& objects)
{
    w.U32(static_cast<uint32_t>(objects.size()));
    for (const Stored& object : objects)
    {
        w.TypeId(object.typeId);
        if (object.typeId != kNoObject && object.write)
            object.write(w);
    }
}

void SkeletonFields(ObjectFileWriter& w, const Skeleton& s)
{
    w.S16(s.firstSkinNode).S16(s.numOccluders).S16(s.firstOccluderNode).S16(s.spare[0]).S16(s.spare[1]);
    Records(w, s.nodes, &NodeRecord);
    w.U32(static_cast<uint32_t>(s.nodeOrder.size()));
    for (int32_t n : s.nodeOrder)
        w.S32(n);
    Records(w, s.bones, &BoneRecord);
    Records(w, s.lookAts, &LookAtRecord);
    Records(w, s.ikControls, &IkControlRecord);
    Records(w, s.ikJoints, &IkJointRecord);
    StoredArray(w, s.colliders);
    StoredArray(w, s.joints);
    w.U32(static_cast<uint32_t>(s.occluders.size()));
    for (const auto& state : s.occluders)
        Records(w, state, &OccluderRecord);
    for (float f : s.sphere)
        w.F32(f);
}

Skeleton ChainSkeleton(int nodes, int bones)
{
    Skeleton s;
    for (int i = 0; i < nodes; ++i)
    {
        Node node;
        node.parent = i - 1;
        node.rest.position = {0, 0, i == 0 ? 0.0f : 0.25f};
        node.name = "node" + std::to_string(i);
        s.nodes.push_back(node);
        s.nodeOrder.push_back(i);
    }
    for (int i = 0; i < bones; ++i)
    {
        Bone bone;
        bone.inverseBind.position = {0, 0, -0.25f * static_cast<float>(i)};
        s.bones.push_back(bone);
    }
    return s;
}

void DynamicMeshBlock(ObjectFileWriter& w, const DynamicMesh& m)
{
    w.BeginBlock(m.version);
    SceneFiles::MeshBlock(w, m.mesh);
    w.BeginBlock(m.consoleVersion);
    if (m.consoleVersion >= 1 && m.skeleton)
        SkeletonFields(w, *m.skeleton);
    w.EndBlock();
    w.EndBlock();
}
} // namespace ModelFiles
