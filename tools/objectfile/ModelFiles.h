#pragma once
// Writers of the stored forms of skeletal (dynamic) meshes: the skeleton's
// records (nodes, bones, look-ats, IK controls and IK joints), occluders,
// the skeleton part of the console block with its colliders and joints
// (each written by the caller's shape or joint writer) and the
// dynamic-mesh block around the mesh block. Big-endian as the runtime reads
// them; names are written with a zero checksum (the reader rebuilds it).
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/SceneFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ModelFiles
{
constexpr uint32_t kDynamicMeshTypeId = 0x1C;
constexpr uint32_t kNoObject = 0xFFFFFFFF;

using Vec = std::array<float, 3>;

// A transform as stored: its position, then its right, forward and up rows.
struct Frame
{
    Vec position{0, 0, 0};
    Vec right{1, 0, 0};
    Vec forward{0, 1, 0};
    Vec up{0, 0, 1};
};

struct Node
{
    int32_t parent = 0;
    Frame rest;
    std::string name;
};

struct Bone
{
    Frame inverseBind;
};

struct LookAt
{
    std::string name;
    int32_t node = 0;
    Frame frame;
    // The rows of the second basis.
    std::array<Vec, 3> secondBasis{Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};
};

struct IkControl
{
    std::string name;
    Frame effector;
    uint32_t spare = 0;
    std::vector<int32_t> chainNodes;
    std::vector<int32_t> chainJoints;
    // Stored counts in place of the arrays' sizes (the indices written are
    // still the arrays').
    std::optional<int32_t> nodeCount;
    std::optional<int32_t> jointCount;
};

struct IkJoint
{
    std::string name;
    int32_t kind = 0;
    Frame first;
    Frame second;
    std::array<uint32_t, 2> spare{0, 0};
    Vec minLimits{0, 0, 0};
    Vec maxLimits{0, 0, 0};
    uint8_t flag = 0;
};

// An occluder: its vertices (x, y, z and the strip's fourth value), then
// its bounds.
struct Occluder
{
    std::vector<std::array<float, 4>> vertices;
    Vec min{0, 0, 0};
    Vec max{0, 0, 0};
};

// A stored polymorphic object: its type id (kNoObject for none), then what
// write writes (its blocks; nothing for none).
struct Stored
{
    uint32_t typeId = kNoObject;
    std::function<void(ObjectFileWriter&)> write;
};

void FrameFields(ObjectFileWriter& w, const Frame& frame);
void NodeRecord(ObjectFileWriter& w, const Node& node);
void BoneRecord(ObjectFileWriter& w, const Bone& bone);
void LookAtRecord(ObjectFileWriter& w, const LookAt& lookAt);
void IkControlRecord(ObjectFileWriter& w, const IkControl& control);
void IkJointRecord(ObjectFileWriter& w, const IkJoint& joint);
void OccluderRecord(ObjectFileWriter& w, const Occluder& occluder);
// A stored object: its type id, then its blocks.
void StoredObject(ObjectFileWriter& w, const Stored& object);
// An owning array of stored objects: the count, then each object.
void StoredArray(ObjectFileWriter& w, const std::vector<Stored>& objects);

// A u32 count, then each record by its writer.
template <class T>
void Records(ObjectFileWriter& w, const std::vector<T>& records, void (*record)(ObjectFileWriter&, const T&))
{
    w.U32(static_cast<uint32_t>(records.size()));
    for (const T& r : records)
        record(w, r);
}

struct Skeleton
{
    int16_t firstSkinNode = 0;
    int16_t numOccluders = 0;
    int16_t firstOccluderNode = 0;
    std::array<int16_t, 2> spare{0, 0};
    std::vector<Node> nodes;
    std::vector<int32_t> nodeOrder;
    std::vector<Bone> bones;
    std::vector<LookAt> lookAts;
    std::vector<IkControl> ikControls;
    std::vector<IkJoint> ikJoints;
    std::vector<Stored> colliders;
    std::vector<Stored> joints;
    // Per mesh state, its occluders.
    std::vector<std::vector<Occluder>> occluders;
    // Centre, then radius.
    std::array<float, 4> sphere{0, 0, 0, 1};
};
// The skeleton part of the console block, in its stored order (from the
// five 16-bit values to the bounding sphere).
void SkeletonFields(ObjectFileWriter& w, const Skeleton& skeleton);

// A skeleton of nodes nodes, each the child of the one before (node 0 the
// root, parent -1), named "node<i>", in index order, with bones bones from
// node 0.
Skeleton ChainSkeleton(int nodes, int bones);

// --- Drawing data ----------------------------------------------------------------

// A rigid (object) triangle list: its node, its two kept vectors and per
// level of detail its triangles (their vertices as the static mesh's:
// position, texture coordinate, RGB565 colour and normal-table index).
struct RigidList
{
    int16_t node = 0;
    Vec first{0, 0, 0};
    Vec second{0, 0, 0};
    std::vector<std::vector<SceneFiles::StaticTriangle>> lods;
};

// A skinned vertex before sorting: bind position (units of the position
// scale), normal (6 fraction bits), texture coordinate (11 fraction bits),
// RGB565 colour and its 1-4 (bone, weight) pairs.
struct SkinVertex
{
    int16_t x = 0, y = 0, z = 0;
    int8_t nx = 0, ny = 0, nz = 64;
    int16_t s = 0, t = 0;
    uint16_t color = 0xFFFF;
    std::vector<std::pair<uint8_t, uint8_t>> weights{{0, 255}};
};

// The skinned geometry of one material group: its vertices and its skin
// triangle lists, each per level of detail a list of triangles (indices
// into vertices). Every list of the group draws from the group's vertices.
struct SkinGroup
{
    std::vector<SkinVertex> vertices;
    std::vector<std::vector<std::vector<std::array<uint16_t, 3>>>> lists;
};

// One mesh state: per material group its rigid lists, and per material
// group its skinned geometry.
struct VisualState
{
    std::vector<std::vector<RigidList>> objectGroups;
    std::vector<SkinGroup> skinGroups;
};

// The stored drawing data, as built; tests change it to store forms the
// reader must refuse.
struct DynamicMeshVisual
{
    struct ObjectList
    {
        Vec first{0, 0, 0}, second{0, 0, 0};
        int32_t firstVertex = 0, firstTexCoord = 0;
        int16_t node = 0;
        std::vector<std::vector<uint8_t>> displayLists;
        std::optional<int16_t> storedCount; // in place of the display lists' count
    };
    struct SkinList
    {
        int32_t firstSkinVertex = 0, firstTexCoord = 0;
        std::array<int16_t, 4> weightCounts{0, 0, 0, 0};
        std::vector<std::vector<uint8_t>> displayLists;
        std::optional<int16_t> storedCount;
    };
    struct State
    {
        std::vector<std::vector<ObjectList>> objectGroups;
        std::vector<std::vector<SkinList>> skinGroups;
    };
    // The has-drawing-data byte; nothing more is written when it is false.
    bool hasVisualData = true;
    std::vector<int16_t> positions;    // three per rigid vertex
    std::vector<int16_t> texCoords;    // two per vertex, rigid and skinned
    std::vector<uint16_t> rigidColors; // one per rigid vertex
    // As stored: positions, bone 0, bone 1, normal, bone 2, weights 0-2,
    // bone 3; a one-weight run's first vertex holds its length in bytes
    // 12-15.
    std::vector<std::array<uint8_t, 16>> skinVertices;
    std::vector<uint16_t> skinColors; // one per skin vertex
    std::vector<State> states;
    // The n-th count of the block, in stored order (positions, texture
    // coordinates, rigid colours, skin vertices, skinned colours, states,
    // then per state its object group count, per object group its list
    // count, its skin group count and per skin group its list count), is
    // stored as badCountValue in place of the real one; none when negative.
    int badCount = -1;
    int32_t badCountValue = 0;
};

// The stored drawing data of states: rigid lists with one display list in
// vertex format 1 per level of detail (each list's vertices its own, the
// levels' one after the other), and per skin group its vertices sorted by
// weight count, the one-weight ones grouped by bone into runs, and its
// lists with one display list in vertex format 0 per level (indices into
// the group's sorted vertices; every list of a group has the group's first
// skin vertex and weight counts).
DynamicMeshVisual BuildDynamicMeshVisual(const std::vector<VisualState>& states);

// The nested block of the console block that holds the drawing data.
void DynamicMeshVisualBlock(ObjectFileWriter& w, const DynamicMeshVisual& visual);

struct DynamicMesh
{
    uint32_t version = 10;
    SceneFiles::Mesh mesh;
    // The console block: a version of 0 holds nothing; from 1 on it holds
    // the skeleton's fields when a skeleton is given, then the nested block
    // of the drawing data when it is given (a block without it is cut
    // short).
    uint32_t consoleVersion = 0;
    std::optional<Skeleton> skeleton;
    std::optional<DynamicMeshVisual> visual;
};
// The console block alone.
void DynamicMeshConsoleBlock(ObjectFileWriter& w, const DynamicMesh& mesh);
// The dynamic-mesh block: the mesh block, then the console block.
void DynamicMeshBlock(ObjectFileWriter& w, const DynamicMesh& mesh);

// --- Dynamic-model templates -----------------------------------------------

constexpr uint32_t kLookAtTemplateTypeId = 0x48;
constexpr uint32_t kIkTemplateTypeId = 0x82A6432D;
constexpr uint32_t kDynamicModelTemplateTypeId = 0x2C;

// A look-at template's block. Version 3 stores both limit flags, the limits
// of each axis (lower, upper), the greatest speeds and the accel and decel
// times; version 2 the heading flag, the heading and pitch limits and the
// one value s. Any other version stores what version 3 does.
struct LookAtTemplate
{
    uint32_t version = 3;
    bool limitHeading = true;
    bool limitRoll = true;
    Vec minAngles{0, 0, 0};
    Vec maxAngles{0, 0, 0};
    Vec maxSpeeds{0, 0, 0};
    Vec accelTimes{0.5f, 0.5f, 0.5f};
    Vec decelTimes{0.5f, 0.5f, 0.5f};
    float oldSpeedValue = 0.0f; // version 2
};
void LookAtTemplateBlock(ObjectFileWriter& w, const LookAtTemplate& t);
// The look-at template as a stored object (its type id, then its block).
Stored LookAtTemplateObject(const LookAtTemplate& t);

// An IK template's block: the two weight curves and the iterations; from
// version 2 the IK id (an enumeration and its entry), the internal target
// node's name, the blend times, the ray lengths and the collision mask; from
// 3 the target mode; from 4 the internal-target flag; from 5 the target
// offset. The writer writes any version.
struct IkTemplate
{
    uint32_t version = 5;
    AnimationFiles::Reference positionWeightCurve;
    AnimationFiles::Reference orientationWeightCurve;
    int32_t iterations = 10;
    AnimationFiles::Reference ikId;
    uint32_t ikEntry = 0;
    std::string internalTargetNodeName;
    float blendTimes[2] = {0.5f, 0.5f};
    float rayLengths[2] = {0.5f, 0.5f};
    uint32_t collisionMask = 0;
    int32_t targetMode = 1;
    bool hasInternalTarget = false;
    float targetOffset = 0.0f;
};
void IkTemplateBlock(ObjectFileWriter& w, const IkTemplate& t);
// The IK template as a stored object (its type id, then its block).
Stored IkTemplateObject(const IkTemplate& t);

// The dynamic-model template's block: the dynamic-geom-template block, then
// its fields as the given version stores them (the writer writes any
// version, so tests can store the ones the reader refuses). The lists are
// stored objects written by the caller's writers.
struct DynamicModelTemplate
{
    uint32_t version = 37;
    SceneFiles::DynamicGeomTemplate base;
    AnimationFiles::Reference mesh;
    std::vector<AnimationFiles::Reference> skins;
    // Stored in place of the skins' count when given.
    std::optional<uint32_t> skinCount;
    float oldValueA = 1000.0f;     // versions 20-26
    int32_t extraAnimationLayers = 0;
    std::vector<Stored> lookAtTemplates;
    std::vector<std::string> oldNames; // versions 20-29
    float storedValue = 0.0f;
    std::vector<Stored> physicsControllerTemplates;
    float oldValueB = 3.0f;        // versions 20-26
    Stored mainControllerTemplate; // none by default
    bool noDecals = false;         // versions 23-37
    bool extraCullFlag = true;     // versions 24-37
    float maxContactImpulse = -1.0f; // versions 25-37
    std::vector<Stored> ikTemplates;  // versions 29-37
    std::vector<AnimationFiles::Reference> blendNodeConfigs; // versions 34-37
    std::optional<uint32_t> blendNodeConfigCount;
    bool updateAmbient = false;    // versions 36-37
};
void DynamicModelTemplateBlock(ObjectFileWriter& w, const DynamicModelTemplate& t);
// A stand-alone file of it.
std::vector<uint8_t> DynamicModelTemplateFile(uint32_t guidHigh, uint32_t guidLow, const DynamicModelTemplate& t);

// The dynamic-model instance block of room and geometry files, versions 2
// to 5: the dynamic-geom block around the geom block; versions 2 and 3 add
// a further block (passed over by readers), version 5 the mesh state.
struct DynamicModel
{
    uint32_t version = 5;
    uint32_t dynamicGeomVersion = 1;
    uint32_t geomVersion = 1;
    int32_t meshState = 0;
};
void DynamicModelBlock(ObjectFileWriter& w, const DynamicModel& m);
} // namespace ModelFiles
