// The stored forms of the flow-control, call and state-change actions: each
// class at the versions it accepts, read and then run; a rejected version
// drops the node and the next block still reads.
#include "game/action/gcDoBreak.h"
#include "game/action/gcDoChangeState.h"
#include "game/action/gcDoComment.h"
#include "game/action/gcDoContinue.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcDoLog.h"
#include "game/action/gcDoReturn.h"
#include "game/action/gcDoReturnObject.h"
#include "game/action/gcDoStateFunction.h"
#include "game/action/gcDoStateParentHandler.h"
#include "game/action/gcDoSwitch.h"
#include "game/action/gcDoSwitchCase.h"
#include "game/action/gcDoWhile.h"
#include "game/script/gcStateMachine.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/FrameActionFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestScript.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace FlowActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;
using ActionWriter::ListOf;

// Actions are written in their stored form, read back and often evaluated as well, so a field that
// lands in the wrong member can show as a wrong result and not just a wrong getter. Number builds
// the constant operands, and a ListOf such as {1, callback} pairs a count with the code that
// writes the entries. InFrame runs an action over a gcEventStackData that the caller owns. Flags
// and returned values gather there, so the tests put in a fresh one before they check its flags.
// Records that must be refused come back as null.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
} // namespace

class FlowActionReadTest : public ActionReadFixture
{
protected:
    float InFrame(const gcAction& action, gcEventStackData& data)
    {
        float value = 0.0f;
        // The qualified name is needed: unqualified, the lookup would stop at this method, which
        // hides the base one and takes other arguments. The result leaves the lambda through
        // value, and data keeps its flags for the caller.
        ReferenceFixture::InFrame(gcEventParams(), data, [&] { value = action.Evaluate(); });
        return value;
    }
};

