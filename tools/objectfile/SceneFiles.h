#pragma once
// Writers of the stored forms of scene objects and their templates, for the
// scene tests and the seeds of the scene fuzz target. Each writes the
// object's block (inside whatever file or block holds it); a version other
// than the one the runtime reads is written as given, so tests can store the
// forms the readers refuse.
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SceneFiles
{
// The geom block: a version and no fields.
void GeomBlock(ObjectFileWriter& w, uint32_t version = 1);
// The static-geom block: its version, holding a geom block.
void StaticGeomBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t geomVersion = 1);
// The dynamic-geom block: its version, holding a geom block.
void DynamicGeomBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t geomVersion = 1);

struct DynamicGeomTemplate
{
    uint32_t version = 3;
    // The geom-template block inside, holding the stored-object part.
    uint32_t geomTemplateVersion = 1;
    std::string name;
    uint16_t objectFlags = 0;
    // Version 2 stores one more word, which the runtime does not use.
    uint32_t unusedWord = 0;
};
// The dynamic-geom-template block.
void DynamicGeomTemplateBlock(ObjectFileWriter& w, const DynamicGeomTemplate& t);

// --- Meshes, static meshes and baked lighting ---------------------------------

// The mesh header block.
struct Mesh
{
    uint32_t version = 13;
    std::string objectName;
    uint16_t objectFlags = 0;
    uint32_t materialGroups = 1;
    float radius = 1.0f;
    bool centredVolume = false;                       // version 11 on
    float positionScale = 1.0f / 64.0f;               // the two floats of the draw code
    float skinnedOutputScale = 1.0f;
    float headerA = 8.0f;                             // version 7 on
    uint32_t headerB = 0, headerC = 0;                // one word (B) for versions 7-9
    uint32_t bakeMode = 2;                            // version 13 on
    uint32_t meshId = 0x4D455348;                     // version 8 on
    std::string name;                                 // version 9 on
    // The LOD block (version 12 on).
    uint32_t lodVersion = 1;
    float lodValue = 1.0f, lodScale = 1.0f;
    bool ownLODDistances = false;
    std::vector<float> lodDistances{1.0f, 1.0f, 1.0f};
    bool lodFlag = false;
    uint32_t lodWord = 0;
};
void MeshBlock(ObjectFileWriter& w, const Mesh& mesh);

// One vertex of a static mesh as its arrays store it: position in units of
// the mesh's position scale, texture coordinate with 11 fraction bits, an
// RGB565 colour and an index of the normal table.
struct StaticVertex
{
    int16_t x = 0, y = 0, z = 0;
    int16_t s = 0, t = 0;
    uint16_t color = 0xFFFF;
    uint8_t normal = 0;
};
using StaticTriangle = std::array<StaticVertex, 3>;

// What a static mesh is built from: drawable items of triangles (each its
// own triangle list, its vertices its own) under tree nodes. Node i's items
// are its triangle group i.
struct StaticItem
{
    std::vector<StaticTriangle> triangles;
    uint16_t material = 0;
    bool drawn = true;
};
struct StaticNode
{
    uint16_t firstItem = 0, itemCount = 0;
    uint32_t childWord = 0; // bit 31 / bit 30: first / second child; low 16 bits: first child's index
};

