// The stored forms of the entity animation, attack and controller target
// actions: every accepted version with the older parts that the reader
// passes over, the versions that are skipped whole, names lower-cased, the
// IK block's trailing bytes, the defaults, and the copies.
#include "game/action/gcDoEntityAttack.h"
#include "game/action/gcDoEntityPartialBodyAttack.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/action/gcDoEntitySetAnimationBlendWeight.h"
#include "game/action/gcDoEntitySetAttractor.h"
#include "game/action/gcDoEntitySetGeomCurveTarget.h"
#include "game/action/gcDoEntitySetIkTarget.h"
#include "game/action/gcDoEntitySetLookAtTarget.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EntityAnimationActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// Captured by value, since the record calls the body after this function has returned.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
float Held(const gcDesiredValue& value)
{
    // The version tests rely on this NaN: they use it to tell an operand that was never stored
    // from one that holds a number.
    return value.GetValue() ? value.Evaluate() : std::nanf("");
}
// Only the primary is set, and each test picks its own numbers so that two references in one
// record can be told apart.
ActionWriter::Body EntityRef(uint8_t primary)
{
    return [primary](W& w) {
        RefWriter::Entity e;
        e.primary = primary;
        RefWriter::EntityBlock(w, e);
    };
}
// An animation or attack reference (block version 2) of a primary source.
ActionWriter::Body Common2(int32_t primary)
{
    // The block version is set by hand to 2 because these references are written in that form; the
    // primary alone identifies the reference when it is checked.
    return [primary](W& w) {
        RefWriter::Common c;
        c.version = 2;
        c.primary = primary;
        RefWriter::CommonBlock(w, c);
    };
}
// The entry carries only a source, so the tests recognise a controller by its selector.
ActionWriter::Body EntryOf(uint8_t source)
{
    return [source](W& w) {
        RefWriter::Entry e;
        e.source = source;
        RefWriter::EntryBlock(w, e);
    };
}
} // namespace

// Empty on purpose: TEST_F takes the suite's name from a class, and the reading itself comes from
// the fixture.
class EntityAnimationActionReadTest : public ActionReadFixture
{
};

TEST_F(EntityAnimationActionReadTest, PlayAnimationVersions)
{
    // Versions 5 and 6 are accepted; 4 and 7 are the neighbours that must be skipped.
    for (uint32_t version = 4; version <= 7; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntityPlayAnimation a;
        a.version = version;
        a.entity = EntityRef(3);
        // Version 5's older block, of a version nothing reads, with contents.
        a.oldBlock = [](W& w) { w.BeginBlock(9).U32(1).U32(2).U32(3).EndBlock(); };
        // All bits are set so that this word cannot pass for the primary 2 that the test expects
        // from the animation after it.
        a.droppedWord = 0xFFFFFFFF;
        a.animation = Common2(2);
        a.startPhase = Number(0.5f);
        auto* action = Read<gcDoEntityPlayAnimation>([&](W& w) { ActionWriter::EntityPlayAnimationNode(w, a); });
        // Read has already checked the marker by now, so a rejected version has also been shown to
        // end at the right place.
        if (version < 5 || version > 6)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 3);
        EXPECT_EQ(action->m_animation.GetHelper().m_primary, 2);
        EXPECT_FLOAT_EQ(Held(action->m_startPhase), 0.5f);
        // A reference with primary 2 counts as naming an animation, while a new action, checked at
        // the end, names none.
        EXPECT_FALSE(action->NamesNoAnimation());
    }
    // A version 5 block cut before its older block is passed over whole.
    EXPECT_EQ(Read<gcDoEntityPlayAnimation>([](W& w) {
                  // Written by hand because the record writer always gives a whole block. The body
                  // stops after the entity and one word, so the reader runs out of data where the
                  // older block should start, and the marker check shows that reading still
                  // resumes behind it.
                  ActionWriter::Node(w, 0xC1, 5, [](W& o) {
                      RefWriter::EntityBlock(o, RefWriter::Entity());
                      o.U32(0);
                  });
              }),
              nullptr);
    // Not owned by a holder, hence the delete below.
    auto* fresh = New<gcDoEntityPlayAnimation>();
    EXPECT_EQ(fresh->m_entity.GetHelper().m_primary, 1) << "self by default";
    EXPECT_TRUE(fresh->NamesNoAnimation());
    delete fresh;
}

