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

// Gives the tests two enumerations, a model template, a state machine and a plain target object.
// GoogleTest builds a new fixture object for each test, so a test may grow or remove an
// enumeration without disturbing the next one.
class EntityTemplateTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        // The base sets itself up first, because the Make helpers called below come from it.
        EntityFixture::SetUp();
        // The sizes matter to the expectations. Full stores two default-relationship handles
        // against five kinds, which leaves three slots to fill, and its three floats match the
        // three values exactly, so an entry added later lies past them.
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
        // The first flag lets the default-relationship table survive the Reset that follows a
        // read. The second gives the flag tests a set bit to find beside the unset attack-state
        // bit.
        t.flags = gcEntityTemplate::kFlagDefaultRelationships | gcEntityTemplate::kFlagQueriesTriggers;
        t.geomTemplate = RefTo(model);
        GeomConfig geom;
        geom.geomTemplate = RefTo(model);
        // Mixed case on purpose: the tests expect this name back in lower case, while the
        // template's own node names further down keep their case.
        geom.nodeName = "Bip01 HEAD_x";
        // The stored type id decides which class is created, and the version test checks that with
        // IsA.
        geom.typeId = kTestControlledGeomConfigId;
        geom.hasController = true;
        t.subGeomConfigs = ElementsOf(std::vector<GeomConfig>{geom}, EntityFiles::GeomConfigObject);
        // The vector here sets how many elements are written; its value 1 goes unused, and the
        // controller id comes from the second entry of kinds.
        t.controllerTemplates = ElementsOf(std::vector<int>{1}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(1)));
        });
        // A different entry from the one above, so that a reader that mixed up the two controller
        // lists would show the wrong id.
        t.partialControllerTemplates = ElementsOf(std::vector<int>{1}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestPartialTemplateId, ValueOf(kinds->Get(2)));
        });
        // Three distinct values, one per entry, so a lookup proves which position it used: entry
        // index 1 must give 2.5.
        t.constantSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {1.5f, 2.5f, 3.5f})},
                                    UIFiles::FloatSetObject);
        t.variableSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {4, 5, 6})}, UIFiles::FloatSetObject);
        // One time-since set against two timer sets: the differing sizes tell the lists apart
        // after the read.
        t.timeSinceSets.refs = {RefTo(values)};
        t.timerSets.refs = {RefTo(values), RefTo(kinds)};
        SoundConfig sound;
        sound.nodeName = "Mouth";
        sound.startTicks = 30;
        sound.flags = 1;
        t.soundConfigs = ElementsOf(std::vector<SoundConfig>{sound}, EntityFiles::SoundConfigObject);
        // The members are version, start, duration, radius, rumble strength and shake strength;
        // the version test reads back the radius of 4.
        RumbleConfig rumble{1, 60, 120, 4.0f, 0.5f, 0.25f};
        t.rumbleConfigs = ElementsOf(std::vector<RumbleConfig>{rumble}, EntityFiles::RumbleConfigObject);
        t.relationshipSets.refs = {RefTo(kinds)};
        t.categories = {ValueOf(kinds->Get(0)), ValueOf(kinds->Get(3))};
        t.memorySize = 4096;
        t.nodeName = "Node";
        t.sourceNodeName = "Source";
        t.networkMode = networkMode;
        // One row, for the one relationship set above. Both handles name the same object, so slots
        // 0 and 1 are filled and the rest stay empty. The second member, left empty here, is where
        // the damage tests put a false slot count.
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

