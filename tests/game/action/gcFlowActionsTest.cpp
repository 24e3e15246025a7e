// The actions that steer a list: branches, switches over numbers and
// ranges, the loop, break, continue, return of numbers and objects, and the
// comment that never runs. Trees are built in memory from the real actions.
#include "game/action/gcDoBreak.h"
#include "game/action/gcDoComment.h"
#include "game/action/gcDoContinue.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcDoReturn.h"
#include "game/action/gcDoReturnObject.h"
#include "game/action/gcDoSwitch.h"
#include "game/action/gcDoSwitchCase.h"
#include "game/action/gcDoWhile.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValSwitchCaseRange.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestScript.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kStop = gcEventStackData::kStopFlags;
} // namespace

class FlowActionsTest : public ReferenceFixture
{
protected:
    void TearDown() override
    {
        gcEvent::gcStack::s_pLastRetObject = nullptr;
        ReferenceFixture::TearDown();
    }

    gcValNumber* Num(float value) { return cPoolNew<gcValNumber>(Pool(), nullptr, value); }
    gcAction* Record(int tag) { return ScriptBuild::Record(Pool(), tag); }
    gcAction* Return(float value)
    {
        auto* action = New<gcDoReturn>();
        action->SetValue(Num(value));
        return action;
    }
    gcDoWhile* While(gcExpression* condition, std::initializer_list<gcAction*> body)
    {
        auto* loop = New<gcDoWhile>();
        loop->SetCondition(condition);
        ScriptBuild::Append(loop->GetBody(), body);
        return loop;
    }
    gcDoSwitchCase* Case(std::initializer_list<gcExpression*> values, std::initializer_list<gcAction*> body)
    {
        auto* c = New<gcDoSwitchCase>();
        cBaseArrayT<gcExpression>& array = c->GetValues();
        for (gcExpression* value : values)
        {
            array.InsertAt(array.GetSize(), value);
            if (value)
                value->SetOwner(c);
        }
        ScriptBuild::Append(c->GetBody(), body);
        return c;
    }
    gcDoSwitch* Switch(gcExpression* selector, std::initializer_list<gcAction*> cases,
                       std::initializer_list<gcAction*> otherwise)
    {
        auto* s = New<gcDoSwitch>();
        s->SetSelector(selector);
        ScriptBuild::Append(s->GetCases(), cases);
        ScriptBuild::Append(s->GetDefault(), otherwise);
        return s;
    }
    // A range case value [lower, upper], read from its stored form.
    gcValSwitchCaseRange* Range(float lower, float upper)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        ValueWriter::CaseRangeNode(
            w, [=](ObjectFileWriter& o) { ValueWriter::NumberNode(o, lower); },
            [=](ObjectFileWriter& o) { ValueWriter::NumberNode(o, upper); });
        w.EndBlock();
        auto file = Open(w);
        // Read into a slot of a node in the pool, then copied out.
        auto* holder = New<cTestFrameAction>();
        {
            cReadBlock block(*file, 0, false);
            EXPECT_TRUE(holder->owned.ReadElement(block));
            block.Skip();
        }
        gcExpression* read = holder->owned.Get();
        EXPECT_TRUE(read && read->IsA(gcValSwitchCaseRange::Type()));
        auto* range = read ? static_cast<gcValSwitchCaseRange*>(read->Copy(Pool(), nullptr)) : nullptr;
        delete holder;
        return range;
    }
    // Runs the actions as an event's list on data; answers the run's value.
    float Run(std::initializer_list<gcAction*> actions, gcEventStackData& data)
    {
        gcEvent event;
        ScriptBuild::Append(event.GetActions(), actions);
        return event.Apply(gcEventParams(), data);
    }
    // Evaluates action in a frame on data; answers what it answered.
    float Evaluate(const gcAction& action, gcEventStackData& data)
    {
        float value = 0.0f;
        InFrame(gcEventParams(), data, [&] { value = action.Evaluate(); });
        return value;
    }
};

