// Particle system templates: the stored block of every version with its
// fields, conversions and defaults, the blocks that are refused, the
// references and the order they are visited in, the copy, and the shared
// simulation an instanced template gives back when it goes.
#include "engine/effects/eParticleSystemTemplate.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eGeom.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/effects/EffectsPoolFixture.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/EffectFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Stored = EffectFiles::ParticleSystemTemplate;
using Settings = eParticleSystemTemplate::eSettings;

// Written straight after a block and read back once Read returns. A reader that stops short of the
// block's end, or runs past it, finds some other word here, so this checks the file position apart
// from what Read returned.
constexpr uint32_t kMarker = 0x5AFE0000;

// Builds the stored form of a reference from the object's type id and the two halves of its GUID.
// A null object gives a default-constructed Reference.
EffectFiles::Reference RefTo(const cObject* o)
{
    if (!o)
        return {};
    return {o->GetType()->GetTypeId(), o->GetGUID().m_high, o->GetGUID().m_low, false};
}

// Fixture for the tests that read templates from a written file. The referenced objects come from
// m_factory and its pool is handed to Read, so a stored GUID can be resolved to the object the
// test made.
class ParticleTemplateTest : public ObjectFileFixture
{
protected:
    // Reads the block (with a marker after it) into t; the marker must be
    // the next word whatever the result.
    bool ReadInto(eParticleSystemTemplate& t, const Stored& stored)
    {
        ObjectFileWriter w;
        EffectFiles::ParticleSystemTemplateBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        const bool read = t.Read(*file, &m_factory.Pool());
        // An EXPECT and not an ASSERT, so the result of Read still reaches the caller when the
        // position is wrong. The check also covers a read that returned false, because a refused
        // block has to be skipped to its end as well.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return read;
    }
    // The three makers use different high GUID words (0xC0, 0xC1, 0xC2), so the same low number
    // may be used once for each kind without two objects sharing a GUID. Within one kind the
    // caller has to keep the low numbers distinct.
    eDataGraphObject* Curve(uint32_t low) { return m_factory.Make<eDataGraphObject>(cGUID(0xC0, low)); }
    eColorGraphObject* ColorCurve(uint32_t low) { return m_factory.Make<eColorGraphObject>(cGUID(0xC1, low)); }
    eMaterial* Material(uint32_t low) { return m_factory.Make<eMaterial>(cGUID(0xC2, low)); }

    // Owner of the pool that Read looks references up in. An object not made through it, such as
    // GUID 0xC0/999 in the conversion cases, stays unresolved.
    cTestFactory m_factory;
};

// Every stored field different, with a reference to an object of the
// factory in each of the 21 places.
struct Everything
{
    Stored stored;
    std::vector<cObject*> targets; // in the order references are visited
};

