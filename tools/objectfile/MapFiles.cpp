/*
 * Builds a map's stored bytes in two forms: an object file made of nested blocks, and a save-state
 * stream written through a cOutStream over a preallocated buffer. MapFile puts a file header
 * before the block from MapBlock, which hands the region, event and environment parts to their own
 * writers. Both forms are returned as byte vectors.
 */
#include "tools/objectfile/MapFiles.h"

#include "core/cOutStream.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionSet.h"
#include "tools/objectfile/EventFiles.h"

namespace MapFiles
{
void MapBlock(ObjectFileWriter& w, const Map& m)
{
    const uint32_t v = m.version;
    w.BeginBlock(v);
    RegionFiles::BaseBlock(w, m.base);
    w.U32(m.initialSet);
    if (v >= 17)
    {
        w.U32(static_cast<uint32_t>(m.groups.size()));
        for (const RegionFiles::Group& g : m.groups)
            RegionFiles::GroupObject(w, g);
    }
    else
    {
        const std::vector<RegionFiles::Set> none;
        // Only the first group's sets are stored here; later groups are left out. The named empty
        // vector gives the reference something to bind to when there are no groups.
        const std::vector<RegionFiles::Set>& sets = m.groups.empty() ? none : m.groups[0].sets;
        w.U32(static_cast<uint32_t>(sets.size()));
        for (const RegionFiles::Set& s : sets)
        {
            w.TypeId(gcRegionSet::Type()->GetTypeId());
            RegionFiles::SetBlock(w, s);
        }
    }
    for (uint32_t i = 0; i < 7; ++i)
    {
        ScriptWriter::Event e;
        if (m.event)
            e = m.event(static_cast<int>(i));
        // Set after the callback, so it replaces any word the event brought: with the default
        // base, event 6 stores 0xE006.
        e.wordA = m.eventWordBase + i;
        e.labels = false;
        ScriptWriter::EventBlock(w, e);
    }
    if (v == 21)
        w.BeginBlock(5).U32(0x21).EndBlock();
    if (v <= 19)
        w.BeginBlock(2).U32(0x19).EndBlock();
    w.Vec3(m.gravity[0], m.gravity[1], m.gravity[2]);
    if (v >= 18)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    if (v >= 19)
        AnimationFiles::ReferenceField(w, m.environment);
    w.EndBlock();
}

std::vector<uint8_t> MapFile(const cGUID& guid, uint32_t preset, const Map& m)
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.FileHeader(guid.m_high, guid.m_low, gcMap::Type()->GetTypeId(), "", 0, preset);
    MapBlock(w, m);
    w.EndBlock();
    return w.Finish();
}
std::vector<uint8_t> StateStream(int used, const std::vector<int>& storedOffsets, int rawBytes)
{
    // Room for the fixed fields, then four bytes per offset: 3 offsets and 10 raw bytes give 64 +
    // 12 + 10 = 86. The final resize cuts this to the bytes written.
    std::vector<uint8_t> bytes(64 + 4 * storedOffsets.size() + static_cast<size_t>(rawBytes > 0 ? rawBytes : 0));
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.Write(true);          // triggers
    out.Write(true);          // portals
    out.Write(0u, 8, false);  // none
    out.Write(true);          // timers
    out.Write(true);
    out.Write(used, 32, false);
    // Offsets go out unchanged and without a count, so the caller must already have added the one.
    for (int offset : storedOffsets)
        out.Write(offset, 32, false);
    const std::vector<uint8_t> raw(static_cast<size_t>(rawBytes > 0 ? rawBytes : 0), 0x5A);
    out.WriteRaw(rawBytes, raw.data());
    out.Write(false);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}
} // namespace MapFiles