// A loop whose condition stays true runs its body 10,000 times, asking the
// condition as often, and answers the frame's result after the last pass.
// The loop object is null inside and put back after.
TEST_F(FlowActionsTest, WhileStopsAfterTenThousandPasses)
{
    cTestCountingValue* condition = ScriptBuild::Counting(Pool(), 1000000);
    gcDoWhile* loop = While(condition, {Record(1)});
    cBase* outer = New<gcDoBreak>();
    gcEventStackData data;
    data.m_fResult = 3.5f;
    data.m_pIterator = outer;
    EXPECT_EQ(Evaluate(*loop, data), 3.5f);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), gcDoWhile::kMaxPasses);
    EXPECT_EQ(condition->evaluations, gcDoWhile::kMaxPasses);
    EXPECT_EQ(cTestRecordAction::GetLogEntry(0).iterator, nullptr);
    EXPECT_EQ(data.m_pIterator, outer);
    EXPECT_EQ(data.m_flags, 0u);

    // The condition as a switch: NaN is true, both zeros false; an empty
    // condition runs nothing and answers 0.0.
    for (float value : {kNaN, 0.0f, -0.0f})
    {
        SCOPED_TRACE(value);
        cTestRecordAction::ClearLog();
        gcDoWhile* once = While(Num(value), {Record(2), New<gcDoBreak>()});
        gcEventStackData d;
        Evaluate(*once, d);
        EXPECT_EQ(cTestRecordAction::GetLogCount(), std::isnan(value) ? 1 : 0);
        EXPECT_EQ(d.m_flags, 0u) << "break ends with the loop";
        delete once;
    }
    cTestRecordAction::ClearLog();
    gcDoWhile* empty = While(nullptr, {Record(3)});
    gcEventStackData d;
    d.m_fResult = 9.0f;
    EXPECT_EQ(Evaluate(*empty, d), 0.0f);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    delete empty;
    delete loop;
    delete outer;
}

// Break and continue inside a switch inside a loop: a break ends the switch
// only; a continue left by a case's values ends the scan without the
// default list, the rest of the pass, and the loop goes on. A return ends
// every list of the run and stays set.
TEST_F(FlowActionsTest, StopFlagsEndTheRightLists)
{
    gcEventStackData data;
    Run({While(ScriptBuild::Counting(Pool(), 3),
               {Switch(Num(1.0f), {Case({Num(1.0f)}, {Record(1), New<gcDoBreak>(), Record(99)})}, {Record(98)}),
                Record(2)}),
         Record(3)},
        data);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2 1 2 1 2 3");
    EXPECT_EQ(data.m_flags, 0u);

    cTestRecordAction::ClearLog();
    Run({While(ScriptBuild::Counting(Pool(), 2),
               {Switch(Num(5.0f), {Case({New<gcDoContinue>()}, {Record(97)})}, {Record(98)}), Record(99)}),
         Record(4)},
        data);
    EXPECT_EQ(cTestRecordAction::LogTags(), "4") << "continue skips the default list and the rest of each pass";
    EXPECT_EQ(data.m_flags, 0u);

    cTestRecordAction::ClearLog();
    EXPECT_EQ(Run({While(ScriptBuild::Counting(Pool(), 5), {Record(1), Return(7.0f), Record(99)}), Record(98)}, data),
              7.0f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1");
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn);

    // A break outside any loop ends the event's list; the next run clears it.
    cTestRecordAction::ClearLog();
    Run({Record(1), New<gcDoBreak>(), Record(2)}, data);
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagBreak);
    Run({Record(3)}, data);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 3");
    EXPECT_EQ(data.m_flags, 0u);
}

