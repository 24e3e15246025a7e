// Any bytes as the block of a room, read into
// a room of a small level whose portals the file can name. Whatever was
// read, the room's hull and fluids answer points, and the room enters the
// world, floods geoms, re-files them through its portals, leaves, and
// copies without leaving its arrays or sharing what it owns.
#include "core/cFile.h"
#include "engine/world/eRoom.h"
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
    cDynamicMemPool pool("fuzz room", 2 * 1024 * 1024, 0);
    {
        eWorld world;
        cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
        pool.SetFactory(factory);
        {
            FuzzLevel level(*factory, world);
            auto* room = static_cast<eRoom*>(
                factory->CreateObject(eRoom::Type(), cGUID(kFuzzLevelGuid, 0x600D), false, 0, false));
            if (room)
            {
                room->Read(file, &pool);
                level.ExerciseRoom(*room);
            }
        }
        delete factory;
    }
    file.Close(false);
    return 0;
}