// Fills one block and makes its 21 targets. The makers come in as callbacks because Curve,
// ColorCurve and Material are protected members of the fixture, which a free function can't call;
// the test passes lambdas that capture its this pointer.
Everything WriteEverything(std::function<eDataGraphObject*(uint32_t)> curve,
                           std::function<eColorGraphObject*(uint32_t)> colorCurve,
                           std::function<eMaterial*(uint32_t)> material)
{
    Everything e;
    Stored& s = e.stored;
    s.base.name = "Sparks";
    // Bit 0 has to stay clear here. With the instanced flag set, reading would turn the duration
    // of 1200 below into 0 and add the local flag, and the plain field comparison would no longer
    // hold.
    s.flags = 0x0FFE; // everything but instanced
    s.maxParticles = 321;
    s.duration = 1200;
    s.preWarmTime = 90;
    s.emissionShape = 2;
    s.emitterSize = {1.5f, 2.5f, 3.5f};
    s.volumeMode = 1;
    s.systemColor = 0x80FF4020;
    s.systemAlpha = 0.75f;
    s.atlasColumns = 4;
    s.atlasRows = 5;
    s.atlasFrameRate = 24;
    s.firstFrame = 3;
    s.lastFrame = 17;
    s.orientationMode = 4;
    s.angle = 45.0f;
    s.stretchFactor = 2.5f;
    s.stretchMin = 0.25f;
    s.stretchMax = 12.0f;
    s.nearFadeDistance = 6.0f;
    s.nearFadeRange = 3.0f;
    s.life = 450;
    s.lifeVariation = 12.0f;
    s.rate = 30.5f;
    s.rateVariation = 7.0f;
    s.directionMode = 1;
    s.headingSpread = 33.0f;
    s.pitchSpread = 22.0f;
    s.gravityFactor = 0.5f;
    s.gravityVariation = 5.0f;
    s.accelerationFactor = 0.125f;
    s.accelerationVariation = 6.0f;
    s.speed = 8.0f;
    s.speedVariation = 9.0f;
    s.maxSpeed = 20.0f;
    s.spin = 180.0f;
    s.spinVariation = 10.0f;
    s.spinDirection = 1;
    s.color = 0x7F102030;
    s.alpha = 0.5f;
    s.size = 0.75f;
    s.sizeVariation = 11.0f;
    s.aspect = 2.0f;
    s.jitter = {0.1f, 0.2f, 0.3f};
    s.jitterPeriod = 40.0f;
    s.attractorStrength = 3.0f;
    s.attractorPos = {4.0f, 5.0f, 6.0f};
    s.nearCullDistance = 1.25f;
    s.collisionChance = 50.0f;
    s.collisionMask = 0xA5A5A5A5;
    s.bounces = 3;
    s.bounceFactor = 0.6f;
    s.subEmission = 3;
    s.superChance = 0.3f;
    s.subDelay = 120;
    s.subDelayVariation = 13.0f;
    // The burst size and the two spreads appear twice in the block, and the copies differ on
    // purpose: 2, 14 and 15 here against 6, 16 and 17 in the Later fields. The test expects the
    // Later values, so a reader that kept the first copy is caught.
    s.subPerBurst = 2;
    s.subHeadingSpread = 14.0f;
    s.subPitchSpread = 15.0f;
    s.subFlags = 0x0D4C;
    s.subPerBurstLater = 6;
    s.subHeadingSpreadLater = 16.0f;
    s.subPitchSpreadLater = 17.0f;
    s.subLife = 300;
    s.subLifeVariation = 18.0f;
    s.subAtlasColumns = 2;
    s.subAtlasRows = 3;
    s.subAtlasFrameRate = 12;
    s.subFirstFrame = 1;
    s.subLastFrame = 5;
    s.subSpeed = 4.5f;
    s.subSpeedVariation = 19.0f;
    s.subMaxSpeed = 9.5f;
    s.subSpin = 90.0f;
    s.subSpinVariation = 20.0f;
    s.subSpinDirection = 0;
    s.subColor = 0x40A0B0C0;
    s.subSize = 0.5f;
    s.subSizeVariation = 21.0f;
    s.subAspect = 1.5f;
    s.subAlpha = 0.25f;

    // The references, in the order they are visited.
    EffectFiles::Reference* const refs[] = {
        &s.systemColorGraph, &s.systemAlphaGraph, &s.material,      &s.lifeGraph,     &s.rateGraph,
        &s.bounceGraph,      &s.speedGraph,       &s.spinGraph,     &s.colorGraph,    &s.sizeGraph,
        &s.aspectGraph,      &s.alphaGraph,       &s.jitterGraph,   &s.subMaterial,   &s.subLifeGraph,
        &s.subSpeedGraph,    &s.subSpinGraph,     &s.subColorGraph, &s.subSizeGraph,  &s.subAspectGraph,
        &s.subAlphaGraph,
    };
    // The index does two jobs: it is the low GUID word, which makes each target's GUID unique, and
    // it is the position in targets. So targets[i] is the object that the i-th visited reference
    // must resolve to.
    for (uint32_t i = 0; i < 21; ++i)
    {
        // The target's class has to suit the field, so the field is recognised by its address:
        // materials at indices 2 and 13, colour curves at 0, 8 and 17, and plain data curves for
        // the other sixteen.
        cObject* target;
        if (refs[i] == &s.material || refs[i] == &s.subMaterial)
            target = material(i);
        else if (refs[i] == &s.systemColorGraph || refs[i] == &s.colorGraph || refs[i] == &s.subColorGraph)
            target = colorCurve(i);
        else
            target = curve(i);
        *refs[i] = RefTo(target);
        // Kept in loop order, which is the order of refs. Both the handle check and the visiting
        // check compare against this order, so a change to refs must be matched in the handles
        // array of the test.
        e.targets.push_back(target);
    }
    return e;
}

// Callback for VisitReferences; user is the vector to append to. Targets are stored in call order
// and repeats are kept, so an object reported twice shows up as a difference in the comparison.
void RecordVisit(cBase*, cBase* to, void* user)
{
    static_cast<std::vector<cBase*>*>(user)->push_back(to);
}

