// The actions that fill the running frame's object slots and enumeration
// parameters, and assign numbers and texts to settable values.
#include "game/action/gcDoSetEventEnumParam.h"
#include "game/action/gcDoSetEventObject.h"
#include "game/action/gcDoSetEventObjectArray.h"
#include "game/action/gcDoSetEventObjectFromReturn.h"
#include "game/action/gcDoSetStringValue.h"
#include "game/action/gcDoSetValue.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestStringValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Models a called function: pushes a frame of its own (which clears the
// last returned object), then returns `object` as a return-object action
// would (nothing when null).
class cTestReturnObjectCall : public gcExpression
{
    C_REFLECTED_CLASS(cTestReturnObjectCall, gcExpression)
public:
    // No call in this document passes an owner; the node is made with New and then handed to the
    // action through SetCall.
    explicit cTestReturnObjectCall(cBase* owner = nullptr) : gcExpression(owner) {}
    float Evaluate() const override
    {
        ++calls;
        // The pushed frame gets a record of its own, so the object slots and flags of the caller's
        // data stay untouched while this call runs.
        gcEventStackData data;
        gcEvent::gcStack frame(&event, gcEventParams(), data);
        // The assignment must follow the frame's construction, since pushing the frame clears the
        // static. It outlives the frame, so the action can still read the object after this
        // function has returned.
        if (object)
            gcEvent::gcStack::s_pLastRetObject = object;
        return 0.0f;
    }
    // Copies neither the object nor the count. The tests install the node itself and read its
    // count through the same pointer.
    void AssignCopy(const cBase*) override {}

    // Borrowed, not owned: the test makes the object and may swap it between two evaluations. Null
    // models a function that returns no object.
    cBase* object = nullptr;
    // Mutable because Evaluate is const, yet the tests need to know how often the action ran the
    // call.
    mutable int calls = 0;
    // Has no actions; it only gives the pushed frame an event to point to.
    gcEvent event;
};
} // namespace

C_REFLECTED_TYPE(cTestReturnObjectCall, "Test Return Object Call", 0x7E5F0022, nullptr, nullptr, nullptr, 0)

class EventFrameActionsTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        // The log is static and shared by all recording values, so entries left by an earlier test
        // would otherwise stand in front of this test's text.
        cTestRecordLValue::s_log.clear();
    }
    void TearDown() override
    {
        // Cleared before the base fixture goes down, so the static does not carry an object of
        // this test into the next one.
        gcEvent::gcStack::s_pLastRetObject = nullptr;
        ReferenceFixture::TearDown();
    }

    gcEventParams params;
    // The record that InFrame runs the frame on. GoogleTest builds a new fixture for each test, so
    // the slots written by one test are not seen by another.
    gcEventStackData data;
};

// In the log "t?" is a read of the target, "s?" a read of the source and "t=" a write. With target
// 10 and source 4, ops 1 to 4 give 10+4=14, 10-4=6, 10*4=40 and 10/4=2.5. Op 0 skips the target's
// read. Unknown ops and a division by either zero still read both values but write nothing.
TEST_F(EventFrameActionsTest, SetValueReadsTheTargetBeforeTheSourceAndNeverForAPlainAssignment)
{
    const float kNegZero = -0.0f;
    struct Case
    {
        int op;
        float source;
        const char* log;
        float target;
    } cases[] = {
        {0, 4.0f, "s? t=4", 4.0f},       {1, 4.0f, "t? s? t=14", 14.0f}, {2, 4.0f, "t? s? t=6", 6.0f},
        {3, 4.0f, "t? s? t=40", 40.0f},  {4, 4.0f, "t? s? t=2.5", 2.5f}, {7, 4.0f, "t? s?", 10.0f},
        {4, 0.0f, "t? s?", 10.0f},       {4, kNegZero, "t? s?", 10.0f},  {-1, 4.0f, "t? s?", 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.op);
        cTestRecordLValue::s_log.clear();
        gcDoSetValue action;
        action.SetOperation(c.op);
        cTestRecordLValue* target = RefBuild::RecordLValue(Pool(), 't', 10.0f);
        action.SetTarget(target);
        action.SetSource(RefBuild::RecordLValue(Pool(), 's', c.source));
        const float answer = action.Evaluate();
        EXPECT_EQ(cTestRecordLValue::s_log, c.log);
        EXPECT_EQ(target->value, c.target);
        // The answer is the source's number and not the target's new one, even in the rows where
        // nothing is written.
        EXPECT_EQ(answer, c.source);
        // 0.0 and -0.0 compare equal, so the sign needs its own check to show that a source of
        // -0.0 comes back unchanged.
        EXPECT_EQ(std::signbit(answer), std::signbit(c.source));
    }
}