// Writes the same full template in each supported version and checks which fields arrive. A field
// that a version does not store must come out at its default, not at the value handed to the
// writer.
TEST_F(EntityTemplateTest, EachVersionReadsItsFields)
{
    // Pairs the mode put into the file with the mode expected after the read, because older
    // versions translate it: a stored 5 gives 4 in version 20 but stays 5 in version 22.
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
        // A new template for each row, so a value left from an earlier version cannot hide a field
        // that was not read.
        gcEntityTemplate* t = Make<gcEntityTemplate>();
        uint32_t marker = 0;
        ASSERT_TRUE(ReadTemplate(t, Full(row.version, row.storedMode), &marker));
        // The marker is written after the block, so finding it here shows that the reader ended
        // exactly at the block's end.
        EXPECT_EQ(marker, kMarker);
        EXPECT_STREQ(t->GetName(), "Full");
        EXPECT_EQ(t->GetTemplateFlags(), gcEntityTemplate::kFlagDefaultRelationships | gcEntityTemplate::kFlagQueriesTriggers);
        EXPECT_EQ(t->GetGeomTemplate().Get(), model);
        ASSERT_EQ(t->GetSubGeomConfigs().GetSize(), 1);
        const gcEntityGeomConfig* geom = t->GetSubGeomConfigs()[0];
        ASSERT_NE(geom, nullptr);
        // The element must be of the class named by its type id, not merely of the base config
        // class.
        EXPECT_TRUE(geom->IsA(TestControlledGeomConfig::Type()));
        EXPECT_STREQ(geom->GetNodeName().Get(), "bip01 head_x");
        EXPECT_EQ(geom->GetNodeName(), cName("bip01 head_x"));
        // The template owns what it reads, so the config must point back to it.
        EXPECT_EQ(geom->GetOwner(), t);
        ASSERT_EQ(t->GetControllerTemplates().GetSize(), 1);
        EXPECT_EQ(t->GetControllerTemplates()[0]->GetControllerId(), kinds->Get(1));
        ASSERT_EQ(t->GetPartialControllerTemplates().GetSize(), 1);
        EXPECT_EQ(t->GetPartialControllerTemplates()[0]->GetControllerName(), kinds->Get(2));
        EXPECT_EQ(t->GetConstantSets().GetSize(), 1);
        EXPECT_EQ(t->GetVariableSets().GetSize(), 1);
        EXPECT_EQ(t->GetTimeSinceSets().GetSize(), 1);
        // Two sets are handed to the writer in every row, yet versions up to 19 must give none.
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
        // Version 16 predates the state machine, so that row expects null although the template
        // description names one.
        EXPECT_EQ(t->GetStateMachine().Get(), row.version >= 17 ? machine : nullptr);
        EXPECT_EQ(t->GetDefaultPrimaryController(), row.version >= 18 ? kinds->Get(1) : cEnumerationValue());
        // The stored colour arrives from version 19 on; the rows for 16 to 18 must keep the
        // default.
        EXPECT_EQ(t->GetColor(), row.version >= 19 ? 0x11223344u : gcEntityTemplate::kDefaultColor);
        // Reset after the read: one default row of the set's five entries.
        ASSERT_EQ(t->GetDefaultRelationships().GetSize(), 1);
        EXPECT_EQ(t->GetDefaultRelationships()[0].GetSize(), 5);
        // The first index picks the relationship set, the second the slot counted from 0. The two
        // stored handles fill slots 0 and 1, so slot 2 is the first of the three empty ones and
        // answers null.
        EXPECT_EQ(t->GetRelationship(0, 1), other);
        EXPECT_EQ(t->GetRelationship(0, 2), nullptr);
    }
}

