// Builds the seed inputs of the effect-template fuzz target and checks that
// the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
//   fuzz_effect_templates: the reader's selector byte (0 particle system
//     template, 1 particle system, 2 trail template, 3 curve template, 4
//     trail, 5 curve, 6 decal system), then the block. The target's factory holds a
//     float curve (GUID 0xEFF:1), a colour curve (0xEFF:2) and a material
//     (0xEFF:3) for the seeds' references to find.
//   fuzz_decal_mesh: four decal placements (per decal three signed bytes
//     of position over 32 and a size byte over 16), then a mesh block of
//     the decal tests' meshes.
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "tests/support/DecalMeshFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/EffectFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace
{
EffectFiles::Reference Curve()
{
    return {eDataGraphObject::Type()->GetTypeId(), 0xEFF, 1, false};
}
EffectFiles::Reference ColorCurve()
{
    return {eColorGraphObject::Type()->GetTypeId(), 0xEFF, 2, false};
}
EffectFiles::Reference Material()
{
    return {eMaterial::Type()->GetTypeId(), 0xEFF, 3, false};
}

// A template of the version, with what that version stores set: the old
// height with a size curve at 8, bounces from 10, pre-warm from 11, the
// system colour curve and direction from 12, an instanced sub-particle
// emitter from 13, near fade from 15 and a fractional rate at 16.
std::vector<uint8_t> ParticleSeed(uint32_t version)
{
    return SelectorSeed(0, [version](ObjectFileWriter& w) {
        EffectFiles::ParticleSystemTemplate t;
        t.version = version;
        t.base.name = "Seed";
        t.material = Material();
        t.maxParticles = 6;
        t.rate = version >= 16 ? 12.5f : 12.0f;
        t.life = 300;
        t.size = 2.0f;
        t.aspect = 4.0f;
        if (version == 8)
            t.sizeGraph = Curve();
        t.bounces = 2;
        t.preWarmTime = 60;
        t.systemColorGraph = ColorCurve();
        t.directionMode = 1;
        if (version >= 13)
        {
            t.flags = eParticleSystemTemplate::kFlagInstanced | eParticleSystemTemplate::kFlagSuperParticles;
            t.subFlags = 0x0004;
            t.subMaterial = Material();
            t.subSizeGraph = Curve();
            t.subPerBurstLater = 3;
        }
        t.nearFadeDistance = 1.0f;
        t.speedGraph = Curve();
        t.colorGraph = ColorCurve();
        EffectFiles::ParticleSystemTemplateBlock(w, t);
    });
}

// A template whose systems do a little of everything when the target runs
// them: a box emitter in surface mode, jitter, the attractor, colliders,
// and super-particles that burst repeatedly.
std::vector<uint8_t> SimulationSeed()
{
    return SelectorSeed(0, [](ObjectFileWriter& w) {
        EffectFiles::ParticleSystemTemplate t;
        t.base.name = "Busy";
        t.flags = eParticleSystemTemplate::kFlagJitter | eParticleSystemTemplate::kFlagAttractor |
                  eParticleSystemTemplate::kFlagSuperParticles | eParticleSystemTemplate::kFlagRandomRotation;
        t.maxParticles = 8;
        t.rate = 90.0f;
        t.life = 50;
        t.emissionShape = 2;
        t.volumeMode = 2;
        t.emitterSize = {2.0f, 2.0f, 2.0f};
        t.speed = 3.0f;
        t.speedGraph = Curve();
        t.spin = 400.0f;
        t.jitter = {0.5f, 0.5f, 0.5f};
        t.attractorStrength = 2.0f;
        t.collisionChance = 50.0f;
        t.bounces = 2;
        t.superChance = 0.5f;
        t.subEmission = 3;
        t.subDelay = 20;
        t.subPerBurstLater = 2;
        t.sizeGraph = Curve();
        EffectFiles::ParticleSystemTemplateBlock(w, t);
    });
}
// A trail template of the version: oriented, straight, stretched texture
// from version 3, with a fade-in from version 2.
std::vector<uint8_t> TrailSeed(uint32_t version)
{
    return SelectorSeed(2, [version](ObjectFileWriter& w) {
        EffectFiles::GeomTrailTemplate t;
        t.version = version;
        t.base.name = "Trail";
        t.material = Material();
        t.mode = version == 1 ? 0 : 1;
        t.maxPoints = 6;
        t.subdivisions = 2;
        t.textureMode = 2;
        t.textureByte = 0;
        t.interpolation = 1;
        t.fadeInTime = 30;
        EffectFiles::GeomTrailTemplateBlock(w, t);
    });
}

// A curve template of the version: noise, wander and, from version 3, a
// tapered end; a straight beam from version 4 on, fades at 5.
std::vector<uint8_t> CurveSeed(uint32_t version)
{
    return SelectorSeed(3, [version](ObjectFileWriter& w) {
        EffectFiles::GeomCurveTemplate t;
        t.version = version;
        t.base.name = "Curve";
        t.material = Material();
        t.subdivisions = 4;
        t.noise = 0.2f;
        t.wander = 1.0f;
        t.wanderInterval = 40;
        t.textureLength = 2.0f;
        t.taper = 1;
        t.taperPercent = 30.0f;
        t.shape = version == 4 ? 1 : 0;
        t.headFade = 0.1f;
        t.tailFade = 0.2f;
        EffectFiles::GeomCurveTemplateBlock(w, t);
    });
}
} // namespace

