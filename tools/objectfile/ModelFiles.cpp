/*
 * Turns skeletal meshes, their templates and their instances into nested, versioned blocks of an
 * object file. Mesh drawing data is built first: BuildDynamicMeshVisual flattens the triangle
 * input into vertex arrays shared by all states, plus display lists that index them, and
 * DynamicMeshVisualBlock then stores the result. That block sits inside the console block, which
 * follows the mesh block in the dynamic-mesh block. The writing functions share no state but the
 * writer passed to them, so the order of their calls is the byte order of the file. Polymorphic
 * parts travel as Stored values, a type id with a function that writes the rest.
 */
#include "tools/objectfile/ModelFiles.h"

#include <algorithm>

namespace ModelFiles
{
namespace
{
void VecFields(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

// A given count replaces the stored number and nothing else: three indices with a count of 5 store
// 5, then the three indices. Without it the number is the array's size.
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

// kNoObject ends the object after its id, even if a write function is set. The test of write
// matters for the other ids, since calling an empty std::function throws; such an object is stored
// as its id alone.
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
    // These values are stored as the caller set them. numOccluders is not derived from the
    // occluders array, so whoever fills the skeleton has to keep the two in step.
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
    // Two levels of counts: the number of states here, then each state's own count from Records.
    // States with 3 and 0 occluders store 2, 3, three records, 0.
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
        // Positions are relative to the parent, so each node after the root lies 0.25 further
        // along the third axis: node 2 ends up at 0.5.
        node.rest.position = {0, 0, i == 0 ? 0.0f : 0.25f};
        node.name = "node" + std::to_string(i);
        s.nodes.push_back(node);
        s.nodeOrder.push_back(i);
    }
    for (int i = 0; i < bones; ++i)
    {
        Bone bone;
        // The inverse bind undoes the summed offset of the node with the same index: bone 2 gets
        // -0.5 against node 2's 0.25 + 0.25. A change to the node spacing has to be made here too.
        bone.inverseBind.position = {0, 0, -0.25f * static_cast<float>(i)};
        s.bones.push_back(bone);
    }
    return s;
}

namespace
{
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The draw command of count vertices (triangles) in a vertex format.
std::vector<uint8_t> DrawCommand(uint8_t format, size_t count)
{
    // The command is three bytes, with the format in the low bits of the first: format 1 and 6
    // vertices give 91 00 06. The count is stored in 16 bits, so one list has room for 21845
    // triangles (65535 vertices).
    std::vector<uint8_t> list;
    list.push_back(static_cast<uint8_t>(0x90 | format));
    PutU16(list, static_cast<uint16_t>(count));
    return list;
}

// Appends the list's vertices to the shared arrays, one new vertex per triangle corner, and gives
// it one display list per level of detail. Indices count from the list's own first vertex, not
// from the start of the arrays.
void AddRigidList(DynamicMeshVisual& v, std::vector<DynamicMeshVisual::ObjectList>& group, const RigidList& in)
{
    DynamicMeshVisual::ObjectList list;
    list.first = in.first;
    list.second = in.second;
    list.node = in.node;
    // Both starts must be taken before the loop below grows the arrays. They differ once skinned
    // vertices exist, because those add texture coordinates but no rigid colours: after 6 rigid
    // and 4 skinned vertices the starts are 6 and 10.
    list.firstVertex = static_cast<int32_t>(v.rigidColors.size());
    list.firstTexCoord = static_cast<int32_t>(v.texCoords.size() / 2);
    // Runs on across the levels, as they share one first vertex: after a level of two triangles
    // the next level starts at index 6.
    uint16_t index = 0;
    for (const auto& lod : in.lods)
    {
        std::vector<uint8_t> dl = DrawCommand(1, lod.size() * 3);
        for (const SceneFiles::StaticTriangle& tri : lod)
            for (const SceneFiles::StaticVertex& vertex : tri)
            {
                v.positions.insert(v.positions.end(), {vertex.x, vertex.y, vertex.z});
                v.texCoords.insert(v.texCoords.end(), {vertex.s, vertex.t});
                v.rigidColors.push_back(vertex.color);
                // Seven bytes per corner: the vertex index, the one-byte normal-table index, then
                // the vertex index twice more. One index can serve positions, colours and texture
                // coordinates because all three are appended together for each corner.
                PutU16(dl, index);
                dl.push_back(vertex.normal);
                PutU16(dl, index);
                PutU16(dl, index);
                ++index;
            }
        list.displayLists.push_back(std::move(dl));
    }
    group.push_back(std::move(list));
}

// Packs a vertex into its stored 16 bytes. Bones and weights the vertex lacks become 0, pairs
// after the fourth are ignored, and of the fourth pair the bone is stored but not the weight.
std::array<uint8_t, 16> SkinVertexBytes(const SkinVertex& in)
{
    std::array<uint8_t, 16> out{};
    auto bone = [&in](size_t k) { return k < in.weights.size() ? in.weights[k].first : uint8_t{0}; };
    auto weight = [&in](size_t k) { return k < in.weights.size() ? in.weights[k].second : uint8_t{0}; };
    const int16_t position[3] = {in.x, in.y, in.z};
    for (int a = 0; a < 3; ++a)
    {
        // High byte first: -2 is 0xFFFE and gives FF, then FE. The cast to unsigned keeps the
        // shift off a negative value.
        out[2 * a] = static_cast<uint8_t>(static_cast<uint16_t>(position[a]) >> 8);
        out[2 * a + 1] = static_cast<uint8_t>(position[a]);
    }
    out[6] = bone(0);
    out[7] = bone(1);
    out[8] = static_cast<uint8_t>(in.nx);
    out[9] = static_cast<uint8_t>(in.ny);
    out[10] = static_cast<uint8_t>(in.nz);
    out[11] = bone(2);
    out[12] = weight(0);
    out[13] = weight(1);
    out[14] = weight(2);
    out[15] = bone(3);
    return out;
}

// Works in three passes: sort and append the vertices, write the run lengths over the one-weight
// vertices, then build the display lists with the corners translated to the sorted order. The
// input group itself is not reordered.
void AddSkinGroup(DynamicMeshVisual& v, std::vector<DynamicMeshVisual::SkinList>& lists, const SkinGroup& in)
{
    // Sorted by weight count, the one-weight vertices by bone, the order
    // kept otherwise.
    std::vector<size_t> order(in.vertices.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Vertices with equal counts of two or more weights compare as equal, so the stable sort
    // leaves them in input order. With vertex 0 on bone 5, vertex 1 with two weights and vertex 2
    // on bone 3, order becomes 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&in](size_t a, size_t b) {
        const SkinVertex& va = in.vertices[a];
        const SkinVertex& vb = in.vertices[b];
        if (va.weights.size() != vb.weights.size())
            return va.weights.size() < vb.weights.size();
        // The sizes are equal at this point, so testing va alone also makes reading vb.weights[0]
        // valid.
        return va.weights.size() == 1 && va.weights[0].first < vb.weights[0].first;
    });
    std::vector<uint16_t> remap(in.vertices.size());
    std::array<int16_t, 4> counts{0, 0, 0, 0};
    const int32_t firstSkinVertex = static_cast<int32_t>(v.skinVertices.size());
    const int32_t firstTexCoord = static_cast<int32_t>(v.texCoords.size() / 2);
    for (size_t k = 0; k < order.size(); ++k)
    {
        const SkinVertex& vertex = in.vertices[order[k]];
        // The inverse of order, from input index to sorted index: an order of 2, 0, 1 gives a
        // remap of 1, 2, 0.
        remap[order[k]] = static_cast<uint16_t>(k);
        // A vertex without weights is counted as a one-weight vertex. It sorts first and its bone
        // byte is 0, so it falls into the run of bone 0.
        const size_t weights = std::min<size_t>(std::max<size_t>(vertex.weights.size(), 1), 4);
        ++counts[weights - 1];
        v.skinVertices.push_back(SkinVertexBytes(vertex));
        v.skinColors.push_back(vertex.color);
        v.texCoords.insert(v.texCoords.end(), {vertex.s, vertex.t});
    }
    // The one-weight runs: each run's first vertex holds its length.
    for (size_t k = 0; k < static_cast<size_t>(counts[0]);)
    {
        const uint8_t bone = v.skinVertices[firstSkinVertex + k][6];
        size_t end = k + 1;
        // The bound on counts[0] ends the last run where the one-weight part ends; otherwise a
        // following vertex with more weights and the same first bone would be drawn in.
        while (end < static_cast<size_t>(counts[0]) && v.skinVertices[firstSkinVertex + end][6] == bone)
            ++end;
        const uint32_t run = static_cast<uint32_t>(end - k);
        // The length replaces the weights and bone 3 of the run's first vertex, high byte first;
        // the other vertices of the run keep theirs. Bones 3, 3, 5 give lengths 2 and 1, the first
        // stored as 00 00 00 02.
        std::array<uint8_t, 16>& first = v.skinVertices[firstSkinVertex + k];
        for (int b = 0; b < 4; ++b)
            first[12 + b] = static_cast<uint8_t>(run >> (24 - 8 * b));
        k = end;
    }
    for (const auto& lodTriangles : in.lists)
    {
        DynamicMeshVisual::SkinList list;
        list.firstSkinVertex = firstSkinVertex;
        list.firstTexCoord = firstTexCoord;
        list.weightCounts = counts;
        for (const auto& lod : lodTriangles)
        {
            std::vector<uint8_t> dl = DrawCommand(0, lod.size() * 3);
            for (const auto& tri : lod)
                for (uint16_t corner : tri)
                {
                    // A corner beyond the group's vertices has no sorted place and is stored
                    // unchanged, so an out-of-range index stays out of range in the output.
                    const uint16_t index = corner < remap.size() ? remap[corner] : corner;
                    // Eight bytes per corner: unlike in the rigid lists, all four attributes are
                    // 16-bit and use the same index.
                    for (int attribute = 0; attribute < 4; ++attribute)
                        PutU16(dl, index);
                }
            list.displayLists.push_back(std::move(dl));
        }
        lists.push_back(std::move(list));
    }
}

// Each list is a zero word, its size in bytes, then its bytes, with no padding before the next
// one. A rigid list of one triangle has size 3 + 3 * 7 = 24, a skinned one 3 + 3 * 8 = 27.
void DisplayLists(ObjectFileWriter& w, const std::vector<std::vector<uint8_t>>& lists)
{
    for (const auto& dl : lists)
    {
        w.U32(0).U32(static_cast<uint32_t>(dl.size()));
        w.Bytes(dl.data(), dl.size());
    }
}

int16_t DisplayListCount(const std::vector<std::vector<uint8_t>>& lists, std::optional<int16_t> stored)
{
    return stored ? *stored : static_cast<int16_t>(lists.size());
}
} // namespace

