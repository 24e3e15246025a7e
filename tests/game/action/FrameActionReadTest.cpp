// The stored forms of the actions that write the frame, assign values, walk
// relationships, switch triggers and timers and query tables: each class at
// every version it accepts, and at one it rejects (the block is skipped and
// the node dropped).
#include "game/action/gcDoObjectForEachRelationship.h"
#include "game/action/gcDoSetEventEnumParam.h"
#include "game/action/gcDoSetEventObject.h"
#include "game/action/gcDoSetEventObjectArray.h"
#include "game/action/gcDoSetEventObjectFromReturn.h"
#include "game/action/gcDoSetObjectRelationship.h"
#include "game/action/gcDoSetStringValue.h"
#include "game/action/gcDoSetValue.h"
#include "game/action/gcDoTableQuery.h"
#include "game/action/gcDoTimerActivate.h"
#include "game/action/gcDoTriggerActivate.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/FrameActionFileWriter.h"
#include "tests/support/NodeFrameFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestStringValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using W = ObjectFileWriter;
namespace FA = FrameActionWriter;

// Version 2 is the form the trigger and timer cases below store. The default argument leaves the
// explicit object unset, so those cases need no real trigger; the table case passes a stored
// object and lowers the version to 1 afterwards.
RefWriter::Common TriggerRef(const RefWriter::Explicit& e = {})
{
    RefWriter::Common c;
    c.version = 2;
    c.object = e;
    return c;
}
// The type id has to come before the block, since it tells the reader which class the block
// belongs to. The plain W& signature lets the function itself be passed as a body, without a
// lambda around it.
void DesiredTrigger(W& w)
{
    w.TypeId(FA::kDesiredTriggerId);
    RefWriter::CommonBlock(w, TriggerRef());
}
// Writes a node that can be assigned to, with a starting value. The assignment test needs this
// kind of target, because a constant node is dropped as a target there.
void SettableValue(W& w, float value)
{
    w.TypeId(kTestFrameLValueId);
    NodeFrameWriter::FrameLValueBlock(w, value);
}
// The block holds only the base part of a string node, and EndBlock must close what BeginBlock
// opened. Read back, the node is a cTestRecordString, whose last member shows what text was
// assigned to it.
void RecordString(W& w)
{
    w.TypeId(kTestRecordStringId).BeginBlock(1);
    StringWriter::BasePart(w, true);
    w.EndBlock();
}
} // namespace

class FrameActionReadTest : public ActionReadFixture
{
};

// Each class is read once in a form it accepts and once at the version just above. A null result
// is the sign that the node was dropped.
TEST_F(FrameActionReadTest, EventFrameActions)
{
    auto* object = Read<gcDoSetEventObject>([](W& w) { FA::SetEventObject(w, 3, DesiredTrigger); });
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSlot(), 3);
    EXPECT_TRUE(object->GetObject() && object->GetObject()->IsA(gcDesiredTrigger::Type()));
    // Slot and object are the same as in the accepted read above and only the version differs, so
    // the null result can come from nothing else.
    EXPECT_EQ(Read<gcDoSetEventObject>([](W& w) { FA::SetEventObject(w, 3, DesiredTrigger, 3); }), nullptr);

    auto* fromReturn = Read<gcDoSetEventObjectFromReturn>(
        [](W& w) { FA::SetEventObjectFromReturn(w, 2, [](W& o) { RefWriter::Constant(o, 1.0f); }); });
    ASSERT_NE(fromReturn, nullptr);
    EXPECT_EQ(fromReturn->GetSlot(), 2);
    EXPECT_NE(fromReturn->GetCall(), nullptr);
    EXPECT_EQ(Read<gcDoSetEventObjectFromReturn>([](W& w) { FA::SetEventObjectFromReturn(w, 2, nullptr, 2); }),
              nullptr);

    auto* array = Read<gcDoSetEventObjectArray>([](W& w) {
        // The count of 3 has to match the number of nodes the next body writes, and the empty node
        // counts as one of them.
        FA::SetEventObjectArray(
            w, 1, 3,
            [](W& o) {
                DesiredTrigger(o);
                ActionWriter::None(o);
                DesiredTrigger(o);
            },
            [](W& o) { RefWriter::Constant(o, 2.0f); });
    });
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetSlot(), 1);
    ASSERT_EQ(array->GetObjects().GetSize(), 3);
    // The empty entry keeps its place: the array still has three elements with null in the middle.
    // Dropping it would shift the last trigger from index 2 to index 1.
    EXPECT_EQ(array->GetObjects()[1], nullptr);
    EXPECT_EQ(array->GetIndex().Evaluate(), 2.0f);
    EXPECT_EQ(Read<gcDoSetEventObjectArray>([](W& w) { FA::SetEventObjectArray(w, 1, 0, nullptr, nullptr, 2); }),
              nullptr);

    RefWriter::Entry entry;
    entry.source = 2;
    // The writer is given parameter 1 at both versions, but a version-1 read yields 0 and only
    // version 2 gives the 1 back. The entry's source, 2, is read at both.
    for (uint32_t version : {1u, 2u})
    {
        auto* param = Read<gcDoSetEventEnumParam>([&](W& w) { FA::SetEventEnumParam(w, entry, 1, version); });
        ASSERT_NE(param, nullptr) << version;
        EXPECT_EQ(param->GetParameter(), version == 1 ? 0 : 1);
        EXPECT_EQ(param->GetEntry().GetSelector().m_source, 2);
    }
    EXPECT_EQ(Read<gcDoSetEventEnumParam>([&](W& w) { FA::SetEventEnumParam(w, entry, 1, 3); }), nullptr);
}