TEST_F(EntityAnimationActionReadTest, PartialBodyAnimationVersions)
{
    // Accepted are 4 to 7, with 3 and 8 tried as the neighbours.
    for (uint32_t version = 3; version <= 8; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntityPlayPartialBodyAnimation a;
        a.version = version;
        a.entity = EntityRef(2);
        a.controller = EntryOf(1);
        // The older block has a version and contents of its own, so it can only be passed over by
        // its stored length.
        a.oldBlock = [](W& w) { w.BeginBlock(3).U8(1).EndBlock(); };
        a.droppedWord = 0x12345678;
        a.animation = Common2(7);
        a.startPhase = Number(0.25f);
        // A non-zero filler for a byte that has no counterpart among the fields checked below.
        a.droppedByte = 0xEE;
        auto* action = Read<gcDoEntityPlayPartialBodyAnimation>(
            [&](W& w) { ActionWriter::EntityPlayPartialBodyAnimationNode(w, a); });
        if (version < 4 || version > 7)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(action->m_controller.GetSelector().m_source, 1);
        EXPECT_EQ(action->m_animation.GetHelper().m_primary, 7);
        // Version 4 must leave the phase empty. That branch asks isnan because NaN is not equal
        // even to itself, so no equality check could confirm it.
        if (version >= 5)
            EXPECT_FLOAT_EQ(Held(action->m_startPhase), 0.25f);
        else
            EXPECT_TRUE(std::isnan(Held(action->m_startPhase))) << "no phase before 5";
    }
}

TEST_F(EntityAnimationActionReadTest, BlendWeightVersions)
{
    // The range 1 to 4 is accepted, so the loop starts at 0 and ends at 5.
    for (uint32_t version = 0; version <= 5; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntitySetAnimationBlendWeight a;
        a.version = version;
        a.entity = EntityRef(4);
        // This older block holds one word and the second one below holds two, so a reader that
        // skipped a fixed number of bytes for both would go wrong.
        a.oldBlock = [](W& w) { w.BeginBlock(2).U32(5).EndBlock(); };
        a.weight = Number(0.75f);
        a.time = Number(2.0f);
        a.oldBlock2 = [](W& w) { w.BeginBlock(1).U32(6).U32(7).EndBlock(); };
        a.entry = 0x00020003;
        auto* action = Read<gcDoEntitySetAnimationBlendWeight>(
            [&](W& w) { ActionWriter::EntitySetAnimationBlendWeightNode(w, a); });
        if (version < 1 || version > 4)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 4);
        EXPECT_FLOAT_EQ(Held(action->m_weight), 0.75f);
        // Version 1 has no time, so its operand stays empty.
        if (version >= 2)
            EXPECT_FLOAT_EQ(Held(action->m_time), 2.0f);
        else
            EXPECT_TRUE(std::isnan(Held(action->m_time)));
        // Only version 4 stores the blend node, as the whole value 0x00020003; versions 1 to 3
        // leave the sub-handle at 0.
        EXPECT_EQ(static_cast<uint32_t>(action->m_blendNode.GetSubHandle()), version == 4 ? 0x00020003u : 0u);
    }
}

TEST_F(EntityAnimationActionReadTest, AttackVersionsSkipTheOldOperandBeforeTheController)
{
    // The two attack actions share one record type, and partialBody chooses which of them is
    // written. Both accept versions 5 and 6 only.
    for (bool partial : {false, true})
        for (uint32_t version = 4; version <= 7; ++version)
        {
            SCOPED_TRACE(::testing::Message() << partial << " v" << version);
            ActionWriter::EntityAttack a;
            a.version = version;
            a.partialBody = partial;
            a.entity = EntityRef(5);
            a.operation = 1;
            a.attack = Common2(3);
            // Lies between the attack and the controller. If it were not passed over, the
            // controller's source would be read from the wrong place.
            a.oldOperand = Number(9.0f);
            a.controller = EntryOf(1);
            // Captures the record by reference and is used only within this pass of the loop.
            const auto write = [&](W& w) { ActionWriter::EntityAttackNode(w, a); };
            // The branches are separate because Read needs the action's type at compile time, and
            // only the partial body attack has a controller to check.
            if (!partial)
            {
                auto* action = Read<gcDoEntityAttack>(write);
                if (version < 5 || version > 6)
                {
                    EXPECT_EQ(action, nullptr);
                    continue;
                }
                ASSERT_NE(action, nullptr);
                EXPECT_EQ(action->m_nOperation, 1);
                EXPECT_EQ(action->m_attack.GetHelper().m_primary, 3);
                continue;
            }
            auto* action = Read<gcDoEntityPartialBodyAttack>(write);
            if (version < 5 || version > 6)
            {
                EXPECT_EQ(action, nullptr);
                continue;
            }
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->m_entity.GetHelper().m_primary, 5);
            EXPECT_EQ(action->m_attack.GetHelper().m_primary, 3);
            EXPECT_EQ(action->m_controller.GetSelector().m_source, 1) << "read after the skipped operand";
        }
    auto* fresh = New<gcDoEntityAttack>();
    // A new attack refers to an explicit object, unlike the primary 3 that the records store.
    EXPECT_EQ(fresh->m_attack.GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
    delete fresh;
}

