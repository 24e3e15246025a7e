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

void StoredObject(ObjectFileWriter& w, const Stored& object)
{
    w.TypeId(object.typeId);
    if (object.typeId != kNoObject && object.write)
        object.write(w);
}

void StoredArray(ObjectFileWriter& w, const std::vector<Stored>& objects)
{
    w.U32(static_cast<uint32_t>(objects.size()));
    for (const Stored& object : objects)
        StoredObject(w, object);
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

void LookAtTemplateBlock(ObjectFileWriter& w, const LookAtTemplate& t)
{
    w.BeginBlock(t.version);
    if (t.version == 2)
    {
        w.U8(t.limitHeading ? 1 : 0);
        w.F32(t.minAngles[0]).F32(t.maxAngles[0]).F32(t.minAngles[1]).F32(t.maxAngles[1]);
        w.F32(t.oldSpeedValue);
    }
    else
    {
        w.U8(t.limitHeading ? 1 : 0).U8(t.limitRoll ? 1 : 0);
        for (int axis = 0; axis < 3; ++axis)
            w.F32(t.minAngles[axis]).F32(t.maxAngles[axis]);
        VecFields(w, t.maxSpeeds);
        VecFields(w, t.accelTimes);
        VecFields(w, t.decelTimes);
    }
    w.EndBlock();
}

Stored LookAtTemplateObject(const LookAtTemplate& t)
{
    return {kLookAtTemplateTypeId, [t](ObjectFileWriter& w) { LookAtTemplateBlock(w, t); }};
}

namespace
{
void References(ObjectFileWriter& w, const std::vector<AnimationFiles::Reference>& refs,
                std::optional<uint32_t> count)
{
    w.U32(count ? *count : static_cast<uint32_t>(refs.size()));
    for (const AnimationFiles::Reference& r : refs)
        AnimationFiles::ReferenceField(w, r);
}
} // namespace

void DynamicModelTemplateBlock(ObjectFileWriter& w, const DynamicModelTemplate& t)
{
    const uint32_t v = t.version;
    w.BeginBlock(v);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    AnimationFiles::ReferenceField(w, t.mesh);
    References(w, t.skins, t.skinCount);
    if (v <= 34)
        w.U8(0);
    if (v <= 26)
        w.F32(t.oldValueA);
    w.S32(t.extraAnimationLayers);
    StoredArray(w, t.lookAtTemplates);
    if (v <= 29)
    {
        w.U32(static_cast<uint32_t>(t.oldNames.size()));
        for (const std::string& name : t.oldNames)
            w.Name(name, 0);
    }
    if (v <= 21)
        w.U8(0);
    w.F32(t.storedValue);
    StoredArray(w, t.physicsControllerTemplates);
    if (v <= 26)
        w.F32(t.oldValueB);
    StoredObject(w, t.mainControllerTemplate);
    if (v <= 36)
        w.U8(0);
    if (v >= 21 && v <= 34)
        w.U8(0);
    if (v >= 23)
        w.U8(t.noDecals ? 1 : 0);
    if (v >= 24)
        w.U8(t.extraCullFlag ? 1 : 0);
    if (v >= 31 && v <= 34)
        w.U8(0);
    if (v >= 25)
        w.F32(t.maxContactImpulse);
    if (v >= 26 && v <= 32)
        w.U32(0);
    if (v >= 29)
        StoredArray(w, t.ikTemplates);
    if (v >= 30 && v <= 31)
        w.U32(0);
    if (v >= 34)
        References(w, t.blendNodeConfigs, t.blendNodeConfigCount);
    if (v >= 36)
        w.U8(t.updateAmbient ? 1 : 0);
    w.EndBlock();
}

std::vector<uint8_t> DynamicModelTemplateFile(uint32_t guidHigh, uint32_t guidLow, const DynamicModelTemplate& t)
{
    return ObjectFile(guidHigh, guidLow, kDynamicModelTemplateTypeId,
                      [&](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, t); });
}
} // namespace ModelFiles
