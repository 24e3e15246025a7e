// Any bits as the stream form of a state-machine record. A fixed machine
// (a base with two states, a derived one overriding one of them and adding
// a child) is loaded once; the record is reset on the derived machine and
// reads the stream, in rounds until it is used up. Whatever it reads, the
// current and pending states are none or states of the machine's table,
// and the record runs on.
#include "core/cFactory.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMachine.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{

gcStateMachine* Machine()
{
    static gcStateMachine* s_machine = [] {
        static cDynamicMemPool globalsPool("fuzz globals", 256 * 1024, 0);
        new (&globalsPool) gcGameGlobals();
        static cDynamicMemPool pool("fuzz stream machines", 256 * 1024, 0);
        cFactory* factory = new (&pool) cFactory(nullptr);
        pool.SetFactory(factory);
        factory->CreateGroups(false, true, false);
        gcStateMachine* machines[2] = {};
        for (uint32_t i = 0; i < 2; ++i)
        {
            machines[i] = static_cast<gcStateMachine*>(
                factory->CreateObject(gcStateMachine::Type(), cGUID(0, i + 1), false, 0, false));
            machines[i]->AddFlags(cObject::kFlagLoaded);
        }
        // Fixed serials (index | 0x10000), so that stored pairs name them.
        auto add = [](gcStateMachine* m) {
            gcStatePair pair;
            auto* state = static_cast<gcState*>(m->CreateSubObject(gcState::Type(), &pair));
            pair.SetSubHandle(static_cast<uint32_t>(pair.GetSubHandle().GetIndex()) | 0x10000u);
            state->SetSubHandle(pair.GetSubHandle());
            return std::make_pair(state, pair);
        };
        const auto top = add(machines[0]);
        const auto child = add(machines[0]);
        child.first->SetParentState(top.second);
        machines[0]->Reset(&pool, false);
        machines[1]->SetBaseHandle(machines[0]);
        const auto over = add(machines[1]);
        over.first->SetBaseState(child.second);
        const auto extra = add(machines[1]);
        extra.first->SetParentState(over.second);
        machines[1]->SetDefaultState(extra.second);
        machines[1]->Reset(&pool, false);
        return machines[1];
    }();
    return s_machine;
}

bool InTable(const gcStateMachine* machine, const gcStatePair& pair)
{
    if (pair == gcStatePair())
        return true;
    for (int i = 0; i < machine->GetVirtualTable().GetSize(); ++i)
        if (machine->GetVirtualTable()[i] == pair)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    gcStateMachine* machine = Machine();
    cInStream stream(data + 1, static_cast<int>(size - 1));
    stream.checkBytes = (data[0] & 1) != 0;
    for (int round = 0; round < 16 && !stream.HasOverrun(); ++round)
    {
        gcStateInfo record;
        record.Reset(machine, gcStatePair());
        record.Read(stream);
        if (!InTable(machine, record.GetCurrentState()) || !InTable(machine, record.GetPendingState()))
            std::abort();
        record.Send(gcGameGlobals::GetSystemMessage(gcStateMessages::kStateUpdate), nullptr, gcEventParams(),
                    gcEventStackData());
        record.HandleUpdate(20, gcEventParams(), gcEventStackData());
    }
    return 0;
}
