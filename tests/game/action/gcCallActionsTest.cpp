// Calls of stored and state functions in frames of their own, passing a
// message on to the next handler, and state changes carried out when the
// outermost delivery returns, against real state machines.
#include "game/action/gcDoChangeState.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcDoStateFunction.h"
#include "game/action/gcDoStateParentHandler.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcStateFunction.h"
#include "game/value/gcValNumber.h"
#include "math/mOCS.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/script/StateMachineFixture.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStringValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using StateMachineTesting::cProbeAction;

class CallActionsTest : public ReferenceFixture
{
protected:
    gcValNumber* Num(float value) { return cPoolNew<gcValNumber>(Pool(), nullptr, value); }
    gcAction* Probe(std::function<void()> run)
    {
        return cPoolNew<cProbeAction>(Pool(), static_cast<cBase*>(nullptr), std::move(run));
    }
    // A stored function whose body runs the actions.
    gcFunction* Function(std::initializer_list<gcAction*> body)
    {
        auto* function = Make<gcFunction>("f");
        ScriptBuild::Append(function->GetBody().GetActions(), body);
        return function;
    }
    gcDoFunction* Call(const gcFunction* function, std::initializer_list<gcExpression*> arguments = {})
    {
        auto* call = New<gcDoFunction>();
        call->SetFunction(function);
        for (gcExpression* argument : arguments)
        {
            call->GetArguments().InsertAt(call->GetArguments().GetSize(), argument);
            argument->SetOwner(call);
        }
        return call;
    }
    // A function that copies the frame it runs in.
    gcFunction* Capture()
    {
        return Function({Probe([this] {
            seenData = *gcEvent::GetCurStackData();
            seenParams = *gcEvent::GetCurParams();
            seenText = seenParams.m_pText ? std::u16string(seenParams.m_pText) : u"-";
        })});
    }
    float Evaluate(const gcAction& action, const gcEventParams& params, gcEventStackData& data)
    {
        float value = 0.0f;
        InFrame(params, data, [&] { value = action.Evaluate(); });
        return value;
    }

    gcEventStackData seenData;
    gcEventParams seenParams;
    std::u16string seenText;
};

// The call's stack data starts at zero and takes the arguments: six
// argument floats, then the nine further floats; any after those are
// evaluated and dropped.
TEST_F(CallActionsTest, ArgumentsFillTheArgumentsThenTheLocals)
{
    gcFunction* capture = Capture();
    gcDoFunction* three = Call(capture, {Num(1.0f), Num(2.0f), Num(3.0f)});
    gcEventStackData data;
    data.m_fArguments[4] = 9.0f;
    data.m_fLocals[0] = 9.0f;
    data.m_flags = gcEventStackData::kFlagBreak;
    Evaluate(*three, gcEventParams(), data);
    const float expected[] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), seenData.m_fArguments));
    EXPECT_EQ(seenData.m_fLocals[0], 0.0f);
    EXPECT_EQ(seenData.m_fResult, 0.0f);
    EXPECT_EQ(seenData.m_flags, 0u);
    EXPECT_EQ(data.m_flags, gcEventStackData::kFlagBreak) << "the caller's flags are its own";

    gcDoFunction* seventeen = Call(capture);
    std::vector<cTestCountingValue*> counters;
    for (int i = 0; i < 17; ++i)
    {
        gcExpression* argument = Num(static_cast<float>(i + 1));
        if (i >= 15)
        {
            counters.push_back(ScriptBuild::Counting(Pool(), 100));
            argument = counters.back();
        }
        seventeen->GetArguments().InsertAt(i, argument);
        argument->SetOwner(seventeen);
    }
    Evaluate(*seventeen, gcEventParams(), data);
    for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
        EXPECT_EQ(seenData.m_fArguments[i], static_cast<float>(i + 1));
    for (int i = 0; i < gcEventStackData::kNumLocals; ++i)
        EXPECT_EQ(seenData.m_fLocals[i], static_cast<float>(i + 7));
    for (const cTestCountingValue* counter : counters)
        EXPECT_EQ(counter->evaluations, 1) << "arguments past fifteen are evaluated";
    EXPECT_EQ(seenData.m_pIterator, nullptr) << "nothing lands past the further floats";
    delete seventeen;
    delete three;
}

