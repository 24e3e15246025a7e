// The stored forms of the sub-geometry config kinds: each version a kind
// reads, what older versions lack or carry besides, versions refused, and
// damaged blocks, which leave the config as it was and the file after the
// block.
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "tests/game/entity/EntityFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace EntityFiles;

// Writes one config block at a time, reads it into a newly made config and checks three things:
// whether the read succeeded, whether the file stands at the marker after the block, and what the
// config now holds. Base supplies the generic values that the kinds share, and ExpectBase checks
// two of them, so a kind's test adds just its own fields. The configs belong to the test that
// makes them and are deleted there.
class SubGeomConfigReadTest : public EntityFixture
{
protected:
    // The values differ from those of a new config (empty name, scale 1), so a field that was read
    // can be told from one that was left alone. The controller flag is true for the same reason; a
    // new curve config already has it true, so the curve versions test turns it off.
    static GeomConfig Base()
    {
        GeomConfig base;
        base.nodeName = "Hand";
        base.attachTicks = 12;
        base.scale[0] = 2.0f;
        base.hasController = true;
        return base;
    }
    // Names are compared with case, and they come back in lower case: "Hand" is stored and "hand"
    // is expected. A refused read is checked with an empty name.
    static void ExpectBase(const gcEntityGeomConfig& config, const char* node, bool controllable)
    {
        EXPECT_STREQ(config.GetNodeName().Get(), node);
        EXPECT_EQ(config.HasController(), controllable);
    }
};

// Models, trails and lights: the generic block inside their own; lights
// before version 6 drop three words and whatever follows them.
TEST_F(SubGeomConfigReadTest, ModelTrailAndLightVersions)
{
    const struct
    {
        const cType* type;
        uint32_t typeId;
        uint32_t version;
        // True when the block is written by hand with a fourth word after the three that are
        // dropped, instead of by KindConfigBlock.
        bool extraWord;
        bool ok;
    } rows[] = {
        {gcDynamicModelConfig::Type(), kModelConfigTypeId, 1, false, true},
        {gcDynamicModelConfig::Type(), kModelConfigTypeId, 2, false, false},
        {gcGeomTrailConfig::Type(), kTrailConfigTypeId, 1, false, true},
        {gcGeomTrailConfig::Type(), kTrailConfigTypeId, 0, false, false},
        {gcLightConfig::Type(), kLightConfigTypeId, 1, false, true},
        {gcLightConfig::Type(), kLightConfigTypeId, 5, true, true},
        {gcLightConfig::Type(), kLightConfigTypeId, 6, false, true},
        {gcLightConfig::Type(), kLightConfigTypeId, 7, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.type->GetClassName()) + " v" + std::to_string(row.version));
        // The object is made through its type, so one loop serves all three kinds. The cast relies
        // on each type in the table deriving from gcEntityGeomConfig.
        auto* config = static_cast<gcEntityGeomConfig*>(row.type->New(Pool(), nullptr));
        ASSERT_NE(config, nullptr);
        KindConfig c;
        c.typeId = row.typeId;
        c.version = row.version;
        c.base = Base();
        uint32_t marker = 0;
        const bool ok = ReadInto(config, [&](ObjectFileWriter& w) {
            if (!row.extraWord)
            {
                KindConfigBlock(w, c);
                return;
            }
            // Something a later tool wrote after the dropped words.
            w.BeginBlock(c.version);
            GeomConfigBlock(w, c.base);
            // A reader that skipped just three words would stop in front of 0xBADBAD and return
            // that as the marker. It has to go to the end of the block instead.
            w.U32(1).U32(2).U32(3).U32(0xBADBAD);
            w.EndBlock();
        }, &marker);
        EXPECT_EQ(ok, row.ok);
        // Checked for refused versions too: the block's framing is intact, so the reader can pass
        // over a block whose content it does not take.
        EXPECT_EQ(marker, kMarker);
        if (row.ok)
        {
            ExpectBase(*config, "hand", true);
            EXPECT_EQ(static_cast<int>(config->GetAttachTime()), 12);
            EXPECT_EQ(config->GetScale().x, 2.0f);
        }
        else
            ExpectBase(*config, "", false);
        delete config;
    }
}