TEST_F(ParticleTemplateTest, AVersion16BlockFillsEveryFieldAndVisitsTheReferencesInOrder)
{
    // Reads a block with its fields filled in and compares the settings member by member, then
    // checks the handles against the targets and the order in which VisitReferences reports them.
    Everything e = WriteEverything(
        [this](uint32_t i) { return Curve(i); }, [this](uint32_t i) { return ColorCurve(i); },
        [this](uint32_t i) { return Material(i); });
    eParticleSystemTemplate t;
    ASSERT_TRUE(ReadInto(t, e.stored));
    const Settings& s = t.m_settings;
    EXPECT_STREQ(t.GetName(), "Sparks");
    EXPECT_EQ(s.m_nFlags, 0x0FFE);
    EXPECT_EQ(s.m_nMaxParticles, 321);
    EXPECT_EQ(static_cast<int>(s.m_duration), 1200);
    EXPECT_EQ(static_cast<int>(s.m_preWarmTime), 90);
    EXPECT_EQ(s.m_nEmissionShape, 2);
    EXPECT_EQ(s.m_emitterSize.x, 1.5f);
    EXPECT_EQ(s.m_emitterSize.y, 2.5f);
    EXPECT_EQ(s.m_emitterSize.z, 3.5f);
    EXPECT_EQ(s.m_nVolumeMode, 1);
    // Colours are stored as the bytes alpha, red, green, blue.
    EXPECT_EQ(s.m_systemColor.A(), 0x80);
    EXPECT_EQ(s.m_systemColor.R(), 0xFF);
    EXPECT_EQ(s.m_systemColor.G(), 0x40);
    EXPECT_EQ(s.m_systemColor.B(), 0x20);
    EXPECT_EQ(s.m_fSystemAlpha, 0.75f);
    // Gathered in a vector so that a mismatch prints both whole lists, which shows at once whether
    // one value is wrong or the values have shifted by a field.
    const int32_t atlas[] = {s.m_nAtlasColumns, s.m_nAtlasRows, s.m_nAtlasFrameRate, s.m_nFirstFrame, s.m_nLastFrame,
                             s.m_nOrientationMode};
    EXPECT_EQ(std::vector<int32_t>(std::begin(atlas), std::end(atlas)), (std::vector<int32_t>{4, 5, 24, 3, 17, 4}));
    // The order here must match want entry for entry, since the loop below compares by index. A
    // failure at "float 37", for example, is m_fSubHeadingSpread, expected to be 16, the later of
    // its two stored copies.
    const float floats[] = {s.m_fAngle,           s.m_fStretchFactor,        s.m_fStretchMin,
                            s.m_fStretchMax,      s.m_fNearFadeDistance,     s.m_fNearFadeRange,
                            s.m_fLifeVariation,   s.m_fRate,                 s.m_fRateVariation,
                            s.m_fHeadingSpread,   s.m_fPitchSpread,          s.m_fGravityFactor,
                            s.m_fGravityVariation, s.m_fAccelerationFactor,  s.m_fAccelerationVariation,
                            s.m_fSpeed,           s.m_fSpeedVariation,       s.m_fMaxSpeed,
                            s.m_fSpin,            s.m_fSpinVariation,        s.m_fAlpha,
                            s.m_fSize,            s.m_fSizeVariation,        s.m_fAspect,
                            s.m_jitter.x,         s.m_jitter.y,              s.m_jitter.z,
                            s.m_fJitterPeriod,    s.m_fAttractorStrength,    s.m_attractorPos.x,
                            s.m_attractorPos.y,   s.m_attractorPos.z,        s.m_fNearCullDistance,
                            s.m_fCollisionChance, s.m_fBounceFactor,         s.m_fSuperChance,
                            s.m_fSubDelayVariation, s.m_fSubHeadingSpread,   s.m_fSubPitchSpread,
                            s.m_fSubLifeVariation, s.m_fSubSpeed,            s.m_fSubSpeedVariation,
                            s.m_fSubMaxSpeed,     s.m_fSubSpin,              s.m_fSubSpinVariation,
                            s.m_fSubSize,         s.m_fSubSizeVariation,     s.m_fSubAspect,
                            s.m_fSubAlpha};
    const float want[] = {45.0f, 2.5f,  0.25f, 12.0f, 6.0f,  3.0f,  12.0f,  30.5f, 7.0f,  33.0f, 22.0f, 0.5f, 5.0f,
                          0.125f, 6.0f, 8.0f,  9.0f,  20.0f, 180.0f, 10.0f, 0.5f,  0.75f, 11.0f, 2.0f, 0.1f, 0.2f,
                          0.3f,  40.0f, 3.0f,  4.0f,  5.0f,  6.0f,  1.25f,  50.0f, 0.6f,  0.3f,  13.0f, 16.0f, 17.0f,
                          18.0f, 4.5f,  19.0f, 9.5f,  90.0f, 20.0f, 0.5f,   21.0f, 1.5f,  0.25f};
    // Catches an entry added to one list but not to the other. It can't notice two entries
    // swapped; the value comparison has to find that.
    static_assert(sizeof floats == sizeof want);
    // Exact comparison is right here: these floats are stored and read back without arithmetic, so
    // even 0.1f must return with the same bits.
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i)
        EXPECT_EQ(floats[i], want[i]) << "float " << i;
    EXPECT_EQ(static_cast<int>(s.m_life), 450);
    EXPECT_EQ(s.m_nSpinDirection, 1);
    EXPECT_EQ(s.m_color, eColor(0x7F102030u));
    EXPECT_EQ(static_cast<unsigned>(s.m_collisionMask), 0xA5A5A5A5u);
    EXPECT_EQ(s.m_nBounces, 3);
    EXPECT_EQ(s.m_nSubEmission, 3);
    EXPECT_EQ(static_cast<int>(s.m_subDelay), 120);
    // 6 is the later stored copy; the first one in the block holds 2.
    EXPECT_EQ(s.m_nSubPerBurst, 6);
    EXPECT_EQ(s.m_nSubFlags, 0x0D4Cu);
    EXPECT_EQ(static_cast<int>(s.m_subLife), 300);
    const int32_t subAtlas[] = {s.m_nSubAtlasColumns, s.m_nSubAtlasRows, s.m_nSubAtlasFrameRate, s.m_nSubFirstFrame,
                                s.m_nSubLastFrame, s.m_nSubSpinDirection};
    EXPECT_EQ(std::vector<int32_t>(std::begin(subAtlas), std::end(subAtlas)),
              (std::vector<int32_t>{2, 3, 12, 1, 5, 0}));
    EXPECT_EQ(s.m_subColor, eColor(0x40A0B0C0u));

    // The flag accessors.
    EXPECT_FALSE(t.GetInstanced());
    // The stored 0x0FFE has bits 1 to 11 set, so these accessors must report true together, while
    // GetInstanced, which tests the one cleared low bit, reports false.
    EXPECT_TRUE(t.GetLocal() && t.GetAnimated() && t.GetUsesAttractor() && t.GetOrientAlongVelocity() &&
                t.GetJitter() && t.GetUseLighting() && t.GetUseSuperparticles() && t.GetFlipHorizontal() &&
                t.GetFlipVertical());
    EXPECT_TRUE(t.GetSPAnimated() && t.GetSPUseLighting() && t.GetSPFlipHorizontal() && t.GetSPFlipVertical());
    EXPECT_EQ(t.GetInstanceType(), eParticleSystem::Type());

    // Every reference found its object; they are visited in their order.
    const cHandle* handles[] = {&s.m_systemColorGraph, &s.m_systemAlphaGraph, &s.m_material,     &s.m_lifeGraph,
                                &s.m_rateGraph,        &s.m_bounceGraph,      &s.m_speedGraph,   &s.m_spinGraph,
                                &s.m_colorGraph,       &s.m_sizeGraph,        &s.m_aspectGraph,  &s.m_alphaGraph,
                                &s.m_jitterGraph,      &s.m_subMaterial,      &s.m_subLifeGraph, &s.m_subSpeedGraph,
                                &s.m_subSpinGraph,     &s.m_subColorGraph,    &s.m_subSizeGraph, &s.m_subAspectGraph,
                                &s.m_subAlphaGraph};
    // Compares pointers, not GUIDs, so a handle passes when it resolved to the very object made
    // for that field. A reader that swapped two curve references would fail at both indices.
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(handles[i]->Get(), e.targets[i]) << "reference " << i;
    // Every other object was visited with the mark before: it is only
    // reported. The others walk their own references (reporting themselves
    // first, then what they hold, left out here).
    constexpr unsigned kMark = 0x40000;
    // Marks the 11 targets at even indices beforehand, leaving the 10 at odd indices unmarked.
    // That puts both ways of handling a reference into one walk, and the reported order must come
    // out the same for each.
    for (size_t i = 0; i < e.targets.size(); i += 2)
        e.targets[i]->AddFlags(kMark);
    std::vector<cBase*> visited;
    t.VisitReferences(kMark, nullptr, &RecordVisit, &visited, 0);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.front(), &t) << "the stored-object part comes first";
    std::vector<cBase*> targets;
    // Drops the template itself and whatever the unmarked targets hold, leaving the 21 known
    // objects. The filter neither sorts nor removes repeats, so the comparison after it still
    // tests order and count.
    for (cBase* v : visited)
        if (std::find(e.targets.begin(), e.targets.end(), v) != e.targets.end())
            targets.push_back(v);
    EXPECT_EQ(targets, std::vector<cBase*>(e.targets.begin(), e.targets.end()));
    // The even targets got the mark by hand above, so this mainly proves that the walk set it on
    // the odd ones.
    for (cObject* target : e.targets)
        EXPECT_TRUE(target->WasReferenceVisited(kMark));
}