// Branch, switch with cases of both versions, loop, the stop actions and
// the returns read and run.
TEST_F(FlowActionReadTest, FlowActions)
{
    const ListOf returnsOne{1, [](W& w) { ActionWriter::Return(w, Number(1.0f)); }};
    const ListOf returnsTwo{1, [](W& w) { ActionWriter::Return(w, Number(2.0f)); }};
    // The condition is the constant 0, so the second list runs and the result is 2; the first list
    // would give 1.
    auto* branch = Read<gcDoEvaluation>([&](W& w) { ActionWriter::Evaluation(w, Number(0.0f), returnsOne, returnsTwo); });
    ASSERT_NE(branch, nullptr);
    gcEventStackData data;
    EXPECT_EQ(InFrame(*branch, data), 2.0f);

    // A version-1 case stores three values without a count, a version-2
    // case a counted array: both read as {4, 5} (the trailing empty value
    // dropped).
    const auto values = [](W& w) {
        // Two numbers and one empty entry, three in all, to suit both the fixed three of version 1
        // and the count of 3 that version 2 stores.
        ValueWriter::NumberNode(w, 4.0f);
        ValueWriter::NumberNode(w, 5.0f);
        ActionWriter::None(w);
    };
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        auto* c = Read<gcDoSwitchCase>([&](W& w) { ActionWriter::SwitchCase(w, version, returnsOne, {3, values}); });
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetValues().GetSize(), 2);
        EXPECT_TRUE(c->Matches(4.0f));
        EXPECT_TRUE(c->Matches(5.0f));
        EXPECT_FALSE(c->Matches(6.0f));
        EXPECT_EQ(c->GetBody().GetSize(), 1);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(c->GetValues()[0]), Pool());
    }
    // A version-1 case whose three values are cut off fails; so does a
    // version the case does not know.
    EXPECT_EQ(Read<gcDoSwitchCase>([&](W& w) {
                  // One number where version 1 needs three. The count of 0 does not decide this,
                  // since that version stores no count.
                  ActionWriter::SwitchCase(w, 1, {}, {0, [](W& o) { ValueWriter::NumberNode(o, 4.0f); }});
              }),
              nullptr);
    EXPECT_EQ(Read<gcDoSwitchCase>([&](W& w) { ActionWriter::SwitchCase(w, 3, {}, {0, nullptr}); }), nullptr);

    // 5 matches the second value of the only case, so the case body runs instead of the default,
    // which would return 2.
    auto* pick = Read<gcDoSwitch>([&](W& w) {
        ActionWriter::Switch(w, Number(5.0f), {1, [&](W& o) { ActionWriter::SwitchCase(o, 2, returnsOne, {3, values}); }},
                             returnsTwo);
    });
    ASSERT_NE(pick, nullptr);
    data = gcEventStackData();
    // The switch itself evaluates to 0, and the number from the Return inside the case is found in
    // m_fResult. The branch above, in contrast, gives its 2 as its own value.
    EXPECT_EQ(InFrame(*pick, data), 0.0f);
    EXPECT_EQ(data.m_fResult, 1.0f);

    auto* loop = Read<gcDoWhile>([](W& w) {
        // The condition is a constant 1 and never ends the loop; the Return in the body does, on
        // the first pass.
        ActionWriter::While(w, Number(1.0f), {2, [](W& o) {
                                                  ActionWriter::Return(o, Number(3.0f));
                                                  ActionWriter::Break(o);
                                              }});
    });
    ASSERT_NE(loop, nullptr);
    data = gcEventStackData();
    EXPECT_EQ(InFrame(*loop, data), 3.0f);
    // An exact comparison, so a break flag left beside the return flag would fail it.
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn);

    auto* stop = Read<gcDoBreak>([](W& w) { ActionWriter::Break(w); });
    auto* next = Read<gcDoContinue>([](W& w) { ActionWriter::Continue(w); });
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(next, nullptr);
    // Cleared once for both runs: the two flags add up in the same data, as the last check
    // expects.
    data = gcEventStackData();
    EXPECT_EQ(InFrame(*stop, data), 1.0f);
    EXPECT_EQ(InFrame(*next, data), 1.0f);
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagBreak | gcEventStackData::kFlagContinue);

    // A reference that names nothing returns null, with the flag.
    auto* giveBack = Read<gcDoReturnObject>([&](W& w) {
        ActionWriter::ReturnObject(w, [&](W& o) {
            RefWriter::Common c;
            c.version = 2;
            o.TypeId(FrameActionWriter::kDesiredTriggerId);
            RefWriter::CommonBlock(o, c);
        });
    });
    ASSERT_NE(giveBack, nullptr);
    data = gcEventStackData();
    EXPECT_EQ(InFrame(*giveBack, data), 1.0f);
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn);
    EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, nullptr);

    // Versions outside the table: the node is dropped, the block passed.
    const std::function<void(W&)> rejected[] = {
        [](W& w) { ActionWriter::Node(w, 0x76, 2, nullptr); },  [](W& w) { ActionWriter::Node(w, 0xD6, 2, nullptr); },
        [](W& w) { ActionWriter::Node(w, 0x1D1, 2, nullptr); }, [](W& w) { ActionWriter::Node(w, 0xF5, 2, nullptr); },
        [](W& w) { ActionWriter::Node(w, 0xFA, 0, nullptr); },  [](W& w) { ActionWriter::Node(w, 0x77, 2, nullptr); },
        [](W& w) { ActionWriter::Node(w, 0xDE878D16, 2, nullptr); },
        [](W& w) { ActionWriter::Node(w, 0x25A7F60A, 2, nullptr); },
    };
    // Read as plain gcAction because the entries carry different type ids. The nodes are written
    // with a null body, so nothing but the id and the version is there to judge.
    for (const auto& entry : rejected)
        EXPECT_EQ(Read<gcAction>(entry), nullptr);
}