// Follows the table through three states: dropped for lack of the flag, widened as its enumeration
// grows, and left alone once that enumeration is gone.
TEST_F(EntityTemplateTest, ResetShapesTheDefaultRelationshipsByTheFlagAndTheEnumerations)
{
    // Without flag 0x04 the table the file held is dropped.
    EntityFiles::Template dropped = Full(22, 0);
    dropped.flags = 0;
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(t, dropped));
    EXPECT_EQ(t->GetDefaultRelationships().GetSize(), 0);
    // Asking for a row that does not exist must answer null instead of indexing into the empty
    // table.
    EXPECT_EQ(t->GetRelationship(0, 0), nullptr);

    // With it: five slots for five entries, the stored handles first; the
    // table follows the enumeration when it grows, keeping them.
    gcEntityTemplate* kept = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(kept, Full(22, 0)));
    ASSERT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 5);
    // Two new entries take the enumeration from 5 to 7; the table catches up at the Reset below.
    AddEntry(kinds);
    AddEntry(kinds);
    kept->Reset(Pool(), false);
    ASSERT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 7);
    EXPECT_EQ(kept->GetRelationship(0, 0), other);
    EXPECT_EQ(kept->GetRelationship(0, 1), other);
    EXPECT_EQ(kept->GetRelationship(0, 6), nullptr);
    // An enumeration that is gone leaves its row as it was.
    Remove(kinds);
    // The enumeration no longer exists, so the fixture's pointer is cleared to keep anything later
    // from using it.
    kinds = nullptr;
    kept->Reset(Pool(), false);
    // Seven, not zero: without an enumeration there is no size to follow, and the stored handles
    // must not be lost.
    EXPECT_EQ(kept->GetDefaultRelationships()[0].GetSize(), 7);
}

// A lookup has to pass three checks: the value's enumeration must key one of the constant sets,
// its entry must be valid, and the entry's position must lie within the set's floats. Failing one
// gives 0 rather than an error.
TEST_F(EntityTemplateTest, ConstantsAnswerOnlyValidEntriesOfTheirSets)
{
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    ASSERT_TRUE(ReadTemplate(t, Full(22, 0)));
    EXPECT_TRUE(t->HasConstants(values));
    // The template does use kinds, for timers and relationships, but no constant set is keyed by
    // it.
    EXPECT_FALSE(t->HasConstants(kinds));
    EXPECT_EQ(t->GetConstant(values->Get(1)), 2.5f);
    // A foreign enumeration, a zero sub-handle, an entry past the set's
    // values.
    EXPECT_EQ(t->GetConstant(kinds->Get(1)), 0.0f);
    EXPECT_EQ(t->GetConstant(cEnumerationValue(values, 0)), 0.0f);
    // This entry belongs to the right enumeration and is valid there, so the size of the set alone
    // can refuse it: its index is 3 and the set holds floats 0 to 2.
    const cEnumerationValue fourth = AddEntry(values);
    EXPECT_EQ(t->GetConstant(fourth), 0.0f);
    EXPECT_FALSE(t->GetFlag(gcEntityTemplate::kFlagAttackState));
    // GetFlag answers true when at least one of the asked bits is set. The attack-state bit is
    // clear, as the line above shows, so the triggers bit decides.
    EXPECT_TRUE(t->GetFlag(gcEntityTemplate::kFlagAttackState | gcEntityTemplate::kFlagQueriesTriggers));
}

// Reads the three config classes on their own, outside a template. Each config is made with New
// and deleted by the test itself.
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
        // Every version is given an effect and a start of 45, so the expected null and 0 in the
        // rows for 2 and 3 come from the reader and not from empty input.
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
        // One component of each vector is set, at a different index each time, so a reader that
        // shifted or swapped the vectors would be noticed.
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
        // Version 2 stores no scale, so the config keeps its neutral scale of 1.
        EXPECT_EQ(config->GetScale().x, version >= 3 ? 3.0f : 1.0f);
        EXPECT_TRUE(config->HasController());
        // The stored flag says there is a controller, but the plain config class names no
        // controller type; in these tests that is the job of the derived controlled config.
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

