// Entity template files: the fields each stored version gives, the configs'
// versions, the default-relationship table that Reset shapes, constants,
// and damaged template and config blocks (refused with nothing changed).
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/script/gcStateMachine.h"
#include "tests/game/entity/EntityFixture.h"

#include <cstring>

namespace
{
using EntityFiles::GeomConfig;
using EntityFiles::RumbleConfig;
using EntityFiles::SoundConfig;

class EntityTemplateTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 5);
        values = MakeEnumeration("Values", 3);
        model = Make<TestEntityModelTemplate>("Model");
        machine = Make<gcStateMachine>("Machine");
        other = Make<cTestThing>("Other");
    }

    // A template of the given version with one of everything.
    EntityFiles::Template Full(uint32_t version, int32_t networkMode)
    {
        EntityFiles::Template t;
        t.version = version;
        t.name = "Full";
        t.flags = gcEntityTemplate::kFlagDefaultRelationships | gcEntityTemplate::kFlagQueriesTriggers;
        t.geomTemplate = RefTo(model);
        GeomConfig geom;
        geom.geomTemplate = RefTo(model);
        geom.nodeName = "Bip01 HEAD_x";
        geom.typeId = kTestControlledGeomConfigId;
        geom.hasController = true;
        t.subGeomConfigs = ElementsOf(std::vector<GeomConfig>{geom}, EntityFiles::GeomConfigObject);
        t.controllerTemplates = ElementsOf(std::vector<int>{1}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(1)));
        });
        t.partialControllerTemplates = ElementsOf(std::vector<int>{1}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestPartialTemplateId, ValueOf(kinds->Get(2)));
        });
        t.constantSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {1.5f, 2.5f, 3.5f})},
                                    UIFiles::FloatSetObject);
        t.variableSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {4, 5, 6})}, UIFiles::FloatSetObject);
        t.timeSinceSets.refs = {RefTo(values)};
        t.timerSets.refs = {RefTo(values), RefTo(kinds)};
        SoundConfig sound;
        sound.nodeName = "Mouth";
        sound.startTicks = 30;
        sound.flags = 1;
        t.soundConfigs = ElementsOf(std::vector<SoundConfig>{sound}, EntityFiles::SoundConfigObject);
        RumbleConfig rumble{1, 60, 120, 4.0f, 0.5f, 0.25f};
        t.rumbleConfigs = ElementsOf(std::vector<RumbleConfig>{rumble}, EntityFiles::RumbleConfigObject);
        t.relationshipSets.refs = {RefTo(kinds)};
        t.categories = {ValueOf(kinds->Get(0)), ValueOf(kinds->Get(3))};
        t.memorySize = 4096;
        t.nodeName = "Node";
        t.sourceNodeName = "Source";
        t.networkMode = networkMode;
        t.defaultRelationships = {EntityFiles::Refs{{RefTo(other), RefTo(other)}, {}}};
        t.stateMachine = RefTo(machine);
        t.defaultPrimaryController = ValueOf(kinds->Get(1));
        t.color = 0x11223344;
        return t;
    }

    cEnumeration* kinds = nullptr;
    cEnumeration* values = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcStateMachine* machine = nullptr;
    cTestThing* other = nullptr;
};

