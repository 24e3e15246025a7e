// Delivering messages along state chains and rebuilding inheritance tables.
#include "core/cFactory.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMachine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kRecords = 2000;
constexpr int kHandlersPerState = 8;
constexpr int kChains = 60;
constexpr int kChainLength = 5;
constexpr int kStatesPerMachine = 50;

cEnumerationValue Message(int n)
{
    return gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n));
}

// Machines made in a factory of their own, with the game globals for the
// system messages.
struct MachineWorld
{
    MachineWorld() : globalsPool("bench globals", 256 * 1024, 0), pool("bench machines", 16 * 1024 * 1024, 0)
    {
        globals = new (&globalsPool) gcGameGlobals();
        factory = new (&pool) cFactory(nullptr);
        pool.SetFactory(factory);
        factory->CreateGroups(false, true, false);
    }
    ~MachineWorld()
    {
        factory->DeleteGroups();
        delete factory;
        delete globals;
    }
    gcStateMachine* NewMachine(const gcStateMachine* base)
    {
        auto* m = static_cast<gcStateMachine*>(
            factory->CreateObject(gcStateMachine::Type(), cGUID(0xBE, ++guids), false, 0, false));
        m->SetBaseHandle(base);
        return m;
    }
    static gcStatePair AddState(gcStateMachine* m, const gcStatePair& link, bool derived)
    {
        gcStatePair pair;
        static_cast<gcState*>(m->CreateSubObject(gcState::Type(), &pair))->SetLink(link, derived);
        return pair;
    }
    // Handlers for messages 30 onwards; the last one for message (or none).
    void AddHandlers(const gcStatePair& state, int message)
    {
        cBaseArrayT<gcStateHandler>& handlers = state.GetSubObject(0)->GetHandlers();
        for (int i = 0; i < kHandlersPerState; ++i)
        {
            auto* handler = static_cast<gcStateHandler*>(gcStateHandler::New(&pool, nullptr));
            handler->SetMessage(Message(i == kHandlersPerState - 1 && message >= 0 ? message : 30 + i));
            handlers.InsertAt(handlers.GetSize(), handler);
        }
    }

    cDynamicMemPool globalsPool;
    cDynamicMemPool pool;
    gcGameGlobals* globals;
    cFactory* factory;
    uint32_t guids = 0;
};

// 2,000 records in the override of a three-level hierarchy of a base
// machine. Every state has eight handlers; the message is taken by the last
// handler of the top state, after the handlers of the state, its base state
// and the middle state. Send delivers a script message; HandleUpdate runs
// the timer and the update message the top state swallows.
void DeliverToRecords(benchmark::State& state, bool update)
{
    MachineWorld world;
    gcStateMachine* base = world.NewMachine(nullptr);
    const gcStatePair top = MachineWorld::AddState(base, gcStatePair(), false);
    const gcStatePair middle = MachineWorld::AddState(base, top, false);
    const gcStatePair bottom = MachineWorld::AddState(base, middle, false);
    base->Reset(&world.pool, false);
    gcStateMachine* derived = world.NewMachine(base);
    const gcStatePair over = MachineWorld::AddState(derived, bottom, true);
    derived->Reset(&world.pool, false);
    const int message = update ? gcStateMessages::kStateUpdate : 29;
    world.AddHandlers(top, message);
    for (const gcStatePair& s : {middle, bottom, over})
        world.AddHandlers(s, -1);

    std::vector<gcStateInfo> records(kRecords);
    const gcEventParams params;
    const gcEventStackData data;
    for (gcStateInfo& record : records)
    {
        record.Reset(derived, over);
        record.Send(Message(40), nullptr, params, data);
    }
    const cEnumerationValue sent = Message(message);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (gcStateInfo& record : records)
        {
            if (update)
            {
                record.SetStateTimer(1000);
                sum += record.HandleUpdate(20, params, data);
            }
            else
            {
                sum += record.Send(sent, nullptr, params, data);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
}

void BM_gcStateInfo_Send(benchmark::State& state)
{
    DeliverToRecords(state, false);
}
BENCHMARK(BM_gcStateInfo_Send)->Unit(benchmark::kMicrosecond);

void BM_gcStateInfo_HandleUpdate(benchmark::State& state)
{
    DeliverToRecords(state, true);
}
BENCHMARK(BM_gcStateInfo_HandleUpdate)->Unit(benchmark::kMicrosecond);

// Reset of 300 machines in 60 chains of five, 50 states each: every derived
// machine overrides half of its base's states and adds children under them.
void BM_gcStateMachine_ResetChains(benchmark::State& state)
{
    MachineWorld world;
    std::vector<gcStateMachine*> machines;
    for (int chain = 0; chain < kChains; ++chain)
    {
        gcStateMachine* base = nullptr;
        for (int level = 0; level < kChainLength; ++level)
        {
            gcStateMachine* m = world.NewMachine(base);
            for (int i = 0; i < kStatesPerMachine; ++i)
            {
                const bool overriding = base && i % 2 == 0;
                const gcStatePair link = overriding ? base->GetState(i) : (i > 0 ? m->GetState(i - 1) : gcStatePair());
                MachineWorld::AddState(m, link, overriding);
            }
            m->Reset(&world.pool, false);
            machines.push_back(m);
            base = m;
        }
    }
    for (auto _ : state)
    {
        for (gcStateMachine* m : machines)
            m->Reset(&world.pool, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(machines.size()));
}
BENCHMARK(BM_gcStateMachine_ResetChains)->Unit(benchmark::kMillisecond);

} // namespace
