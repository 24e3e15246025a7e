// The settable values that address numbers outside the value tree:
// variables and external variables (network roles, shared handles), the
// running event's arguments and return slots, a trigger's on/off state and
// the state timer of the message being delivered.
#include "game/script/gcStateInfo.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValStateTimer.h"
#include "game/value/gcValTriggerVariable.h"
#include "game/value/gcValVariable.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/FrameActionFileWriter.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Drives nodes through Set and Evaluate after reading them back from data that the helpers write,
// so creation and behaviour are tested together. The helpers turn an object, or a kind and index,
// into a written node, and Read returns it as a live value. What a node then does depends on state
// outside it: the network flags, the innermost running event frame, or the state info being
// processed. The tests switch that state on around the calls under test and off again, then check
// the target itself or a second node as well as the node that wrote.
class VariableValuesTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    cMemPool* NodePool() override { return Pool(); }

    static Body HandleOf(const RefWriter::Explicit& stored)
    {
        // Captures the handle by value because the body runs later, when the argument may be gone:
        // Variable passes a temporary.
        return [stored](W& w) { RefWriter::Handle(w, stored); };
    }
    gcLValue* Variable(const cObject* variable, bool external)
    {
        // A null variable is written as a default Explicit handle, which gives the tests a node
        // that refers to nothing.
        const Body handle = HandleOf(variable ? Stored(variable) : RefWriter::Explicit{});
        return Read<gcLValue>([=](W& w) {
            if (external)
                ValueWriter::ExternalVariableNode(w, handle);
            else
                ValueWriter::VariableNode(w, handle);
        });
    }
    static Body EventVar(int32_t kind, int32_t index)
    {
        // Kind 0 selects arguments and kind 1 return slots. Both numbers are written unchecked, so
        // tests can store addresses that no slot has.
        return [=](W& w) { ValueWriter::EventVarNode(w, kind, index); };
    }
    gcLValue* Trigger(const cObject* object, int32_t property = 0)
    {
        // Property 0 addresses the on/off state. The object may be of another type than gcTrigger,
        // which one test relies on.
        RefWriter::Common reference;
        reference.version = 2;
        reference.object = Stored(object);
        return Read<gcLValue>([=](W& w) {
            ValueWriter::TriggerVariableNode(w, [&](W& out) { RefWriter::CommonBlock(out, reference); }, property);
        });
    }
};

TEST_F(VariableValuesTest, VariablesAreSharedAndAClientsWritesAreDropped)
{
    struct Case
    {
        bool external;
        bool client;
        float after;
    };
    // Only a plain variable on a client keeps its old 1.5. An external variable takes the 3.0
    // there too.
    const Case cases[] = {{false, false, 3.0f}, {false, true, 1.5f}, {true, false, 3.0f}, {true, true, 3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.external ? "external" : "variable") << (c.client ? " on a client" : ""));
        cObject* object = nullptr;
        if (c.external)
        {
            auto* variable = Make<gcExternalVariable>();
            variable->SetValue(1.5f);
            object = variable;
        }
        else
        {
            auto* variable = Make<gcVariable>();
            variable->SetValue(1.5f);
            object = variable;
        }
        // Two separate nodes refer to one object. Writing through the first and reading through
        // the second shows that the value lives in the object, not in the node.
        gcLValue* first = Variable(object, c.external);
        gcLValue* second = Variable(object, c.external);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->Evaluate(), 1.5f);
        // The flag is global, so it is raised for the write alone and both reads run without it.
        // The ASSERT stands before this line, so its early return can't leave the flag set for
        // later tests.
        gcNetGame::s_nFlags = c.client ? gcNetGame::kFlagClient : 0;
        first->Set(3.0f);
        gcNetGame::s_nFlags = 0;
        EXPECT_EQ(second->Evaluate(), c.after);
    }
}

TEST_F(VariableValuesTest, NullAndStaleVariablesReadZeroAndKeepNothing)
{
    for (bool external : {false, true})
    {
        SCOPED_TRACE(external ? "external" : "variable");
        gcLValue* none = Variable(nullptr, external);
        none->Set(2.0f);
        EXPECT_EQ(none->Evaluate(), 0.0f);
        // The cast gives both arms of the conditional the common type cObject*.
        cObject* object = external ? static_cast<cObject*>(Make<gcExternalVariable>()) : Make<gcVariable>();
        gcLValue* stale = Variable(object, external);
        stale->Set(4.0f);
        // Shows that the node worked while its object lived, so the 0.0 after the delete comes
        // from the deletion and not from a node that never resolved.
        EXPECT_EQ(stale->Evaluate(), 4.0f);
        Forget(object);
        delete object;
        stale->Set(5.0f);
        EXPECT_EQ(stale->Evaluate(), 0.0f);
    }
}