TEST_F(SubGeomConfigReadTest, ParticleVersionsTakeTheFieldsTheyHold)
{
    const struct
    {
        // Version 2 adds the scale and version 3 the inherited velocity. The config given to the
        // writer holds 3 and 40 in every row, so 1 and 0 in the results are the new config's own
        // values: in version 1 for both fields, in version 2 for the velocity, and in the refused
        // version 4 for both.
        uint32_t version;
        bool ok;
        float scale;
        float inherit;
    } rows[] = {
        {1, true, 1.0f, 0.0f},
        {2, true, 3.0f, 0.0f},
        {3, true, 3.0f, 40.0f},
        {4, false, 1.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.version);
        auto* config = New<gcParticleSystemConfig>();
        KindConfig c;
        c.typeId = kParticleConfigTypeId;
        c.version = row.version;
        c.base = Base();
        c.particleScale = 3.0f;
        c.inheritVelocity = 40.0f;
        uint32_t marker = 0;
        EXPECT_EQ(ReadInto(config, [&](ObjectFileWriter& w) { KindConfigBlock(w, c); }, &marker), row.ok);
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(config->GetParticleScale(), row.scale);
        EXPECT_EQ(config->GetInheritVelocity(), row.inherit);
        if (row.ok)
            ExpectBase(*config, "hand", true);
        delete config;
    }
}