TEST_F(FrameActionReadTest, AssignmentActions)
{
    // Operation 1 adds: the target starts at 2.0, the operand is 3.0, and the target ends at 5.0.
    auto* set = Read<gcDoSetValue>([](W& w) {
        FA::SetValue(w, 1, [](W& o) { SettableValue(o, 2.0f); }, [](W& o) { RefWriter::Constant(o, 3.0f); });
    });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetOperation(), 1);
    ASSERT_NE(set->GetTarget(), nullptr);
    // This call carries out the assignment, so it must run before the target is checked. It
    // returns the operand, 3.0, and not the new sum.
    EXPECT_EQ(set->Evaluate(), 3.0f);
    EXPECT_EQ(set->GetTarget()->Evaluate(), 5.0f);
    // A target that is not settable is passed over.
    auto* notSettable = Read<gcDoSetValue>([](W& w) {
        FA::SetValue(w, 0, [](W& o) { RefWriter::Constant(o, 2.0f); }, [](W& o) { RefWriter::Constant(o, 3.0f); });
    });
    // Only the target is lost. The action itself is still read, so code that uses a gcDoSetValue
    // has to expect a null target.
    ASSERT_NE(notSettable, nullptr);
    EXPECT_EQ(notSettable->GetTarget(), nullptr);
    EXPECT_EQ(Read<gcDoSetValue>([](W& w) { FA::SetValue(w, 1, nullptr, nullptr, 1); }), nullptr);

    auto* text = Read<gcDoSetStringValue>([](W& w) {
        FA::SetStringValue(w, RecordString, [](W& o) { StringWriter::FixedObject(o, true, "hi"); });
    });
    ASSERT_NE(text, nullptr);
    // Evaluating the action hands the text to the target and returns 1.0. It has to come before
    // the next check, which looks at what the target received.
    EXPECT_EQ(text->Evaluate(), 1.0f);
    // The cast is unchecked and relies on RecordString having written the node. The text is stored
    // from a narrow literal and compared as UTF-16.
    EXPECT_EQ(static_cast<cTestRecordString*>(text->GetTarget())->last, u"hi");
    EXPECT_EQ(Read<gcDoSetStringValue>([](W& w) { FA::SetStringValue(w, nullptr, nullptr, 2); }), nullptr);
}

TEST_F(FrameActionReadTest, RelationshipActions)
{
    auto* relate = Read<gcDoSetObjectRelationship>([](W& w) {
        FA::SetObjectRelationship(w, [](W& o) { RefWriter::Relationship(o, 4); }, DesiredTrigger);
    });
    ASSERT_NE(relate, nullptr);
    EXPECT_NE(relate->GetRelationship(), nullptr);
    EXPECT_NE(relate->GetObject(), nullptr);
    EXPECT_EQ(Read<gcDoSetObjectRelationship>([](W& w) { FA::SetObjectRelationship(w, nullptr, nullptr, 3); }),
              nullptr);

    // The enumeration must exist before the entry is filled in, because the entry stores its GUID
    // and the sub-handle of one of its values.
    cEnumeration* kinds = MakeEnumeration("kinds", {"friend", "foe"});
    RefWriter::Entry entry;
    entry.source = 1;
    entry.enumeration = kinds->GetGUID();
    // The sub-handle picks one value inside the enumeration. It is set for both versions, so the
    // version-1 pass also shows that the value is not taken up from an older block.
    entry.sub = static_cast<uint32_t>(Value(kinds, 1).GetSubHandle());
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        auto* loop = Read<gcDoObjectForEachRelationship>([&](W& w) {
            // The count of 1 matches the single comment node in the body, which is what the body
            // size check below expects.
            FA::ObjectForEachRelationship(w, DesiredTrigger, entry, 1, [](W& o) { ActionWriter::Comment(o, "c"); }, version);
        });
        ASSERT_NE(loop, nullptr);
        EXPECT_NE(loop->GetSubject(), nullptr);
        EXPECT_EQ(loop->GetBody().GetSize(), 1);
        const gcDesiredEnumerationEntryHelper& selector = loop->GetRelationship().GetSelector();
        EXPECT_EQ(selector.m_source, gcDesiredEnumerationEntryHelper::kExplicit);
        // This compares the enumeration alone and holds at both versions. The check after it
        // compares the whole value, and that is where the versions part.
        EXPECT_EQ(selector.m_value.Get(), kinds);
        // A version-1 handle names the enumeration only.
        EXPECT_TRUE(selector.m_value == (version == 1 ? cEnumerationValue(kinds, cEnumeration::tSubHandle())
                                                       : Value(kinds, 1)));
    }
    EXPECT_EQ(Read<gcDoObjectForEachRelationship>(
                  [&](W& w) { FA::ObjectForEachRelationship(w, nullptr, entry, 0, nullptr, 3); }),
              nullptr);
}

