// Any bytes as one stored script value: an object file whose leading word
// (big-endian) is the id of a registered value type, followed by that
// value's class block. Whatever it holds, the read answers without reading or writing out
// of bounds; what it read is evaluated inside an event frame, copied into a
// second pool, walked and destroyed, and both pools must then hold exactly
// what they held before.
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cType.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzNodes.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcValue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("input.bin", data, size))
        return 0;
    cDynamicMemPool pool("fuzz values", 2 * 1024 * 1024, 0);
    cDynamicMemPool copies("fuzz value copies", 2 * 1024 * 1024, 0);
    const size_t poolBefore = FuzzHeldBytes(pool);
    const size_t copiesBefore = FuzzHeldBytes(copies);
    {
        cFile file;
        if (!file.Open("input.bin"))
            return 0;
        uint8_t id[4] = {};
        const cType* type = file.ReadBytes(id, 4) == 4 ? cType::GetTypeFromId(cLoadBE32(id)) : nullptr;
        if (!type || !type->IsDerivedFrom(gcValue::Type()))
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
        FuzzWalkReferences(value);
        if (copy)
            FuzzWalkReferences(copy);
        delete value;
        delete copy;
    }
    // Everything read or copied was freed with its node.
    if (FuzzHeldBytes(pool) != poolBefore || FuzzHeldBytes(copies) != copiesBefore ||
        gcEvent::gcStack::s_pCurStackItem != nullptr)
        std::abort();
    return 0;
}