// One table of branches: the evaluation's condition, and which case of a
// switch over {1}, {2, 3}, [1, 3] (commented out), [10, 20], {30 commented
// out, then 30} and a default runs for a selector.
TEST_F(FlowActionsTest, BranchesPickTheirList)
{
    struct Branch
    {
        gcExpression* condition;
        float value;
    };
    const Branch branches[] = {{Num(kNaN), 1.0f}, {Num(-0.0f), 2.0f}, {Num(0.0f), 2.0f}, {Num(0.5f), 1.0f},
                               {nullptr, 2.0f}};
    for (const Branch& k : branches)
    {
        auto* branch = New<gcDoEvaluation>();
        branch->SetCondition(k.condition);
        ScriptBuild::Append(branch->GetThen(), {Return(1.0f)});
        ScriptBuild::Append(branch->GetElse(), {Return(2.0f)});
        gcEventStackData data;
        EXPECT_EQ(Evaluate(*branch, data), k.value);
        delete branch;
    }

    struct Pick
    {
        gcExpression* selector;
        const char* ran;
    };
    const Pick picks[] = {
        {Num(2.0f), "2"},  {Num(3.0f), "2"},     {Num(1.0f), "1"},  {Num(2.5f), "0"},     {Num(kNaN), "0"},
        {Num(10.0f), "4"}, {Num(20.0f), "4"},    {Num(20.5f), "0"}, {Num(30.0f), "6"},    {nullptr, "7"},
        {Num(-0.0f), "7"},
    };
    for (const Pick& k : picks)
    {
        SCOPED_TRACE(k.ran);
        cTestRecordAction::ClearLog();
        gcDoSwitchCase* off = Case({Range(1.0f, 3.0f)}, {Record(3)});
        off->CommentOut(true);
        gcDoSwitchCase* offThirty = Case({Num(30.0f)}, {Record(5)});
        offThirty->CommentOut(true);
        gcDoSwitch* pick = Switch(k.selector,
                                  {Case({Num(1.0f)}, {Record(1)}), Case({Num(2.0f), Num(3.0f)}, {Record(2)}), off,
                                   Record(8), Case({nullptr, Range(10.0f, 20.0f)}, {Record(4)}), offThirty,
                                   Case({Num(30.0f)}, {Record(6)}), Case({Num(0.0f)}, {Record(7)})},
                                  {Record(0)});
        gcEventStackData data;
        const gcEventParams params;
        gcEvent::gcStack frame(nullptr, params, data);
        const gcAction* running = New<gcDoBreak>();
        frame.SetCurAction(running);
        EXPECT_EQ(pick->Evaluate(), 0.0f);
        EXPECT_EQ(frame.GetCurAction(), running);
        EXPECT_EQ(cTestRecordAction::LogTags(), k.ran);
        delete running;
        delete pick;
    }

    // A range matches its bounds and nothing past them.
    gcValSwitchCaseRange* range = Range(1.0f, 3.0f);
    gcDoSwitchCase* inRange = Case({range}, {});
    EXPECT_TRUE(inRange->Matches(1.0f));
    EXPECT_TRUE(inRange->Matches(3.0f));
    EXPECT_FALSE(inRange->Matches(3.5f));
    EXPECT_EQ(inRange->Evaluate(), 0.0f);
    delete inRange;

    // A case body's return: the switch answers 0.0, the frame keeps 7.0 and
    // the return flag.
    gcDoSwitch* returning = Switch(Num(1.0f), {Case({Num(1.0f)}, {Return(7.0f), Record(99)})}, {});
    gcEventStackData data;
    EXPECT_EQ(Evaluate(*returning, data), 0.0f);
    EXPECT_EQ(data.m_fResult, 7.0f);
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagReturn);
    delete returning;
}