// All states append to the same arrays, each state its rigid groups before its skinned ones. The
// starts recorded in the lists depend on this order.
DynamicMeshVisual BuildDynamicMeshVisual(const std::vector<VisualState>& states)
{
    DynamicMeshVisual v;
    for (const VisualState& in : states)
    {
        DynamicMeshVisual::State state;
        for (const auto& group : in.objectGroups)
        {
            // Added before the lists are looked at, so an empty group keeps its place and later
            // groups keep their index.
            state.objectGroups.emplace_back();
            for (const RigidList& list : group)
                AddRigidList(v, state.objectGroups.back(), list);
        }
        for (const SkinGroup& group : in.skinGroups)
        {
            state.skinGroups.emplace_back();
            AddSkinGroup(v, state.skinGroups.back(), group);
        }
        v.states.push_back(std::move(state));
    }
    return v;
}

void DynamicMeshVisualBlock(ObjectFileWriter& w, const DynamicMeshVisual& v)
{
    int counts = 0;
    // Numbers the counts from 0 as they are written, so each has to go through here exactly once
    // and in stored order. The first six are fixed; with one state and one object group, 6 is the
    // object group count, 7 its list count and 8 the skin group count. The display-list counts are
    // not numbered and have their own storedCount.
    auto count = [&w, &v, &counts](size_t n) {
        w.S32(counts++ == v.badCount ? v.badCountValue : static_cast<int32_t>(n));
    };
    w.BeginBlock(1);
    w.Bool(v.hasVisualData);
    if (v.hasVisualData)
    {
        // Counts array elements, not vertices: two rigid vertices store 6 here.
        count(v.positions.size());
        for (int16_t x : v.positions)
            w.S16(x);
        count(v.texCoords.size());
        for (int16_t x : v.texCoords)
            w.S16(x);
        count(v.rigidColors.size());
        for (uint16_t c : v.rigidColors)
            w.U16(c);
        count(v.skinVertices.size());
        for (const auto& bytes : v.skinVertices)
            w.Bytes(bytes.data(), bytes.size());
        count(v.skinColors.size());
        for (uint16_t c : v.skinColors)
            w.U16(c);
        count(v.states.size());
        for (const DynamicMeshVisual::State& state : v.states)
        {
            count(state.objectGroups.size());
            for (const auto& group : state.objectGroups)
            {
                count(group.size());
                for (const DynamicMeshVisual::ObjectList& list : group)
                {
                    VecFields(w, list.first);
                    VecFields(w, list.second);
                    w.S32(list.firstVertex).S32(list.firstTexCoord).S16(list.node);
                    w.S16(DisplayListCount(list.displayLists, list.storedCount));
                    DisplayLists(w, list.displayLists);
                }
            }
            count(state.skinGroups.size());
            for (const auto& group : state.skinGroups)
            {
                count(group.size());
                for (const DynamicMeshVisual::SkinList& list : group)
                {
                    w.S32(list.firstSkinVertex).S32(list.firstTexCoord);
                    // The order differs from the rigid lists: here the four weight counts stand
                    // between the display-list count and the display lists.
                    w.S16(DisplayListCount(list.displayLists, list.storedCount));
                    for (int16_t weights : list.weightCounts)
                        w.S16(weights);
                    DisplayLists(w, list.displayLists);
                }
            }
        }
    }
    w.EndBlock();
}