// The callee sees the running frame's self object and transform through
// every nested call, nothing else of its parameters; a builder fills in
// objects and a text kept in the call's buffer.
TEST_F(CallActionsTest, SelfAndTransformPassDownAndTheBuilderFillsIn)
{
    gcFunction* capture = Capture();
    gcFunction* middle = Function({Call(capture)});
    gcDoFunction* outer = Call(middle);
    cBase* self = New<gcEvent>();
    cBase* other = New<gcEvent>();
    mOCS transform;
    char16_t text[] = u"caller";
    gcEventParams params(self, other, &transform);
    params.m_pText = text;
    gcEventStackData data;
    Evaluate(*outer, params, data);
    EXPECT_EQ(seenParams.m_pObjects[0], self);
    EXPECT_EQ(seenParams.m_pObjects[1], nullptr);
    EXPECT_EQ(seenParams.m_pTransform, &transform);
    EXPECT_EQ(seenText, u"-");

    auto* builder = New<gcDesiredEventParams>();
    builder->GetObjects().Set(2, RefBuild::FixedObject(Pool(), other));
    const std::u16string longText(300, u'x');
    cTestFixedString* fixed = RefBuild::FixedString(Pool(), longText.c_str());
    builder->SetText(fixed);
    gcDoFunction* built = Call(capture);
    built->SetParams(builder);
    Evaluate(*built, params, data);
    EXPECT_EQ(seenParams.m_pObjects[0], self) << "an empty builder slot keeps the self object";
    EXPECT_EQ(seenParams.m_pObjects[2], other);
    EXPECT_EQ(fixed->lastLength, gcDoFunction::kTextCapacity) << "the text goes into the call's buffer";
    EXPECT_EQ(seenText.substr(0, 4), u"xxxx");
    delete built;
    delete outer;
    delete other;
    delete self;
}

