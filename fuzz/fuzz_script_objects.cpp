// Any bytes as the object file of a script object: the first byte picks the
// reader (event, message handler, constant, external variable, function,
// state machine's function), the rest is the file. Whatever it holds, the reader answers without
// reading or writing out of bounds, and what it read runs, copies, names
// itself and is visited safely. The nodes are the test nodes of
// tests/support/TestScript.h; a budget bounds the loops and calls of any
// input.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/script/gcConstant.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcFunction.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcStateFunction.h"
#include "tests/support/TestScript.h"

#include <cstdint>
#include <cstdlib>

namespace
{

// Walks the references the object reports. The callback counts calls through the user pointer and
// touches neither object it is handed, so the walk itself is what gets exercised.
void Visit(cBase* object)
{
    int visits = 0;
    object->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &visits, 0);
}

// Applies the event once with fixed arguments, so a given input repeats exactly, then requires the
// static event stack to be back at depth 0 with no current item. An evaluation that leaves an
// entry behind aborts here rather than disturbing the next run.
float Run(const gcEvent& event)
{
    gcEvent outer;
    const gcEventParams params(&outer);
    gcEventStackData data(1.0f, 0.0f, -1.0f, 2.0f);
    const float result = event.Apply(params, data);
    if (gcEvent::gcStack::s_pCurStackItem != nullptr || gcEvent::gcStack::GetDepth() != 0)
        std::abort();
    return result;
}

// Types derived from cObject come from the factory under a fixed GUID, the others from their own
// New in the pool. The choice is made at compile time, so a type needs to support only its own
// branch.
template <class T>
T* Make(cFactory* factory, cMemPool* pool)
{
    if constexpr (std::is_base_of_v<cObject, T>)
        return static_cast<T*>(factory->CreateObject(T::Type(), cGUID(0xF0, 1), false, 0, false));
    else
        return static_cast<T*>(T::New(pool, nullptr));
}

// The results of Read are ignored on purpose of coverage: an object whose file was refused or cut
// short must still run, copy and be deleted.
void ReadAndRun(int reader, cFile& file, cFactory* factory, cMemPool* pool)
{
    char name[cObject::kFullNameCapacity];
    switch (reader)
    {
    case 0:
    {
        gcEvent* event = Make<gcEvent>(factory, pool);
        event->Read(file, pool);
        Run(*event);
        // The copy is taken first and run after the original is deleted, so it must not depend on
        // anything the original owned.
        gcEvent* copy = static_cast<gcEvent*>(event->Copy(pool, nullptr));
        delete event;
        if (copy)
            Run(*copy);
        Visit(copy);
        delete copy;
        break;
    }
    case 1:
    {
        gcMessageHandler* handler = Make<gcMessageHandler>(factory, pool);
        handler->Read(file, pool);
        handler->GetName(name);
        const gcEventParams params;
        const gcEventStackData data(3.0f);
        handler->Process(params, data);
        // The kind that came from the file has been processed above; forcing these two reaches
        // both paths whatever the input stored.
        for (int kind : {gcMessageHandler::kRunEvent, gcMessageHandler::kCallFunction})
        {
            handler->SetKind(kind);
            handler->Process(params, data);
        }
        Visit(handler);
        // Deleting a null pointer does nothing, so a copy that could not be made needs no test.
        delete handler->Copy(pool, nullptr);
        delete handler;
        break;
    }
    case 2:
    case 3:
    {
        // Both arms are cast because the conditional operator needs one common type.
        cObject* number = reader == 2 ? static_cast<cObject*>(Make<gcConstant>(factory, pool))
                                      : static_cast<cObject*>(Make<gcExternalVariable>(factory, pool));
        if (!number)
            break;
        number->Read(file, pool);
        delete number->Copy(pool, nullptr);
        delete number;
        break;
    }
    case 4:
    {
        gcFunction* function = Make<gcFunction>(factory, pool);
        if (!function)
            break;
        function->Read(file, pool);
        Run(function->GetBody());
        Visit(function);
        cObject::BuildFullName(function, name);
        delete function->Copy(pool, nullptr);
        delete function;
        break;
    }
    default:
    {
        gcStateFunction* function = Make<gcStateFunction>(factory, pool);
        if (!function)
            break;
        function->Read(file, pool);
        Run(function->GetEvent());
        Visit(function);
        // Copies by assignment into a second object, then deletes the source before the copy runs.
        gcStateFunction* copy = Make<gcStateFunction>(factory, pool);
        if (copy)
        {
            copy->AssignCopy(function);
            delete function;
            Run(copy->GetEvent());
            delete copy;
        }
        else
            delete function;
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The selector byte is required, but a single byte is enough: the reader then gets an empty
    // file.
    if (size < 1)
        return 0;
    if (!FuzzWriteDiscFile("input.bin", data + 1, size - 1))
        return 0;
    // The budget is static and outlives a call, so it is refilled for each input.
    TestScriptBudget::s_remaining = 20000;
    cTestRecordAction::ClearLog();
    cDynamicMemPool pool("fuzz scripts", 2 * 1024 * 1024, 0);
    cFactory* factory = new (&pool) cFactory(nullptr);
    if (!factory)
        return 0;
    pool.SetFactory(factory);
    factory->CreateGroups(false, true, true);
    {
        cFile file;
        if (file.Open("input.bin"))
        {
            // For example, a first byte of 8 gives 8 % 6 = 2, the constant reader.
            ReadAndRun(data[0] % 6, file, factory, &pool);
            file.Close(false);
        }
    }
    // Groups go before their factory, and the factory before the local pool it was allocated from.
    factory->DeleteGroups();
    delete factory;
    return 0;
}
