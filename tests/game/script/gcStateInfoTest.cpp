// The state-machine runtime and the state handlers: delivery along the state
// chain, changes with exit and enter messages, timers and the update
// message, handler order, the stream form, and content that never settles.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/script/gcNodeFrame.h"
#include "tests/game/script/StateMachineFixture.h"

#include <cstring>
#include <optional>
#include <utility>

using namespace StateMachineTesting;

namespace
{

int s_callbacks = 0;
void CountCallback(cBase*)
{
    ++s_callbacks;
}

// M: A with children B (whose child is C) and D; each logs its enter and
// exit messages with the state current at that moment.
class StateInfoTest : public StateMachineFixture
{
protected:
    void SetUp() override
    {
        StateMachineFixture::SetUp();
        machine = NewMachine("M");
        a = AddState(machine, "A");
        b = AddState(machine, "B", a);
        c = AddState(machine, "C", b);
        d = AddState(machine, "D", a);
        for (const gcStatePair& pair : {a, b, c, d})
        {
            const std::string name = StateOf(pair)->GetName();
            AddProbe(pair, Message(gcStateMessages::kStateEnter), [this, name] { Log("enter " + name); });
            AddProbe(pair, Message(gcStateMessages::kStateExit), [this, name] { Log("exit " + name); });
        }
        machine->SetDefaultState(a);
        machine->Reset(&game.pool, false);
        s_callbacks = 0;
    }
    // Logs text and the state current in the record being delivered to.
    void Log(const std::string& text)
    {
        log.push_back(text + "@" + CurrentName(*gcStateInfo::s_pCurProcessingStateInfo));
    }
    float Send(gcStateInfo& record, int message)
    {
        return record.Send(Message(message), nullptr, gcEventParams(), gcEventStackData());
    }
    // A running record in state.
    void Start(gcStateInfo& record, const gcStatePair& state)
    {
        record.Reset(machine, state);
        Send(record, 20);
        log.clear();
    }
    // A kind-1 handler put before the others of state.
    void FrontProbe(const gcStatePair& state, const cEnumerationValue& message, std::function<void()> run)
    {
        gcStateHandler* handler = AddProbe(state, message, std::move(run));
        cBaseArrayT<gcStateHandler>& handlers = StateOf(state)->GetHandlers();
        cBase** slots = const_cast<cBase**>(handlers.GetData());
        for (int i = handlers.Find(handler); i > 0; --i)
            std::swap(slots[i], slots[i - 1]);
    }
    static gcStateInfo& Current() { return *gcStateInfo::s_pCurProcessingStateInfo; }
    static void Change(const gcStatePair& target, cTimeValue timer = -1)
    {
        Current().ChangeState(target, *gcEvent::GetCurParams(), *gcEvent::GetCurStackData(), timer);
    }

