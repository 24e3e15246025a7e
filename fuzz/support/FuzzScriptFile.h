#pragma once
// The frame of the fuzz targets that read script objects from any bytes:
// the input opened as an object file, a pool with the fuzz factory, the
// target's World of objects made in that pool, and the script budget reset.
// After the target's read no event frame may be left pushed.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Calls read(file, pool, world) for the input; always answers 0.
template <class World, class Read>
int FuzzReadScriptFile(const uint8_t* data, size_t size, const char* poolName, Read read)
{
    TestScriptBudget::s_remaining = 20000;
    cFile file;
    if (!FuzzOpenDiscFile(file, data, size))
        return 0;
    {
        cDynamicMemPool pool(poolName, 2 * 1024 * 1024, 0);
        if (auto* factory = static_cast<cFuzzFactory*>(cFuzzFactory::New(&pool, nullptr)))
        {
            pool.SetFactory(factory);
            {
                World world(&pool);
                read(file, &pool, world);
                if (gcEvent::gcStack::s_pCurStackItem != nullptr)
                    std::abort();
            }
            delete factory;
        }
    }
    file.Close(false);
    return 0;
}