// Each field that only later versions store, at every version: from its
// version on it is read, before it the template keeps its default. The
// fields after it still land in place.
TEST_F(ParticleTemplateTest, FieldsComeAndGoWithTheVersion)
{
    // One field, or a group that arrived together, with the first version that stores it. The
    // value set by store must differ from the default, otherwise read and kept would both hold and
    // the version boundary would go untested.
    struct Gate
    {
        const char* field;
        uint32_t from;
        std::function<void(Stored&)> store;
        std::function<bool(const Settings&)> read;    // the stored value
        std::function<bool(const Settings&)> kept;    // the default
    };
    const Gate gates[] = {
        {"pre-warm", 11, [](Stored& s) { s.preWarmTime = 77; },
         [](const Settings& s) { return static_cast<int>(s.m_preWarmTime) == 77; },
         [](const Settings& s) { return static_cast<int>(s.m_preWarmTime) == 0; }},
        {"system colour", 12, [](Stored& s) { s.systemColor = 0x11223344; },
         [](const Settings& s) { return s.m_systemColor == eColor(0x11223344u); },
         [](const Settings& s) { return s.m_systemColor == eColor(0xFFFFFFFFu); }},
        {"system alpha", 12, [](Stored& s) { s.systemAlpha = 0.5f; },
         [](const Settings& s) { return s.m_fSystemAlpha == 0.5f; },
         [](const Settings& s) { return s.m_fSystemAlpha == 1.0f; }},
        {"direction mode", 12, [](Stored& s) { s.directionMode = 7; },
         [](const Settings& s) { return s.m_nDirectionMode == 7; },
         [](const Settings& s) { return s.m_nDirectionMode == 0; }},
        {"near fade", 15, [](Stored& s) { s.nearFadeDistance = 2.0f; s.nearFadeRange = 5.0f; },
         [](const Settings& s) { return s.m_fNearFadeDistance == 2.0f && s.m_fNearFadeRange == 5.0f; },
         [](const Settings& s) { return s.m_fNearFadeDistance == 0.0f && s.m_fNearFadeRange == 8.0f; }},
        {"bounces", 10, [](Stored& s) { s.bounces = 4; }, [](const Settings& s) { return s.m_nBounces == 4; },
         [](const Settings& s) { return s.m_nBounces == 0; }},
        {"sub-particle block", 13,
         [](Stored& s) {
             // A sample of the block's members, each set to something other than its default:
             // flags 4 against 0, life 60 against 0, frame rate 9 against 0, size 3 against 1 and
             // alpha 0.5 against 1.
             s.subFlags = 0x0004;
             s.subLife = 60;
             s.subAtlasFrameRate = 9;
             s.subSize = 3.0f;
             s.subAlpha = 0.5f;
         },
         [](const Settings& s) {
             return s.m_nSubFlags == 0x0004 && static_cast<int>(s.m_subLife) == 60 && s.m_nSubAtlasFrameRate == 9 &&
                    s.m_fSubSize == 3.0f && s.m_fSubAlpha == 0.5f;
         },
         [](const Settings& s) {
             return s.m_nSubFlags == 0 && static_cast<int>(s.m_subLife) == 0 && s.m_nSubAtlasFrameRate == 0 &&
                    s.m_fSubSize == 1.0f && s.m_fSubAlpha == 1.0f && !s.m_subMaterial.Get();
         }},
    };
    // 8 to 16 is the range Read accepts; 7 and 17 are refused in a later test. Nine versions with
    // seven gates give 63 blocks, each with a fresh Stored and a fresh template so that no gate
    // can affect another.
    for (uint32_t version = 8; version <= 16; ++version)
    {
        for (const Gate& g : gates)
        {
            SCOPED_TRACE(testing::Message() << g.field << " in version " << version);
            Stored stored;
            stored.version = version;
            stored.size = 1.0f; // the version-8 aspect stays 1
            g.store(stored);
            // Fields after every gated one.
            stored.bounceFactor = 0.25f;
            // Both copies get the same value because the version decides which one counts: below
            // 13 the first is the only one stored, from 13 the later one replaces it. Equal values
            // let a single expectation serve the whole range.
            stored.subPitchSpread = 45.0f;
            stored.subPitchSpreadLater = 45.0f;
            eParticleSystemTemplate t;
            ASSERT_TRUE(ReadInto(t, stored));
            // For pre-warm, with from at 11, version 10 must leave the default 0 although store
            // put 77 into the struct, and version 11 must deliver the 77.
            EXPECT_TRUE(version >= g.from ? g.read(t.m_settings) : g.kept(t.m_settings));
            // These two guard the alignment. If a gated field were read in a version that lacks
            // it, or passed over in one that has it, the words after it would shift and these
            // values would come out wrong.
            EXPECT_EQ(t.m_settings.m_fBounceFactor, 0.25f);
            EXPECT_EQ(t.m_settings.m_fSubPitchSpread, 45.0f);
        }
    }
}