// Arguments are slots 0-5, return slots 0-8; anything else (another kind,
// an index outside the kind's slots, no frame) reads 0.0 and writes nothing.
TEST_F(VariableValuesTest, EventSlotsInsideTheRunningFrameOnly)
{
    struct Case
    {
        int32_t kind, index;
        // Picks the addressed slot out of a frame; null marks an address that must reach no slot.
        float* (*slot)(gcEventStackData&);
    };
    const Case cases[] = {
        {0, 0, [](gcEventStackData& d) { return &d.m_fArguments[0]; }},
        {0, 2, [](gcEventStackData& d) { return &d.m_fArguments[2]; }},
        {0, 5, [](gcEventStackData& d) { return &d.m_fArguments[5]; }},
        {1, 0, [](gcEventStackData& d) { return &d.m_fLocals[0]; }},
        {1, 8, [](gcEventStackData& d) { return &d.m_fLocals[8]; }},
        {0, 6, nullptr},  {0, 50, nullptr}, {0, -1, nullptr}, {1, 9, nullptr},
        {1, -1, nullptr}, {2, 0, nullptr},  {-1, 0, nullptr},
        {0, std::numeric_limits<int32_t>::min(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " index " << c.index);
        // The node is read before a frame exists, so it has to find its slot on each call instead
        // of once at creation.
        gcLValue* value = Read<gcLValue>(EventVar(c.kind, c.index));
        gcEventStackData data(5.0f, 6.0f, 7.0f, 8.0f);
        for (int i = 0; i < gcEventStackData::kNumLocals; ++i)
            data.m_fLocals[i] = 100.0f + static_cast<float>(i);
        // The copy receives the one change the write may make: for kind 0 index 2, slot 2 goes
        // from 7.0 to 42.0. With a bad address it stays equal to the original.
        gcEventStackData expected = data;
        const float before = c.slot ? *c.slot(data) : 0.0f;
        if (c.slot)
            *c.slot(expected) = 42.0f;
        InFrame(gcEventParams(), data, [&] {
            EXPECT_EQ(value->Evaluate(), before);
            value->Set(42.0f);
            EXPECT_EQ(value->Evaluate(), c.slot ? 42.0f : 0.0f);
        });
        // Comparing the whole frame also catches a write that lands in a neighbouring slot, which
        // reading the node back would miss.
        EXPECT_TRUE(Image(expected).Same(data));
        // Outside any event.
        value->Set(9.0f);
        EXPECT_EQ(value->Evaluate(), 0.0f);
    }
}

// An operator reads its slot operands as the slots themselves read: the
// addressed slot of the innermost running frame, 0.0 for another kind, an
// index outside the kind's slots, or no frame; on either side of the
// operator.
TEST_F(VariableValuesTest, OperatorsReadSlotOperandsAsTheSlotsDo)
{
    struct Case
    {
        int32_t kind, index;
        float inFrame; // the slot's value in the frame below
    };
    const Case cases[] = {
        {0, 0, 5.0f},  {0, 3, 8.0f},  {0, 5, 10.0f}, {1, 0, 100.0f}, {1, 8, 108.0f}, {0, 6, 0.0f},
        {0, -1, 0.0f}, {1, 9, 0.0f},  {1, -2, 0.0f}, {2, 0, 0.0f},   {-1, 1, 0.0f},
    };
    gcEventStackData data(5.0f, 6.0f, 7.0f, 8.0f);
    data.m_fArguments[4] = 9.0f;
    data.m_fArguments[5] = 10.0f;
    for (int i = 0; i < gcEventStackData::kNumLocals; ++i)
        data.m_fLocals[i] = 100.0f + static_cast<float>(i);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " index " << c.index);
        // A - 0.5 and 0.5 - B, with the slot as A and as B.
        gcValue* asA = Read([&](W& w) { ValueWriter::BinaryOpNode(w, 9, EventVar(c.kind, c.index), Num(0.5f)); });
        // Subtraction depends on operand order, so swapped sides show up: argument 3 holds 8.0 and
        // gives 7.5 as A but -7.5 as B.
        gcValue* asB = Read([&](W& w) { ValueWriter::BinaryOpNode(w, 9, Num(0.5f), EventVar(c.kind, c.index)); });
        InFrame(gcEventParams(), data, [&] {
            EXPECT_EQ(asA->Evaluate(), c.inFrame - 0.5f);
            EXPECT_EQ(asB->Evaluate(), 0.5f - c.inFrame);
        });
        // With no frame the slot counts as 0.0, while the constant operand still applies.
        EXPECT_EQ(asA->Evaluate(), -0.5f);
        EXPECT_EQ(asB->Evaluate(), 0.5f);
    }
}

