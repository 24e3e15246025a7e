// Any bytes as the block of a room set, read
// into a set of a small level whose rooms and portals the file can name.
// Whatever was read, the set enters the world, locates points, answers a
// volume query and leaves without leaving its tree's arrays.
#include "core/cFile.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFile file;
    if (!FuzzOpenDiscFile(file, data, size))
        return 0;
    cDynamicMemPool pool("fuzz room set", 2 * 1024 * 1024, 0);
    {
        eWorld world;
        cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
        pool.SetFactory(factory);
        {
            FuzzLevel level(*factory, world);
            auto* set = static_cast<eRoomSet*>(
                factory->CreateObject(eRoomSet::Type(), cGUID(kFuzzLevelGuid, 0x600D), false, 0, false));
            if (set)
            {
                set->Read(file, &pool);
                level.ExerciseRoomSet(*set);
            }
        }
        delete factory;
    }
    file.Close(false);
    return 0;
}