// Comments and log lines: a version-1 comment's old level marks its text
// (the suffix follows the stored bytes, which carry no zero) and the rest
// of its block is passed over; a log line keeps its text, level and
// arguments and prints nothing.
TEST_F(FlowActionReadTest, CommentsAndLogLines)
{
    // In version 1 the level picks the suffix: 1 gives LogInfo, 2 gives LogAlert and 0 adds
    // nothing. The version 2 row expects the text just as it was stored.
    struct Case
    {
        uint32_t version;
        int32_t level;
        const char* text;
    } cases[] = {{1, 1, "abc {Old} LogInfo"}, {1, 2, "abc {Old} LogAlert"}, {1, 0, "abc"}, {2, 0, "abc"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        auto* comment = Read<gcDoComment>([&](W& w) {
            ActionWriter::Comment(w, "abc", k.version, k.level, [&](W& o) {
                if (k.version == 1)
                    o.U32(0xDDDDDDDD);
            });
        });
        ASSERT_NE(comment, nullptr);
        EXPECT_STREQ(comment->GetString(), k.text);
        EXPECT_TRUE(comment->IsCommentedOut());
    }

    auto* log = Read<gcDoLog>([](W& w) {
        // Three entries are counted, two of them empty. The empty ones at the end are dropped,
        // which leaves one argument.
        ActionWriter::Log(w, "line", 3, {3, [](W& o) {
                                             ValueWriter::NumberNode(o, 1.0f);
                                             ActionWriter::None(o);
                                             ActionWriter::None(o);
                                         }});
    });
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(log->GetString(), "line");
    EXPECT_EQ(log->GetLevel(), 3);
    EXPECT_EQ(log->GetArguments().GetSize(), 1);
    gcEventStackData data;
    EXPECT_EQ(InFrame(*log, data), 0.0f);
}

// Calls name their function and machine by stored handles; change state
// reads both versions (version 4 with its extra byte).
TEST_F(FlowActionReadTest, CallAndStateActions)
{
    // The function is built in memory; only the call that names it is read. Its body returns 5, a
    // number that is not among the arguments, so the result shows that the stored handle led to
    // this function.
    auto* function = Make<gcFunction>("called");
    ScriptBuild::Append(function->GetBody().GetActions(), {ScriptBuild::Return(Pool(), 5.0f)});
    const ListOf arguments{3, [](W& o) {
                               ValueWriter::NumberNode(o, 1.0f);
                               ValueWriter::NumberNode(o, 2.0f);
                               ActionWriter::None(o);
                           }};
    const auto params = [](W& w) {
        w.TypeId(gcDesiredEventParams::Type()->GetTypeId());
        StringWriter::Params p;
        StringWriter::ParamsBlock(w, p);
    };
    auto* call = Read<gcDoFunction>([&](W& w) {
        ActionWriter::Function(w, [&](W& o) { RefWriter::Handle(o, Stored(function)); }, arguments, params);
    });
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetArguments().GetSize(), 2);
    gcEventStackData data;
    EXPECT_EQ(InFrame(*call, data), 5.0f);
    EXPECT_EQ(Read<gcDoFunction>([](W& w) { ActionWriter::Node(w, 0x73, 1, nullptr); }), nullptr);

    auto* machine = Make<gcStateMachine>("machine");
    auto* stateCall = Read<gcDoStateFunction>([&](W& w) {
        // The function is named by a sub-handle within the machine. Nothing here gives the machine
        // any functions, so the read succeeds and only the run finds nothing to call.
        ActionWriter::StateFunction(w, [&](W& o) { RefWriter::Handle(o, Stored(machine)); }, 0x10000, arguments);
    });
    ASSERT_NE(stateCall, nullptr);
    EXPECT_EQ(stateCall->GetMachine(), machine);
    EXPECT_EQ(stateCall->GetArguments().GetSize(), 2);
    EXPECT_EQ(InFrame(*stateCall, data), 0.0f) << "the machine has no such function";

    for (uint32_t version : {1u, 2u})
    {
        // Mode 1 is handed to the writer in both rounds, but a version 1 record reads as mode 0.
        // The arguments arrive either way.
        auto* next = Read<gcDoStateParentHandler>([&](W& w) { ActionWriter::StateParentHandler(w, version, 1, arguments); });
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetMode(), version == 2 ? 1 : 0);
        EXPECT_EQ(next->GetArguments().GetSize(), 2);
    }

    for (uint32_t version : {4u, 5u})
    {
        SCOPED_TRACE(version);
        ActionWriter::ChangeStateFields f;
        f.version = version;
        f.machine = [&](W& o) { RefWriter::Handle(o, Stored(machine)); };
        f.state = 0x20001;
        // Comes back as ticks, 600 to the unit: 2.5 * 600 = 1500.
        f.timer = Number(2.5f);
        f.arguments = arguments;
        f.params = params;
        auto* change = Read<gcDoChangeState>([&](W& w) { ActionWriter::ChangeState(w, f); });
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->GetTarget().Get(), machine);
        EXPECT_EQ(static_cast<uint32_t>(change->GetTarget().GetSubHandle()), 0x20001u);
        EXPECT_EQ(change->GetTimerTicks(), 1500);
        EXPECT_EQ(change->GetArguments().GetSize(), 2);
    }
    ActionWriter::ChangeStateFields old;
    old.version = 3;
    EXPECT_EQ(Read<gcDoChangeState>([&](W& w) { ActionWriter::ChangeState(w, old); }), nullptr);
}

} // namespace FlowActionReadTestNs