// Frames nest: an operator reads the innermost frame's slots, the outer
// frame's again once the inner one is gone, and a frame refused at the
// depth limit leaves the innermost pushed one current.
TEST_F(VariableValuesTest, OperatorsFollowTheInnermostFrame)
{
    // Argument 1 + return slot 2.
    gcValue* sum = Read([](W& w) { ValueWriter::BinaryOpNode(w, 8, EventVar(0, 1), EventVar(1, 2)); });
    gcEvent event;
    const gcEventParams params;
    gcEventStackData outer(0.0f, 1.0f, 0.0f, 0.0f);
    outer.m_fLocals[2] = 20.0f;
    gcEventStackData inner(0.0f, 3.0f, 0.0f, 0.0f);
    inner.m_fLocals[2] = 40.0f;
    {
        gcEvent::gcStack outerFrame(&event, params, outer);
        // 1.0 from argument 1 plus 20.0 from return slot 2; the inner frame gives 3.0 + 40.0 =
        // 43.0.
        EXPECT_EQ(sum->Evaluate(), 21.0f);
        {
            gcEvent::gcStack innerFrame(&event, params, inner);
            EXPECT_EQ(sum->Evaluate(), 43.0f);
        }
        EXPECT_EQ(sum->Evaluate(), 21.0f);
    }
    EXPECT_EQ(sum->Evaluate(), 0.0f);

    // Fill the stack: the last frame pushed holds `inner`, the refused one
    // `outer`.
    std::vector<gcEventStackData> filler(gcEvent::gcStack::kMaxDepth - 1);
    // A frame lasts as long as its gcStack object, so recursion keeps the earlier ones alive while
    // deeper ones are pushed. Depths 0 to kMaxDepth - 2 use the filler, and the last free place
    // takes `inner`.
    const std::function<void(int)> push = [&](int depth) {
        if (depth == gcEvent::gcStack::kMaxDepth - 1)
        {
            gcEvent::gcStack last(&event, params, inner);
            ASSERT_TRUE(last.IsPushed());
            gcEvent::gcStack refused(&event, params, outer);
            ASSERT_FALSE(refused.IsPushed());
            // Had the refused frame become current, this would read 21.0 from `outer`.
            EXPECT_EQ(sum->Evaluate(), 43.0f);
            return;
        }
        gcEvent::gcStack frame(&event, params, filler[static_cast<size_t>(depth)]);
        push(depth + 1);
    };
    push(0);
    EXPECT_EQ(sum->Evaluate(), 0.0f);
}

// A write lands in the data the starter passed: later actions of the event,
// and the starter, read it.
TEST_F(VariableValuesTest, LaterActionsAndTheStarterSeeAnArgumentWritten)
{
    gcExpression* setArgument = Read<gcExpression>(
        [](W& w) { FrameActionWriter::SetValue(w, 0, EventVar(0, 2), [](W& out) { ValueWriter::NumberNode(out, 1.0f); }); });
    gcExpression* copyToReturn =
        Read<gcExpression>([](W& w) { FrameActionWriter::SetValue(w, 0, EventVar(1, 3), EventVar(0, 2)); });
    gcLValue* argument = Read<gcLValue>(EventVar(0, 2));
    gcEventStackData data(5.0f, 6.0f, 7.0f, 8.0f);
    InFrame(gcEventParams(), data, [&] {
        EXPECT_EQ(argument->Evaluate(), 7.0f);
        setArgument->Evaluate();
        // Must follow setArgument: run first, it would copy the original 7.0 into return slot 3.
        copyToReturn->Evaluate();
        EXPECT_EQ(argument->Evaluate(), 1.0f);
    });
    // Checked after the frame has ended, so the values are in the starter's own data.
    EXPECT_EQ(data.m_fArguments[2], 1.0f);
    EXPECT_EQ(data.m_fLocals[3], 1.0f);
}