    gcStateMachine* machine = nullptr;
    gcStatePair a, b, c, d;
};

TEST_F(StateInfoTest, FirstMessageCreatesAndEntersTheInitialState)
{
    cBaseArrayT<gcMessageHandler> handlers;
    auto* created = static_cast<gcMessageHandler*>(gcMessageHandler::New(&game.pool, nullptr));
    created->SetMessage(Message(gcStateMessages::kStateCreated));
    created->SetEvent(ScriptBuild::Event(&game.pool, {cPoolNew<cProbeAction>(&game.pool, static_cast<cBase*>(nullptr),
                                                                             [this] { Log("created"); })}));
    handlers.InsertAt(0, created);
    AddProbe(c, Message(30), [this] { Log("message"); });

    gcStateInfo record(nullptr, &CountCallback);
    record.Reset(machine, c);
    EXPECT_EQ(CurrentName(record), "-") << "nothing is entered before the first delivery";
    EXPECT_EQ(record.GetPendingState(), c);
    record.Send(Message(30), &handlers, gcEventParams(), gcEventStackData());
    EXPECT_EQ(Joined(), "created@- enter A@A enter B@B enter C@C message@C");
    EXPECT_NE(record.GetFlags() & gcStateInfo::kFlagCreated, 0);
    EXPECT_EQ(record.GetDepth(), 0);

    // With an initial pair that names nothing the machine's default state
    // is the start.
    gcStateInfo other;
    gcStatePair stale = c;
    stale.SetSubHandle(static_cast<uint32_t>(c.GetSubHandle()) ^ 0x20000u);
    other.Reset(machine, stale);
    EXPECT_EQ(other.GetPendingState(), a);

    // Events switched off: nothing at all.
    gcStateInfo off;
    off.Reset(machine, c);
    log.clear();
    --gcEvent::s_nEnableEvents;
    EXPECT_EQ(Send(off, 30), 0.0f);
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(off.GetFlags(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(StateInfoTest, ChangesExitUpToTheCommonParentAndEnterDown)
{
    AddHandler(c, Message(21), gcStateHandlerBase::kChangeState)->SetTarget(d);
    AddHandler(c, Message(22), gcStateHandlerBase::kChangeStateToo)->SetTarget(b);
    AddProbe(b, Message(23), [this] {
        Change(c);
        Change(d);
    });
    AddProbe(d, Message(23), [this] {
        Change(a);
        Change(d);
    });
    struct Case
    {
        gcStatePair from;
        int message;
        const char* log;
        const char* current;
    };
    const Case cases[] = {
        {c, 21, "exit C@C exit B@B enter D@D", "D"},
        {c, 22, "exit C@C", "B"},
        {b, 23, "exit B@B enter D@D", "D"},
        {d, 23, "", "D"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.message);
        gcStateInfo record;
        Start(record, k.from);
        Send(record, k.message);
        EXPECT_EQ(Joined(), k.log);
        EXPECT_EQ(CurrentName(record), k.current);
        EXPECT_EQ(record.GetPendingState(), gcStatePair());
    }

    // Requested outside any delivery: applied at the end of the next one.
    gcStateInfo record;
    Start(record, c);
    record.ChangeState(d, gcEventParams(), gcEventStackData(), -1);
    EXPECT_EQ(CurrentName(record), "C");
    Send(record, 40);
    EXPECT_EQ(Joined(), "exit C@C exit B@B enter D@D");

    // Another machine's state, or none, changes nothing.
    record.ChangeState(gcStatePair(), gcEventParams(), gcEventStackData(), -1);
    EXPECT_EQ(record.GetPendingState(), gcStatePair());
}

// The deferred change keeps its own copy of the text: the requester's
// buffer is gone when the change applies.
TEST_F(StateInfoTest, DeferredChangeCopiesTheText)
{
    std::u16string seen;
    FrontProbe(d, Message(gcStateMessages::kStateEnter), [&seen] {
        const char16_t* text = gcEvent::GetCurParams()->m_pText;
        seen = text ? text : u"(none)";
    });
    AddProbe(c, Message(21), [this] {
        char16_t buffer[200];
        for (int i = 0; i < 199; ++i)
            buffer[i] = u'x';
        buffer[199] = 0;
        gcEventParams params(*gcEvent::GetCurParams());
        params.m_pText = buffer;
        Current().ChangeState(d, params, *gcEvent::GetCurStackData(), -1);
        std::memset(buffer, 0, sizeof buffer);
    });
    gcStateInfo record;
    Start(record, c);
    Send(record, 21);
    EXPECT_EQ(seen, std::u16string(127, u'x'));
}

TEST_F(StateInfoTest, HandlerOrderMovesMatchesForward)
{
    AddHandler(a, Message(30), gcStateHandlerBase::kSetTimer);
    AddHandler(a, Message(31), gcStateHandlerBase::kSetTimer);
    gcStateHandler* first = AddProbe(a, Message(32), [this] { Log("first"); });
    gcStateHandler* second = AddProbe(a, Message(32), [this] { Log("second"); });
    const cBaseArrayT<gcStateHandler>& handlers = StateOf(a)->GetHandlers();
    const int start = handlers.Find(first);
    gcStateInfo record;
    Start(record, a);
    for (int round = 1; round <= start + 1; ++round)
    {
        Send(record, 32);
        EXPECT_EQ(handlers.Find(first), std::max(start - round, 0));
        EXPECT_EQ(handlers.Find(second), start + 1) << "the later one for the same message never moves ahead";
    }
    std::string expected = "first@A";
    for (int i = 0; i < start; ++i)
        expected += " first@A";
    EXPECT_EQ(Joined(), expected);
}

TEST_F(StateInfoTest, DelaysArmTheStateTimer)
{
    struct Case
    {
        uint32_t kind;
        float seconds;
        int timer;
    };
    const Case cases[] = {
        {gcStateHandlerBase::kSetTimer, 0.0f, 1},
        {gcStateHandlerBase::kSetTimer, 0.5f, 300},
        {gcStateHandlerBase::kSetTimer, -1.0f, -600},
        {gcStateHandlerBase::kChangeState, 2.0f, 1200},
        {gcStateHandlerBase::kChangeState, 0.0f, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.kind << " " << k.seconds);
        gcStateInfo record;
        Start(record, b);
        gcStateHandler* handler = AddHandler(b, Message(33), k.kind);
        handler->SetTarget(d);
        handler->SetDelay(Fixed(k.seconds));
        Send(record, 33);
        EXPECT_EQ(static_cast<int>(record.GetStateTimer()), k.timer);
        StateOf(b)->GetHandlers().RemoveAt(StateOf(b)->GetHandlers().Find(handler));
    }

    // 300 ticks at 20 a frame: the timer message comes on the 15th update,
    // once.
    std::vector<int> fired;
    int update = 0;
    AddProbe(a, Message(gcStateMessages::kStateTimer), [&] { fired.push_back(update); });
    gcStateInfo record;
    Start(record, a);
    record.SetStateTimer(300);
    for (update = 1; update <= 30; ++update)
        record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    EXPECT_EQ(fired, std::vector<int>{15});
}

TEST_F(StateInfoTest, UnhandledUpdateIsSkippedUntilTheStateChanges)
{
    int updates = 0;
    AddProbe(d, Message(gcStateMessages::kStateUpdate), [&] { ++updates; });
    gcStateInfo record(nullptr, &CountCallback);
    Start(record, c);
    EXPECT_TRUE(record.NeedsUpdate());
    s_callbacks = 0;
    record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    EXPECT_EQ(s_callbacks, 1) << "the owner hears after each update message";
    EXPECT_FALSE(record.NeedsUpdate());
    record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    EXPECT_EQ(s_callbacks, 1) << "not delivered again";

    record.ChangeState(d, gcEventParams(), gcEventStackData(), -1);
    Send(record, 40);
    EXPECT_TRUE(record.NeedsUpdate()) << "a change clears the suppression";
    record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    EXPECT_EQ(updates, 2);
}

TEST_F(StateInfoTest, MessagesClimbToParentsAndNextHandlers)
{
    AddProbe(a, Message(34), [this] { Log("A"); });
    AddProbe(c, Message(35), [this] {
        Log("C");
        Current().SendToNextHandler(true, *gcEvent::GetCurParams(), *gcEvent::GetCurStackData());
    });
    AddProbe(b, Message(35), [this] { Log("B"); });
    // State functions: kind 0 calls one; a missing one still takes the
    // message.
    auto* function = static_cast<gcStateFunction*>(gcStateFunction::New(&game.pool, machine));
    function->SetSubHandle(0x10000);
    function->GetEvent().GetActions().Insert(
        0, cPoolNew<cProbeAction>(&game.pool, static_cast<cBase*>(nullptr), [this] { Log("function"); }));
    machine->GetFunctions().InsertAt(0, function);
    AddHandler(c, Message(36), gcStateHandlerBase::kCallFunction)->SetFunction(gcStateFunctionPair(machine, 0x10000));
    AddHandler(c, Message(37), gcStateHandlerBase::kCallFunction)->SetFunction(gcStateFunctionPair(machine, 0x30000));
    AddProbe(a, Message(37), [this] { Log("never"); });

    gcStateInfo record;
    Start(record, c);
    for (int message : {34, 35, 36, 37})
        Send(record, message);
    EXPECT_EQ(Joined(), "A@C C@C B@C function@C");
}

TEST_F(StateInfoTest, StreamsItsStateWithoutEnteringOrExiting)
{
    gcStateInfo record;
    Start(record, a);
    uint8_t bytes[64] = {}, expected[64] = {};
    cOutStream out(bytes, sizeof bytes);
    record.Write(out);
    cOutStream reference(expected, sizeof expected);
    reference.Write(true);
    reference.Write(false);
    cHandle().Write(reference);
    reference.Write(0u, 32, true);
    reference.Write(true);
    reference.Write(true);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    // C with a pending change to D, both timers running.
    gcStateInfo source;
    Start(source, c);
    source.ChangeState(d, gcEventParams(), gcEventStackData(), 500);
    source.SetStateTimer(77);
    uint8_t saved[64] = {};
    cOutStream write(saved, sizeof saved);
    source.Write(write);

    gcStateInfo restored;
    restored.Reset(machine, gcStatePair());
    log.clear();
    cInStream read(saved, sizeof saved);
    restored.Read(read);
    EXPECT_TRUE(log.empty()) << "no exit or enter";
    EXPECT_EQ(restored.GetCurrentState(), c);
    EXPECT_EQ(restored.GetPendingState(), d);
    EXPECT_EQ(static_cast<int>(restored.GetStateTimer()), 77);
    EXPECT_EQ(static_cast<int>(restored.GetPendingTimer()), 500);

    // Another machine reads the pairs as none.
    gcStateMachine* other = NewMachine("O");
    AddState(other, "o");
    other->Reset(&game.pool, false);
    gcStateInfo foreign;
    foreign.Reset(other, gcStatePair());
    cInStream again(saved, sizeof saved);
    foreign.Read(again);
    EXPECT_EQ(foreign.GetCurrentState(), gcStatePair());
    EXPECT_EQ(foreign.GetPendingState(), gcStatePair());
}

// Enter handlers that keep changing state, and one that resets its own
// record, still return.
TEST_F(StateInfoTest, ContentThatNeverSettlesReturns)
{
    FrontProbe(b, Message(gcStateMessages::kStateEnter), [this] {
        Log("enter B");
        Change(d);
    });
    FrontProbe(d, Message(gcStateMessages::kStateEnter), [this] {
        Log("enter D");
        Change(b);
    });
    gcStateInfo record;
    record.Reset(machine, b);
    Send(record, 20);
    int enters = 0;
    for (const std::string& entry : log)
        enters += entry.rfind("enter", 0) == 0 ? 1 : 0;
    EXPECT_EQ(enters, 1 + gcStateInfo::kMaxChangesPerDelivery) << "A once, then one state per change";
    EXPECT_EQ(record.GetPendingState(), gcStatePair());
    EXPECT_EQ(record.GetDepth(), 0);
}

// An enter handler that resets its own record: the delivery carries on and
// enters the new initial state when it ends.
TEST_F(StateInfoTest, ResetDuringDeliveryEntersTheNewInitialState)
{
    gcStatePair target = c;
    bool once = false;
    FrontProbe(a, Message(gcStateMessages::kStateEnter), [&] {
        Log("enter A");
        if (once)
            return;
        once = true;
        Current().Reset(machine, target);
    });
    gcStateInfo resetting;
    resetting.Reset(machine, a);
    log.clear();
    Send(resetting, 20);
    EXPECT_EQ(CurrentName(resetting), "C");
    EXPECT_EQ(resetting.GetDepth(), 0);
    EXPECT_EQ(Joined(), "enter A@A enter A@A enter B@B enter C@C");
}

// A copy made during a delivery starts idle: messages to it apply their
// changes; assigning to a record in delivery leaves that delivery whole.
TEST_F(StateInfoTest, CopiesStartIdle)
{
    AddHandler(b, Message(21), gcStateHandlerBase::kChangeState)->SetTarget(d);
    gcStateInfo record(nullptr, &CountCallback);
    Start(record, b);
    gcStateInfo idle;
    Start(idle, c);
    std::optional<gcStateInfo> copy;
    FrontProbe(b, Message(30), [&] {
        EXPECT_EQ(Current().GetDepth(), 1);
        copy.emplace(Current());
        gcStateInfo assigned;
        assigned = Current();
        EXPECT_EQ(assigned.GetDepth(), 0);
        EXPECT_FALSE(assigned.IsBusy());
    });
    Send(record, 30);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->GetDepth(), 0);
    EXPECT_FALSE(copy->IsBusy());
    EXPECT_EQ(CurrentName(*copy), "B");
    log.clear();
    Send(*copy, 21);
    EXPECT_EQ(CurrentName(*copy), "D") << "the copy's own delivery applies its change";
    EXPECT_EQ(Joined(), "exit B@B enter D@D");
    EXPECT_EQ(CurrentName(record), "B");

    // Assigned in the middle of its own delivery: the record takes the
    // other's states and still ends its delivery.
    FrontProbe(b, Message(31), [&] { Current() = idle; });
    Send(record, 31);
    EXPECT_EQ(record.GetDepth(), 0);
    EXPECT_FALSE(record.IsBusy());
    EXPECT_EQ(CurrentName(record), "C");
    log.clear();
    record.ChangeState(d, gcEventParams(), gcEventStackData(), -1);
    Send(record, 40);
    EXPECT_EQ(CurrentName(record), "D");
}

// An object that holds a state record, as entities and interface instances
// do; it notes its deletion.
class cStateOwner : public cBase
{
public:
    explicit cStateOwner(cBase* owner = nullptr) : cBase(owner), info(this) {}
    ~cStateOwner() override
    {
        if (deleted)
            *deleted = true;
    }
    void AssignCopy(const cBase*) override {}

    gcStateInfo info;
    bool* deleted = nullptr;
};

// A handler that deletes the object owning the record: the deletion waits
// until the outermost delivery (or update) on the record has returned, so
// the record is never used once freed.
TEST_F(StateInfoTest, DeletingTheOwnerFromItsOwnHandlerWaitsForTheDelivery)
{
    gcStateInfo* running = nullptr;
    bool deleted = false;
    auto deleteOwner = [&] {
        Current().DeleteOwner();
        EXPECT_FALSE(deleted) << "not while the delivery runs";
    };
    // 50: deletes; 51: sends 50 to the same record, then logs; 52: changes
    // to D, whose enter deletes; timer: deletes, and the update message
    // still comes.
    FrontProbe(b, Message(50), deleteOwner);
    FrontProbe(b, Message(51), [&] {
        Send(*running, 50);
        Log("after");
    });
    AddHandler(b, Message(52), gcStateHandlerBase::kChangeState)->SetTarget(d);
    FrontProbe(d, Message(gcStateMessages::kStateEnter), [&] {
        Log("enter D");
        deleteOwner();
    });
    FrontProbe(b, Message(gcStateMessages::kStateTimer), deleteOwner);
    FrontProbe(b, Message(gcStateMessages::kStateUpdate), [&] { Log("update"); });

    struct Case
    {
        int message; // 0: an update whose timer expires
        const char* log;
    };
    const Case cases[] = {
        {50, ""},
        {51, "after@B"},
        {52, "exit B@B enter D@D"},
        {0, "update@B"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.message);
        deleted = false;
        auto* owner = cPoolNew<cStateOwner>(&game.pool, static_cast<cBase*>(nullptr));
        owner->deleted = &deleted;
        running = &owner->info;
        Start(owner->info, b);
        if (k.message == 0)
        {
            owner->info.SetStateTimer(20);
            owner->info.HandleUpdate(20, gcEventParams(), gcEventStackData());
        }
        else
        {
            Send(owner->info, k.message);
        }
        EXPECT_TRUE(deleted) << "deleted once the delivery returned";
        EXPECT_EQ(Joined(), k.log);
    }

    // Nothing running: at once.
    deleted = false;
    auto* owner = cPoolNew<cStateOwner>(&game.pool, static_cast<cBase*>(nullptr));
    owner->deleted = &deleted;
    owner->info.DeleteOwner();
    EXPECT_TRUE(deleted);
    gcStateInfo ownerless;
    ownerless.DeleteOwner();
}

// A script action on the node frame that destroys the object whose message
// delivery runs it, the way script actions destroy objects: through the
// record's deferred deletion, never by freeing it in Evaluate.
class cDestroyRunningOwnerAction : public gcAction
{
    C_REFLECTED_CLASS(cDestroyRunningOwnerAction, gcAction)
    GC_NODE_FRAME(cDestroyRunningOwnerAction)
public:
    explicit cDestroyRunningOwnerAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        if (gcStateInfo* running = gcStateInfo::s_pCurProcessingStateInfo)
            running->DeleteOwner();
        return 1.0f;
    }
};
C_REFLECTED_TYPE(cDestroyRunningOwnerAction, "Test Destroy Running Owner", 0x7E5E0013,
                 &cDestroyRunningOwnerAction::New, nullptr, nullptr, 0)
constinit const gcNodeDescription cDestroyRunningOwnerAction::s_frame = gcNodeDescribe(gcNodeVersions(1, 1));
GC_NODE_FRAME_DEFINE(cDestroyRunningOwnerAction, gcAction)

// An action list run by the owner's own handler destroys the owner: the
// actions after it still run on a live owner, and the owner goes once the
// delivery has returned.
TEST_F(StateInfoTest, AnActionThatDestroysTheRunningOwnerWaitsForTheDelivery)
{
    bool deleted = false;
    gcStateHandler* handler = AddProbe(b, Message(53), [&] {
        EXPECT_FALSE(deleted) << "not while the delivery runs";
        Log("after");
    });
    gcExpressionList& actions = handler->GetActions()->GetActions();
    ASSERT_EQ(actions.Insert(0, static_cast<gcAction*>(cDestroyRunningOwnerAction::New(&game.pool, nullptr))), 0);

    auto* owner = cPoolNew<cStateOwner>(&game.pool, static_cast<cBase*>(nullptr));
    owner->deleted = &deleted;
    Start(owner->info, b);
    Send(owner->info, 53);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Joined(), "after@B");
}

} // namespace
