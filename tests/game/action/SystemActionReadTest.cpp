// The stored forms of the loading and system actions: each class at every
// version it accepts, and at one it rejects (the block is skipped and the
// node dropped); the next block always follows.
#include "game/action/gcDoConsoleOp.h"
#include "game/action/gcDoLoadMap.h"
#include "game/action/gcDoLoadRegionSet.h"
#include "game/action/gcDoObjectLoad.h"
#include "game/action/gcDoSystemUI.h"
#include "game/action/gcDoUserOp.h"
#include "game/value/gcValNumber.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

namespace SystemActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// The number is captured by value, so the body can be run after this function has returned.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// Has the signature of a body itself, so the tests assign it straight to a text field without a
// wrapping lambda.
void Text(W& w)
{
    w.TypeId(kTestRecordStringId).BeginBlock(1);
    StringWriter::BasePart(w, true);
    w.EndBlock();
}
// The number a holder holds; NaN when it is empty.
float Held(const gcDesiredValue& value)
{
    // An empty holder evaluates to 0.0, as the version 2 style in SystemUIAtEveryVersion shows, so
    // Evaluate alone could not tell empty from a stored zero. NaN fails any equality check against
    // a number.
    return value.GetValue() ? value.Evaluate() : __builtin_nanf("");
}
} // namespace

// Needs no state or helpers beyond ActionReadFixture; the separate type gives these tests a suite
// name of their own.
class SystemActionReadTest : public ActionReadFixture
{
};

