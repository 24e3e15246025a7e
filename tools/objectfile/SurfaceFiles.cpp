/*
 * Writes surface properties, the bounce and friction values for pairs of surfaces, the table
 * holding both, and sets of references. TableBlock puts a type id before each property and pair,
 * then lets PropertyBlock or PairBlock write the body. RefRecord writes the references, and the
 * version in a property or pair selects its optional fields.
 */
#include "tools/objectfile/SurfaceFiles.h"

namespace SurfaceFiles
{
void RefRecord(ObjectFileWriter& w, const Ref& ref, uint32_t typeId)
{
    // ref.load counts only with a valid GUID; the sub-handle is written either way.
    if (ref.guid.IsValid())
        w.StoredHandle(0, typeId, ref.guid.m_high, ref.guid.m_low, 0, "", ref.load);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    w.U32(ref.sub);
}

void PropertyBlock(ObjectFileWriter& w, const Property& p)
{
    w.BeginBlock(p.version);
    w.BeginBlock(1).Name(p.name, 0).EndBlock();
    w.U32(p.id);
    if (p.version >= 2)
        w.S32(p.spare).U32(p.flags);
    if (p.version >= 3)
        RefRecord(w, p.enumeration, 0xAB);
    if (p.version >= 4)
        w.F32(p.speed).F32(p.heading).F32(p.pitch);
    w.EndBlock();
}

void PairBlock(ObjectFileWriter& w, const Pair& p)
{
    w.BeginBlock(p.version);
    RefRecord(w, p.first, 0xAB);
    RefRecord(w, p.second, 0xAB);
    w.S32(p.firstIndex).S32(p.secondIndex);
    w.F32(p.bounce).F32(p.friction).F32(p.rollingFriction).F32(p.frictionFloor);
    if (p.version >= 2)
        w.Bytes(p.spare.data(), p.spare.size());
    w.EndBlock();
}

void TableBlock(ObjectFileWriter& w, const Table& t, const std::string& name)
{
    w.BeginBlock(t.version);
    w.ObjectPart(name);
    w.U32(static_cast<uint32_t>(t.entries.size()));
    for (const std::optional<Property>& entry : t.entries)
    {
        // An empty slot keeps its place with a none type id, so later properties hold their index:
        // with slot 1 empty, the third entry is still at 2.
        if (!entry)
        {
            w.TypeId(0xFFFFFFFF);
            continue;
        }
        w.TypeId(0x2B7);
        PropertyBlock(w, *entry);
    }
    // No count precedes the default pair, so the type id alone tells whether a block follows.
    if (t.defaultPair)
    {
        w.TypeId(0x46275ED8);
        PairBlock(w, *t.defaultPair);
    }
    else
    {
        w.TypeId(0xFFFFFFFF);
    }
    w.U32(static_cast<uint32_t>(t.pairs.size()));
    for (const Pair& pair : t.pairs)
    {
        w.TypeId(0x46275ED8);
        PairBlock(w, pair);
    }
    w.EndBlock();
}

void SetBlock(ObjectFileWriter& w, const std::vector<Ref>& refs, uint32_t version)
{
    w.BeginBlock(version);
    w.ObjectPart("");
    w.U32(static_cast<uint32_t>(refs.size()));
    for (const Ref& ref : refs)
        RefRecord(w, ref, 0x2B8);
    w.EndBlock();
}

} // namespace SurfaceFiles
