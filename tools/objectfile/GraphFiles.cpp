/*
 * Serialises a float curve as nested version blocks through the caller's writer, closing each
 * block it opens.
 */
#include "tools/objectfile/GraphFiles.h"

#include <cstring>

namespace GraphFiles
{
void DataGraphBlock(ObjectFileWriter& w, const DataGraph& g)
{
    w.BeginBlock(2);
    w.BeginBlock(2).ObjectPart(g.name).EndBlock();
    w.BeginBlock(1).BeginBlock(1);
    w.BeginBlock(2);
    w.U32(static_cast<uint32_t>(g.keys.size()));
    for (float key : g.keys)
        w.F32(key);
    // Four keys give three spans; the empty test keeps size() - 1 from wrapping to a huge unsigned
    // count.
    const size_t spans = g.keys.empty() ? 0 : g.keys.size() - 1;
    w.U32(static_cast<uint32_t>(spans));
    for (size_t i = 0; i < spans; ++i)
        w.U8(g.spanKind);
    w.U32(0); // no loop regions
    w.Bool(g.looping);
    w.EndBlock();
    w.U32(static_cast<uint32_t>(g.values.size()));
    for (float value : g.values)
        w.F32(value);
    w.EndBlock().EndBlock();
    w.EndBlock();
}
} // namespace GraphFiles