TEST_F(SubGeomConfigReadTest, CurveVersionsFourAndFive)
{
    gcEntity* ignored = Make<gcEntity>("Ignored");
    eSurfacePropertyTable* surfaces = Make<eSurfacePropertyTable>("Surfaces");
    // 3 and 6 lie just outside the two versions that read, so both ends of the range are tested.
    for (uint32_t version : {3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(version);
        auto* config = New<gcGeomCurveConfig>();
        CurveConfig c;
        c.version = version;
        c.base = Base();
        // The reverse of the other kinds: a new curve config is controllable, so false is the
        // value that shows the flag came from the file.
        c.base.hasController = false;
        c.castRays = true;
        c.castSegments = 4;
        c.castMask = 0x30;
        c.surfaceTable = RefTo(surfaces);
        c.surfaceEntry = 0x10002;
        // The first selection names an entity outright and must resolve to it; the second has an
        // empty reference and carries its meaning in the numbers. The third number is the one
        // checked as m_hop2.
        c.ignored = {DesiredEntity{9, 0, 0, RefTo(ignored)}, DesiredEntity{5, 1, 2, {0, cGUID()}}};
        uint32_t marker = 0;
        const bool ok = ReadInto(config, [&](ObjectFileWriter& w) { CurveConfigBlock(w, c); }, &marker);
        EXPECT_EQ(marker, kMarker);
        ASSERT_EQ(ok, version == 4 || version == 5);
        if (!ok)
        {
            // A new curve config is controllable; nothing was taken.
            ExpectBase(*config, "", true);
            EXPECT_FALSE(config->Collides());
            EXPECT_EQ(config->GetIgnoredEntities().GetSize(), 0);
            delete config;
            continue;
        }
        // The file's flag, not the new config's.
        ExpectBase(*config, "hand", false);
        EXPECT_TRUE(config->Collides());
        EXPECT_EQ(config->GetCollisionSegments(), 4);
        EXPECT_EQ(config->GetCollisionMask(), 0x30u);
        EXPECT_EQ(config->GetEventParams(), nullptr);
        // The same table and entry are given to the writer for both versions, but a version 4
        // config ends up with no surface property.
        EXPECT_EQ(config->GetSurfaceProperty().Get(), version == 5 ? surfaces : nullptr);
        ASSERT_EQ(config->GetIgnoredEntities().GetSize(), 2);
        EXPECT_EQ(config->GetIgnoredEntities()[0].m_primary, 9);
        EXPECT_EQ(config->GetIgnoredEntities()[0].m_explicit.Get(), ignored);
        EXPECT_EQ(config->GetIgnoredEntities()[1].m_primary, 5);
        EXPECT_EQ(config->GetIgnoredEntities()[1].m_hop2, 2);
        delete config;
    }
}

// Damaged blocks of each kind: the config keeps what it held and the file
// goes on after the block.
TEST_F(SubGeomConfigReadTest, DamagedBlocksChangeNothing)
{
    const auto base = Base();
    const struct
    {
        const char* name;
        const cType* type;
        // Writes the complete block, framing included, so a row can spoil the content while the
        // block still closes properly. The lambdas hold base by reference and are run inside this
        // test.
        std::function<void(ObjectFileWriter&)> body;
    } rows[] = {
        {"light words cut short", gcLightConfig::Type(),
         [&](ObjectFileWriter& w) {
             w.BeginBlock(5);
             GeomConfigBlock(w, base);
             // Version 5 has three words to drop and two are here, so skipping them would run past
             // the end of the block.
             w.U32(1).U32(2);
             w.EndBlock();
         }},
        {"light with a generic block of another version", gcLightConfig::Type(),
         [&](ObjectFileWriter& w) {
             GeomConfig bad = base;
             // The light's own version 6 is one that reads; the refusal has to come from the block
             // nested in it.
             bad.version = 9;
             KindConfigBlock(w, KindConfig{kLightConfigTypeId, 6, bad});
         }},
        {"particle without its inherited velocity", gcParticleSystemConfig::Type(),
         [&](ObjectFileWriter& w) {
             w.BeginBlock(3);
             GeomConfigBlock(w, base);
             // Version 3 needs a second float after the scale. The 5 itself reads without trouble,
             // so the reader may not store it before the velocity has been read as well.
             w.F32(5.0f);
             w.EndBlock();
         }},
        {"model generic block cut short", gcDynamicModelConfig::Type(),
         [&](ObjectFileWriter& w) {
             w.BeginBlock(1);
             w.BeginBlock(3);
             // The inner block ends after one word. Both blocks are closed correctly, so the
             // reader must notice the shortage from the inner block's end and not from the end of
             // the file.
             w.U32(0);
             w.EndBlock();
             w.EndBlock();
         }},
        {"curve with more ignored entities than bytes", gcGeomCurveConfig::Type(),
         [&](ObjectFileWriter& w) {
             CurveConfig c;
             c.base = base;
             c.castRays = true;
             // No block of this size could hold that many selections, so the count has to be
             // refused against the bytes that remain.
             c.ignoredCount = 0x7FFFFFFF;
             CurveConfigBlock(w, c);
         }},
        {"curve with a negative count", gcGeomCurveConfig::Type(),
         [&](ObjectFileWriter& w) {
             CurveConfig c;
             c.base = base;
             c.castRays = true;
             c.ignoredCount = -1;
             CurveConfigBlock(w, c);
         }},
        {"curve whose last selection is missing", gcGeomCurveConfig::Type(),
         [&](ObjectFileWriter& w) {
             CurveConfig c;
             c.base = base;
             c.castRays = true;
             // One selection is written and two are announced. The first reads correctly, yet the
             // list must still be empty afterwards.
             c.ignored = {DesiredEntity{}};
             c.ignoredCount = 2;
             CurveConfigBlock(w, c);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* config = static_cast<gcEntityGeomConfig*>(row.type->New(Pool(), nullptr));
        // Gives all kinds the same start, since a new curve config would have true here. The
        // blocks built from base store true, so false afterwards means that the flag was not
        // taken.
        config->SetHasController(false);
        if (config->IsA(gcParticleSystemConfig::Type()))
            static_cast<gcParticleSystemConfig*>(config)->SetParticleScale(7.0f);
        uint32_t marker = 0;
        EXPECT_FALSE(ReadInto(config, row.body, &marker));
        EXPECT_EQ(marker, kMarker);
        ExpectBase(*config, "", false);
        // The base blocks store a scale of 2, so 1 shows that the generic part was not applied
        // even where it was readable.
        EXPECT_EQ(config->GetScale().x, 1.0f);
        if (config->IsA(gcParticleSystemConfig::Type()))
        {
            EXPECT_EQ(static_cast<gcParticleSystemConfig*>(config)->GetParticleScale(), 7.0f);
        }
        if (config->IsA(gcGeomCurveConfig::Type()))
        {
            EXPECT_FALSE(static_cast<gcGeomCurveConfig*>(config)->Collides());
            EXPECT_EQ(static_cast<gcGeomCurveConfig*>(config)->GetIgnoredEntities().GetSize(), 0);
        }
        delete config;
    }
}

// The event parameters slot keeps only event parameters: another stored
// object there is passed over and the rest of the block still reads.
TEST_F(SubGeomConfigReadTest, CurveParametersOfAnotherTypeArePassedOver)
{
    auto* config = New<gcGeomCurveConfig>();
    CurveConfig c;
    c.base = Base();
    c.castMask = 0x44;
    // A complete sound config object stands where event parameters belong. Being well formed, it
    // can be stepped over as a whole, and its type alone keeps it out of the slot.
    c.collideParams = [](ObjectFileWriter& w) { SoundConfigObject(w, SoundConfig{4, {}, "Mouth", 30, 1}); };
    c.ignored = {DesiredEntity{}};
    uint32_t marker = 0;
    ASSERT_TRUE(ReadInto(config, [&](ObjectFileWriter& w) { CurveConfigBlock(w, c); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_EQ(config->GetEventParams(), nullptr);
    // The mask and the one ignored entity still arrive, so passing over the foreign object did not
    // shift the reading of the other fields.
    EXPECT_EQ(config->GetCollisionMask(), 0x44u);
    EXPECT_EQ(config->GetIgnoredEntities().GetSize(), 1);
    delete config;
}
} // namespace
