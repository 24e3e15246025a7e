// Any bytes as one stored script value: the first byte picks the value
// type (by its place in the table below), the rest is that value's class
// block. Whatever it holds, the read answers without reading or writing out
// of bounds; what it read is evaluated inside an event frame, copied into a
// second pool, walked and destroyed, and both pools must then hold exactly
// what they held before.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cType.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcValue.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace
{
// The value types the first byte picks from.
constexpr uint32_t kValueIds[] = {
    0x6E,       // Unary Op
    0x6F,       // Binary Op
    0x70,       // Trinary Op
    0x72,       // Number
    0xD0,       // Case Range
    0x1E0,      // Console Info
    0x9C7C1E96, // Number Array
};

void Walk(cBase* node)
{
    int visits = 0;
    node->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &visits,
                          0);
}

size_t Held(cDynamicMemPool& pool)
{
    return pool.GetAllocator()->GetAllocatedSize();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const cType* type = cType::GetTypeFromId(kValueIds[data[0] % std::size(kValueIds)]);
    if (!type || !FuzzWriteDiscFile("input.bin", data + 1, size - 1))
        return 0;
    cDynamicMemPool pool("fuzz values", 2 * 1024 * 1024, 0);
    cDynamicMemPool copies("fuzz value copies", 2 * 1024 * 1024, 0);
    const size_t poolBefore = Held(pool);
    const size_t copiesBefore = Held(copies);
    {
        cFile file;
        if (!file.Open("input.bin"))
            return 0;
        auto* value = static_cast<gcValue*>(type->New(&pool, nullptr));
        if (!value)
            return 0;
        value->Read(file, &pool);
        file.Close(false);
        {
            gcEvent event;
            gcEventParams params;
            gcEventStackData stackData;
            gcEvent::gcStack frame(&event, params, stackData);
            volatile float result = value->Evaluate();
            (void)result;
        }
        cBase* copy = value->Copy(&copies, nullptr);
        Walk(value);
        if (copy)
            Walk(copy);
        delete value;
        delete copy;
    }
    // Everything read or copied was freed with its node.
    if (Held(pool) != poolBefore || Held(copies) != copiesBefore || gcEvent::gcStack::s_pCurStackItem != nullptr)
        std::abort();
    return 0;
}
