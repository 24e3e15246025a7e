// The stored forms of the light action: every accepted version, the old
// light reference and the extra byte that older blocks hold and the reader
// drops, the defaults a version-3 block keeps, rejected versions, and the
// copy.
#include "engine/graph/eDataGraphObject.h"
#include "game/action/gcDoLightOp.h"
#include "game/entity/gcEntity.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace LightActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// Captures the value by copy, so the body can still be run after this function has returned.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// The number a holder holds; NaN when it is empty.
float Held(const gcDesiredValue& value)
{
    // The pointer is tested before evaluating so that an empty holder shows up as NaN and cannot
    // be mistaken for a number that was read.
    return value.GetValue() ? value.Evaluate() : std::nanf("");
}
} // namespace

class LightActionReadTest : public ActionReadFixture
{
protected:
    // Sets the fields of all versions at once, including those that only older blocks hold; the
    // tests decide what should come back. The graph body copies its argument, since callers pass a
    // temporary.
    ActionWriter::LightOp Full(uint32_t version, const RefWriter::Explicit& graph)
    {
        ActionWriter::LightOp l;
        l.version = version;
        // An old light reference that owns a relationship: both are dropped.
        l.oldLight = [](W& w) {
            RefWriter::Common c;
            c.primary = 2;
            c.relationship = [](W& o) { RefWriter::Relationship(o, 42); };
            RefWriter::CommonBlock(w, c);
        };
        l.mask = 0x00C0FFEE;
        l.op = 5;
        l.fadeTime = Number(0.25f);
        l.target = 0;
        l.entity = [](W& w) {
            RefWriter::Entity e;
            // The value 3 differs from the old light reference's 2 and from the default of 1, so
            // the result shows where the entity's primary came from.
            e.primary = 3;
            RefWriter::EntityBlock(w, e);
        };
        l.subGeomIndex = Number(2.0f);
        l.graph = [graph](W& w) {
            RefWriter::Common c;
            c.object = graph;
            RefWriter::CommonBlock(w, c);
        };
        l.rate = Number(3.0f);
        l.scale = Number(4.0f);
        l.intensity = Number(5.0f);
        l.color = 0x80FF4000;
        // The dropped byte is 1 and the flag after it is 0. If a version-4 read took the first
        // byte for the flag, random start would come out true and the check for false would fail.
        l.droppedByte = 1;
        l.randomStart = 0;
        return l;
    }
};

TEST_F(LightActionReadTest, EveryAcceptedVersionReadsItsFields)
{
    eDataGraphObject* curve = Make<eDataGraphObject>("flicker");
    // Both versions must give identical results, although version 4 has the additional byte before
    // the random start flag.
    for (uint32_t version : {4u, 5u})
    {
        SCOPED_TRACE(version);
        auto* action = Read<gcDoLightOp>([&](W& w) { ActionWriter::LightOpNode(w, Full(version, Stored(curve))); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetLightMask(), 0x00C0FFEEu);
        EXPECT_EQ(action->GetOp(), 5);
        EXPECT_EQ(Held(action->GetFadeTime()), 0.25f);
        EXPECT_EQ(action->GetTarget(), 0);
        EXPECT_EQ(action->GetEntity().GetHelper().m_primary, 3);
        EXPECT_EQ(Held(action->GetSubGeomIndex()), 2.0f);
        EXPECT_EQ(action->GetGraph().Get(eDataGraphObject::Type(), true), curve);
        EXPECT_EQ(Held(action->GetRate()), 3.0f);
        EXPECT_EQ(Held(action->GetScale()), 4.0f);
        EXPECT_EQ(Held(action->GetIntensity()), 5.0f);
        EXPECT_EQ(action->GetColor().GetARGB(), 0x80FF4000u) << "read as the big-endian ARGB word";
        EXPECT_FALSE(action->GetRandomStart()) << "version 4's extra byte comes before the flag";
    }
    // Any non-zero byte turns random start on.
    ActionWriter::LightOp on = Full(5, Stored(curve));
    // The lowest bit of 0x80 is clear, so a reader that compared with 1 or looked only at bit 0
    // would wrongly leave random start off.
    on.randomStart = 0x80;
    auto* action = Read<gcDoLightOp>([&](W& w) { ActionWriter::LightOpNode(w, on); });
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->GetRandomStart());
}

