// Entity spawn records of every stored version, read on the node frame:
// fields that older records lack keep their defaults, the old 32-bit lead
// flag, the obsolete operand and the dropped byte are passed over in
// place, and records of other versions are skipped whole.
#include "game/action/gcDoEntitySpawn.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntityTemplate.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"

namespace
{
using W = ObjectFileWriter;

// Supplies the records the tests below read back. Full fills one set of fields whatever the
// version, and the expectations in each test then tell which of them reach the action. Keep the
// inputs here and the expected values in step, since the tests repeat the numbers as literals.
class EntitySpawnReadTest : public ActionReadFixture
{
protected:
    // The value is captured by copy because the returned body runs only later, when the record is
    // written.
    static ActionWriter::Body Number(float value)
    {
        return [value](W& w) { RefWriter::Constant(w, value); };
    }
    // Only usable for operands that evaluate without a frame, such as the constants written here.
    // An operand the record did not hold gives 0, so a test that must tell unset from a stored 0
    // asks IsSet instead.
    static float ValueOf(const gcDesiredValue& operand) { return operand.Evaluate(); }

    // Every field set to something other than its default.
    ActionWriter::EntitySpawnFields Full(uint32_t version, const gcEntityTemplate* t, const ePoint* point)
    {
        ActionWriter::EntitySpawnFields f;
        f.version = version;
        RefWriter::EntityTemplate templateRef;
        // The block writer captures its reference by value: the local is gone once Full returns,
        // and the writer runs after that. The same holds for the point, source and aim references
        // below.
        templateRef.object = Stored(t);
        f.entityTemplate = [templateRef](W& w) { RefWriter::EntityTemplateBlock(w, templateRef); };
        f.startState = 0x1234;
        f.placement = 1;
        RefWriter::Common pointRef;
        pointRef.object = Stored(point);
        f.point = [pointRef](W& w) { RefWriter::CommonBlock(w, pointRef); };
        RefWriter::Entity source;
        source.primary = 2;
        f.sourceEntity = [source](W& w) { RefWriter::EntityBlock(w, source); };
        // Mixed case on purpose, here and in the aim node, so the test can see that names are
        // lower-cased on reading.
        f.sourceNode = "Hand";
        // The fraction must survive reading: the test expects 1.7, not a node number already cut
        // to 1.
        f.sourceNodeIndex = Number(1.7f);
        f.speed = Number(10.0f);
        RefWriter::Entity aim;
        aim.primary = 3;
        f.aimEntity = [aim](W& w) { RefWriter::EntityBlock(w, aim); };
        f.aimNode = "HEAD";
        f.aimNodeIndex = Number(2.0f);
        f.headingLimit = Number(30.0f);
        f.pitchLimit = Number(15.0f);
        f.failOutsideLimits = true;
        f.activate = false;
        f.storeInSlot = true;
        f.slot = 3;
        f.headingSpread = Number(4.0f);
        f.pitchSpread = Number(3.0f);
        // A word whose low byte is 0: read as a byte it would say false and
        // shift everything after it.
        f.leadWord = 0x100;
        // Agrees with the word above, so the flag is expected true in every version, whichever of
        // the two the record is read from.
        f.leadTarget = true;
        f.lobGravityScale = Number(1.5f);
        f.headingOffset = Number(12.0f);
        f.pitchOffset = Number(13.0f);
        f.rollOffset = Number(14.0f);
        f.aimMode = 2;
        f.aimPoint = [pointRef](W& w) { RefWriter::CommonBlock(w, pointRef); };
        f.lobHighArc = true;
        f.lobFixedTime = true;
        // No other operand here is 99. If the obsolete operand were taken for the heading, the
        // test would see 99 instead of 5.
        f.obsolete = Number(99.0f);
        f.heading = Number(5.0f);
        f.pitch = Number(6.0f);
        f.roll = Number(7.0f);
        f.frameHeading = Number(8.0f);
        f.framePitch = Number(9.0f);
        f.fadeInTime = Number(0.5f);
        // The three offsets differ because they do not arrive together: the middle one is expected
        // from version 15 on, the outer two only from version 20.
        f.offset[0] = Number(1.0f);
        f.offset[1] = Number(2.0f);
        f.offset[2] = Number(3.0f);
        f.addSnapHeight = true;
        // Differs from the orientation's 1, so mistaking one for the other would show.
        f.droppedByte = 0xAB;
        f.spawnOrientation = 1;
        f.frameRoll = Number(11.0f);
        f.camera = [](W& w) { RefWriter::CameraBlock(w, 6, RefWriter::Entity()); };
        f.inheritVelocity = Number(0.25f);
        return f;
    }
};

TEST_F(EntitySpawnReadTest, EveryStoredVersion)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("spawned");
    const ePoint* point = Make<ePoint>("point");
    // Both ends of the accepted range are included; 14 and 23, just outside it, are covered by the
    // test of skipped versions.
    for (uint32_t version : {15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const ActionWriter::EntitySpawnFields f = Full(version, t, point);
        auto* a = Read<gcDoEntitySpawn>([&](W& w) { ActionWriter::EntitySpawn(w, f); });
        // A refused record comes back as null, so this must stop the test before the members are
        // used. It also ends the loop, leaving later versions unchecked.
        ASSERT_NE(a, nullptr);
        // Each flag marks a version at which fields were added. Version 18, for example, has the
        // start state and the roll, but its camera still has kind 0 and its outer offsets are 0.
        const bool v16 = version >= 16;
        const bool v17 = version >= 17;
        const bool v18 = version >= 18;
        const bool v20 = version >= 20;
        const bool v22 = version >= 22;

        EXPECT_EQ(a->m_template.Get(true), t);
        EXPECT_EQ(static_cast<uint32_t>(a->m_startState), v18 ? 0x1234u : 0u);
        EXPECT_EQ(a->m_nPlacement, 1);
        EXPECT_EQ(a->m_point.Get(true), point);
        EXPECT_EQ(a->m_sourceEntity.GetHelper().m_primary, 2);
        EXPECT_STREQ(a->m_sourceNode.Get(), "hand");
        EXPECT_EQ(a->m_sourceNode, cName("hand")) << "the checksum is that of the lower-case name";
        EXPECT_FLOAT_EQ(ValueOf(a->m_sourceNodeIndex), 1.7f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_speed), 10.0f);
        EXPECT_EQ(a->m_aimEntity.GetHelper().m_primary, 3);
        EXPECT_EQ(a->m_aimNode, cName("head"));
        EXPECT_FLOAT_EQ(ValueOf(a->m_aimNodeIndex), 2.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_headingLimit), 30.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_pitchLimit), 15.0f);
        EXPECT_TRUE(a->m_bFailOutsideLimits);
        EXPECT_FALSE(a->m_bActivate);
        EXPECT_TRUE(a->m_bStoreInSlot);
        EXPECT_EQ(a->m_nSlot, 3);
        EXPECT_FLOAT_EQ(ValueOf(a->m_headingSpread), 4.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_pitchSpread), 3.0f);
        EXPECT_TRUE(a->m_bLeadTarget);
        EXPECT_FLOAT_EQ(ValueOf(a->m_lobGravityScale), 1.5f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_headingOffset), 12.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_pitchOffset), 13.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_rollOffset), 14.0f);
        EXPECT_EQ(a->m_nAimMode, 2);
        EXPECT_EQ(a->m_aimPoint.Get(true), point);
        EXPECT_TRUE(a->m_bLobHighArc);
        EXPECT_TRUE(a->m_bLobFixedTime);
        EXPECT_FLOAT_EQ(ValueOf(a->m_heading), 5.0f) << "the obsolete operand is passed over";
        EXPECT_FLOAT_EQ(ValueOf(a->m_pitch), 6.0f);
        // Asks whether an operand is present, since an absent one would merely evaluate to 0.
        EXPECT_EQ(gcEntityAction::IsSet(a->m_roll), v17);
        EXPECT_EQ(gcEntityAction::IsSet(a->m_frameHeading), v17);
        EXPECT_EQ(gcEntityAction::IsSet(a->m_framePitch), v17);
        EXPECT_FLOAT_EQ(ValueOf(a->m_fadeInTime), 0.5f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_offset[1]), 2.0f);
        EXPECT_EQ(a->m_bAddSnapHeight, v16);
        EXPECT_EQ(a->m_nSpawnOrientation, v20 ? 1 : 0) << "the dropped byte is passed over";
        EXPECT_FLOAT_EQ(ValueOf(a->m_offset[0]), v20 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_offset[2]), v20 ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(ValueOf(a->m_frameRoll), v20 ? 11.0f : 0.0f);
        EXPECT_EQ(a->m_camera.GetKind(), v20 ? 6 : 0);
        EXPECT_EQ(gcEntityAction::IsSet(a->m_inheritVelocity), v22);
        EXPECT_FLOAT_EQ(ValueOf(a->m_inheritVelocity), v22 ? 0.25f : 0.0f);
    }
}

