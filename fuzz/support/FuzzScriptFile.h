#pragma once
// The frame of the fuzz targets that read script objects from any bytes:
// the input opened as an object file, a pool of the input's own with the
// fuzz factory, the target's World of objects made in that pool, and the
// script budget reset. After the target's read no event frame may be left
// pushed.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Calls use(pool, world) in a pool of its own with the fuzz factory and
// the script budget reset; the pool goes when it returns.
template <class World, class Use>
void FuzzInScriptPool(const char* poolName, Use use)
{
    TestScriptBudget::s_remaining = 20000;
    cDynamicMemPool pool(poolName, 2 * 1024 * 1024, 0);
    if (auto* factory = static_cast<cFuzzFactory*>(cFuzzFactory::New(&pool, nullptr)))
    {
        pool.SetFactory(factory);
        {
            World world(&pool);
            use(&pool, world);
            if (gcEvent::gcStack::s_pCurStackItem != nullptr)
                std::abort();
        }
        delete factory;
    }
}

// Calls read(file, pool, world) for the input; always answers 0.
template <class World, class Read>
int FuzzReadScriptFile(const uint8_t* data, size_t size, const char* poolName, Read read)
{
    cFile file;
    if (!FuzzOpenDiscFile(file, data, size))
        return 0;
    FuzzInScriptPool<World>(poolName, [&](cMemPool* pool, World& world) { read(file, pool, world); });
    file.Close(false);
    return 0;
}
