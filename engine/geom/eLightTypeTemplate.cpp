/*
 * Reads the part of a light kind template that all kinds share, as a block nested in the kind's
 * own.
 */
#include "engine/geom/eLightTypeTemplate.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eLightTypeTemplate, "Light Type Template", 0x5B, nullptr, nullptr, nullptr, 0)

bool eLightTypeTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < 1 || version > kVersion || !eDynamicGeomTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // A version 21 block leaves the word as it was, -1 on a new template.
    if (version >= kWordVersion && !block.Read(m_nKindWord))
    {
        block.Skip();
        return false;
    }
    // Older blocks end here; whatever they hold after the base is passed over.
    block.Skip();
    return true;
}

bool eLightTypeTemplate::ReadKindBase(cReadBlock& block, cFile& file, cMemPool* pool, unsigned newest)
{
    const unsigned version = block.GetVersion();
    // The qualified call matters: a virtual one would re-enter the kind's own Read.
    if (version < 1 || version > newest || !eLightTypeTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
