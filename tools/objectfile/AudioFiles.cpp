#include "tools/objectfile/AudioFiles.h"

namespace AudioFiles
{
namespace
{
void GroupReference(ObjectFileWriter& w, const cGUID& guid)
{
    if (guid.IsValid())
        w.StoredHandle(0, kSoundGroupTypeId, guid.m_high, guid.m_low, 0, "", false);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void DSPPart(ObjectFileWriter& w, uint32_t version, const std::string& name)
{
    w.BeginBlock(version).ObjectPart(name).EndBlock();
}
} // namespace

void GroupBlock(ObjectFileWriter& w, const Group& g)
{
    w.BeginBlock(g.version).ObjectPart(g.name);
    if (g.version >= 3)
    {
        w.U32(g.count.value_or(static_cast<uint32_t>(g.parents.size())));
        for (const cGUID& parent : g.parents)
            GroupReference(w, parent);
    }
    else if (g.version == 2)
    {
        GroupReference(w, g.parents.empty() ? cGUID() : g.parents[0]);
    }
    w.F32(g.volume).F32(g.reverbLevel).S32(g.limit).U32(g.limitMode);
    w.EndBlock();
}

void ReverbBlock(ObjectFileWriter& w, const Reverb& r)
{
    w.BeginBlock(r.version);
    DSPPart(w, r.dspVersion, r.name);
    for (float p : r.params)
        w.F32(p);
    w.EndBlock();
}

void FilterBlock(ObjectFileWriter& w, const Filter& f)
{
    w.BeginBlock(f.version);
    DSPPart(w, f.dspVersion, f.name);
    w.F32(f.param1).U32(f.kind).F32(f.param3).F32(f.param4);
    w.EndBlock();
}
} // namespace AudioFiles
