#pragma once
// State machines for tests: the game globals (for the system messages), a
// game factory whose groups hold machines, machines built in code, probe
// actions that log what runs, and writers of stored machines.
#include "core/cEnumeration.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMachine.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestStored.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace StateMachineTesting
{

// Runs a callback when evaluated; answers 1.0.
class cProbeAction : public gcAction
{
public:
    cProbeAction(cBase* owner, std::function<void()> run) : gcAction(owner), m_run(std::move(run)) {}
    float Evaluate() const override
    {
        m_run();
        return 1.0f;
    }
    void AssignCopy(const cBase* source) override { gcAction::AssignCopy(source); }

private:
    std::function<void()> m_run;
};

// A fixed number.
class cFixedValue : public gcExpression
{
public:
    cFixedValue(cBase* owner, float value) : gcExpression(owner), m_value(value) {}
    float Evaluate() const override { return m_value; }
    void AssignCopy(const cBase*) override {}

private:
    float m_value;
};

// Stored forms.
struct StoredPair
{
    cGUID machine; // none when not valid
    uint32_t sub = 0;
};
void WritePair(ObjectFileWriter& w, const StoredPair& pair);
struct StoredHandler
{
    uint32_t message = 0x10000 | 10; // an entry of the system messages
    uint32_t kind = 4;
    StoredPair target;
    bool withActions = false; // one record action (tag 1)
};
// A gcStateHandler (typed) or a gcStateDefaultHandler with its two lists.
void WriteHandler(ObjectFileWriter& w, const StoredHandler& h);
void WriteDefaultHandler(ObjectFileWriter& w, const StoredHandler& h, const std::vector<StoredPair>& exclusiveTo,
                         const std::vector<StoredPair>& exceptIn);
struct StoredState
{
    std::string name;
    uint32_t sub = 0;
    StoredPair link;
    bool derived = false;
    std::vector<StoredHandler> handlers;
};
struct StoredMachine
{
    uint32_t version = 5;
    std::string name;
    uint16_t objectFlags = 0; // the flags word of its cObject part
    cGUID base;
    StoredPair defaultState;
    std::vector<StoredState> states;
    // Version 5: the slot table is made from the states (slot = index);
    // version 4: this old table (sub-handle and link of each entry).
    std::vector<StoredState> oldTable;
    std::vector<std::pair<StoredHandler, std::vector<StoredPair>>> defaultHandlers; // exclusive-to lists
};
void WriteMachineBlock(ObjectFileWriter& w, const StoredMachine& m);
std::vector<uint8_t> MachineFile(const cGUID& guid, const StoredMachine& m);
// The two machines of the machine fuzz target's "current" seed, at B0:1 and
// B0:2: the base holds P and its child b (whose handler changes to the
// derived machine's s); the derived one overrides b with s, puts c under s
// and names b as its default state.
const cGUID kSeedBase(0xB0, 1), kSeedDerived(0xB0, 2);
void SeedMachines(StoredMachine& base, StoredMachine& derived);

class StateMachineFixture : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        globals = new (&globalsPool) gcGameGlobals();
        ASSERT_NE(globals, nullptr);
    }
    void TearDown() override
    {
        delete globals;
        ASSERT_EQ(gcStateInfo::s_pCurProcessingStateInfo, nullptr);
    }

    static cEnumerationValue Message(int n)
    {
        return gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n));
    }
    gcStateMachine* NewMachine(const char* name, const gcStateMachine* base = nullptr)
    {
        auto* m = static_cast<gcStateMachine*>(
            game->CreateObject(gcStateMachine::Type(), cGUID(0x5A, ++m_guids), false, 0, false));
        m->SetName(name);
        m->SetFlags(m->GetFlags() | cObject::kFlagLoaded);
        m->SetBaseHandle(base);
        return m;
    }
    static gcStatePair AddState(gcStateMachine* m, const char* name, const gcStatePair& link = gcStatePair(),
                                bool derived = false)
    {
        gcStatePair pair;
        auto* state = static_cast<gcState*>(m->CreateSubObject(gcState::Type(), &pair));
        state->SetName(name);
        state->SetLink(link, derived);
        return pair;
    }
    static gcState* StateOf(const gcStatePair& pair) { return pair.GetSubObject(0); }
    // A handler of state for message, appended to its handlers.
    gcStateHandler* AddHandler(const gcStatePair& state, const cEnumerationValue& message, uint32_t kind)
    {
        auto* handler = static_cast<gcStateHandler*>(gcStateHandler::New(&game.pool, StateOf(state)));
        handler->SetMessage(message);
        handler->SetKind(kind);
        cBaseArrayT<gcStateHandler>& handlers = StateOf(state)->GetHandlers();
        handlers.InsertAt(handlers.GetSize(), handler);
        return handler;
    }
    // A kind-1 handler whose one action runs run.
    gcStateHandler* AddProbe(const gcStatePair& state, const cEnumerationValue& message, std::function<void()> run)
    {
        gcStateHandler* handler = AddHandler(state, message, gcStateHandlerBase::kRunActions);
        auto* event = static_cast<gcEvent*>(gcEvent::New(&game.pool, handler));
        event->GetActions().Insert(0, cPoolNew<cProbeAction>(&game.pool, static_cast<cBase*>(event), std::move(run)));
        handler->SetActions(event);
        return handler;
    }
    gcExpression* Fixed(float value) { return cPoolNew<cFixedValue>(&game.pool, static_cast<cBase*>(nullptr), value); }
    // The name of the record's current state ("-" for none).
    static std::string CurrentName(const gcStateInfo& info)
    {
        const gcState* state = info.GetCurrentState().GetSubObject(0);
        return state ? state->GetName() : "-";
    }
    std::string Joined() const
    {
        std::string text;
        for (const std::string& entry : log)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

    cDynamicMemPool globalsPool{"globals", 256 * 1024, 0};
    gcGameGlobals* globals = nullptr;
    PooledFactory<cTestGame> game{"machines", nullptr, 4 * 1024 * 1024};
    std::vector<std::string> log;
    uint32_t m_guids = 0;
};

} // namespace StateMachineTesting