// Conversions of older forms: the rate a whole number before version 16;
// below version 9 the stored aspect is a height; from version 13 the burst
// size and spreads are stored twice and the later copy is kept; an
// instanced template runs local and without a duration.
TEST_F(ParticleTemplateTest, OlderFormsAreConverted)
{
    // Both curves exist in the factory's pool and can be resolved. A null handle in a case that
    // refers to one of them therefore means that the reader dropped the reference, not that the
    // lookup failed.
    eDataGraphObject* sizeCurve = Curve(1);
    eDataGraphObject* aspectCurve = Curve(2);
    // store sets the version along with the fields, since each conversion depends on it, and check
    // looks at the resulting settings of a template read from that block.
    struct Case
    {
        const char* name;
        std::function<void(Stored&)> store;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"v15 rate 30 reads 30.0",
         [](Stored& s) {
             // Below version 16 the rate in the block is an integer. Taking its bits for a float
             // would turn 30 into a number close to zero, so an exact 30.0 shows that the value
             // was converted.
             s.version = 15;
             s.rate = 30.0f;
         },
         [](const Settings& s) { EXPECT_EQ(s.m_fRate, 30.0f); }},
        {"v16 rate 30.5 reads 30.5",
         [](Stored& s) {
             // The fraction is the point of this case: a reader still using the integer form could
             // not return 30.5.
             s.version = 16;
             s.rate = 30.5f;
         },
         [](const Settings& s) { EXPECT_EQ(s.m_fRate, 30.5f); }},
        {"v8 height 4 at size 2 without a size curve: aspect 2",
         [&](Stored& s) {
             // A height of 4 divided by a size of 2 gives aspect 2. The stored aspect curve can be
             // resolved, yet the handle must end up null: it belongs to the old height form and is
             // not carried over as an aspect curve.
             s.version = 8;
             s.size = 2.0f;
             s.aspect = 4.0f;
             s.aspectGraph = RefTo(aspectCurve);
             // A word with no setting to land in. Were it left unread ahead of the jitter, the
             // vector would slip by one word and z would receive 8 instead of 9.
             s.oldWord = 0xDEADBEEF;
             s.jitter = {7.0f, 8.0f, 9.0f};
         },
         [](const Settings& s) {
             EXPECT_EQ(s.m_fAspect, 2.0f);
             EXPECT_EQ(s.m_aspectGraph.Get(), nullptr);
             EXPECT_EQ(s.m_jitter.z, 9.0f) << "the old word is passed over";
         }},
        {"v8 height 4 at size 2 with a size curve: aspect 1",
         [&](Stored& s) {
             // With a size curve in force there is no single size to divide by, so the result is 1
             // and not 4 / 2. The size curve itself is kept while the aspect curve is dropped.
             s.version = 8;
             s.size = 2.0f;
             s.aspect = 4.0f;
             s.sizeGraph = RefTo(sizeCurve);
             s.aspectGraph = RefTo(aspectCurve);
         },
         [&](const Settings& s) {
             EXPECT_EQ(s.m_fAspect, 1.0f);
             EXPECT_EQ(s.m_sizeGraph.Get(), sizeCurve);
             EXPECT_EQ(s.m_aspectGraph.Get(), nullptr);
         }},
        {"v8 with a size curve that names nothing: height over size",
         [](Stored& s) {
             s.version = 8;
             s.size = 2.0f;
             s.aspect = 4.0f;
             // No object with this GUID is made, so the handle stays empty. The conversion has to
             // go by whether a curve was found, not by whether the block names one: here it
             // divides, 4 / 2 = 2, as if no curve had been stored.
             s.sizeGraph = {eDataGraphObject::Type()->GetTypeId(), 0xC0, 999, false};
         },
         [](const Settings& s) {
             EXPECT_EQ(s.m_fAspect, 2.0f);
             EXPECT_EQ(s.m_sizeGraph.Get(), nullptr);
             EXPECT_EQ(s.m_fSize, 2.0f) << "the constant stays in force";
         }},
        {"v8 height 4 at size 0: aspect 1, not infinite",
         [](Stored& s) {
             // Dividing by this size would give infinity. The reader falls back to 1, the same
             // value as in the case with a size curve.
             s.version = 8;
             s.size = 0.0f;
             s.aspect = 4.0f;
         },
         [](const Settings& s) { EXPECT_EQ(s.m_fAspect, 1.0f); }},
        {"v8 height 0 at size 0: aspect 1, not NaN",
         [](Stored& s) {
             // Zero over zero would be NaN, which a test of the height alone or of an infinite
             // result would not catch, so it has a case of its own.
             s.version = 8;
             s.size = 0.0f;
             s.aspect = 0.0f;
         },
         [](const Settings& s) { EXPECT_EQ(s.m_fAspect, 1.0f); }},
        {"v9 stores the aspect itself",
         [&](Stored& s) {
             // The same size, aspect and curve as in the first version 8 case, one version later:
             // the 4 is now taken as it stands and the curve is kept.
             s.version = 9;
             s.size = 2.0f;
             s.aspect = 4.0f;
             s.aspectGraph = RefTo(aspectCurve);
         },
         [&](const Settings& s) {
             EXPECT_EQ(s.m_fAspect, 4.0f);
             EXPECT_EQ(s.m_aspectGraph.Get(), aspectCurve);
         }},
        {"v12 has no sub-particle block",
         [](Stored& s) {
             s.version = 12;
             // The first copy of the burst size lies outside the sub-particle block, so version 12
             // still delivers the 3 while the members of the block itself stay at their defaults.
             s.subPerBurst = 3;
         },
         [](const Settings& s) {
             // Two of the expectations come from a default-constructed Settings, so they follow
             // the defaults if those change. The literal ones below do not and would need an edit.
             const Settings defaults;
             EXPECT_EQ(s.m_nSubFlags, 0u);
             EXPECT_EQ(s.m_subMaterial.Get(), nullptr);
             EXPECT_EQ(s.m_nSubPerBurst, 3);
             EXPECT_EQ(s.m_nSubAtlasColumns, defaults.m_nSubAtlasColumns);
             EXPECT_EQ(s.m_fSubMaxSpeed, defaults.m_fSubMaxSpeed);
             EXPECT_EQ(s.m_nSubSpinDirection, 2);
             EXPECT_EQ(s.m_subColor, eColor(0xFFFFFFFFu));
             EXPECT_EQ(s.m_fSubAspect, 1.0f);
         }},
        {"v13 keeps the later copy of the burst size and spreads",
         [](Stored& s) {
             // The two copies differ in all three values, so the result tells which copy was kept:
             // 7, 30 and 40 are the later ones.
             s.version = 13;
             s.subPerBurst = 5;
             s.subHeadingSpread = 10.0f;
             s.subPitchSpread = 20.0f;
             s.subPerBurstLater = 7;
             s.subHeadingSpreadLater = 30.0f;
             s.subPitchSpreadLater = 40.0f;
         },
         [](const Settings& s) {
             EXPECT_EQ(s.m_nSubPerBurst, 7);
             EXPECT_EQ(s.m_fSubHeadingSpread, 30.0f);
             EXPECT_EQ(s.m_fSubPitchSpread, 40.0f);
         }},
        {"an instanced template is local and has no duration",
         [](Stored& s) {
             // The local flag is left out of the block on purpose. It must be set after reading,
             // the animated flag must survive, and the duration must go from 600 to 0.
             s.flags = eParticleSystemTemplate::kFlagInstanced | eParticleSystemTemplate::kFlagAnimated;
             s.duration = 600;
         },
         [](const Settings& s) {
             EXPECT_EQ(s.m_nFlags, eParticleSystemTemplate::kFlagInstanced | eParticleSystemTemplate::kFlagLocal |
                                       eParticleSystemTemplate::kFlagAnimated);
             EXPECT_EQ(static_cast<int>(s.m_duration), 0);
         }},
        {"a template that is not instanced keeps its flags and duration",
         [](Stored& s) {
             // Counterpart to the case above: without the instanced flag neither adjustment may
             // happen, so local stays clear and 600 stays 600.
             s.flags = eParticleSystemTemplate::kFlagAnimated;
             s.duration = 600;
         },
         [](const Settings& s) {
             EXPECT_EQ(s.m_nFlags, eParticleSystemTemplate::kFlagAnimated);
             EXPECT_EQ(static_cast<int>(s.m_duration), 600);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stored stored;
        c.store(stored);
        eParticleSystemTemplate t;
        ASSERT_TRUE(ReadInto(t, stored));
        c.check(t.m_settings);
    }
}

// Blocks that are refused: skipped whole, false, and the template keeps
// everything it held (its stored-object part too).
TEST_F(ParticleTemplateTest, RefusedBlocksLeaveTheTemplateAsItWas)
{
    // Each case writes its own block, because the last one has to be put together by hand to be
    // malformed in a way that ParticleSystemTemplateBlock doesn't produce.
    struct Case
    {
        const char* name;
        std::function<void(ObjectFileWriter&)> write;
    };
    // Makes a writer for a block that is complete but has a chosen version for itself and for its
    // parent part. The inner lambda captures by value because it runs after the outer call, and
    // its parameters, are gone.
    const auto block = [](uint32_t version, uint32_t parentVersion) {
        return [=](ObjectFileWriter& w) {
            Stored s;
            s.version = version;
            s.base.version = parentVersion;
            s.base.name = "Other";
            s.maxParticles = 99;
            s.speed = 4.0f;
            EffectFiles::ParticleSystemTemplateBlock(w, s);
        };
    };
    // The first two cases keep parent version 3, so the outer version alone causes the refusal.
    // The third turns this round: 16 is accepted, and it is the parent version 4 that fails.
    const Case cases[] = {
        {"version 7", block(7, 3)},
        {"version 17", block(17, 3)},
        {"a refused parent block", block(16, 4)},
        {"fields cut off by the block's end",
         [](ObjectFileWriter& w) {
             // The block's framing and its parent part are valid and the fields simply run out, so
             // the failure shows up after a name and some values have been read. The name "Other"
             // and the 99 must not have reached the template by then.
             w.BeginBlock(16);
             SceneFiles::DynamicGeomTemplate base;
             base.name = "Other";
             SceneFiles::DynamicGeomTemplateBlock(w, base);
             w.U16(0).S32(99).S32(0).S32(0).S32(0).F32(1.0f);
             w.EndBlock();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Given values of its own before the read. A maximum of 12 differs both from the default
        // 10 and from the 99 in the blocks, so the checks tell an untouched template from one that
        // was reset or partly filled.
        eParticleSystemTemplate t;
        t.SetName("Before");
        t.SetFlags(0x100);
        t.m_settings.m_fSpeed = 3.0f;
        t.m_settings.m_nMaxParticles = 12;
        // Taken before the read so that a member the test doesn't set itself, the volume mode, can
        // be compared too.
        const Settings before = t.m_settings;
        ObjectFileWriter w;
        c.write(w);
        w.U32(kMarker);
        auto file = Open(w);
        EXPECT_FALSE(t.Read(*file, &m_factory.Pool()));
        // A refusal still has to move past the whole block, otherwise whatever follows it in the
        // file would be read from the wrong place.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_STREQ(t.GetName(), "Before");
        EXPECT_EQ(t.GetFlags(), 0x100u);
        EXPECT_EQ(t.m_settings.m_fSpeed, 3.0f);
        EXPECT_EQ(t.m_settings.m_nMaxParticles, 12);
        EXPECT_EQ(t.m_settings.m_nVolumeMode, before.m_nVolumeMode);
    }
}

TEST_F(ParticleTemplateTest, ANewTemplateHasTheDefaultsAndAnEmptySharedSimulation)
{
    // Created through the type object and not by a constructor call, so this also covers the
    // type's own New. The exact type is asserted before the downcast that relies on it.
    cBase* made = eParticleSystemTemplate::Type()->New(&m_factory.Pool(), nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsExactlyA(eParticleSystemTemplate::Type()));
    auto* t = static_cast<eParticleSystemTemplate*>(made);
    const Settings& s = t->m_settings;
    EXPECT_EQ(s.m_nMaxParticles, 10);
    EXPECT_EQ(s.m_nVolumeMode, 3);
    EXPECT_EQ(s.m_nAtlasFrameRate, 1);
    EXPECT_EQ(s.m_fAngle, 90.0f);
    EXPECT_EQ(s.m_fStretchMin, 0.1f);
    EXPECT_EQ(s.m_fNearFadeRange, 8.0f);
    EXPECT_EQ(s.m_fRate, 1.0f);
    EXPECT_EQ(s.m_fHeadingSpread, 180.0f);
    EXPECT_EQ(s.m_fPitchSpread, 90.0f);
    EXPECT_EQ(s.m_fMaxSpeed, 1.0f);
    EXPECT_EQ(s.m_nSpinDirection, 2);
    EXPECT_EQ(s.m_color, eColor(0xFFFFFFFFu));
    EXPECT_EQ(s.m_nSubPerBurst, 1);
    EXPECT_EQ(s.m_nSubAtlasFrameRate, 0);
    // The empty state of the shared simulation: no lists, a count of 0, radius -1 and -1 in the
    // three frame numbers. The copy test expects the same pointers, count, radius and frame
    // numbers after AssignCopy.
    EXPECT_EQ(t->m_pSharedParticles, nullptr);
    EXPECT_EQ(t->m_pSharedDrawParticles, nullptr);
    EXPECT_EQ(t->m_sharedInfo.m_nNumParticles, 0);
    EXPECT_EQ(t->m_sharedInfo.m_nFlags, 0);
    EXPECT_EQ(t->m_sharedInfo.m_fParticleScale, 1.0f);
    EXPECT_EQ(t->m_sharedInfo.m_fInheritFactor, 0.0f);
    EXPECT_EQ(t->m_sharedInfo.m_systemColor, eColor(0u));
    EXPECT_EQ(t->m_sharedSphere.radius, -1.0f);
    EXPECT_EQ(t->m_nSharedUpdateFrame, -1);
    EXPECT_EQ(t->m_nSharedDrawFrame, -1);
    EXPECT_EQ(t->m_nSharedResetFrame, -1);

    // It makes particle systems.
    eGeom* slot = nullptr;
    // The template decides the class of the instance: the slot starts out null and must come back
    // holding an eParticleSystem that points at t.
    eGeomTemplate::CreateAndResetInstance(&m_factory.Pool(), nullptr, t, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsExactlyA(eParticleSystem::Type()));
    EXPECT_EQ(slot->GetTemplate(), t);
    // Done before the delete, because the instance made above still names t as its template.
    eGeomTemplate::CreateAndResetInstance(&m_factory.Pool(), nullptr, nullptr, &slot);
    delete t;
}

// For tests that take particles from eParticleBin, which has to be set up with Build before the
// first NewParticle.
class ParticleTemplatePoolTest : public EffectsPoolFixture
{
};

// Links count particles of the pool into the template's shared list.
std::vector<eParticle*> Share(eParticleSystemTemplate& t, int count)
{
    std::vector<eParticle*> taken;
    // tail is the address of the link to fill next, first the list head and then the m_pNext of
    // the newest particle. This keeps the list in the order taken, with no special case for the
    // first one. The head is overwritten, so t must not hold a shared list yet.
    eParticle** tail = &t.m_pSharedParticles;
    for (int i = 0; i < count; ++i)
    {
        eParticle* p = eParticleBin::Get()->NewParticle();
        *tail = p;
        tail = &p->m_pNext;
        taken.push_back(p);
    }
    // The count is set by hand because the particles are linked in directly; it has to agree with
    // the length of the list.
    t.m_sharedInfo.m_nNumParticles = count;
    return taken;
}

// The shared list of an instanced template goes back to the pool when the
// template goes, so no particle is lost to the pool.
TEST_F(ParticleTemplatePoolTest, ADestroyedTemplateGivesItsSharedParticlesBack)
{
    // Eight particles in the bin: five go to the template, so three must remain free before the
    // delete and eight after it.
    ASSERT_TRUE(Build(8, 0, 0));
    cDynamicMemPool pool("particle templates", 64 * 1024, 0);
    auto* t = static_cast<eParticleSystemTemplate*>(eParticleSystemTemplate::New(&pool, nullptr));
    t->m_settings.m_nFlags = eParticleSystemTemplate::kFlagInstanced;
    const std::vector<eParticle*> shared = Share(*t, 5);
    // A leftover flag on the middle particle, to show that a particle going back to the pool has
    // its flags cleared for its next user.
    shared[2]->m_nFlags = eParticle::kFlagSuper;
    EXPECT_EQ(FreeRing(eParticleBin::Get()->GetFreeParticles(), 8).size(), 3u);
    delete t;
    const std::vector<eParticle*> ring = FreeRing(eParticleBin::Get()->GetFreeParticles(), 8);
    ASSERT_EQ(ring.size(), 8u);
    // The first three entries are the particles that were never taken, which is why the comparison
    // with the shared list starts at offset 3.
    EXPECT_EQ(std::vector<eParticle*>(ring.begin() + 3, ring.end()), shared) << "in list order at the tail";
    EXPECT_EQ(shared[2]->m_nFlags, 0);
}

// A copy takes the settings, never the shared list: the copy starts an
// empty simulation (giving back what it held), the source keeps its own.
TEST_F(ParticleTemplatePoolTest, ACopyStartsItsOwnEmptySharedSimulation)
{
    ASSERT_TRUE(Build(8, 0, 0));
    cDynamicMemPool pool("particle templates", 64 * 1024, 0);
    auto* source = static_cast<eParticleSystemTemplate*>(eParticleSystemTemplate::New(&pool, nullptr));
    auto* copy = static_cast<eParticleSystemTemplate*>(eParticleSystemTemplate::New(&pool, nullptr));
    source->SetName("Smoke");
    source->m_settings.m_nFlags = eParticleSystemTemplate::kFlagInstanced | eParticleSystemTemplate::kFlagLocal;
    source->m_settings.m_fSpeed = 6.0f;
    source->m_settings.m_subColor = eColor(0x10203040u);
    // Of the eight particles, two go to the source here and three to the copy below, leaving three
    // free before the assignment.
    const std::vector<eParticle*> sourceList = Share(*source, 2);
    source->m_pSharedDrawParticles = eParticleBin::Get()->NewDrawParticles(2, 0);
    // The frame numbers and the radius are moved away from -1, so a copy that took over the
    // source's state would be noticed.
    source->m_nSharedUpdateFrame = 4;
    source->m_nSharedDrawFrame = 4;
    source->m_nSharedResetFrame = 3;
    source->m_sharedSphere.radius = 2.0f;
    // The copy starts with a simulation of its own. Those three particles have to be given back
    // before its list is cleared, or nothing would point to them any more. Its reset frame of 9
    // must become -1, not stay 9 or turn into the source's 3.
    Share(*copy, 3);
    copy->m_nSharedResetFrame = 9;

    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName(), "Smoke");
    EXPECT_EQ(copy->m_settings.m_fSpeed, 6.0f);
    EXPECT_EQ(copy->m_settings.m_subColor, eColor(0x10203040u));
    EXPECT_TRUE(copy->GetInstanced());
    EXPECT_EQ(copy->m_pSharedParticles, nullptr);
    EXPECT_EQ(copy->m_pSharedDrawParticles, nullptr);
    EXPECT_EQ(copy->m_sharedInfo.m_nNumParticles, 0);
    EXPECT_EQ(copy->m_sharedSphere.radius, -1.0f);
    EXPECT_EQ(copy->m_nSharedUpdateFrame, -1);
    EXPECT_EQ(copy->m_nSharedDrawFrame, -1);
    EXPECT_EQ(copy->m_nSharedResetFrame, -1);
    // Three were still free and the copy returned three, which makes six; the source's two are
    // still in use.
    EXPECT_EQ(FreeRing(eParticleBin::Get()->GetFreeParticles(), 8).size(), 6u) << "the copy's three came back";
    EXPECT_EQ(source->m_pSharedParticles, sourceList[0]);
    EXPECT_EQ(source->m_sharedInfo.m_nNumParticles, 2);
    EXPECT_EQ(source->m_nSharedResetFrame, 3);

    // Only from a particle system template.
    eDynamicGeomTemplate other;
    copy->AssignCopy(&other);
    EXPECT_STREQ(copy->GetName(), "Smoke");
    delete copy;
    delete source;
    // The copy has nothing to return and the source gives back its two, 6 + 2 = 8. Had both
    // pointed at the same list, those two particles would have been returned twice.
    EXPECT_EQ(FreeRing(eParticleBin::Get()->GetFreeParticles(), 8).size(), 8u);
}
} // namespace