TEST_F(EntityAnimationActionReadTest, ControllerTargetRecords)
{
    ActionWriter::EntitySetControllerTarget look;
    look.entity = EntityRef(2);
    look.controller = EntryOf(1);
    look.mode = 2;
    look.targetEntity = EntityRef(3);
    // Stored with a capital to show that the reader lower-cases it: the check compares with the
    // name made from "head".
    look.node = "Head";
    auto* lookAt =
        Read<gcDoEntitySetLookAtTarget>([&](W& w) { ActionWriter::EntitySetControllerTargetNode(w, look); });
    ASSERT_NE(lookAt, nullptr);
    EXPECT_EQ(lookAt->m_nTargetMode, 2);
    EXPECT_EQ(lookAt->m_targetEntity.GetHelper().m_primary, 3);
    EXPECT_EQ(lookAt->m_targetNode, cName("head"));
    // The same record with only its version changed, so the version alone causes the rejection.
    look.version = 1;
    EXPECT_EQ(Read<gcDoEntitySetLookAtTarget>([&](W& w) { ActionWriter::EntitySetControllerTargetNode(w, look); }),
              nullptr);

    // The IK block ends after the blend time: what follows is passed over.
    ActionWriter::EntitySetControllerTarget ik = look;
    // The copy above was taken after look became version 1, so the version has to be set back or
    // the IK block would carry it too.
    ik.version = 0;
    ik.ik = true;
    ik.mode = 7;
    ik.node = "HAND";
    ik.blendTime = Number(0.5f);
    // Seven bytes are not a whole number of words, so the reader must leave the block by its
    // length. Read's marker check fails if it stops short or goes too far.
    ik.trailing = {1, 2, 3, 4, 5, 6, 7};
    auto* ikAction = Read<gcDoEntitySetIkTarget>([&](W& w) { ActionWriter::EntitySetControllerTargetNode(w, ik); });
    ASSERT_NE(ikAction, nullptr);
    // Mode 7 replaces the 2 copied from the look-at record, so a stale value would be noticed.
    EXPECT_EQ(ikAction->m_nTargetMode, 7);
    EXPECT_EQ(ikAction->m_targetNode, cName("hand"));
    EXPECT_FLOAT_EQ(Held(ikAction->m_blendTime), 0.5f);

    ActionWriter::EntitySetGeomCurveTarget curve;
    curve.entity = EntityRef(2);
    curve.subGeom = 4;
    curve.mode = 1;
    curve.point = [](W& w) { RefWriter::CommonBlock(w, RefWriter::Common()); };
    // Primary 6 differs from the 2 of the entity that carries the curve, which shows that the
    // target was not taken from the wrong reference.
    curve.targetEntity = EntityRef(6);
    curve.node = "Muzzle";
    auto* curveAction =
        Read<gcDoEntitySetGeomCurveTarget>([&](W& w) { ActionWriter::EntitySetGeomCurveTargetNode(w, curve); });
    ASSERT_NE(curveAction, nullptr);
    EXPECT_EQ(curveAction->m_nSubGeom, 4);
    EXPECT_EQ(curveAction->m_nTargetMode, 1);
    EXPECT_EQ(curveAction->m_targetEntity.GetHelper().m_primary, 6);
    EXPECT_EQ(curveAction->m_targetNode, cName("muzzle"));

    ActionWriter::EntitySetAttractor attract;
    attract.mode = 1;
    attract.entity = EntityRef(1);
    // Primary 4 against 1 for the entity, so swapped references would fail both checks.
    attract.attractor = EntityRef(4);
    attract.node = "Hand";
    attract.nodeIndex = Number(3.0f);
    auto* attractor =
        Read<gcDoEntitySetAttractor>([&](W& w) { ActionWriter::EntitySetAttractorNode(w, attract); });
    ASSERT_NE(attractor, nullptr);
    EXPECT_EQ(attractor->m_nAttractorMode, 1);
    // A new attractor action has primary 0 here, so 1 must have come from the file.
    EXPECT_EQ(attractor->m_entity.GetHelper().m_primary, 1);
    EXPECT_EQ(attractor->m_attractor.GetHelper().m_primary, 4);
    EXPECT_EQ(attractor->m_attractorNode, cName("hand"));
    EXPECT_FLOAT_EQ(Held(attractor->m_attractorNodeIndex), 3.0f);

    auto* fresh = New<gcDoEntitySetAttractor>();
    EXPECT_EQ(fresh->m_entity.GetHelper().m_primary, 0) << "no entity by default";
    EXPECT_EQ(fresh->m_attractor.GetHelper().m_primary, 0);
    // A copy holds its own operand.
    auto* copy = New<gcDoEntitySetAttractor>();
    // Assigned onto a new action, whose own name and operand must be replaced by those that were
    // read.
    copy->AssignCopy(attractor);
    EXPECT_EQ(copy->m_attractorNode, cName("hand"));
    // Without this, a copy that lost its operand would pass the next line, since null also differs
    // from the node of the original.
    ASSERT_NE(copy->m_attractorNodeIndex.GetValue(), nullptr);
    EXPECT_NE(copy->m_attractorNodeIndex.GetValue(), attractor->m_attractorNodeIndex.GetValue());
    // Copy and fresh were made by the test and are deleted by it; the attractor that was read
    // remains with its holder.
    delete copy;
    delete fresh;
}

} // namespace EntityAnimationActionReadTestNs
