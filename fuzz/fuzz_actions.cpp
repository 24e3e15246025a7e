// Any bytes as stored script actions: the first byte picks what the rest
// holds, inside one enclosing block: 0 a nested action list, 1 one
// polymorphic action. Whatever it holds, the read answers without reading or
// writing out of bounds; what it read is copied into a second pool, walked
// and destroyed, and both pools must then hold exactly what they held
// before. The nodes are the described classes of the runtime and the test
// nodes of tests/support/TestNodeFrame.h.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzNodes.h"
#include "tests/support/TestNodeFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (!FuzzWriteDiscFile("input.bin", data + 1, size - 1))
        return 0;
    cDynamicMemPool pool("fuzz actions", 2 * 1024 * 1024, 0);
    cDynamicMemPool copies("fuzz action copies", 2 * 1024 * 1024, 0);
    const size_t poolBefore = FuzzHeldBytes(pool);
    const size_t copiesBefore = FuzzHeldBytes(copies);
    {
        cFile file;
        if (!file.Open("input.bin"))
            return 0;
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
        if (!holder)
            return 0;
        {
            cReadBlock block(file, 0, false);
            if (data[0] % 2 == 0)
                holder->list.Read(block);
            else
                holder->owned.ReadElement(block);
            block.Skip();
        }
        file.Close(false);
        cBase* copy = holder->Copy(&copies, nullptr);
        FuzzWalkReferences(holder);
        if (copy)
            FuzzWalkReferences(copy);
        delete holder;
        delete copy;
    }
    // Everything read or copied was freed with its node.
    if (FuzzHeldBytes(pool) != poolBefore || FuzzHeldBytes(copies) != copiesBefore)
        std::abort();
    return 0;
}