TEST_F(EntityTemplateTest, EachVersionReadsItsFields)
{
    struct Row
    {
        uint32_t version;
        int32_t storedMode;
        int32_t mode;
    };
    // Version 16 carries a byte after the names and four after the mode
    // (the marker after the block shows they were passed over); 19 has no
    // timer sets; up to 20 the modes 2 and 5 are read as 4.
    const Row rows[] = {{16, 2, 4}, {17, 5, 4}, {18, 1, 1}, {19, 2, 4}, {20, 5, 4}, {21, 2, 2}, {22, 5, 5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.version);
        gcEntityTemplate* t = Make<gcEntityTemplate>();
        uint32_t marker = 0;
        ASSERT_TRUE(ReadTemplate(t, Full(row.version, row.storedMode), &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_STREQ(t->GetName(), "Full");
        EXPECT_EQ(t->GetTemplateFlags(), gcEntityTemplate::kFlagDefaultRelationships | gcEntityTemplate::kFlagQueriesTriggers);
        EXPECT_EQ(t->GetGeomTemplate().Get(), model);
        ASSERT_EQ(t->GetSubGeomConfigs().GetSize(), 1);
        const gcEntityGeomConfig* geom = t->GetSubGeomConfigs()[0];
        ASSERT_NE(geom, nullptr);
        EXPECT_TRUE(geom->IsA(TestControlledGeomConfig::Type()));
        EXPECT_STREQ(geom->GetNodeName().Get(), "bip01 head_x");
        EXPECT_EQ(geom->GetNodeName(), cName("bip01 head_x"));
        EXPECT_EQ(geom->GetOwner(), t);
        ASSERT_EQ(t->GetControllerTemplates().GetSize(), 1);
        EXPECT_EQ(t->GetControllerTemplates()[0]->GetControllerId(), kinds->Get(1));
        ASSERT_EQ(t->GetPartialControllerTemplates().GetSize(), 1);
        EXPECT_EQ(t->GetPartialControllerTemplates()[0]->GetControllerName(), kinds->Get(2));
        EXPECT_EQ(t->GetConstantSets().GetSize(), 1);
        EXPECT_EQ(t->GetVariableSets().GetSize(), 1);
        EXPECT_EQ(t->GetTimeSinceSets().GetSize(), 1);
        EXPECT_EQ(t->GetTimerSets().GetSize(), row.version >= 20 ? 2 : 0);
        ASSERT_EQ(t->GetSoundConfigs().GetSize(), 1);
        EXPECT_STREQ(t->GetSoundConfigs()[0]->GetNodeName().Get(), "mouth");
        ASSERT_EQ(t->GetRumbleConfigs().GetSize(), 1);
        EXPECT_EQ(t->GetRumbleConfigs()[0]->GetRadius(), 4.0f);
        EXPECT_EQ(t->GetRelationshipSets().GetSize(), 1);
        ASSERT_EQ(t->GetCategories().GetSize(), 2);
        EXPECT_EQ(t->GetCategories()[1], kinds->Get(3));
        EXPECT_EQ(t->GetInstanceMemorySize(), 4096u);
        EXPECT_STREQ(t->GetNodeName().Get(), "Node");
        EXPECT_STREQ(t->GetSourceNodeName().Get(), "Source");
        EXPECT_EQ(t->GetNetworkMode(), row.mode);
        EXPECT_EQ(t->GetStateMachine().Get(), row.version >= 17 ? machine : nullptr);
        EXPECT_EQ(t->GetDefaultPrimaryController(), row.version >= 18 ? kinds->Get(1) : cEnumerationValue());
        EXPECT_EQ(t->GetColor(), row.version >= 19 ? 0x11223344u : gcEntityTemplate::kDefaultColor);
        // Reset after the read: one default row of the set's five entries.
        ASSERT_EQ(t->GetDefaultRelationships().GetSize(), 1);
        EXPECT_EQ(t->GetDefaultRelationships()[0].GetSize(), 5);
        EXPECT_EQ(t->GetRelationship(0, 1), other);
        EXPECT_EQ(t->GetRelationship(0, 2), nullptr);
    }
}

TEST_F(EntityTemplateTest, ResetShapesTheDefaultRelationshipsByTheFlagAndTheEnumerations)
{
    // Without flag 0x04 the table the file held is dropped.
    EntityFiles::Template dropped = Full(22, 0);
    dropped.flags = 0;
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(t, dropped));
    EXPECT_EQ(t->GetDefaultRelationships().GetSize(), 0);
    EXPECT_EQ(t->GetRelationship(0, 0), nullptr);

    // With it: five slots for five entries, the stored handles first; the
    // table follows the enumeration when it grows, keeping them.
    gcEntityTemplate* kept = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(kept, Full(22, 0)));
    ASSERT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 5);
    AddEntry(kinds);
    AddEntry(kinds);
    kept->Reset(Pool(), false);
    ASSERT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 7);
    EXPECT_EQ(kept->GetRelationship(0, 0), other);
    EXPECT_EQ(kept->GetRelationship(0, 1), other);
    EXPECT_EQ(kept->GetRelationship(0, 6), nullptr);
    // An enumeration that is gone leaves its row as it was.
    Remove(kinds);
    kinds = nullptr;
    kept->Reset(Pool(), false);
    EXPECT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 7);
}