TEST_F(VariableValuesTest, TriggerStateFollowsNonZero)
{
    gcTrigger* trigger = Make<gcTrigger>();
    gcLValue* value = Trigger(trigger);
    struct Step
    {
        float set;
        bool on;
    };
    // The expected state flips from step to step, so a write that is ignored can't pass by luck.
    // Negative zero equals zero and switches off; NaN compares unequal to zero and switches on.
    const Step steps[] = {{0.5f, true},  {0.0f, false}, {-2.0f, true}, {-0.0f, false},
                          {std::numeric_limits<float>::quiet_NaN(), true}, {0.0f, false}};
    for (const Step& s : steps)
    {
        value->Set(s.set);
        EXPECT_EQ(trigger->IsActive(), s.on) << s.set;
        EXPECT_EQ(value->Evaluate(), s.on ? 1.0f : 0.0f) << s.set;
    }
    // Another property reads 0.0 and switches nothing.
    gcLValue* other = Trigger(trigger, 1);
    // The last step left the trigger off. It is turned on so that a wrongly accepted write of 0.0
    // would show, and so that reading 0.0 differs from its real state.
    trigger->Activate(true);
    EXPECT_EQ(other->Evaluate(), 0.0f);
    other->Set(0.0f);
    EXPECT_TRUE(trigger->IsActive());
    // A reference to something that is not a trigger, and a deleted trigger.
    gcLValue* notTrigger = Trigger(Make<gcVariable>());
    notTrigger->Set(1.0f);
    EXPECT_EQ(notTrigger->Evaluate(), 0.0f);
    Forget(trigger);
    delete trigger;
    // The node outlives its trigger; the write must be dropped and the read give 0.0.
    value->Set(1.0f);
    EXPECT_EQ(value->Evaluate(), 0.0f);
}

// Adds a change callback that records its calls, and cleanup for the global pointer to the state
// info being processed.
class StateTimerTest : public VariableValuesTest
{
protected:
    void TearDown() override
    {
        // The pointer refers to a local of the test body, which is gone by now. Clearing it here
        // also covers a test that ended early.
        gcStateInfo::s_pCurProcessingStateInfo = nullptr;
        VariableValuesTest::TearDown();
    }
    // Static, so that it can be handed to gcStateInfo as a plain function pointer; the results
    // therefore go into static members, which the test resets before each write.
    static void Changed(cBase* owner) { s_changedOwner = owner, ++s_changes; }

    static inline cBase* s_changedOwner = nullptr;
    static inline int s_changes = 0;
};

TEST_F(StateTimerTest, SetsTicksOfTheStateBeingHandled)
{
    gcLValue* timer = Read<gcLValue>([](W& w) { ValueWriter::StateTimerNode(w); });
    gcVariable* owner = Make<gcVariable>();
    gcStateInfo info(owner, &StateTimerTest::Changed);
    struct Case
    {
        float seconds;
        int ticks;
    };
    // Seconds become ticks at 600 per second, with the fraction cut off: 2.5 gives 1500. A result
    // of zero ticks is stored as 1, so 0.0001 (0.06 ticks) and -0.0001 both give 1, while -1.0
    // stays -600.
    const Case cases[] = {{0.0f, 1}, {2.5f, 1500}, {0.0001f, 1}, {1.0f / 30.0f, 20}, {-1.0f, -600}, {-0.0001f, 1}};
    // Outside a delivery: 0.0 and nothing set.
    timer->Set(3.0f);
    EXPECT_EQ(timer->Evaluate(), 0.0f);
    // The timer still holds -1, its value before anything is set.
    EXPECT_EQ(static_cast<int>(info.GetStateTimer()), -1);
    gcStateInfo::s_pCurProcessingStateInfo = &info;
    for (const Case& c : cases)
    {
        s_changes = 0;
        s_changedOwner = nullptr;
        timer->Set(c.seconds);
        EXPECT_EQ(static_cast<int>(info.GetStateTimer()), c.ticks) << c.seconds;
        EXPECT_EQ(s_changes, 1);
        EXPECT_EQ(s_changedOwner, owner);
        // Reading converts the stored ticks back, so a written 0.0 reads as 1/600 of a second and
        // not as 0.0.
        EXPECT_FLOAT_EQ(timer->Evaluate(), static_cast<float>(c.ticks) / 600.0f);
    }
    timer->Set(2.5f);
    // 1500 ticks divide back to exactly 2.5, so strict equality holds here.
    EXPECT_EQ(timer->Evaluate(), 2.5f);
}
} // namespace