// Both operands must be present before either is read. Op 1 normally starts by reading the target,
// so the empty log shows that a missing source stops the action earlier than that.
TEST_F(EventFrameActionsTest, SetValueWithoutTargetOrSourceDoesNothing)
{
    gcDoSetValue noSource;
    noSource.SetOperation(1);
    noSource.SetTarget(RefBuild::RecordLValue(Pool(), 't', 10.0f));
    EXPECT_EQ(noSource.Evaluate(), 0.0f);
    gcDoSetValue noTarget;
    noTarget.SetSource(RefBuild::RecordLValue(Pool(), 's', 3.0f));
    EXPECT_EQ(noTarget.Evaluate(), 0.0f);
    EXPECT_EQ(cTestRecordLValue::s_log, "");
}

TEST_F(EventFrameActionsTest, SetStringAssignsTheSourceTextOrTheEmptyText)
{
    gcDoSetStringValue action;
    // Without a target the answer is 0.0; with one it is 1.0, whether or not there is a source.
    EXPECT_EQ(action.Evaluate(), 0.0f);
    auto* target = New<cTestRecordString>();
    action.SetTarget(target);
    action.SetSource(RefBuild::FixedString(Pool(), u"words"));
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(target->last, u"words");
    action.SetSource(nullptr);
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(target->last, u"");
    // One set for "words" and one for the missing source: an empty text is really assigned, not
    // skipped.
    EXPECT_EQ(target->sets, 2);
    // A source that writes nothing assigns the empty text as well.
    action.SetSource(RefBuild::FixedString(Pool(), nullptr));
    // The target already holds the empty text from the step before, so it gets another text first;
    // otherwise a skipped assignment would pass unnoticed.
    target->last = u"old";
    EXPECT_EQ(action.Evaluate(), 1.0f);
    EXPECT_EQ(target->last, u"");
}

TEST_F(EventFrameActionsTest, SetEventObjectWritesOnlySlotsZeroToFourOfARunningFrame)
{
    cTestThing* thing = Make<cTestThing>();
    gcDoSetEventObject action;
    action.SetObject(RefBuild::FixedObject(Pool(), thing));
    // No frame: nothing to write, nothing breaks.
    EXPECT_EQ(action.Evaluate(), 1.0f);
    InFrame(params, data, [&] {
        // One below the first slot, one past the last, and the largest int. The answer stays 1.0
        // for all three, so a script cannot tell from it that nothing was written.
        for (int slot : {-1, 5, 0x7FFFFFFF})
        {
            action.SetSlot(slot);
            EXPECT_EQ(action.Evaluate(), 1.0f);
        }
        for (cBase* object : data.m_pObjects)
            EXPECT_EQ(object, nullptr);
        // Slot 4 is the last valid one and guards against a bound that is one too small.
        action.SetSlot(4);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[4], thing);
        // An empty reference clears the slot.
        action.SetObject(nullptr);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[4], nullptr);
    });
}

TEST_F(EventFrameActionsTest, SetEventObjectFromReturnTakesWhatTheCallReturned)
{
    cTestThing* first = Make<cTestThing>();
    gcDoSetEventObjectFromReturn action;
    // The slot stays 2 throughout; only the call and what it returns change.
    action.SetSlot(2);
    InFrame(params, data, [&] {
        auto* call = New<cTestReturnObjectCall>();
        call->object = first;
        action.SetCall(call);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[2], first);
        // A call that returns nothing stores null although an earlier call
        // returned an object.
        call->object = nullptr;
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[2], nullptr);
        // Two evaluations of the action ran the call exactly twice, so the null above comes from a
        // fresh call and not from a remembered result.
        EXPECT_EQ(call->calls, 2);
        // An empty call stores null without reading the last returned object.
        data.m_pObjects[2] = first;
        // Slot and static both hold an object here. A skipped write would leave it in the slot and
        // a read of the static would put it back, so only a stored null passes.
        gcEvent::gcStack::s_pLastRetObject = first;
        action.SetCall(nullptr);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[2], nullptr);
    });
}

