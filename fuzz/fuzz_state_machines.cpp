// Any bytes as two state-machine files: a big-endian 16-bit length n, then n
// bytes of the base machine's file (GUID B0:1), then the derived machine's
// file (GUID B0:2), which may name the first as its base and its states.
// Both are loaded through the factory (any version is tried), then a record
// runs the derived machine: the created message, script and system
// messages, changes to each of its first states, updates with the timer,
// and its stream form written and read back. Whatever the files hold,
// everything answers without reading or writing out of bounds and every
// delivery returns.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMachine.h"
#include "tests/support/TestScript.h"

#include <cstdint>
#include <cstdlib>

namespace
{

void Globals()
{
    static gcGameGlobals* s_globals = [] {
        static cDynamicMemPool pool("fuzz globals", 256 * 1024, 0);
        return new (&pool) gcGameGlobals();
    }();
    (void)s_globals;
}

cEnumerationValue Message(int n)
{
    return gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n));
}

void Run(gcStateMachine* machine)
{
    gcStateInfo record;
    record.Reset(machine, gcStatePair());
    const gcEventParams params;
    const gcEventStackData data;
    for (int message : {20, 2, 3, 21})
        record.Send(Message(message), nullptr, params, data);
    const int states = machine->GetStates().GetSize();
    for (int i = 0; i < states && i < 8; ++i)
    {
        record.ChangeState(machine->GetState(i), params, data, i);
        record.Send(Message(22), nullptr, params, data);
        record.HandleUpdate(20, params, data);
    }
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    record.Write(out);
    gcStateInfo restored;
    restored.Reset(machine, gcStatePair());
    cInStream in(bytes, sizeof bytes);
    restored.Read(in);
    if (gcStateInfo::s_pCurProcessingStateInfo || record.GetDepth() != 0)
        std::abort();
    char name[128];
    for (int i = 0; i < states && i < 8; ++i)
    {
        machine->GetState(i).GetName(name, true, true);
        machine->GetParentState(machine->GetState(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t baseSize = (static_cast<size_t>(data[0]) << 8) | data[1];
    if (baseSize > size - 2)
        return 0;
    if (!FuzzWriteDiscFile("StateMachines/000000B000000001.sm", data + 2, baseSize) ||
        !FuzzWriteDiscFile("StateMachines/000000B000000002.sm", data + 2 + baseSize, size - 2 - baseSize))
        return 0;
    Globals();
    TestScriptBudget::s_remaining = 20000;
    cTestRecordAction::ClearLog();
    cDynamicMemPool pool("fuzz machines", 4 * 1024 * 1024, 0);
    cFactory* factory = new (&pool) cFactory(nullptr);
    if (!factory)
        return 0;
    pool.SetFactory(factory);
    factory->CreateGroups(false, true, false);
    cObject* loaded = factory->LoadObject(gcStateMachine::Type(), cGUID(0xB0, 2), 0, nullptr, false);
    if (loaded && loaded->IsA(gcStateMachine::Type()))
    {
        auto* machine = static_cast<gcStateMachine*>(loaded);
        Run(machine);
        machine->Reset(&pool, false);
        delete machine->Copy(&pool, nullptr);
    }
    factory->DeleteGroups();
    delete factory;
    return 0;
}
