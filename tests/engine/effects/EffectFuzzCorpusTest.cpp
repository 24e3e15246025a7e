// Builds the seed inputs of the effect-template fuzz target and checks that
// the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
//   fuzz_effect_templates: the reader's selector byte (0 particle system
//     template, 1 particle system), then the block. The target's factory holds a
//     float curve (GUID 0xEFF:1), a colour curve (0xEFF:2) and a material
//     (0xEFF:3) for the seeds' references to find.
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/EffectFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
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
}