// The index is cut toward zero before the range check: -0.5 becomes 0 and 2.9 becomes 2, both
// valid, while 3.0 and -1.0 fall outside the three elements. NaN and numbers too large for an int
// count as outside too. Outside means an answer of 0.0 and an untouched slot.
TEST_F(EventFrameActionsTest, SetEventObjectArrayPicksTheTruncatedIndexAndWritesNothingOutside)
{
    cTestThing* things[3] = {Make<cTestThing>(), Make<cTestThing>(), Make<cTestThing>()};
    gcDoSetEventObjectArray action;
    action.SetSlot(1);
    for (int i = 0; i < 3; ++i)
        action.GetObjects().InsertAt(i, RefBuild::FixedObject(Pool(), things[i]));
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float index;
        float answer;
        int element; // -1: the slot keeps its marker
    } cases[] = {
        {-0.5f, 1.0f, 0}, {2.9f, 1.0f, 2}, {3.0f, 0.0f, -1},    {kNaN, 0.0f, -1},
        {1e10f, 0.0f, -1}, {-1e10f, 0.0f, -1}, {-1.0f, 0.0f, -1}, {1.0f, 1.0f, 1},
    };
    // Differs from the three elements and from null, so a slot that was left alone can be told
    // from one that was written or cleared.
    cTestThing* marker = Make<cTestThing>();
    InFrame(params, data, [&] {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.index);
            data.m_pObjects[1] = marker;
            action.GetIndex().SetValue(RefBuild::Constant(Pool(), c.index));
            EXPECT_EQ(action.Evaluate(), c.answer);
            EXPECT_EQ(data.m_pObjects[1], c.element < 0 ? marker : things[c.element]);
        }
        // An empty index holder picks element 0.
        action.GetIndex().SetValue(nullptr);
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_EQ(data.m_pObjects[1], things[0]);
        // A slot outside 0-4 is not written; the index still answers.
        for (int slot : {5, -1})
        {
            // Slot 1 still holds element 0 from the step above and slot 0 now holds the marker.
            // The loop below compares every slot, so a stray write to any of them shows.
            data.m_pObjects[0] = marker;
            action.SetSlot(slot);
            EXPECT_EQ(action.Evaluate(), 1.0f);
            for (int i = 0; i < gcEventStackData::kNumObjects; ++i)
                EXPECT_EQ(data.m_pObjects[i], i == 0 ? static_cast<cBase*>(marker) : i == 1 ? things[0] : nullptr);
        }
    });
}

TEST_F(EventFrameActionsTest, SetEventEnumParamMovesTheEntryByTheOffset)
{
    cEnumeration* colours = MakeEnumeration("colours", {"e0", "e1", "e2", "e3", "e4"});
    gcDoSetEventEnumParam action;
    // A reference into the action itself, so the change of source near the end of the test reaches
    // the action without another call.
    gcDesiredEnumerationEntryHelper& selector = action.GetEntry().GetSelector();
    selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    selector.m_value = Value(colours, 3);
    const cEnumerationValue marker = Value(colours, 0);
    struct Case
    {
        int parameter;
        bool hasOffset;
        float offset;
        // From entry 3, offset -1.0 gives 2, and -1.9 is cut to -1 and gives 2 as well. Offset 5.0
        // gives 8, past the last entry 4, so the null pair is written. Parameters 2 and -1 name no
        // entry of the frame, so both keep their marker.
        int expected; // index, -1 for the null pair, -2 for nothing written
    } cases[] = {
        {0, false, 0.0f, 3}, {1, true, -1.0f, 2}, {0, true, -1.9f, 2}, {1, true, 5.0f, -1}, {2, true, -1.0f, -2},
        {-1, false, 0.0f, -2},
    };
    InFrame(params, data, [&] {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.parameter * 100 + c.offset);
            data.m_enumerations[0] = data.m_enumerations[1] = marker;
            action.SetParameter(c.parameter);
            action.GetEntry().GetOffset().SetValue(c.hasOffset ? RefBuild::Constant(Pool(), c.offset) : nullptr);
            EXPECT_EQ(action.Evaluate(), 1.0f);
            // -1 equals neither parameter of the loop below, so when nothing should be written
            // both are expected to hold the marker.
            const int written = c.expected == -2 ? -1 : c.parameter;
            for (int p = 0; p < 2; ++p)
            {
                const cEnumerationValue expected = p != written ? marker
                                                   : c.expected < 0 ? cEnumerationValue()
                                                                    : Value(colours, c.expected);
                EXPECT_TRUE(data.m_enumerations[p] == expected) << p;
            }
        }
        // Source 0 writes the null pair without evaluating the offset.
        selector.m_source = gcDesiredEnumerationEntryHelper::kNone;
        // Kept in a variable because its evaluation count is checked after the action has run.
        auto* offset = RefBuild::Constant(Pool(), 1.0f);
        action.GetEntry().GetOffset().SetValue(offset);
        action.SetParameter(0);
        data.m_enumerations[0] = marker;
        EXPECT_EQ(action.Evaluate(), 1.0f);
        EXPECT_TRUE(data.m_enumerations[0] == cEnumerationValue());
        EXPECT_EQ(offset->evaluations, 0);
    });
    // No frame: 1.0, nothing written.
    EXPECT_EQ(action.Evaluate(), 1.0f);
}