TEST_F(FrameActionReadTest, TriggerTimerAndTableActions)
{
    // Mask 7 and selection mode 1 are passed to the writer, yet a version-1 read must leave both
    // at 0. Only the activate flag comes through.
    auto* v1 = Read<gcDoTriggerActivate>([](W& w) { FA::TriggerActivate(w, TriggerRef(), 0, 7, 1, 1); });
    ASSERT_NE(v1, nullptr);
    EXPECT_FALSE(v1->GetActivate());
    EXPECT_EQ(v1->GetMask(), 0u);
    EXPECT_EQ(v1->GetSelectionMode(), 0);
    // The activate flag is 1 here and 0 in the version-1 case, so both of its states are read
    // once.
    auto* v2 = Read<gcDoTriggerActivate>([](W& w) { FA::TriggerActivate(w, TriggerRef(), 1, 7, 1, 2); });
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v2->GetActivate());
    EXPECT_EQ(v2->GetMask(), 7u);
    EXPECT_EQ(v2->GetSelectionMode(), 1);
    EXPECT_EQ(Read<gcDoTriggerActivate>([](W& w) { FA::TriggerActivate(w, TriggerRef(), 1, 7, 1, 3); }), nullptr);

    // Activate is 0 and restart is 1, so a reader that took the two flags in the wrong order would
    // fail both checks.
    auto* timer = Read<gcDoTimerActivate>([](W& w) { FA::TimerActivate(w, TriggerRef(), 0, 1); });
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->GetActivate());
    EXPECT_TRUE(timer->GetRestart());
    EXPECT_EQ(Read<gcDoTimerActivate>([](W& w) { FA::TimerActivate(w, TriggerRef(), 0, 1, 2); }), nullptr);

    gcTableTemplate* table = Make<gcTableTemplate>("Table");
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        FA::TableQuery q;
        q.version = version;
        q.table = TriggerRef(Stored(table));
        // The table reference has a version of its own, which stays at 1 while the version of the
        // query around it goes from 1 to 3.
        q.table.version = 1;
        q.columnCount = 1;
        q.columns = [](W& o) { RefWriter::Constant(o, 0.0f); };
        // Each count must equal the number of nodes its body writes: one column, two directions
        // and one compare action.
        q.directionCount = 2;
        q.directions = [](W& o) {
            RefWriter::Constant(o, 1.0f);
            RefWriter::Constant(o, -1.0f);
        };
        q.compare.count = 1;
        q.compare.actions = [](W& o) { ActionWriter::Comment(o, "compare"); };
        auto* query = Read<gcDoTableQuery>([&](W& w) { FA::TableQueryNode(w, q); });
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->GetTable().GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
        EXPECT_EQ(query->GetTable().Get(true), table);
        EXPECT_EQ(query->GetColumns().GetSize(), 1);
        EXPECT_EQ(query->GetDirections().GetSize(), 2);
        // The compare actions are given at every version but come back only from version 2 on; a
        // version-1 query ends up with an empty list.
        EXPECT_EQ(query->GetCompare().IsEmpty(), version == 1);
    }
    // Setting only the version is enough, since the block is expected to be dropped whatever it
    // holds.
    FA::TableQuery rejected;
    rejected.version = 4;
    EXPECT_EQ(Read<gcDoTableQuery>([&](W& w) { FA::TableQueryNode(w, rejected); }), nullptr);
}
