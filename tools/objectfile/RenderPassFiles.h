#pragma once
// Writers of the stored forms of render passes, shared by the demo disc, the
// tests that read them and the seeds of the engine-object fuzz target.
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <initializer_list>

// A render-pass block: the object part, then from version 2 the flags, a
// count and a byte each.
inline ObjectFileWriter& WriteRenderPassBlock(ObjectFileWriter& w, uint32_t version, std::initializer_list<uint8_t> flags)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "opaque");
    if (version >= 2)
    {
        w.U32(static_cast<uint32_t>(flags.size()));
        for (uint8_t f : flags)
            w.U8(f);
    }
    return w.EndBlock();
}