// No function, a stale one: nothing is evaluated. An empty body or events
// switched off: the arguments are evaluated, nothing is pushed. A function
// that calls itself stops at the frame limit.
TEST_F(CallActionsTest, CallsThatCannotRunAnswerZero)
{
    cBase* returned = New<gcEvent>();
    gcEventStackData data;
    struct Case
    {
        const char* what;
        std::function<gcDoFunction*()> make;
        int evaluations;
        bool disable;
    };
    const Case cases[] = {
        {"no function", [&] { return Call(nullptr); }, 0, false},
        {"stale",
         [&] {
             auto* call = New<gcDoFunction>();
             gcFunction* gone = Make<gcFunction>();
             call->SetFunction(gone);
             Forget(gone);
             delete gone;
             return call;
         },
         0, false},
        {"empty body", [&] { return Call(Function({})); }, 1, false},
        {"events off", [&] { return Call(Function({ScriptBuild::Return(Pool(), 5.0f)})); }, 1, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcDoFunction* call = k.make();
        cTestCountingValue* argument = ScriptBuild::Counting(Pool(), 10);
        call->GetArguments().InsertAt(0, argument);
        argument->SetOwner(call);
        float value = 1.0f;
        InFrame(gcEventParams(), data, [&] {
            gcEvent::gcStack::s_pLastRetObject = returned;
            if (k.disable)
            {
                gcEventDisable off;
                value = call->Evaluate();
            }
            else
            {
                value = call->Evaluate();
            }
        });
        EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(argument->evaluations, k.evaluations);
        EXPECT_EQ(gcEvent::gcStack::s_pLastRetObject, returned) << "no frame was pushed";
        delete call;
    }
    gcEvent::gcStack::s_pLastRetObject = nullptr;

    int deepest = 0;
    gcFunction* recursive = Function({});
    ScriptBuild::Append(recursive->GetBody().GetActions(),
                        {Probe([&] { deepest = std::max(deepest, gcEvent::gcStack::GetDepth()); }), Call(recursive),
                         ScriptBuild::Return(Pool(), 2.0f)});
    gcDoFunction* call = Call(recursive);
    EXPECT_EQ(Evaluate(*call, gcEventParams(), data), 2.0f);
    EXPECT_EQ(deepest, gcEvent::gcStack::kMaxDepth);
    EXPECT_EQ(gcEvent::gcStack::GetDepth(), 0);
    delete call;
    delete returned;
}

namespace
{
using namespace StateMachineTesting;

// Machine M: states A and B, each logging its enter message; state
// functions live in M's table.
class StateActionsTest : public StateMachineFixture
{
protected:
    void SetUp() override
    {
        StateMachineFixture::SetUp();
        machine = NewMachine("M");
        a = AddState(machine, "A");
        b = AddState(machine, "B");
        for (const gcStatePair& pair : {a, b})
        {
            const std::string name = StateOf(pair)->GetName();
            AddProbe(pair, Message(gcStateMessages::kStateEnter), [this, name] { log.push_back("enter " + name); });
        }
        machine->SetDefaultState(a);
        machine->Reset(&game.pool, false);
    }
    template <class T>
    T* New(cBase* owner = nullptr)
    {
        return static_cast<T*>(T::New(&game.pool, owner));
    }
    gcAction* Probe(std::function<void()> run)
    {
        return cPoolNew<cProbeAction>(&game.pool, static_cast<cBase*>(nullptr), std::move(run));
    }
    // A kind-1 handler of state for message running the actions.
    gcStateHandler* Handler(const gcStatePair& state, int message, std::initializer_list<gcAction*> actions)
    {
        gcStateHandler* handler = AddHandler(state, Message(message), gcStateHandlerBase::kRunActions);
        auto* event = static_cast<gcEvent*>(gcEvent::New(&game.pool, handler));
        ScriptBuild::Append(event->GetActions(), actions);
        handler->SetActions(event);
        return handler;
    }
    gcDoChangeState* Change(const gcStatePair& target, gcExpression* seconds = nullptr)
    {
        auto* change = New<gcDoChangeState>();
        change->SetTarget(target);
        change->GetTimer().SetValue(seconds);
        return change;
    }
    float Send(gcStateInfo& record, int message)
    {
        return record.Send(Message(message), nullptr, gcEventParams(), gcEventStackData());
    }
    void Start(gcStateInfo& record)
    {
        record.Reset(machine, a);
        Send(record, 20);
        log.clear();
    }

    gcStateMachine* machine = nullptr;
    gcStatePair a, b;
};
} // namespace

// Seconds become ticks in single precision, truncated; 0.001 s hands 0
// ticks, which the state runtime arms as 1; an empty timer means none.
TEST_F(StateActionsTest, ChangeStateTimersBecomeTicks)
{
    struct Case
    {
        const char* what;
        bool empty;
        float seconds;
        int handed;
        int armed;
    };
    const Case cases[] = {
        {"2.5 s", false, 2.5f, 1500, 1500}, {"0.001 s", false, 0.001f, 0, 1}, {"empty", true, 0.0f, -1, -1},
        {"huge", false, 1e10f, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        gcDoChangeState* change = Change(b, k.empty ? nullptr : Fixed(k.seconds));
        EXPECT_EQ(change->GetTimerTicks(), k.handed);
        gcStateHandler* handler = Handler(a, 33, {change});
        gcStateInfo record;
        Start(record);
        Send(record, 33);
        EXPECT_EQ(CurrentName(record), "B");
        EXPECT_EQ(static_cast<int>(record.GetStateTimer()), k.armed);
        StateOf(a)->GetHandlers().RemoveAt(StateOf(a)->GetHandlers().Find(handler));
    }
}

// The change is carried out after the whole handling: the rest of the list
// runs in the old state; of two changes the second wins; a change back to
// the current state cancels. Outside a delivery nothing happens.
TEST_F(StateActionsTest, ChangesWaitForTheOutermostDelivery)
{
    const gcStatePair c = AddState(machine, "C");
    AddProbe(c, Message(gcStateMessages::kStateEnter), [this] { log.push_back("enter C"); });
    machine->Reset(&game.pool, false);
    auto where = [this] { log.push_back("in " + CurrentName(*gcStateInfo::s_pCurProcessingStateInfo)); };
    Handler(a, 33, {Change(b), Probe(where), Change(c), Probe(where)});
    Handler(a, 34, {Change(b), Change(a)});
    gcStateInfo record;
    Start(record);
    Send(record, 33);
    EXPECT_EQ(Joined(), "in A in A enter C");
    log.clear();
    gcStateInfo other;
    Start(other);
    Send(other, 34);
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(CurrentName(other), "A");

    gcDoChangeState* outside = Change(b);
    EXPECT_EQ(outside->Evaluate(), 0.0f);
    gcDoChangeState* nowhere = Change(gcStatePair());
    float answered = 0.0f;
    Handler(a, 35, {Probe([&] { answered = nowhere->Evaluate(); })});
    Send(other, 35);
    EXPECT_EQ(CurrentName(other), "A") << "a target that names no state is ignored";
    EXPECT_EQ(answered, 1.0f);
    delete nowhere;
    delete outside;
}

// The arguments travel in fresh stack data; with a builder the copied
// parameters keep the running text, which the deferred change copies.
TEST_F(StateActionsTest, ChangeStateCarriesArgumentsAndTheRunningText)
{
    gcEventStackData entered;
    std::u16string enteredText;
    const gcStatePair c = AddState(machine, "C");
    machine->Reset(&game.pool, false);
    AddProbe(c, Message(gcStateMessages::kStateEnter), [&] {
        entered = *gcEvent::GetCurStackData();
        const char16_t* text = gcEvent::GetCurParams()->m_pText;
        enteredText = text ? text : u"-";
    });
    gcDoChangeState* change = Change(c);
    change->GetArguments().InsertAt(0, Fixed(4.0f));
    change->GetArguments()[0]->SetOwner(change);
    change->SetParams(New<gcDesiredEventParams>());
    char16_t text[] = u"running";
    // The running text changes after the request, before the change.
    Handler(a, 33, {change, Probe([&] { text[0] = u'X'; })});
    gcStateInfo record;
    Start(record);
    gcEventParams params;
    params.m_pText = text;
    record.Send(Message(33), nullptr, params, gcEventStackData(7.0f));
    EXPECT_EQ(entered.m_fArguments[0], 4.0f);
    EXPECT_EQ(entered.m_fArguments[1], 0.0f);
    EXPECT_EQ(enteredText, u"running");
}

// A state that overrides a base machine's state passes a message on: mode 0
// to the base state's handlers, mode 1 straight to the parent's. Outside a
// delivery the action answers 0.0.
TEST_F(StateActionsTest, NextHandlerModes)
{
    gcStateMachine* base = NewMachine("Base");
    const gcStatePair parent = AddState(base, "parent");
    const gcStatePair child = AddState(base, "child", parent);
    gcStateMachine* derived = NewMachine("Derived", base);
    const gcStatePair over = AddState(derived, "child'", child, true);
    base->Reset(&game.pool, false);
    derived->Reset(&game.pool, false);
    Handler(parent, 33, {Probe([this] { log.push_back("parent"); }), ScriptBuild::Return(&game.pool, 3.0f)});
    gcEventStackData passedOn;
    Handler(child, 33, {Probe([&] {
                            log.push_back("base");
                            passedOn = *gcEvent::GetCurStackData();
                        }),
                        ScriptBuild::Return(&game.pool, 2.0f)});
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        auto* next = New<gcDoStateParentHandler>();
        next->SetMode(mode);
        next->GetArguments().InsertAt(0, Fixed(8.0f));
        next->GetArguments()[0]->SetOwner(next);
        float passed = 0.0f;
        gcStateHandler* handler = Handler(over, 33, {Probe([&] {
                                                         passed = next->Evaluate();
                                                     })});
        log.clear();
        gcStateInfo record;
        record.Reset(derived, over);
        Send(record, 20);
        log.clear();
        record.Send(Message(33), nullptr, gcEventParams(), gcEventStackData(1.0f, 6.0f, 0.0f, 0.0f));
        EXPECT_EQ(Joined(), mode == 1 ? "parent" : "base");
        if (mode == 0)
        {
            // A copy of the running stack data, the arguments written over it.
            EXPECT_EQ(passedOn.m_fArguments[0], 8.0f);
            EXPECT_EQ(passedOn.m_fArguments[1], 6.0f);
        }
        EXPECT_EQ(passed, mode == 1 ? 3.0f : 2.0f);
        StateOf(over)->GetHandlers().RemoveAt(StateOf(over)->GetHandlers().Find(handler));
        EXPECT_EQ(next->Evaluate(), 0.0f) << "outside a delivery";
        delete next;
    }
}

// State functions: named by machine and sub-handle; sub-handle 0, or a slot
// that holds another sub-handle, runs nothing.
TEST_F(StateActionsTest, StateFunctionsResolveBySubHandle)
{
    auto* function = static_cast<gcStateFunction*>(gcStateFunction::New(&game.pool, machine));
    function->SetSubHandle(0x10000);
    ScriptBuild::Append(function->GetEvent().GetActions(),
                        {Probe([this] { log.push_back("function"); }), ScriptBuild::Return(&game.pool, 6.0f)});
    machine->GetFunctions().InsertAt(0, function);
    for (uint32_t sub : {0x10000u, 0u, 0x30000u})
    {
        SCOPED_TRACE(sub);
        log.clear();
        auto* call = New<gcDoStateFunction>();
        call->SetFunction(machine, sub);
        gcEventStackData data;
        const gcEventParams params;
        gcEvent::gcStack frame(nullptr, params, data);
        EXPECT_EQ(call->Evaluate(), sub == 0x10000u ? 6.0f : 0.0f);
        EXPECT_EQ(Joined(), sub == 0x10000u ? "function" : "");
        delete call;
    }
}

// Copying a machine: its actions that name it name the copy; those that
// name another machine keep it; a stale handle becomes 0.
TEST_F(StateActionsTest, CopiedMachinesActionsNameTheCopy)
{
    gcStateMachine* other = NewMachine("Other");
    gcStateMachine* gone = NewMachine("Gone");
    auto* own = Change(b);
    auto* elsewhere = Change(gcStatePair(other, 0x10000));
    auto* stale = Change(gcStatePair(gone, 0x10000));
    auto* function = New<gcDoStateFunction>();
    function->SetFunction(machine, 0x10000);
    Handler(a, 33, {own, elsewhere, stale, function});
    delete gone;

    cBase* copied = machine->Copy(&game.pool, nullptr);
    ASSERT_NE(copied, nullptr);
    auto* copy = static_cast<gcStateMachine*>(copied);
    gcState* state = copy->GetStates()[StateOf(a)->GetSubHandle().GetIndex()];
    ASSERT_NE(state, nullptr);
    const gcEvent* actions = state->GetHandlers()[state->GetHandlers().GetSize() - 1]->GetActions();
    ASSERT_NE(actions, nullptr);
    const gcExpressionList& list = actions->GetActions();
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(static_cast<gcDoChangeState*>(list[0])->GetTarget().Get(), copy);
    EXPECT_EQ(static_cast<gcDoChangeState*>(list[1])->GetTarget().Get(), other);
    EXPECT_TRUE(static_cast<gcDoChangeState*>(list[2])->GetTarget().GetOwnerHandle().IsEmpty());
    EXPECT_EQ(static_cast<gcDoStateFunction*>(list[3])->GetMachine(), copy);
    delete copy;
}