void DynamicMeshConsoleBlock(ObjectFileWriter& w, const DynamicMesh& m)
{
    w.BeginBlock(m.consoleVersion);
    // The drawing data depends on the skeleton: a visual given without one is not written, and the
    // block stays empty.
    if (m.consoleVersion >= 1 && m.skeleton)
    {
        SkeletonFields(w, *m.skeleton);
        if (m.visual)
            DynamicMeshVisualBlock(w, *m.visual);
    }
    w.EndBlock();
}

void DynamicMeshBlock(ObjectFileWriter& w, const DynamicMesh& m)
{
    w.BeginBlock(m.version);
    SceneFiles::MeshBlock(w, m.mesh);
    DynamicMeshConsoleBlock(w, m);
    w.EndBlock();
}

// Flags are single bytes with no padding after them, so the floats behind them are unaligned and
// EndBlock pads the total. Version 2 has 1 + 5 * 4 = 21 bytes of fields, padded to 24.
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
    // The lambda holds its own copy of t, so the stored object may outlive the argument and later
    // changes to t don't reach it.
    return {kLookAtTemplateTypeId, [t](ObjectFileWriter& w) { LookAtTemplateBlock(w, t); }};
}

void IkTemplateBlock(ObjectFileWriter& w, const IkTemplate& t)
{
    w.BeginBlock(t.version);
    AnimationFiles::ReferenceField(w, t.positionWeightCurve);
    AnimationFiles::ReferenceField(w, t.orientationWeightCurve);
    w.S32(t.iterations);
    // The version tests add up instead of excluding each other: version 3 writes this group and
    // the target mode, then stops. A new field belongs at the end, under its own test.
    if (t.version >= 2)
    {
        AnimationFiles::ReferenceField(w, t.ikId);
        w.U32(t.ikEntry);
        w.Name(t.internalTargetNodeName, 0);
        w.F32(t.blendTimes[0]).F32(t.blendTimes[1]).F32(t.rayLengths[0]).F32(t.rayLengths[1]);
        w.U32(t.collisionMask);
    }
    if (t.version >= 3)
        w.S32(t.targetMode);
    if (t.version >= 4)
        w.U8(t.hasInternalTarget ? 1 : 0);
    if (t.version >= 5)
        w.F32(t.targetOffset);
    w.EndBlock();
}

Stored IkTemplateObject(const IkTemplate& t)
{
    return {kIkTemplateTypeId, [t](ObjectFileWriter& w) { IkTemplateBlock(w, t); }};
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

// The version tests stand in stored order among the unconditional fields, so moving one shifts all
// that follows. Constant zeros fill the places of older fields that the template has no member
// for; version 37 writes none of them.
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
    // This test and the next overlap: versions 21 to 34 store two zero bytes here, 35 and 36 one,
    // and 37 none.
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
    // Versions 30 and 31 thus have a zero word on both sides of the IK templates, the first from
    // the 26 to 32 test above.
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

// Version 4 is the plain form: it has neither the further block of versions 2 and 3 nor the mesh
// state, and ends after the dynamic-geom block.
void DynamicModelBlock(ObjectFileWriter& w, const DynamicModel& m)
{
    w.BeginBlock(m.version);
    SceneFiles::DynamicGeomBlock(w, m.dynamicGeomVersion, m.geomVersion);
    if (m.version == 2 || m.version == 3)
        w.BeginBlock(1).U32(0).EndBlock();
    if (m.version >= 5)
        w.S32(m.meshState);
    w.EndBlock();
}
} // namespace ModelFiles