TEST_F(SystemActionReadTest, LoadMapAtEveryVersion)
{
    for (uint32_t version : {6u, 7u, 8u, 9u})
    {
        SCOPED_TRACE(version);
        // The fields are filled alike at each version, with the group as the one exception, even
        // where a version does not hold them. The checks that depend on the version therefore show
        // what the reader took from the record and what it left at its default.
        ActionWriter::LoadMapFields f;
        f.version = version;
        f.mapFromList = true;
        f.mapIndex = Number(2.0f);
        f.map = cGUID(0xA, 1);
        f.screenIndex = Number(1.0f);
        f.screen = cGUID(0xB, 2);
        f.operation = 2;
        f.keepLoaded = true;
        // Left empty at version 8, so that an empty stored group can be told from the default
        // group of the older versions, which is a real number object.
        if (version != 8)
            f.group = Number(3.0f);
        f.set = Number(4.0f);
        auto* action = Read<gcDoLoadMap>([&](W& w) { ActionWriter::LoadMap(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(Held(action->GetMapIndex()), 2.0f);
        EXPECT_EQ(Held(action->GetLoadingScreenIndex()), 1.0f);
        // The writer is given true each time, so false at versions 6 to 8 means that the flag was
        // not taken from the record.
        EXPECT_EQ(action->GetKeepLoadedRegionSet(), version == 9);
        // Versions 6 and 7 start in group 0, a number in the action's pool.
        const gcDesiredValue& group = action->GetRegionSetGroup();
        if (version <= 7)
        {
            // The group handed to the writer is 3, yet 0 is expected here: the number comes from
            // the action's own default. It must also be owned by the action, like a value that was
            // read.
            ASSERT_TRUE(group.GetValue() && group.GetValue()->IsA(gcValNumber::Type()));
            EXPECT_EQ(group.Evaluate(), 0.0f);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(group.GetValue()), cMemPool::GetPoolFromPtr(action));
            EXPECT_EQ(group.GetValue()->GetOwner(), action);
        }
        else
        {
            EXPECT_EQ(group.GetValue() != nullptr, version == 9) << "as stored (empty at 8)";
        }
        // At version 8 the set is still found although the group before it is empty, so an empty
        // holder must not shift the fields that follow.
        EXPECT_EQ(action->GetRegionSet().GetValue() != nullptr, version >= 7);
    }
    // Only the version is set; the other fields keep their defaults, since nothing of a refused
    // block reaches an action.
    for (uint32_t version : {5u, 10u})
    {
        ActionWriter::LoadMapFields f;
        f.version = version;
        EXPECT_EQ(Read<gcDoLoadMap>([&](W& w) { ActionWriter::LoadMap(w, f); }), nullptr) << version;
    }
}

TEST_F(SystemActionReadTest, LoadRegionSetPassesOverTheOldBlocks)
{
    for (uint32_t version : {3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(version);
        ActionWriter::LoadRegionSetFields f;
        f.version = version;
        f.id = 0x1234;
        // Group and set are supplied from version 3 on, but the action is expected to hold them
        // only from version 4.
        f.group = Number(1.0f);
        f.set = Number(2.0f);
        f.fullScreen = true;
        f.byIndex = true;
        auto* action = Read<gcDoLoadRegionSet>([&](W& w) { ActionWriter::LoadRegionSet(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetRegionSetId(), 0x1234u);
        EXPECT_EQ(action->GetRegionSetGroup().GetValue() != nullptr, version >= 4);
        EXPECT_EQ(action->GetRegionSet().GetValue() != nullptr, version >= 4);
        // This flag depends on the reader stopping at the right place: if an old block were passed
        // over by the wrong length, the flag would be taken from other bytes.
        EXPECT_TRUE(action->GetFullScreenLoad()) << "read after the old blocks";
        // Versions 3 and 4 must report false although the writer was given true.
        EXPECT_EQ(action->GetByIndex(), version >= 5);
    }
    ActionWriter::LoadRegionSetFields f;
    f.version = 7;
    EXPECT_EQ(Read<gcDoLoadRegionSet>([&](W& w) { ActionWriter::LoadRegionSet(w, f); }), nullptr);
}

TEST_F(SystemActionReadTest, ObjectLoadAndUserOperation)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        ActionWriter::ObjectLoadFields f;
        f.version = version;
        f.operation = 2;
        // Row and column differ, so swapping the two would make the column check see 1 instead of
        // 2.
        f.row = Number(1.0f);
        f.column = Number(2.0f);
        f.group = Number(1.0f);
        f.entity = [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity()); };
        auto* action = Read<gcDoObjectLoad>([&](W& w) { ActionWriter::ObjectLoad(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetOperation(), 2);
        EXPECT_EQ(Held(action->GetColumn()), 2.0f);
        // A group is handed over at version 1 too, but must come back empty there.
        EXPECT_EQ(action->GetGroup().GetValue() != nullptr, version >= 2);
    }
    ActionWriter::ObjectLoadFields rejected;
    rejected.version = 4;
    EXPECT_EQ(Read<gcDoObjectLoad>([&](W& w) { ActionWriter::ObjectLoad(w, rejected); }), nullptr);

    // The default version is the accepted one; the call further down passes 2 as its last argument
    // and is refused.
    auto* user = Read<gcDoUserOp>([](W& w) { ActionWriter::UserOp(w, 5, Number(2.0f)); });
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetOperation(), 5);
    EXPECT_EQ(Held(user->GetUser()), 2.0f);
    EXPECT_EQ(Read<gcDoUserOp>([](W& w) { ActionWriter::UserOp(w, 5, Number(2.0f), 2); }), nullptr);
}

TEST_F(SystemActionReadTest, SystemUIAtEveryVersion)
{
    for (uint32_t version : {2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(version);
        ActionWriter::SystemUIFields f;
        f.version = version;
        f.title = Text;
        // Only the third option has a text. The count must still come back as 3, so empty options
        // before it are counted.
        f.optionCount = 3;
        f.options[2] = Text;
        f.kind = true;
        f.style = Number(2.0f);
        f.shown.count = 1;
        f.shown.actions = [](W& w) { ActionWriter::Break(w); };
        auto* action = Read<gcDoSystemUI>([&](W& w) { ActionWriter::SystemUI(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_NE(action->GetTitle(), nullptr);
        EXPECT_EQ(action->GetOptionCount(), 3);
        EXPECT_TRUE(action->GetKind());
        EXPECT_FALSE(action->GetClose());
        // Evaluate is called directly here, not through Held, because the point is that an empty
        // style acts as 0.
        EXPECT_EQ(action->GetStyle().Evaluate(), version >= 3 ? 2.0f : 0.0f) << "v2: an empty style, 0.0";
        EXPECT_EQ(action->GetShownEvent().IsEmpty(), version < 4);
        // The test supplies no result event, no close flag and no object, so these checks show
        // that the fields around them do not spill over.
        EXPECT_TRUE(action->GetResultEvent().IsEmpty());
        EXPECT_EQ(action->GetObject(), nullptr);
    }
    ActionWriter::SystemUIFields f;
    f.version = 6;
    EXPECT_EQ(Read<gcDoSystemUI>([&](W& w) { ActionWriter::SystemUI(w, f); }), nullptr);
}

TEST_F(SystemActionReadTest, ConsoleOpAtEveryVersionWithOldResolutionsConverted)
{
    struct Case
    {
        // An expected result is the operation after reading plus values A and B. The writer is
        // always given 5 and 6 for those, so any other number was put there by the conversion.
        uint32_t version;
        int32_t operation;
        int32_t readAs;
        float a;
        float b;
    };
    const float none = __builtin_nanf("");
    // Before version 6 some operations each named a fixed resolution. They become operation 11
    // with the size in A and B: version 5, operation 12 gives 11 with 800 and 600. Operation 14 at
    // version 5 is not one of them and keeps 5 and 6, as do 13 at version 6 and 12 at version 7.
    const Case cases[] = {
        {1, 13, 11, 1024.0f, 1024.0f}, {2, 11, 11, 640.0f, 480.0f},  {3, 5, 5, 5.0f, none},
        {4, 13, 11, 1024.0f, 1024.0f}, {5, 12, 11, 800.0f, 600.0f},  {5, 16, 11, 1280.0f, 1024.0f},
        {5, 14, 14, 5.0f, 6.0f},       {6, 13, 13, 5.0f, 6.0f},       {7, 12, 12, 5.0f, 6.0f},
    };
    for (const Case& c : cases)
    {
        // Version 5 occurs three times in the table, so the operation is needed to tell the cases
        // apart in a failure message.
        SCOPED_TRACE(testing::Message() << "v" << c.version << " op " << c.operation);
        ActionWriter::ConsoleOpFields f;
        f.version = c.version;
        f.operation = c.operation;
        f.valueA = Number(5.0f);
        f.source = 1;
        f.valueB = Number(6.0f);
        f.textA = Text;
        f.valueC = Number(7.0f);
        f.rest = [](W& w) { w.U32(0xDEAD).U32(0xBEEF); };
        auto* op = Read<gcDoConsoleOp>([&](W& w) { ActionWriter::ConsoleOp(w, f); });
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetOperation(), c.readAs);
        const float a = Held(op->GetValueA());
        if (c.version == 1 && c.readAs == c.operation)
        {
            EXPECT_TRUE(a != a);
        }
        else
        {
            EXPECT_EQ(a, c.a);
        }
        const float b = Held(op->GetValueB());
        // NaN is the one value unequal to itself, so this asks whether the table expects an empty
        // value B, as it does for version 3.
        if (c.b != c.b)
        {
            EXPECT_TRUE(b != b);
        }
        else
        {
            EXPECT_EQ(b, c.b);
        }
        // The converted sizes were not in the record as numbers; the action must own the values
        // made for them.
        if (c.readAs == 11 && c.version < 6)
        {
            EXPECT_EQ(op->GetValueA().GetValue()->GetOwner(), op);
        }
        // Texts are supplied in each case, but the flag and the text are expected only from
        // version 5, and value C only from version 7.
        EXPECT_EQ(op->GetTextOperands(), c.version >= 5);
        EXPECT_EQ(op->GetTextA() != nullptr, c.version >= 5);
        EXPECT_EQ(op->GetValueC().GetValue() != nullptr, c.version >= 7);
    }
    ActionWriter::ConsoleOpFields f;
    f.version = 8;
    EXPECT_EQ(Read<gcDoConsoleOp>([&](W& w) { ActionWriter::ConsoleOp(w, f); }), nullptr);
}

} // namespace SystemActionReadTestNs
