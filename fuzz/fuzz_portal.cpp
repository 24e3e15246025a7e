// Any bytes as the block of a portal, read
// into a portal of a small level; whatever was read, its clips of
// polygons, views, spheres and frustums and its connections to rooms stay
// in bounds.
#include "core/cFile.h"
#include "engine/world/ePortal.h"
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
    cDynamicMemPool pool("fuzz portal", 2 * 1024 * 1024, 0);
    {
        eWorld world;
        cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
        pool.SetFactory(factory);
        {
            FuzzLevel level(*factory, world);
            auto* portal = static_cast<ePortal*>(
                factory->CreateObject(ePortal::Type(), cGUID(kFuzzLevelGuid, 0x600D), false, 0, false));
            if (portal)
            {
                portal->Read(file, &pool);
                level.ExercisePortal(*portal);
            }
        }
        delete factory;
    }
    file.Close(false);
    return 0;
}
