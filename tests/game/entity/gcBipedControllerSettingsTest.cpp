// The biped controller pair's settings: a new controller's defaults, what a
// copy carries, and the stored forms of template and instance, whole and
// damaged.
#include "game/entity/gcBipedController.h"
#include "game/entity/gcSimpleController.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace
{
using namespace EntityFiles;

// A biped whose fields a test can set.
class SettableBiped : public gcBipedController
{
public:
    // Writes the fields directly, because SetGravityHeading and SetGravityPitch leave the angles
    // alone unless the character physics controller has wall walking on, and a controller made
    // without an entity has none.
    void Set(uint16_t flags, const mVec3& hpr, float gravityHeading, float gravityPitch, const mVec3& rootDelta,
             cTimeValue airborne)
    {
        m_bipedFlags = flags;
        m_bipedHPR = hpr;
        m_gravityHeading = gravityHeading;
        m_gravityPitch = gravityPitch;
        m_prevRootDelta = rootDelta;
        m_airborneTime = airborne;
    }
};

using BipedSettingsTest = EntityFixture;

// Exact comparison without a tolerance: the vectors checked here are defaults or plain copies, so
// no rounding comes into it.
bool SameVector(const mVec3& a, const mVec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(BipedSettingsTest, ANewControllerStartsWithGravityStraightDown)
{
    // Made through the reflected type's factory with a pool and no owner, so what is checked is
    // the constructor's own state, before any entity, template or selection touches it.
    cBase* made = gcBipedController::Type()->New(Pool(), nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsA(gcCreatureController::Type()));
    auto* biped = static_cast<gcBipedController*>(made);
    EXPECT_EQ(biped->GetGravityHeading(), 0.0f);
    EXPECT_EQ(biped->GetGravityPitch(), -90.0f);
    EXPECT_EQ(biped->GetBipedFlags(), 0);
    EXPECT_TRUE(SameVector(biped->GetBipedHPR(), mVec3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(SameVector(biped->GetPrevRootDelta(), mVec3(0.0f, 0.0f, 0.0f)));
    // The cast compares the time as a plain count of ticks.
    EXPECT_EQ(static_cast<int>(biped->GetAirborneTime()), 0);
    EXPECT_EQ(biped->GetTemplate(), nullptr);
    // The physics controller is installed by selection, and nothing has selected this controller.
    EXPECT_FALSE(biped->HasInstalledPhysics());
    const gcReplicationGroup& group = biped->GetReplicationGroup();
    EXPECT_EQ(group.m_nInitialChecksum, 0);
    EXPECT_EQ(group.m_nChecksum[0], 0);
    EXPECT_EQ(group.m_nUpdateNumber[0], 0);
    delete made;

    cBase* t = gcBipedControllerTemplate::Type()->New(Pool(), nullptr);
    ASSERT_NE(t, nullptr);
    // The instance type is what lets an entity build the right controller from a template, so it
    // has to name the biped type exactly.
    EXPECT_EQ(static_cast<gcEntityControllerTemplate*>(t)->GetInstanceType(), gcBipedController::Type());
    // A new template refers to no enumerator. The read tests therefore set an id first, so that an
    // untouched id can be told from a cleared one.
    EXPECT_FALSE(static_cast<gcEntityControllerTemplate*>(t)->GetControllerId().Get());
    delete t;
}

// A copy carries the name, template, every field and the replication
// group; a copy from a controller of another kind changes only the base's
// part.
TEST_F(BipedSettingsTest, ACopyCarriesEveryField)
{
    cEnumeration* kinds = MakeEnumeration("Kinds", 1);
    auto* t = New<gcBipedControllerTemplate>();
    t->SetControllerId(kinds->Get(0));
    // SettableBiped declares no reflected class of its own, so it has no factory and is placed in
    // the pool by hand.
    auto* source = new (Pool()) SettableBiped();
    source->SetName("Runner");
    source->SetTemplate(t);
    // None of these values equals a new controller's default (flags 0, pitch -90, time 0), so a
    // field the copy left out would show up as its default below.
    source->Set(0x6, mVec3(10.0f, 20.0f, 30.0f), 45.0f, -30.0f, mVec3(0.5f, 0.25f, 0.0f), 17);
    gcReplicationGroup& group = source->GetReplicationGroup();
    group.m_nLastConnection = 0;
    group.m_nResendCount[0] = 3;
    group.m_nUpdateNumber[0] = 9;
    group.m_nInitialChecksum = 0x1234;
    group.m_nChecksum[0] = 0x4321;

    cBase* copied = source->Copy(Pool(), nullptr);
    ASSERT_NE(copied, nullptr);
    // The copy is a gcBipedController and is read through that class's getters from here on.
    ASSERT_TRUE(copied->IsA(gcBipedController::Type()));
    auto* copy = static_cast<gcBipedController*>(copied);
    EXPECT_STREQ(copy->GetName(), "Runner");
    // The copy points to the same template object, not to a clone of it; t is deleted only after
    // both controllers are gone.
    EXPECT_EQ(copy->GetTemplate(), t);
    EXPECT_EQ(copy->GetBipedFlags(), 0x6);
    EXPECT_TRUE(SameVector(copy->GetBipedHPR(), mVec3(10.0f, 20.0f, 30.0f)));
    EXPECT_EQ(copy->GetGravityHeading(), 45.0f);
    EXPECT_EQ(copy->GetGravityPitch(), -30.0f);
    EXPECT_TRUE(SameVector(copy->GetPrevRootDelta(), mVec3(0.5f, 0.25f, 0.0f)));
    EXPECT_EQ(static_cast<int>(copy->GetAirborneTime()), 17);
    const gcReplicationGroup& carried = copy->GetReplicationGroup();
    EXPECT_EQ(carried.m_nResendCount[0], 3);
    EXPECT_EQ(carried.m_nUpdateNumber[0], 9);
    EXPECT_EQ(carried.m_nInitialChecksum, 0x1234);
    EXPECT_EQ(carried.m_nChecksum[0], 0x4321);

    // Another controller kind: the name comes, the biped's own fields stay.
    auto* other = New<gcSimpleController>();
    ASSERT_NE(other, nullptr);
    other->SetName("Other");
    // Only what the two kinds have in common is assigned. The template belongs to that part, so
    // the null template of the other controller replaces t, while the pitch of -30 and the
    // checksum 0x4321 survive.
    copy->AssignCopy(other);
    EXPECT_STREQ(copy->GetName(), "Other");
    EXPECT_EQ(copy->GetTemplate(), nullptr);
    EXPECT_EQ(copy->GetGravityPitch(), -30.0f);
    EXPECT_EQ(copy->GetReplicationGroup().m_nChecksum[0], 0x4321);
    delete other;

    auto* templateCopy = static_cast<gcBipedControllerTemplate*>(t->Copy(Pool(), nullptr));
    ASSERT_NE(templateCopy, nullptr);
    EXPECT_TRUE(templateCopy->GetControllerId() == kinds->Get(0));
    delete templateCopy;
    delete copied;
    delete source;
    delete t;
}

// The template reads outer versions 3 to 5 (4 with its extra byte) around a
// creature block of version 2; the instance reads versions 1 of its three
// blocks. Everything else, or a damaged name, fails with the object
// unchanged; the reader then stands after the block.
TEST_F(BipedSettingsTest, StoredBlocksReadOnlyInTheirVersions)
{
    cEnumeration* kinds = MakeEnumeration("Kinds", 2);
    struct TemplateCase
    {
        // Versions of the three nested blocks, from the outermost inwards.
        uint32_t version, creatureVersion, baseVersion;
        bool ok;
    } templateCases[] = {
        {3, 2, 7, true}, {4, 2, 7, true}, {5, 2, 7, true}, {5, 2, 6, true},   {2, 2, 7, false},
        {6, 2, 7, false}, {0, 2, 7, false}, {5, 1, 7, false}, {5, 3, 7, false}, {5, 2, 8, false},
    };
    for (const TemplateCase& c : templateCases)
    {
        auto* t = New<gcBipedControllerTemplate>();
        // The object starts with enumerator 0 and the file holds enumerator 1, so the id
        // afterwards tells whether the read took effect.
        t->SetControllerId(kinds->Get(0));
        BipedControllerTemplate stored;
        stored.version = c.version;
        stored.creatureVersion = c.creatureVersion;
        stored.base.version = c.baseVersion;
        stored.base.controllerId = ValueOf(kinds->Get(1));
        stored.extraByte = 0xEE;
        uint32_t marker = 0;
        EXPECT_EQ(ReadInto(t, [&](ObjectFileWriter& w) { BipedControllerTemplateBlock(w, stored); }, &marker), c.ok)
            << c.version << '/' << c.creatureVersion << '/' << c.baseVersion;
        // Checked for failing cases too: a rejected block must be passed over to its end, or
        // whatever follows it in the file would be read from the wrong place.
        EXPECT_EQ(marker, kMarker) << c.version;
        // Success and change are not the same thing. The case 5/2/6 returns true, yet a base block
        // of version 6 does not deliver the id, so enumerator 0 stays; 5/2/7 returns true and
        // gives enumerator 1.
        const bool changed = c.ok && c.baseVersion == 7;
        EXPECT_TRUE(t->GetControllerId() == kinds->Get(changed ? 1 : 0)) << c.version;
        delete t;
    }

    struct InstanceCase
    {
        uint32_t version, creatureVersion, controllerVersion;
        // When set, replaces the count stored with the name. The 5000 claims far more characters
        // than the six of "Walker", which is the damaged name; all three versions are valid in
        // that case, so the count alone makes it fail.
        std::optional<int32_t> nameCount;
        bool ok;
    } instanceCases[] = {
        {1, 1, 1, {}, true},      {0, 1, 1, {}, false}, {2, 1, 1, {}, false},
        {1, 2, 1, {}, false},     {1, 1, 2, {}, false}, {1, 1, 1, 5000, false},
    };
    for (const InstanceCase& c : instanceCases)
    {
        auto* biped = New<gcBipedController>();
        biped->SetName("Kept");
        ControllerInstance stored;
        stored.version = c.version;
        stored.creatureVersion = c.creatureVersion;
        stored.controllerVersion = c.controllerVersion;
        stored.name = "Walker";
        stored.nameCount = c.nameCount;
        uint32_t marker = 0;
        EXPECT_EQ(ReadInto(biped, [&](ObjectFileWriter& w) { BipedControllerBlock(w, stored); }, &marker), c.ok)
            << c.version << '/' << c.creatureVersion << '/' << c.controllerVersion;
        EXPECT_EQ(marker, kMarker) << c.version;
        // A failed read must not leave a half-read name behind: the object has either the stored
        // name or its old one.
        EXPECT_STREQ(biped->GetName(), c.ok ? "Walker" : "Kept") << c.version;
        // The stored form holds no gravity angles, so the default pitch remains even after a
        // successful read.
        EXPECT_EQ(biped->GetGravityPitch(), -90.0f);
        delete biped;
    }
}

// A file cut inside either block (past its closing word): false, nothing
// changed.
TEST_F(BipedSettingsTest, CutBlocksFail)
{
    cEnumeration* kinds = MakeEnumeration("Kinds", 2);
    // Bytes taken off the end of the file; even the smallest cut reaches beyond the block's
    // closing word into its contents.
    for (size_t cut : {6u, 12u, 20u})
    {
        ObjectFileWriter tw;
        BipedControllerTemplate stored;
        stored.version = 4;
        stored.base.controllerId = ValueOf(kinds->Get(1));
        BipedControllerTemplateBlock(tw, stored);
        std::vector<uint8_t> bytes = tw.Finish();
        // The cut has to be smaller than the file, since the subtraction is unsigned and would
        // wrap to a huge size.
        bytes.resize(bytes.size() - cut);
        auto file = Open(bytes);
        auto* t = New<gcBipedControllerTemplate>();
        t->SetControllerId(kinds->Get(0));
        // Read is called directly, without the marker check of the version test: the end of the
        // block is gone, so there is no position after it to verify.
        EXPECT_FALSE(t->Read(*file, Pool())) << cut;
        EXPECT_TRUE(t->GetControllerId() == kinds->Get(0)) << cut;
        delete t;

        ObjectFileWriter iw;
        ControllerInstance instance;
        instance.name = "Walker";
        BipedControllerBlock(iw, instance);
        bytes = iw.Finish();
        bytes.resize(bytes.size() - cut);
        file = Open(bytes);
        auto* biped = New<gcBipedController>();
        biped->SetName("Kept");
        // The same three cuts on the instance's block, where the name is the value that must
        // survive.
        EXPECT_FALSE(biped->Read(*file, Pool())) << cut;
        EXPECT_STREQ(biped->GetName(), "Kept") << cut;
        delete biped;
    }
}

// The seeds of fuzz_controllers: selector 2 a biped template (with the
// instance after it), 3 a biped controller.
TEST_F(BipedSettingsTest, TheFuzzSeedsMatchTheFormats)
{
    // The seeds are files in the source tree, so without its location there is nothing to compare
    // and the test is skipped, not failed.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_controllers";
    BipedControllerTemplate t;
    t.version = 4;
    t.extraByte = 0x5A;
    // The enumerator reference is spelled out in constants instead of coming from MakeEnumeration,
    // so the seed's bytes do not depend on objects made during the run.
    t.base.controllerId = EnumValue{Ref{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)}, 0x10001};
    ControllerInstance instance;
    instance.name = "Runner";
    // The order of the two blocks is part of the seed's format: under selector 2 the template
    // comes first and the instance directly after it.
    CheckOrWriteSeed(dir / "biped_template", SelectorSeed(2, [&](ObjectFileWriter& w) {
                         BipedControllerTemplateBlock(w, t);
                         BipedControllerBlock(w, instance);
                     }));
    // Uses the same instance as the seed above, this time alone behind its selector.
    CheckOrWriteSeed(dir / "biped_controller",
                     SelectorSeed(3, [&](ObjectFileWriter& w) { BipedControllerBlock(w, instance); }));
}
} // namespace