namespace
{
TEST_F(EntityTemplateTest, ANewTemplateHoldsNothingButItsColour)
{
    gcEntityTemplate* t = New<gcEntityTemplate>();
    EXPECT_EQ(t->GetTemplateFlags(), 0);
    EXPECT_EQ(t->GetGeomTemplate().Get(), nullptr);
    // Sizes are not negative, so a sum of 0 proves that each list is empty.
    EXPECT_EQ(t->GetSubGeomConfigs().GetSize() + t->GetControllerTemplates().GetSize() +
                  t->GetPartialControllerTemplates().GetSize() + t->GetConstantSets().GetSize() +
                  t->GetVariableSets().GetSize() + t->GetTimeSinceSets().GetSize() + t->GetTimerSets().GetSize() +
                  t->GetSoundConfigs().GetSize() + t->GetRumbleConfigs().GetSize() +
                  t->GetRelationshipSets().GetSize() + t->GetCategories().GetSize() +
                  t->GetDefaultRelationships().GetSize(),
              0);
    EXPECT_EQ(t->GetInstanceMemorySize(), 0u);
    EXPECT_EQ(t->GetNetworkMode(), 0);
    // Written as a number rather than as kDefaultColor, so a change to the constant is caught
    // here.
    EXPECT_EQ(t->GetColor(), 0x404040FFu);
    EXPECT_EQ(t->GetUserData(), 0u);
    // The user data follows bit 0x40 of the object's flags, which are separate from the template
    // flags. Setting the bit alone gives 1; setting all the other bits and clearing this one gives
    // 0.
    t->SetFlags(0x40);
    EXPECT_EQ(t->GetUserData(), 1u);
    t->SetFlags(~0x40u);
    EXPECT_EQ(t->GetUserData(), 0u);
    delete t;
}

// Checks that AssignCopy is deep for what the template owns and shallow for what it refers to, and
// that the copy's memory comes from its own pool. Both matter for a copy that must outlive its
// source.
TEST_F(EntityTemplateTest, ACopyOwnsEverythingInItsOwnPool)
{
    // The source as read from a file, with a controller template per kind.
    gcEntityTemplate* source = Make<gcEntityTemplate>("Source");
    EntityFiles::Template stored = Full(22, 3);
    // Replaces the single controller template with three, whose ids are entries 1, 2 and 3 of
    // kinds, so the order of the copied list can be checked too.
    stored.controllerTemplates = ElementsOf(std::vector<int>{1, 2, 3}, [this](ObjectFileWriter& w, int i) {
        ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(i)));
    });
    ASSERT_TRUE(ReadTemplate(source, stored));
    // Keeps the other object flags and adds the bit read back as user data, which the copy has to
    // carry over.
    source->SetFlags(source->GetFlags() | 0x40);
    ASSERT_EQ(source->GetControllerTemplates().GetSize(), 3);

    // A pool apart from the fixture's, so the origin of each allocation can be told. It is a
    // local, so the copy has to be deleted before this scope ends.
    cDynamicMemPool copyPool{"template copy", 1u << 20, 0};
    gcEntityTemplate* copy = new (&copyPool) gcEntityTemplate();
    ASSERT_NE(copy, nullptr);
    copy->AssignCopy(source);

    EXPECT_EQ(copy->GetTemplateFlags(), source->GetTemplateFlags());
    EXPECT_EQ(copy->GetUserData(), 1u);
    // The model template and the state machine are referenced, not owned, so the copy names the
    // same objects.
    EXPECT_EQ(copy->GetGeomTemplate(), source->GetGeomTemplate());
    EXPECT_EQ(copy->GetStateMachine(), source->GetStateMachine());
    EXPECT_EQ(copy->GetNetworkMode(), source->GetNetworkMode());
    EXPECT_EQ(copy->GetInstanceMemorySize(), source->GetInstanceMemorySize());
    EXPECT_EQ(copy->GetColor(), source->GetColor());
    EXPECT_EQ(copy->GetNodeName(), source->GetNodeName());
    EXPECT_EQ(copy->GetSourceNodeName(), source->GetSourceNodeName());
    EXPECT_EQ(copy->GetDefaultPrimaryController(), source->GetDefaultPrimaryController());

    // Every owned element is a copy of its own, in the copy's pool, owned by
    // the copy.
    const cBaseArray* arrays[][2] = {
        {&copy->GetSubGeomConfigs(), &source->GetSubGeomConfigs()},
        {&copy->GetControllerTemplates(), &source->GetControllerTemplates()},
        {&copy->GetPartialControllerTemplates(), &source->GetPartialControllerTemplates()},
        {&copy->GetConstantSets(), &source->GetConstantSets()},
        {&copy->GetVariableSets(), &source->GetVariableSets()},
        {&copy->GetSoundConfigs(), &source->GetSoundConfigs()},
        {&copy->GetRumbleConfigs(), &source->GetRumbleConfigs()},
    };
    for (const auto& pair : arrays)
    {
        ASSERT_EQ(pair[0]->GetSize(), pair[1]->GetSize());
        // An empty list would pass the loop below without checking anything, so each list must
        // hold at least one element.
        ASSERT_GT(pair[0]->GetSize(), 0);
        for (int i = 0; i < pair[0]->GetSize(); ++i)
        {
            const cBase* element = (*pair[0])[i];
            ASSERT_NE(element, nullptr);
            EXPECT_NE(element, (*pair[1])[i]);
            // The exact type is compared, because a copy made as the base class would lose the
            // controlled config's own part.
            EXPECT_TRUE(element->IsExactlyA((*pair[1])[i]->GetType()));
            EXPECT_EQ(element->GetOwner(), copy);
            // The address tells which pool an object came from; an element allocated in the
            // source's pool would be caught here.
            EXPECT_EQ(cMemPool::GetPoolFromPtr(element), &copyPool);
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy->GetControllerTemplates()[i]->GetControllerId(), kinds->Get(i + 1));
    EXPECT_EQ(copy->GetConstantSets()[0]->Get(2), 3.5f);

    // The value arrays and the default table: equal, in the copy's pool.
    ASSERT_EQ(copy->GetTimerSets().GetSize(), 2);
    EXPECT_EQ(copy->GetTimerSets()[1], cHandleT<cEnumeration>(kinds));
    // The array's storage is checked as well as its contents, since equal handles could still lie
    // in memory from another pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetTimerSets().GetData()), &copyPool);
    ASSERT_EQ(copy->GetCategories().GetSize(), source->GetCategories().GetSize());
    ASSERT_EQ(copy->GetDefaultRelationships().GetSize(), source->GetDefaultRelationships().GetSize());
    // Guards the indexing in the next line.
    ASSERT_GT(copy->GetDefaultRelationships().GetSize(), 0);
    const cArray<cHandle>& row = copy->GetDefaultRelationships()[0];
    EXPECT_EQ(cMemPool::GetPoolFromPtr(row.GetData()), &copyPool);

    // Changing the copy leaves the source.
    const float constant = source->GetConstantSets()[0]->Get(0);
    // Changes one value inside an owned element, then shrinks three lists. If an element or a
    // buffer were shared, the source checks below would see the change.
    copy->GetConstantSets()[0]->Set(0, -1.0f);
    copy->GetControllerTemplates().SetSize(1);
    copy->GetTimerSets().SetSize(0);
    copy->GetDefaultRelationships()[0].SetSize(0);
    EXPECT_EQ(source->GetConstantSets()[0]->Get(0), constant);
    EXPECT_EQ(source->GetControllerTemplates().GetSize(), 3);
    EXPECT_EQ(source->GetTimerSets().GetSize(), 2);
    EXPECT_GT(source->GetDefaultRelationships()[0].GetSize(), 0);

    // And the copy outlives the source.
    Remove(source);
    // With the source destroyed, reading through the copy's elements shows that they hold what
    // they need themselves.
    EXPECT_EQ(copy->GetControllerTemplates()[0]->GetControllerId(), kinds->Get(1));
    EXPECT_EQ(copy->GetConstantSets()[0]->Get(1), 2.5f);
    // Must come before the end of the scope, where the pool that holds the copy is destroyed.
    delete copy;
}
} // namespace