TEST(EffectFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_effect_templates";
    for (uint32_t version = 8; version <= 16; ++version)
        CheckOrWriteSeed(dir / ("particle_v" + std::to_string(version)), ParticleSeed(version));
    CheckOrWriteSeed(dir / "particle_busy", SimulationSeed());
    CheckOrWriteSeed(dir / "system_v1", SelectorSeed(1, [](ObjectFileWriter& w) { EffectFiles::ParticleSystemBlock(w); }));
    CheckOrWriteSeed(dir / "decal_system_v1",
                     SelectorSeed(6, [](ObjectFileWriter& w) { EffectFiles::DecalSystemBlock(w); }));
    for (uint32_t version = 1; version <= 3; ++version)
        CheckOrWriteSeed(dir / ("trail_template_v" + std::to_string(version)), TrailSeed(version));
    for (uint32_t version = 1; version <= 5; ++version)
        CheckOrWriteSeed(dir / ("curve_template_v" + std::to_string(version)), CurveSeed(version));
    CheckOrWriteSeed(dir / "trail_v1", SelectorSeed(4, [](ObjectFileWriter& w) { EffectFiles::GeomTrailBlock(w); }));
    CheckOrWriteSeed(dir / "curve_v1", SelectorSeed(5, [](ObjectFileWriter& w) { EffectFiles::GeomCurveBlock(w); }));
}

namespace
{
// Placements over the mesh, then its file.
std::vector<uint8_t> DecalSeed(const std::vector<uint8_t>& placements, const MeshFile::Layout& layout)
{
    std::vector<uint8_t> seed = placements;
    const std::vector<uint8_t> file = DecalMesh::File(layout);
    seed.insert(seed.end(), file.begin(), file.end());
    return seed;
}

TEST(EffectFuzzCorpus, DecalSeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_decal_mesh";
    // Centred unit cubes, then one off to the side and a large one.
    const std::vector<uint8_t> centred = {0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 16};
    const std::vector<uint8_t> spread = {8, 8, 0, 16, 0, 0, 0, 48, 0xF0, 4, 0, 8, 4, 0xFC, 0, 32};
    CheckOrWriteSeed(dir / "unit_quad", DecalSeed(centred, DecalMesh::UnitQuad()));
    CheckOrWriteSeed(dir / "dense", DecalSeed(spread, DecalMesh::Dense(8, 0.25f, 16)));
    CheckOrWriteSeed(dir / "strip_101", DecalSeed(centred, DecalMesh::Strip(101, 0.4f)));
    // The dense grid with one corner at x = +infinity, which the mesh reader
    // takes: the cubes' clipping makes normals that are not numbers, faded
    // with the angle fade.
    MeshFile::Layout infinite = DecalMesh::Dense(8, 0.25f, 16);
    infinite.vertices.at(46)[0] = std::numeric_limits<float>::infinity();
    CheckOrWriteSeed(dir / "dense_infinite_x", DecalSeed(spread, infinite));
}
} // namespace