TEST_F(EntityTemplateTest, ConstantsAnswerOnlyValidEntriesOfTheirSets)
{
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(t, Full(22, 0)));
    EXPECT_TRUE(t->HasConstants(values));
    EXPECT_FALSE(t->HasConstants(kinds));
    EXPECT_EQ(t->GetConstant(values->Get(1)), 2.5f);
    // A foreign enumeration, a zero sub-handle, an entry past the set's
    // values.
    EXPECT_EQ(t->GetConstant(kinds->Get(1)), 0.0f);
    EXPECT_EQ(t->GetConstant(cEnumerationValue(values, 0)), 0.0f);
    const cEnumerationValue fourth = AddEntry(values);
    EXPECT_EQ(t->GetConstant(fourth), 0.0f);
    EXPECT_FALSE(t->GetFlag(gcEntityTemplate::kFlagAttackState));
    EXPECT_TRUE(t->GetFlag(gcEntityTemplate::kFlagAttackState | gcEntityTemplate::kFlagQueriesTriggers));
}

TEST_F(EntityTemplateTest, ConfigsReadEachVersion)
{
    eSoundEffect* effect = Make<eSoundEffect>("Effect");
    struct SoundRow
    {
        uint32_t version;
        bool hasEffect;
        int start;
    };
    // Version 3 has no sound and starts at 0; version 2 stores a reference
    // that is passed over.
    for (const SoundRow& row : {SoundRow{2, false, 0}, SoundRow{3, false, 0}, SoundRow{4, true, 45}})
    {
        SCOPED_TRACE(row.version);
        SoundConfig c{row.version, RefTo(effect), "Left HAND", 45, 3};
        gcEntitySoundConfig* config = New<gcEntitySoundConfig>();
        uint32_t marker = 0;
        ASSERT_TRUE(ReadInto(config, [&](ObjectFileWriter& w) { EntityFiles::SoundConfigBlock(w, c); }, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(config->GetSoundEffect().Get(), row.hasEffect ? effect : nullptr);
        EXPECT_EQ(static_cast<int>(config->GetStartTime()), row.start);
        EXPECT_STREQ(config->GetNodeName().Get(), "left hand");
        EXPECT_EQ(config->GetFlags(), 3);
        delete config;
    }
    for (uint32_t version : {2u, 3u})
    {
        SCOPED_TRACE(version);
        GeomConfig c;
        c.version = version;
        c.geomTemplate = RefTo(model);
        c.nodeName = "ROOT";
        c.attachTicks = 90;
        c.offset[1] = 2.0f;
        c.rotation[2] = 45.0f;
        c.scale[0] = 3.0f;
        c.hasController = true;
        gcEntityGeomConfig* config = New<gcEntityGeomConfig>();
        ASSERT_TRUE(ReadInto(config, [&](ObjectFileWriter& w) { EntityFiles::GeomConfigBlock(w, c); }));
        EXPECT_EQ(config->GetGeomTemplate().Get(), model);
        EXPECT_STREQ(config->GetNodeName().Get(), "root");
        EXPECT_EQ(static_cast<int>(config->GetAttachTime()), 90);
        EXPECT_EQ(config->GetOffset().y, 2.0f);
        EXPECT_EQ(config->GetRotation()[2], 45.0f);
        EXPECT_EQ(config->GetScale().x, version >= 3 ? 3.0f : 1.0f);
        EXPECT_TRUE(config->HasController());
        EXPECT_EQ(config->GetControllerType(), nullptr);
        delete config;
    }
    gcEntityRumbleConfig* rumble = New<gcEntityRumbleConfig>();
    ASSERT_TRUE(ReadInto(rumble, [](ObjectFileWriter& w) {
        EntityFiles::RumbleConfigBlock(w, RumbleConfig{1, 6, 12, 2.0f, 0.75f, 0.5f});
    }));
    EXPECT_EQ(static_cast<int>(rumble->GetStartTime()), 6);
    EXPECT_EQ(static_cast<int>(rumble->GetDuration()), 12);
    EXPECT_EQ(rumble->GetRumbleStrength(), 0.75f);
    EXPECT_EQ(rumble->GetShakeStrength(), 0.5f);
    delete rumble;
}
} // namespace