// The stored arrays of a static mesh's tree and console block, as built;
// tests change them to store forms the reader must refuse.
struct StaticMeshLayout
{
    struct Box
    {
        std::array<float, 3> min, max;
    };
    struct Group
    {
        uint16_t firstList, listCount;
    };
    struct List
    {
        int32_t firstVertex, firstTexCoord;
        std::vector<uint8_t> displayList;
        int64_t storedSize = -1; // -1: the display list's own size
    };
    std::vector<StaticNode> nodes;
    std::vector<Box> nodeBoxes;
    std::vector<uint16_t> items;
    std::vector<Box> itemBoxes;
    std::array<float, 4> sphere{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<Group> groups;
    std::vector<int16_t> positions; // three per vertex
    std::vector<int16_t> texCoords; // two per vertex
    std::vector<uint16_t> colors;
    std::vector<List> lists;
};

// Item boxes from the triangles (times the scale), node boxes holding their
// items and descendants, the bounding sphere around the root box, one
// group per node and one list per item: a draw of its triangles in vertex
// format 1 (position, normal, colour and texture indices of 16, 8, 16 and
// 16 bits).
StaticMeshLayout BuildStaticMesh(const std::vector<StaticNode>& nodes, const std::vector<StaticItem>& items,
                                 float positionScale);
// A chain of n nodes, each the first child of the one before, one item of
// one triangle per node.
StaticMeshLayout ChainStaticMesh(int n, float positionScale);
// A balanced tree of n nodes (node i's children at 2i+1 and 2i+2), one item
// of two triangles per node, laid out as a grid.
StaticMeshLayout GridStaticMesh(int n, float positionScale);

struct StaticMesh
{
    uint32_t version = 10;
    Mesh mesh;
    StaticMeshLayout layout;
    uint32_t consoleVersion = 1;
    // Writes the object the console block attaches (type id and its
    // blocks); none when empty.
    std::function<void(ObjectFileWriter&)> platformObject;
    // The occluder's strip vertices (x, y, z, w); none without.
    bool hasOccluder = false;
    std::vector<std::array<float, 4>> occluder;
    bool hasVisualData = true;
};
// The static-mesh block around the mesh block and the console block.
void StaticMeshBlock(ObjectFileWriter& w, const StaticMesh& mesh);
// The console block alone.
void StaticMeshConsoleBlock(ObjectFileWriter& w, const StaticMesh& mesh);

// A baked-lighting record.
struct InstanceData
{
    uint32_t version = 5;
    uint32_t guidHigh = 0, guidLow = 0;
    uint32_t meshId = 0x4D455348; // version 2 on
    uint32_t valueA = 0, valueB = 0; // version 3 on
    uint32_t valueC = 0;             // version 5 on
    uint32_t consoleVersion = 1;
    bool hasColors = true;
    std::vector<uint16_t> rigid, skinned;
};
void InstanceDataBlock(ObjectFileWriter& w, const InstanceData& entry);

// A region's lighting object.
struct Lighting
{
    uint32_t version = 5;
    std::string name;
    std::vector<InstanceData> entries;
    // A record's type id; another class's id stores that class's forms.
    uint32_t entryTypeId = 0x2F6;
    // Writes the attached object (type id and its blocks); none when empty.
    std::function<void(ObjectFileWriter&)> attached;
    // Writes the stored groups after the attached object (version 5; the
    // region's placed lights); nothing follows when empty.
    std::function<void(ObjectFileWriter&)> groups;
};
void LightingBlock(ObjectFileWriter& w, const Lighting& lighting);
// Lights.
using AnimationFiles::Reference;

// The dynamic light's block: the dynamic-geom block, then (from version 2)
// the world frame: position, right, forward and up rows.
struct Light
{
    uint32_t version = 2;
    std::array<float, 12> frame{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
};
void LightBlock(ObjectFileWriter& w, const Light& l);

// The light kind templates' base block: the dynamic-geom-template block,
// then (version 22) the kind word.
struct LightTypeTemplate
{
    uint32_t version = 22;
    DynamicGeomTemplate base;
    int32_t word = 0;
};
void LightTypeTemplateBlock(ObjectFileWriter& w, const LightTypeTemplate& t);

// The omni light's kind template (the runtime reads versions 1 to 8): the
// kind base block, then from version 5 the shadow-buffer type, the soft
// byte, the buffer size, a dropped word (versions 5 to 7), the two biases
// and a dropped byte (version 6).
struct OmniLightTemplate
{
    uint32_t version = 8;
    LightTypeTemplate base;
    int32_t shadowType = 0;
    uint8_t soft = 0;
    int32_t shadowSize = 128;
    uint32_t droppedWord = 0;
    float bias1 = -0.001f;
    float bias2 = 0.4f;
    uint8_t droppedByte = 0;
};
void OmniLightTemplateBlock(ObjectFileWriter& w, const OmniLightTemplate& t);

// The shadow settings the omni, spot and surface kinds store alike: the
// buffer type, the soft byte, the buffer size, a dropped word (where the
// kind's version has one) and the two biases.
struct LightShadowRun
{
    int32_t shadowType = 0;
    uint8_t soft = 0;
    int32_t shadowSize = 128;
    uint32_t droppedWord = 0;
    float bias1 = -0.001f;
    float bias2 = 0.4f;
};

// The spot light's kind template (the runtime reads versions 1 to 12): the
// kind base block, then from version 9 the shadow run (a dropped word in
// versions 9 to 11), the default attenuation texture, the orthographic byte
// and two dropped words (version 10).
struct SpotLightTemplate
{
    uint32_t version = 12;
    LightTypeTemplate base;
    LightShadowRun shadow;
    AnimationFiles::Reference texture;
    uint8_t ortho = 0;
    std::array<uint32_t, 2> droppedWords{0, 0};
};
void SpotLightTemplateBlock(ObjectFileWriter& w, const SpotLightTemplate& t);

// The surface light's kind template (the runtime reads versions 1 to 4):
// the kind base block, then from version 3 the shadow run (a dropped word in
// version 3).
struct SurfaceLightTemplate
{
    uint32_t version = 4;
    LightTypeTemplate base;
    LightShadowRun shadow;
};
void SurfaceLightTemplateBlock(ObjectFileWriter& w, const SurfaceLightTemplate& t);

// The spot-omni light's kind template (the runtime reads versions 1 and 2):
// the kind base block, the two buffer types, the two soft bytes, the two
// sizes, a dropped word (version 1), the two biases and the default
// attenuation texture.
struct SpotOmniLightTemplate
{
    uint32_t version = 2;
    LightTypeTemplate base;
    std::array<int32_t, 2> shadowTypes{0, 0};
    std::array<uint8_t, 2> soft{0, 0};
    std::array<int32_t, 2> shadowSizes{128, 128};
    uint32_t droppedWord = 0;
    float bias1 = -0.001f;
    float bias2 = 0.4f;
    AnimationFiles::Reference texture;
};
void SpotOmniLightTemplateBlock(ObjectFileWriter& w, const SpotOmniLightTemplate& t);

// The sun light's kind template (the runtime reads versions 1 to 8): the
// kind base block, then from version 5 the shadow-buffer type, the soft
// byte, the buffer size, a dropped word (versions 5 to 7), the two biases,
// the split count and distances (the count as stored, the distances as
// given), the fade divisor, the pull-back and (version 6 on) the
// attenuation texture.
struct SunLightTemplate
{
    uint32_t version = 8;
    LightTypeTemplate base;
    int32_t shadowType = 0;
    uint8_t soft = 0;
    int32_t shadowSize = 128;
    uint32_t droppedWord = 0;
    float bias1 = -0.001f;
    float bias2 = 0.4f;
    int32_t splitCount = 0;
    std::vector<float> splits;
    float fadeDivisor = 16.0f;
    float pullBack = 512.0f;
    Reference texture;
};
void SunLightTemplateBlock(ObjectFileWriter& w, const SunLightTemplate& t);

// The settings that light templates and placed lights store alike, from the
// colour on.
struct LightSettings
{
    uint32_t color = 0xFFFFFFFF;
    // Intensity, radius, falloff, second colour scale, second radius,
    // second falloff, spot width, height and angle.
    std::array<float, 9> words{1.0f, 4.0f, 0.05f, 1.0f, 4.0f, 0.05f, 0.5f, 0.5f, 90.0f};
    bool noSpecular = false;
    Reference texture;
    Reference intensityGraph;
    Reference colorGraph;
    bool randomStart = true;
    float projectionX = 1.0f;
    float projectionY = 1.0f;
};

// The light template's block (the runtime reads version 1).
struct LightTemplate
{
    uint32_t version = 1;
    DynamicGeomTemplate base;
    Reference kind;
    int32_t lightMode = 0;
    int32_t materialLayer = 0;
    LightSettings settings;
};
void LightTemplateBlock(ObjectFileWriter& w, const LightTemplate& t);

// A placed light's block: the stored-object part, the kind template, its
// settings, then the light as a stored object: its type id (0xFFFFFFFF for
// none) and what light writes (the kind's block around the light's).
struct LightInstance
{
    uint32_t version = 2;
    std::string name;
    Reference kind;
    int32_t lightMode = 0;
    uint32_t lightOpMask = 0;
    bool startsActive = true;
    bool scriptControlled = false;
    int32_t materialLayer = 0;
    LightSettings settings;
    uint32_t lightTypeId = 0xFFFFFFFF;
    std::function<void(ObjectFileWriter&)> light;
};
void LightInstanceBlock(ObjectFileWriter& w, const LightInstance& l);

// --- Skies and environments ------------------------------------------------------

// A sky's block (version 6): the stored-object part, the geometry template
// it builds its viewer-centred geometry from, and that geometry's scale.
struct Sky
{
    std::string name;
    Reference geometry;
    float scale = 1.0f;
};
void SkyBlock(ObjectFileWriter& w, const Sky& s);

// An environment's block (version 8): the stored-object part, its sky, the
// three ambient colours, the sun (type, heading, pitch, intensity, colour)
// and the fog (on, near, far, colour).
struct Environment
{
    std::string name;
    Reference sky;
    std::array<uint32_t, 3> ambient{0xFF333333u, 0xFF333333u, 0xFF000000u};
    int32_t sunType = 0;
    float sunHeading = 0.0f;
    float sunPitch = -90.0f;
    float sunIntensity = 0.0f;
    uint32_t sunColor = 0xFFFFFFFFu;
    bool fog = false;
    float fogNear = 10.0f;
    float fogFar = 100.0f;
    uint32_t fogColor = 0xFF000000u;
};
void EnvironmentBlock(ObjectFileWriter& w, const Environment& e);

// --- Static models -------------------------------------------------------------

// A static model's block: the static-geom block, the placement (position,
// then the right, forward and up rows) and, in version 3, a nested block
// of its own version that the runtime passes over.
struct StaticModel
{
    uint32_t version = 4;
    uint32_t staticGeomVersion = 1;
    std::array<float, 12> placement{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t nestedVersion = 1;
    std::vector<uint8_t> nested;
};
void StaticModelBlock(ObjectFileWriter& w, const StaticModel& m);

// A static-model template's block: the static-geom-template block around
// the geom-template block, the handles (the surface set from version 9),
// and the words older versions store (before 11 one u32; version 6 a
// count and that many u32; versions 7 to 9 a byte), the flag from version 8.
struct StaticModelTemplate
{
    uint32_t version = 11;
    std::string name;
    AnimationFiles::Reference mesh, materialSet, maskSet, surfaceSet;
    uint32_t oldWord = 0;
    std::vector<uint32_t> version6Values;
    // Version 6: the count stored, when set (else the values' number).
    int64_t version6Count = -1;
    uint8_t oldByte = 0;
    bool flag = false;
};
void StaticModelTemplateBlock(ObjectFileWriter& w, const StaticModelTemplate& t);
} // namespace SceneFiles
