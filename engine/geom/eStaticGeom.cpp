/*
 * Wraps the eGeom data in a block of its own; a wrong version is refused before eGeom reads
 * anything.
 */
#include "engine/geom/eStaticGeom.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eStaticGeom, "Static Geom", 0x1A, nullptr, nullptr, nullptr, 0)

bool eStaticGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