// A called function that returns from inside a loop: the call answers the
// number, the caller's flags stay; a returned object is left for the caller,
// and a later call that returns none leaves null.
TEST_F(FlowActionsTest, ReturnsCrossCallsButNotTheirFlags)
{
    auto* returnsSeven = Make<gcFunction>("seven");
    ScriptBuild::Append(returnsSeven->GetBody().GetActions(),
                        {While(Num(1.0f), {Record(1), Return(7.0f), Record(99)}), Record(98)});
    auto* call = New<gcDoFunction>();
    call->SetFunction(returnsSeven);
    gcEventStackData data;
    data.m_fResult = 2.0f;
    const size_t held = Pool()->GetAllocator()->GetAllocatedSize();
    EXPECT_EQ(Evaluate(*call, data), 7.0f);
    EXPECT_EQ(Pool()->GetAllocator()->GetAllocatedSize(), held) << "running the lists allocates nothing";
    EXPECT_EQ(data.m_flags & kStop, 0u);
    EXPECT_EQ(data.m_fResult, 2.0f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1");

    cBase* target = New<gcDoBreak>();
    auto* returnsObject = Make<gcFunction>("object");
    auto* giveBack = New<gcDoReturnObject>();
    giveBack->SetObject(RefBuild::FixedObject(Pool(), target));
    ScriptBuild::Append(returnsObject->GetBody().GetActions(), {giveBack, Record(99)});
    auto* objectCall = New<gcDoFunction>();
    objectCall->SetFunction(returnsObject);
    EXPECT_EQ(Evaluate(*objectCall, data), 0.0f) << "the object's return leaves the result alone";
    EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, target);
    EXPECT_EQ(Evaluate(*call, data), 7.0f);
    EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, nullptr);

    // An empty reference returns null, still with the flag.
    gcEvent::gcStack::s_pLastRetObject = target;
    auto* none = New<gcDoReturnObject>();
    gcEventStackData own;
    EXPECT_EQ(Evaluate(*none, own), 1.0f);
    EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, nullptr);
    EXPECT_EQ(own.m_flags, gcEventStackData::kFlagReturn);
    // An empty return value: 0.0, still with the flag.
    auto* empty = New<gcDoReturn>();
    own = gcEventStackData();
    own.m_fResult = 4.0f;
    EXPECT_EQ(Evaluate(*empty, own), 0.0f);
    EXPECT_EQ(own.m_fResult, 0.0f);
    EXPECT_EQ(own.m_flags, gcEventStackData::kFlagReturn);
    delete empty;
    delete none;
    delete objectCall;
    delete call;
    delete target;
}

// A comment is commented out from construction, after CommentOut(false)
// and after a read of a block that says otherwise; null and "" free its
// text.
TEST_F(FlowActionsTest, CommentsNeverRun)
{
    auto* comment = New<gcDoComment>();
    EXPECT_TRUE(comment->IsCommentedOut());
    comment->CommentOut(false);
    EXPECT_TRUE(comment->IsCommentedOut());
    EXPECT_EQ(comment->Evaluate(), 0.0f);
    const size_t empty = Pool()->GetAllocator()->GetAllocatedSize();
    for (const char* none : {static_cast<const char*>(nullptr), ""})
    {
        comment->SetString("some words");
        EXPECT_STREQ(comment->GetString(), "some words");
        comment->SetString(none);
        EXPECT_EQ(comment->GetString(), nullptr);
        EXPECT_EQ(Pool()->GetAllocator()->GetAllocatedSize(), empty);
    }

    ObjectFileWriter block;
    block.BeginBlock(2);
    ActionWriter::Base(block, 0);
    ActionWriter::Text(block, "read");
    block.EndBlock();
    auto stored = Open(block);
    EXPECT_TRUE(comment->Read(*stored, Pool()));
    EXPECT_TRUE(comment->IsCommentedOut()) << "the stored flag was clear";
    EXPECT_STREQ(comment->GetString(), "read");

    gcEventStackData data;
    cTestRecordAction::ClearLog();
    auto* list = New<gcDoEvaluation>();
    list->SetCondition(Num(1.0f));
    ScriptBuild::Append(list->GetThen(), {Record(1)});
    list->GetThen().Insert(0, comment);
    Evaluate(*list, data);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1");
    delete list;
}
