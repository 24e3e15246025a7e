#include "engine/geom/eDynamicGeomTemplate.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eDynamicGeomTemplate, "Dynamic Geom Template", 0x22, nullptr, nullptr, nullptr, 0)

bool eDynamicGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    // The stored-object part is the only thing the blocks change; it comes
    // back as it was when they fail.
    const cName name = m_name;
    const unsigned flags = GetFlags();
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    bool read = version >= kOldestVersion && version <= kNewestVersion && eGeomTemplate::Read(file, pool);
    if (read && version == kOldestVersion)
    {
        unsigned unused = 0;
        read = block.GetRemaining() >= sizeof unused && block.Read(unused);
    }
    if (!read)
    {
        block.Skip();
        m_name = name;
        SetFlags(flags);
    }
    return read;
}