TEST_F(EntitySpawnReadTest, TheByteLeadFlagReplacesTheWord)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("spawned");
    const ePoint* point = Make<ePoint>("point");
    struct Case
    {
        uint32_t version;
        uint32_t word;
        bool byte;
        bool lead;
    };
    // The word and the byte disagree in the first three cases, which shows which one counts.
    // Version 19 follows the word: 0 gives false despite a set byte, and 7 gives true, so any bit
    // will do. Version 20 follows the byte. In the last case both are clear, so the flag is not
    // simply always true.
    const Case cases[] = {{19, 0, true, false}, {19, 7, false, true}, {20, 0, true, true}, {22, 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        ActionWriter::EntitySpawnFields f = Full(c.version, t, point);
        f.leadWord = c.word;
        f.leadTarget = c.byte;
        auto* a = Read<gcDoEntitySpawn>([&](W& w) { ActionWriter::EntitySpawn(w, f); });
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_bLeadTarget, c.lead);
    }
}

TEST_F(EntitySpawnReadTest, OtherVersionsAreSkippedWhole)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("spawned");
    const ePoint* point = Make<ePoint>("point");
    for (uint32_t version : {14u, 23u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const ActionWriter::EntitySpawnFields f = Full(version, t, point);
        EXPECT_EQ(Read<gcDoEntitySpawn>([&](W& w) { ActionWriter::EntitySpawn(w, f); }), nullptr);
    }
    // An accepted version whose action part has another version.
    ActionWriter::EntitySpawnFields f = Full(22, t, point);
    // The spawn version 22 is valid by itself, yet the mismatch in the action part is enough to
    // refuse the whole record.
    f.baseVersion = 2;
    EXPECT_EQ(Read<gcDoEntitySpawn>([&](W& w) { ActionWriter::EntitySpawn(w, f); }), nullptr);
}

