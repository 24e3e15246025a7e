/*
 * Turns plain descriptions of regions, static instances, region sets and set groups into their
 * stored blocks. RegionFile wraps RegionBlock, which writes BaseBlock and then its events;
 * BaseBlock in turn calls StoredGroups and NavBlockWrite. GroupObject leads through GroupBlock to
 * SetBlock. For the base, region, navigation and static instance blocks, the version also picks
 * which fields are written, so a field the version lacks is dropped silently.
 */
#include "tools/objectfile/RegionFiles.h"

#include "engine/world/eRoomSet.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "tools/objectfile/EventFiles.h"

namespace RegionFiles
{
namespace
{
void NoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void Event(ObjectFileWriter& w, uint32_t word)
{
    ScriptWriter::Event e;
    e.wordA = word;
    e.labels = false;
    ScriptWriter::EventBlock(w, e);
}
} // namespace

void StoredGroups(ObjectFileWriter& w, const std::vector<StoredGroup>& groups)
{
    w.S32(static_cast<int32_t>(groups.size()));
    for (const StoredGroup& group : groups)
    {
        w.Bool(true).U32(group.typeId);
        w.BeginBlock(1).BeginBlock(1);
        for (const StoredObject& object : group.objects)
        {
            // One flag drives both the handle's inline mark and the body that follows, so the two
            // can't disagree.
            const bool withData = static_cast<bool>(object.write);
            w.Bool(true).StoredHandle(0, object.typeId, object.guid.m_high, object.guid.m_low, 0, "", withData);
            if (withData)
                object.write(w);
        }
        // The object list has no count: a true byte precedes each object and this false byte ends
        // the list, so an empty group still writes it.
        w.Bool(false);
        w.EndBlock().EndBlock();
    }
}

void NavBlockWrite(ObjectFileWriter& w, const NavBlock& b)
{
    w.BeginBlock(b.version);
    // The 64-bit field keeps -1 apart from 4294967295, so even 0xFFFFFFFF can be stored as a
    // count. Larger values wrap: 0x100000002 is stored as 2.
    w.U32(static_cast<uint32_t>(b.storedCount == -1 ? static_cast<int64_t>(b.triangles.size()) : b.storedCount));
    // Records are gathered in a separate headerless writer so that the cut below counts record
    // bytes only. A version 1 record takes 36 + 3 + 12 = 51 bytes, with no padding between
    // records.
    ObjectFileWriter records = ObjectFileWriter::Raw();
    for (const NavTriangle& t : b.triangles)
    {
        for (const auto& corner : t.corners)
            records.Vec3(corner[0], corner[1], corner[2]);
        for (bool flag : t.constrained)
            records.Bool(flag);
        if (b.version >= 2)
            for (bool flag : t.constrainedStatic)
                records.Bool(flag);
        for (float value : t.reserved)
            records.F32(value);
        if (b.version < 2)
            continue;
        for (int edge = 0; edge < 3; ++edge)
        {
            const std::vector<NavObstacle>& list = t.obstacles[edge];
            // An overridden count changes this word only: a count of 5 over a list of two still
            // writes two entries.
            const int64_t count = t.storedCounts[edge] == -1 ? static_cast<int64_t>(list.size()) : t.storedCounts[edge];
            records.U32(static_cast<uint32_t>(count));
            for (const NavObstacle& o : list)
            {
                records.Bool(o.present);
                if (o.present)
                    records.U32(o.typeId).Guid(o.guid.m_high, o.guid.m_low);
            }
        }
    }
    const std::vector<uint8_t>& bytes = records.Bytes();
    // Cutting 10 bytes from one 51-byte record keeps 41; a cut as large as the records keeps none
    // instead of wrapping below zero. EndBlock then pads with zeros to a multiple of 4.
    const size_t kept = b.cutBytes < bytes.size() ? bytes.size() - b.cutBytes : 0;
    w.Bytes(bytes.data(), kept);
    w.EndBlock();
}

void BaseBlock(ObjectFileWriter& w, const Base& b)
{
    // The version decides the fields and their order. Version 5 writes the object part, groups,
    // room set, an empty handle and the cinematics; version 11 writes the object part, instance
    // data, groups, room set, a zero count and the navigation byte.
    const uint32_t v = b.version;
    w.BeginBlock(v);
    w.BeginBlock(1);
    w.ObjectPart("Region");
    w.EndBlock();
    if (v >= 8)
    {
        if (b.instanceData.IsValid())
            w.StoredHandle(0, b.instanceDataTypeId, b.instanceData.m_high, b.instanceData.m_low, 0, "", true);
        else
            NoHandle(w);
    }
    StoredGroups(w, b.groups);
    if (v == 3)
        w.U32(0); // skipped objects
    else if (b.roomSet.IsValid())
        w.StoredHandle(0, eRoomSet::Type()->GetTypeId(), b.roomSet.m_high, b.roomSet.m_low, 0, "", true);
    else
        NoHandle(w); // room set
    if (v >= 5 && v <= 9)
        NoHandle(w);
    if (v >= 6)
    {
        w.U32(0); // streamed-cinematic groups
    }
    else
    {
        w.U32(static_cast<uint32_t>(b.cinematics.size()));
        for (const cGUID& guid : b.cinematics)
        {
            w.TypeId(0x1BE);
            w.BeginBlock(1).Guid(guid.m_high, guid.m_low).U8(0).EndBlock();
        }
    }
    if (v == 7 || v == 8)
        w.U32(7).U32(8);
    if (v >= 11)
    {
        w.U8(b.navigation);
        if (b.navigation)
            NavBlockWrite(w, b.navBlock);
    }
    w.EndBlock();
}

void RegionBlock(ObjectFileWriter& w, const Region& r)
{
    w.BeginBlock(r.version);
    BaseBlock(w, r.base);
    Event(w, r.loadedWord);
    if (r.version >= 4)
        Event(w, r.unloadingWord);
    w.EndBlock();
}

std::vector<uint8_t> RegionFile(const cGUID& guid, const Region& r)
{
    // Capturing r by reference is fine because ObjectFile runs the body before it returns.
    return ObjectFile(guid.m_high, guid.m_low, gcRegion::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { RegionBlock(w, r); });
}

void StaticInstanceBlock(ObjectFileWriter& w, const StaticInstance& s)
{
    w.BeginBlock(s.version);
    w.ObjectPart(s.name);
    if (s.modelTemplate.IsValid())
        w.StoredHandle(0, s.templateTypeId, s.modelTemplate.m_high, s.modelTemplate.m_low, 0, "", true);
    else
        NoHandle(w);
    // Without a geometry writer the stored id is 0xFFFFFFFF, even if geometryTypeId was set.
    w.TypeId(s.geometry ? s.geometryTypeId : 0xFFFFFFFF);
    if (s.geometry)
        s.geometry(w);
    w.F32(s.scale);
    // Version 9 meets both conditions and ends with two words and a byte, version 10 with the byte
    // alone, version 11 with neither.
    if (s.version == 9)
        w.U32(0).U32(0);
    if (s.version <= 10)
        w.U8(0);
    w.EndBlock();
}

void SetBlock(ObjectFileWriter& w, const Set& s)
{
    w.BeginBlock(s.version);
    w.U32(s.id);
    // UINT32_MAX means the real size, so it can't itself be stored as a count. Another value
    // replaces the count but leaves the GUID list whole.
    w.U32(s.count == UINT32_MAX ? static_cast<uint32_t>(s.regions.size()) : s.count);
    for (const cGUID& guid : s.regions)
        w.Guid(guid.m_high, guid.m_low);
    w.EndBlock();
}

void GroupBlock(ObjectFileWriter& w, const Group& g)
{
    w.BeginBlock(g.version);
    w.BeginBlock(1).Name(g.name, 0).EndBlock();
    // The null entry is counted too: two sets plus a null store 3, and the third element is a bare
    // type id with no block.
    w.U32(static_cast<uint32_t>(g.sets.size() + (g.nullSet ? 1 : 0)));
    for (const Set& s : g.sets)
    {
        w.TypeId(gcRegionSet::Type()->GetTypeId());
        SetBlock(w, s);
    }
    if (g.nullSet)
        w.TypeId(0xFFFFFFFF);
    w.EndBlock();
}

void GroupObject(ObjectFileWriter& w, const Group& g)
{
    w.TypeId(gcRegionSetGroup::Type()->GetTypeId());
    GroupBlock(w, g);
}
} // namespace RegionFiles
