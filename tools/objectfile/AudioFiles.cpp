/*
 * Serialises descriptions of audio objects field by field, with the version in each description
 * deciding which fields go out. Blocks nest: an effect's block holds the blocks of its tracks and
 * graph bindings, and a track's block opens with a smaller one that has a version of its own. The
 * order of the writer calls is the stored layout, so moving a line changes the format. Fields that
 * a version has no place for are dropped without notice, and the type id of the outermost object
 * is left to the caller.
 */
#include "tools/objectfile/AudioFiles.h"

#include "tools/adpcm/AudioFiles.h"

namespace AudioFiles
{
namespace
{
void GroupReference(ObjectFileWriter& w, const cGUID& guid)
{
    Reference(w, kSoundGroupTypeId, guid);
}

template <class T>
uint32_t CountOf(const std::optional<uint32_t>& count, const std::vector<T>& values)
{
    // An override changes only the stored number: a count of 5 over two values writes 5 and then
    // just those two.
    return count.value_or(static_cast<uint32_t>(values.size()));
}

void Floats(ObjectFileWriter& w, const std::optional<uint32_t>& count, const std::vector<float>& values)
{
    w.U32(CountOf(count, values));
    for (float v : values)
        w.F32(v);
}

void Positions(ObjectFileWriter& w, const std::optional<uint32_t>& count,
               const std::vector<std::array<float, 3>>& positions)
{
    w.U32(CountOf(count, positions));
    for (const std::array<float, 3>& p : positions)
        w.Vec3(p[0], p[1], p[2]);
}

void TrackBlock(ObjectFileWriter& w, uint32_t version, int32_t startDelay, float volume)
{
    w.BeginBlock(version).S32(startDelay);
    // Version 1 ends after the delay, so a volume set by the caller is not stored there.
    if (version >= 2)
        w.F32(volume);
    w.EndBlock();
}

void DSPPart(ObjectFileWriter& w, uint32_t version, const std::string& name)
{
    w.BeginBlock(version).ObjectPart(name).EndBlock();
}
} // namespace

void Reference(ObjectFileWriter& w, uint32_t typeId, const cGUID& guid, bool load)
{
    // An invalid GUID also discards typeId and load: the empty form is the same whatever kind of
    // object was asked for.
    if (guid.IsValid())
        w.StoredHandle(0, typeId, guid.m_high, guid.m_low, 0, "", load);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void GroupBlock(ObjectFileWriter& w, const Group& g)
{
    w.BeginBlock(g.version).ObjectPart(g.name);
    // The count override matters only from version 3; version 2 has no count and writes exactly
    // one reference, so parents after the first are left out.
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

void SoundDataBlock(ObjectFileWriter& w, const SoundData& d)
{
    const uint32_t v = d.version;
    w.BeginBlock(d.mapVersion);
    w.BeginBlock(v).ObjectPart(d.name, d.objectFlags);
    w.S32(d.length).U32(d.wordA).U32(d.wordB);
    if (v >= 6)
        w.S32(d.channels);
    w.F32(d.volume).U8(d.loop);
    if (v >= 5)
        w.U8(d.flagC);
    w.U8(d.streamed);
    // Zero filler by version: 1 and 2 write 4 bytes, 3 writes 4 + 1 = 5, 4 and 5 write 4 + 4 + 1 =
    // 9, 6 writes 2, and 7 none.
    if (v == 6)
        w.Zeros(2);
    if (v <= 5)
        w.Zeros(4);
    if (v == 4 || v == 5)
        w.Zeros(4);
    if (v >= 3 && v <= 5)
        w.Zeros(1);
    if (d.platformBlock)
    {
        w.Align4();
        // The builder is given the position at which the block will start, so the size has to be
        // read after the alignment above, whose padding can move that position.
        const std::vector<uint8_t> block =
            BuildSoundDataBlock(static_cast<uint32_t>(w.Size()), d.samples, d.platformStreamed);
        w.Bytes(block.data(), block.size());
    }
    w.EndBlock();
    if (d.after)
        d.after(w);
    w.EndBlock();
}

void GraphBlock(ObjectFileWriter& w, const Graph& g)
{
    w.BeginBlock(g.version).ObjectPart(g.name);
    w.U32(g.flags).S32(g.input).S32(g.output);
    // Version 4 stores both the parameter base and the curve; version 3 has only the base and
    // version 5 only the curve.
    if (g.version <= 4)
        w.S32(g.parameterBase);
    if (g.version <= 2)
        w.U32(0);
    if (g.version >= 4)
        Reference(w, kDataGraphObjectTypeId, g.curve);
    w.EndBlock();
}

void GraphBindingBlock(ObjectFileWriter& w, const GraphBinding& b)
{
    w.BeginBlock(b.version).U32(b.trackMask);
    Reference(w, kSoundGraphTypeId, b.graph);
    w.EndBlock();
}

void DataTrackBlock(ObjectFileWriter& w, const DataTrack& t)
{
    const uint32_t v = t.version;
    w.BeginBlock(v);
    TrackBlock(w, t.trackVersion, t.trackDelay, t.volume);
    Reference(w, kSoundDataMapTypeId, t.sample, t.loadSample);
    w.U32(t.flags);
    if (v == 2)
        w.U32(0);
    w.S32(t.startDelay);
    if (v >= 6)
        w.S32(t.routing);
    w.F32(t.centre).F32(t.lowFrequency);
    if (v <= 4)
        w.U32(0);
    w.F32(t.minDistance).F32(t.maxDistance);
    if (v >= 4)
        w.S32(t.attenuation);
    // The two layouts exclude each other: lists set for the other one are ignored, along with
    // their count overrides.
    if (v >= 7)
    {
        Floats(w, t.headingCount, t.headings);
        Floats(w, t.distanceCount, t.distances);
    }
    else
    {
        Positions(w, t.positionCount, t.positions);
    }
    if (v >= 8)
        w.S32(t.relative);
    w.EndBlock();
}

void EffectTrackBlock(ObjectFileWriter& w, const EffectTrack& t)
{
    w.BeginBlock(t.version);
    TrackBlock(w, t.trackVersion, t.startDelay, t.volume);
    Reference(w, kSoundEffectTypeId, t.effect);
    w.EndBlock();
}

void EffectBlock(ObjectFileWriter& w, const Effect& e)
{
    const uint32_t v = e.version;
    w.BeginBlock(v).ObjectPart(e.name);
    w.U32(e.flags);
    w.U32(CountOf(e.trackCount, e.tracks));
    for (const Track& t : e.tracks)
    {
        if (const DataTrack* data = std::get_if<DataTrack>(&t.track))
        {
            // Overriding the type id leaves the body alone, which still follows the kind held in
            // the variant.
            w.TypeId(t.typeId.value_or(kTrackDataTypeId));
            DataTrackBlock(w, *data);
        }
        else
        {
            w.TypeId(t.typeId.value_or(kTrackEffectTypeId));
            EffectTrackBlock(w, std::get<EffectTrack>(t.track));
        }
    }
    w.S32(e.playMode);
    // Fields of later versions sit among the older ones instead of at the end: this one, written
    // from version 14, comes before the defaults that every version has.
    if (v >= 14)
        w.S32(e.doppler);
    Floats(w, e.defaultCount, e.defaults);
    if (v >= 6)
    {
        w.U32(CountOf(e.glideCount, e.glideTimes));
        for (float g : e.glideTimes)
        {
            if (v == 6)
                w.F32(g);
            else
                w.S32(static_cast<int32_t>(g));
        }
    }
    if (v >= 3)
    {
        w.U32(CountOf(e.bindingCount, e.bindings));
        for (const GraphBinding& b : e.bindings)
        {
            w.TypeId(kSoundGraphConfigTypeId);
            GraphBindingBlock(w, b);
        }
    }
    if (v >= 4)
        w.F32(e.minDistance).F32(e.maxDistance);
    if (v >= 13)
        w.F32(e.centre);
    if (v >= 8)
        w.S32(e.attenuation);
    // Versions 5 to 10 fill this place with one zero word, so a group set for them is not stored.
    if (v >= 11)
        Reference(w, kSoundGroupTypeId, e.group);
    else if (v >= 5)
        w.U32(0);
    if (v >= 9)
    {
        Floats(w, e.headingCount, e.headings);
        Floats(w, e.distanceCount, e.distances);
    }
    else if (v >= 7)
    {
        Positions(w, e.positionCount, e.positions);
    }
    if (v >= 10)
        w.S32(e.relative);
    w.EndBlock();
}
} // namespace AudioFiles
