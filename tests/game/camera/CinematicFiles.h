#pragma once
// Writers of the stored forms of streamed cinematics and of their
// configurations, into an ObjectFileWriter.
#include "core/cGUID.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace cinematic_files
{
// A streamed cinematic's block: the factory part (an object part named
// "Cinematic"), from version 2 the groups (what groups writes; a count of 0
// when none), then the cinematic's own block (one without events).
inline ObjectFileWriter& StreamedCinematicBlock(ObjectFileWriter& w, uint32_t version = 2,
                                                const std::function<void(ObjectFileWriter&)>& groups = {})
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.ObjectPart("Cinematic");
    w.EndBlock();
    if (version >= 2)
    {
        if (groups)
            groups(w);
        else
            w.S32(0);
    }
    CinematicWriter::CinematicBlock(w, {});
    return w.EndBlock();
}

// One configuration's block: the cinematic's GUID; from version 3 no
// initiator, the full-screen flag, a second GUID and the half-pool flag.
struct Config
{
    uint32_t version = 3;
    cGUID cinematic;
    bool fullscreen = false;
    cGUID second;
    bool halfPool = false;
};
inline ObjectFileWriter& ConfigBlock(ObjectFileWriter& w, const Config& c)
{
    w.BeginBlock(c.version).U32(c.cinematic.m_high).U32(c.cinematic.m_low);
    if (c.version >= 3)
    {
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
        w.Bool(c.fullscreen).U32(c.second.m_high).U32(c.second.m_low).Bool(c.halfPool);
    }
    return w.EndBlock();
}

// A named list of configurations (block version 1); each element is written
// by its own writer (a configuration's type id and block, or anything else).
inline ObjectFileWriter& ConfigGroupBlock(ObjectFileWriter& w, std::string_view name,
                                          const std::vector<std::function<void(ObjectFileWriter&)>>& elements,
                                          uint32_t version = 1)
{
    w.BeginBlock(version);
    w.BeginBlock(1).Name(name, 0).EndBlock();
    w.U32(static_cast<uint32_t>(elements.size()));
    for (const auto& element : elements)
        element(w);
    return w.EndBlock();
}
} // namespace cinematic_files