TEST_F(LightActionReadTest, AVersion3BlockDropsItsLightReferenceAndKeepsTheDefaults)
{
    // Full still sets a colour, a random start of 0, an entity and operands. The checks below
    // expect defaults for all of these, so nothing beyond the version-3 fields may reach the
    // action.
    auto* action = Read<gcDoLightOp>([&](W& w) { ActionWriter::LightOpNode(w, Full(3, {})); });
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetLightMask(), 0x00C0FFEEu);
    EXPECT_EQ(action->GetOp(), 5);
    EXPECT_EQ(Held(action->GetFadeTime()), 0.25f);
    EXPECT_EQ(action->GetTarget(), 0);
    EXPECT_EQ(action->GetColor().GetARGB(), 0xFFFFFFFFu);
    EXPECT_TRUE(action->GetRandomStart());
    // The expected 1 is neither the 3 that Full gives the entity nor the 2 of the old light
    // reference, so the old reference has not been turned into the entity.
    EXPECT_EQ(action->GetEntity().GetHelper().m_primary, 1) << "the running frame's own object";
    // Relationship 42, owned by the old light reference, must not turn up here, nor in the graph
    // reference checked below.
    EXPECT_EQ(action->GetEntity().GetRelationship(), nullptr);
    EXPECT_EQ(action->GetGraph().GetHelper().m_primary, 7) << "an explicit curve";
    EXPECT_TRUE(action->GetGraph().GetHelper().m_explicit.IsEmpty());
    EXPECT_EQ(action->GetGraph().GetRelationship(), nullptr);
    // The raw pointers are checked because evaluating an empty holder would not show that it is
    // empty.
    for (const gcDesiredValue* operand :
         {&action->GetSubGeomIndex(), &action->GetRate(), &action->GetScale(), &action->GetIntensity()})
        EXPECT_EQ(operand->GetValue(), nullptr);

    // A new action has the same defaults, and targets the placed lights.
    gcDoLightOp fresh;
    // The mask is 0 on a new action, so the 0x00C0FFEE seen above did come from the block.
    EXPECT_EQ(fresh.GetLightMask(), 0u);
    EXPECT_EQ(fresh.GetTarget(), gcDoLightOp::kTargetPlaced);
    EXPECT_EQ(fresh.GetOp(), gcDoLightOp::kIntensity);
    EXPECT_EQ(fresh.GetColor().GetARGB(), 0xFFFFFFFFu);
    EXPECT_TRUE(fresh.GetRandomStart());
}

TEST_F(LightActionReadTest, OtherVersionsAreSkippedWhole)
{
    // These are the versions directly below and above the accepted range of 3 to 5.
    for (uint32_t version : {2u, 6u})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Read<gcDoLightOp>([&](W& w) { ActionWriter::LightOpNode(w, Full(version, {})); }), nullptr);
    }
}

TEST_F(LightActionReadTest, ACopyHoldsEveryFieldAndItsOwnOperands)
{
    eDataGraphObject* curve = Make<eDataGraphObject>("flicker");
    auto* action = Read<gcDoLightOp>([&](W& w) { ActionWriter::LightOpNode(w, Full(5, Stored(curve))); });
    ASSERT_NE(action, nullptr);
    // The copy is made in the fixture's pool and comes back as a base pointer, hence the cast.
    auto* copy = static_cast<gcDoLightOp*>(action->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLightMask(), 0x00C0FFEEu);
    EXPECT_EQ(copy->GetOp(), 5);
    EXPECT_EQ(copy->GetTarget(), 0);
    EXPECT_EQ(copy->GetColor().GetARGB(), 0x80FF4000u);
    EXPECT_FALSE(copy->GetRandomStart());
    EXPECT_EQ(copy->GetEntity().GetHelper().m_primary, 3);
    // The curve is shared: the copy refers to the same graph object, while its operands must be
    // separate ones.
    EXPECT_EQ(copy->GetGraph().Get(eDataGraphObject::Type(), true), curve);
    // Both arrays list the holders in the same order, since the loop pairs them by index. A new
    // operand has to be added to both and to the loop's limit of 5.
    const gcDesiredValue* ours[] = {&action->GetFadeTime(), &action->GetSubGeomIndex(), &action->GetRate(),
                                    &action->GetScale(), &action->GetIntensity()};
    const gcDesiredValue* theirs[] = {&copy->GetFadeTime(), &copy->GetSubGeomIndex(), &copy->GetRate(),
                                      &copy->GetScale(), &copy->GetIntensity()};
    for (int i = 0; i < 5; ++i)
    {
        // The null check comes first because two empty holders would evaluate alike and pass the
        // value comparison.
        ASSERT_NE(theirs[i]->GetValue(), nullptr) << i;
        // Different pointers with equal values show that the operand was duplicated and not shared
        // with the original.
        EXPECT_NE(theirs[i]->GetValue(), ours[i]->GetValue()) << "a copy of its own " << i;
        EXPECT_EQ(theirs[i]->Evaluate(), ours[i]->Evaluate()) << i;
    }
    // The test deletes the copy it asked for; the action that came from Read is not deleted here.
    delete copy;
}

} // namespace LightActionReadTestNs
