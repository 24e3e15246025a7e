#pragma once
// Writers of the stored forms of effect templates, for the effect tests and
// the seeds of the effect-template fuzz target. Each writes the template's
// block (inside whatever file or block holds it), with the fields its
// version stores; a version the runtime does not read is written as given,
// with the fields of the nearest version it knows, so tests can store forms
// the reader must refuse.
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/SceneFiles.h"

#include <array>
#include <cstdint>

namespace EffectFiles
{
// A stored reference: none when its type id is 0.
using Reference = AnimationFiles::Reference;

// The type id of particle system templates.
constexpr uint32_t kParticleSystemTemplateTypeId = 0x31;

// A particle system template, every field with the runtime's default.
struct ParticleSystemTemplate
{
    uint32_t version = 16;
    SceneFiles::DynamicGeomTemplate base;
    uint16_t flags = 0;
    int32_t maxParticles = 10;
    int32_t duration = 0;
    int32_t preWarmTime = 0;                         // version 11 on
    int32_t emissionShape = 0;
    std::array<float, 3> emitterSize{0, 0, 0};
    int32_t volumeMode = 3;
    uint32_t systemColor = 0xFFFFFFFF;               // these four from version 12
    Reference systemColorGraph;
    float systemAlpha = 1.0f;
    Reference systemAlphaGraph;
    Reference material;
    int32_t atlasColumns = 1, atlasRows = 1, atlasFrameRate = 1, firstFrame = 0, lastFrame = 0;
    int32_t orientationMode = 0;
    float angle = 90.0f;
    float stretchFactor = 1.0f, stretchMin = 0.1f, stretchMax = 10.0f;
    float nearFadeDistance = 0.0f, nearFadeRange = 8.0f; // version 15 on
    int32_t life = 0;
    Reference lifeGraph;
    float lifeVariation = 0.0f;
    // Stored as a whole number below version 16 (truncated toward zero).
    float rate = 1.0f;
    Reference rateGraph;
    float rateVariation = 0.0f;
    int32_t directionMode = 0;                       // version 12 on
    float headingSpread = 180.0f, pitchSpread = 90.0f;
    float gravityFactor = 0.0f, gravityVariation = 0.0f;
    float accelerationFactor = 0.0f, accelerationVariation = 0.0f;
    float speed = 0.0f;
    Reference speedGraph;
    float speedVariation = 0.0f, maxSpeed = 1.0f;
    float spin = 0.0f;
    Reference spinGraph;
    float spinVariation = 0.0f;
    int32_t spinDirection = 2;
    uint32_t color = 0xFFFFFFFF;
    Reference colorGraph;
    float alpha = 1.0f;
    Reference alphaGraph;
    float size = 1.0f;
    Reference sizeGraph;
    float sizeVariation = 0.0f;
    // Below version 9: the stored height.
    float aspect = 1.0f;
    Reference aspectGraph;
    uint32_t oldWord = 0;                            // below version 9
    std::array<float, 3> jitter{0, 0, 0};
    float jitterPeriod = 0.0f;
    Reference jitterGraph;
    float attractorStrength = 0.0f;
    std::array<float, 3> attractorPos{0, 0, 0};
    float nearCullDistance = 0.0f;
    float collisionChance = 0.0f;
    uint32_t collisionMask = 0;
    int32_t bounces = 0;                             // version 10 on
    float bounceFactor = 0.0f;
    Reference bounceGraph;
    int32_t subEmission = 0;
    float superChance = 0.0f;
    int32_t subDelay = 0;
    float subDelayVariation = 0.0f;
    // The first copy of the burst size and spreads.
    int32_t subPerBurst = 1;
    float subHeadingSpread = 180.0f, subPitchSpread = 90.0f;
    // The sub-particle block, version 13 on, with the second copy of the
    // burst size and spreads.
    uint32_t subFlags = 0;
    int32_t subPerBurstLater = 1;
    Reference subMaterial;
    float subHeadingSpreadLater = 180.0f, subPitchSpreadLater = 90.0f;
    int32_t subLife = 0;
    Reference subLifeGraph;
    float subLifeVariation = 0.0f;
    int32_t subAtlasColumns = 1, subAtlasRows = 1, subAtlasFrameRate = 0, subFirstFrame = 0, subLastFrame = 0;
    float subSpeed = 0.0f;
    Reference subSpeedGraph;
    float subSpeedVariation = 0.0f, subMaxSpeed = 1.0f;
    float subSpin = 0.0f;
    Reference subSpinGraph;
    float subSpinVariation = 0.0f;
    int32_t subSpinDirection = 2;
    uint32_t subColor = 0xFFFFFFFF;
    Reference subColorGraph;
    float subSize = 1.0f;
    Reference subSizeGraph;
    float subSizeVariation = 0.0f;
    float subAspect = 1.0f;
    Reference subAspectGraph;
    float subAlpha = 1.0f;
    Reference subAlphaGraph;
};
void ParticleSystemTemplateBlock(ObjectFileWriter& w, const ParticleSystemTemplate& t);

// A particle system's block: the dynamic geom's block inside; a system
// stores nothing of its own.
void ParticleSystemBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t dynamicGeomVersion = 1);

// A decal system's block: the geom's block inside, nothing of its own.
void DecalSystemBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t geomVersion = 1);

// The type ids of trail and curve templates.
constexpr uint32_t kGeomTrailTemplateTypeId = 0x35;
constexpr uint32_t kGeomCurveTemplateTypeId = 0x1D3;

// A geom trail template (versions 1 to 3), every field with the runtime's
// default.
struct GeomTrailTemplate
{
    uint32_t version = 3;
    SceneFiles::DynamicGeomTemplate base;
    Reference material;
    int32_t mode = 0;
    int32_t maxPoints = 8;
    int32_t subdivisions = 3;
    float width = 0.25f;
    float tailFade = 0.1f;
    float headFade = 0.1f;        // version 3 on
    int32_t textureMode = 0;      // version 3 on
    uint8_t textureByte = 1;      // below version 3 (non-zero: mode 0)
    int32_t interpolation = 0;    // version 3 on
    int32_t fadeInTime = 0;       // version 2 on
};
void GeomTrailTemplateBlock(ObjectFileWriter& w, const GeomTrailTemplate& t);

// A geom curve template (versions 1 to 5), every field with the runtime's
// default.
struct GeomCurveTemplate
{
    uint32_t version = 5;
    SceneFiles::DynamicGeomTemplate base;
    Reference material;
    int32_t subdivisions = 10;
    float width = 0.25f;
    uint8_t textureByLength = 1;
    float startTangent = 1.0f, endTangent = 1.0f, noise = 0.0f, wander = 0.0f;
    int32_t wanderInterval = 0;
    float textureLength = 1.0f;   // version 2 on
    uint8_t taper = 0;            // these three from version 3
    float taperPercent = 0.0f;
    int32_t taperEnd = 1;
    int32_t shape = 0;            // version 4 on
    float headFade = 0.0f, tailFade = 0.0f; // version 5 on
};
void GeomCurveTemplateBlock(ObjectFileWriter& w, const GeomCurveTemplate& t);

// The blocks of a trail and a curve: like a particle system's, the dynamic
// geom's block inside and nothing of their own.
void GeomTrailBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t dynamicGeomVersion = 1);
void GeomCurveBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t dynamicGeomVersion = 1);
} // namespace EffectFiles
