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
} // namespace SceneFiles
