/*
 * Wraps the eGeomTemplate data in a versioned block, skipping what is left of it when the version
 * or base read fails.
 */
#include "engine/geom/eStaticGeomTemplate.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eStaticGeomTemplate, "Static Geom Template", 0x21, nullptr, nullptr, nullptr, 0)

bool eStaticGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eGeomTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