TEST_F(EntitySpawnReadTest, CopiesEveryMember)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("spawned");
    const ePoint* point = Make<ePoint>("point");
    // Version 20 is the earliest that fills the start state, all three offsets and the camera, so
    // their copies can be told from defaults.
    const ActionWriter::EntitySpawnFields f = Full(20, t, point);
    auto* a = Read<gcDoEntitySpawn>([&](W& w) { ActionWriter::EntitySpawn(w, f); });
    ASSERT_NE(a, nullptr);
    auto* copy = static_cast<gcDoEntitySpawn*>(a->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_aimNode, cName("head"));
    EXPECT_TRUE(copy->m_bLeadTarget);
    EXPECT_EQ(static_cast<uint32_t>(copy->m_startState), 0x1234u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(copy->m_offset[i].Evaluate(), a->m_offset[i].Evaluate());
        // Equal values alone would also pass if both actions pointed at one expression; the
        // pointers must differ too.
        EXPECT_NE(copy->m_offset[i].GetValue(), a->m_offset[i].GetValue()) << "its own expression";
    }
    EXPECT_EQ(copy->m_camera.GetKind(), 6);
    // Unlike the operands, the point is not duplicated: the copy refers to the same object.
    EXPECT_EQ(copy->m_aimPoint.Get(true), point);
    // The copy belongs to the test, which has to delete it.
    delete copy;
}
} // namespace
