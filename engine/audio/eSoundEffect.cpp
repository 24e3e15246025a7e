/*
 * Loads, prepares, copies and measures a sound effect. Read takes the effect's own fields into
 * locals and staged arrays and stores them only once the whole block has been read. Reset then
 * works out what depends on the tracks and bound graphs; Read does not call it, so it has to
 * follow a read. The length and streaming queries walk the tracks and hand the nesting depth on to
 * nested effects.
 */
#include "engine/audio/eSoundEffect.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundTrackEffect.h"

#include <algorithm>

C_REFLECTED_TYPE(eSoundEffect, "Sound Effect", 0x308, &eSoundEffect::New, "SoundEffects", "sfx", 5)

namespace
{
// An owned array that a read fills. An array that holds nothing yet is read
// in place (and emptied again when the read fails); one that holds objects
// is read into a scratch array in the same pool, which replaces it only when
// the whole read succeeds.
template <class T>
class StagedArray
{
public:
    // The way of reading is settled here, from the size before the read, because an in-place read
    // changes that size.
    StagedArray(cBaseArrayT<T>& member, cBase* owner) : m_member(member), m_inPlace(member.GetSize() == 0)
    {
        if (!m_inPlace)
            m_scratch = new (cMemPool::GetPoolFromPtr(&member)) cBaseArrayT<T>(owner);
    }
    // Leaving scope without Commit is the rollback: a list read in place is emptied, while one
    // read aside never touched the member. The scratch array goes in both cases, and deleting a
    // null one does nothing.
    ~StagedArray()
    {
        if (!m_done && m_inPlace)
            m_member.RemoveAll();
        delete m_scratch;
    }
    // A copy would delete the same scratch array a second time.
    StagedArray(const StagedArray&) = delete;
    StagedArray& operator=(const StagedArray&) = delete;

    bool Read(cReadBlock& block)
    {
        if (m_inPlace)
            return m_member.Read(block);
        // A missing scratch array counts as a failed read.
        return m_scratch && m_scratch->Read(block);
    }
    void Commit()
    {
        // A list that the stored version lacks was never read, so its scratch array is still empty
        // and replaces the old contents with nothing.
        if (m_scratch)
            m_member = *m_scratch;
        // Keeps the destructor from emptying a list that was read in place.
        m_done = true;
    }

private:
    cBaseArrayT<T>& m_member;
    const bool m_inPlace;
    cBaseArrayT<T>* m_scratch = nullptr;
    bool m_done = false;
};

// Flags of versions up to 11: bypass reverb was 0x8; bits now unused are
// dropped.
uint32_t ConvertOldFlags(uint32_t flags)
{
    // An old 0x4 is cleared first, so it is not taken for the present bypass bit. Old flags 0x9
    // (loop and bypass) become 0xD here, and the mask below drops the 0x8, which leaves 0x5.
    flags = (flags & ~eSoundEffect::kFlagBypassReverb) | ((flags & 0x8) ? eSoundEffect::kFlagBypassReverb : 0u);
    return flags & (eSoundEffect::kFlagLoop | eSoundEffect::kFlag2D | eSoundEffect::kFlagBypassReverb |
                    eSoundEffect::kFlagRandomInput);
}

// A per-parameter list: a u32 count of at most the parameters an emitter
// holds, then that many values of 4 bytes each.
bool ReadParameterCount(cReadBlock& block, int& count)
{
    uint32_t n = 0;
    // The count is compared while still unsigned, so 0xFFFFFFFF is refused here instead of turning
    // into -1 in the cast below.
    if (!block.Read(n) || n > static_cast<uint32_t>(eSoundEffect::kMaxParameters) || !block.CanHold(n, 4))
        return false;
    count = static_cast<int>(n);
    return true;
}

bool ReadDefaults(cReadBlock& block, cArray<float>& defaults)
{
    int n = 0;
    if (!ReadParameterCount(block, n))
        return false;
    defaults.SetSize(n, 0.0f);
    // If the array did not reach n entries, the read is refused before any value could be written
    // past its end.
    return defaults.GetSize() == n && block.Read(n, defaults.GetData());
}

// Version 6 stores seconds, later versions ticks.
bool ReadGlideTimes(cReadBlock& block, bool seconds, cArray<cTimeValue>& times)
{
    int n = 0;
    if (!ReadParameterCount(block, n))
        return false;
    times.SetSize(n, cTimeValue(0));
    if (times.GetSize() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        // Both forms take 4 bytes a value, so the size check made with the count holds for either.
        if (seconds)
        {
            float s = 0.0f;
            if (!block.Read(s))
                return false;
            times[i] = cTimeValue::FromSeconds(s);
        }
        else
        {
            int32_t ticks = 0;
            if (!block.Read(ticks))
                return false;
            times[i] = cTimeValue(ticks);
        }
    }
    return true;
}
} // namespace

eSoundEffect::~eSoundEffect() = default;

bool eSoundEffect::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    // From here on ok carries the first failure forward and stops every later read. The fields
    // follow each other without markers, so reading on after a miss would take the wrong bytes.
    bool ok = block.IsVersionKnown(kVersion) && cObject::Read(file, pool);

    StagedArray<eSoundTrack> tracks(m_tracks, this);
    StagedArray<eSoundGraphConfig> graphConfigs(m_graphConfigs, this);
    // These initial values stand in for fields that the version does not store. A version 3 block,
    // for example, ends up with distances 5 and 50, whatever the effect held before.
    uint32_t flags = 0;
    ePlayMode playMode = kRandom;
    eConfigBase::eAudioDopplerPref doppler = static_cast<eConfigBase::eAudioDopplerPref>(1);
    cArray<float> defaults;
    cArray<cTimeValue> glideTimes;
    float minDistance = 5.0f;
    float maxDistance = 50.0f;
    float centre = 0.0f;
    eSoundEnum::eAttenuationCurve attenuation = eSoundEnum::kLinear;
    cHandleT<eSoundGroup> group;
    cArray<float> headings;
    cArray<float> distances;
    int32_t relative = 1;

    ok = ok && block.Read(flags) && tracks.Read(block) && block.ReadEnum(playMode);
    // Fields are read in stored order, not in order of age: the doppler setting, the latest
    // addition, comes before the parameter defaults.
    if (ok && version >= 14)
        ok = block.ReadEnum(doppler);
    ok = ok && ReadDefaults(block, defaults);
    if (ok && version >= 6)
        ok = ReadGlideTimes(block, version == 6, glideTimes);
    if (ok && version >= 3)
        ok = graphConfigs.Read(block);
    if (ok && version >= 4)
        ok = block.Read(minDistance) && block.Read(maxDistance);
    if (ok && version >= 13)
        ok = block.Read(centre);
    if (ok && version >= 8)
        ok = block.ReadEnum(attenuation);
    if (ok && version >= 11)
    {
        ok = group.Read(block, pool);
    }
    else if (ok && version >= 5)
    {
        // Versions 5 to 10 store one word where the group handle now stands. It has to be read all
        // the same, or the fields after it would start 4 bytes early.
        uint32_t dropped = 0;
        ok = block.Read(dropped);
    }
    // Versions 7 and 8 keep the positions in an older form that eSoundTrack reads; below version 7
    // both lists stay empty.
    if (ok && version >= 9)
        ok = block.Read(headings) && block.Read(distances);
    else if (ok && version >= 7)
        ok = eSoundTrack::ReadPositions(block, headings, distances);
    if (ok && version >= 10)
        ok = block.Read(relative);
    if (!ok)
    {
        block.Skip();
        return false;
    }

    if (version <= 11)
        flags = ConvertOldFlags(flags);
    // Versions up to 9 store no relative setting, so it is worked out from the distances and the
    // minimum distance, which below version 4 is the default 5.
    if (version <= 9)
        relative = eSoundTrack::MakeRelative(distances, minDistance, true);

    // No read follows, so nothing can fail between these assignments. Without the two commits the
    // staged arrays would empty lists read in place when they leave scope.
    tracks.Commit();
    graphConfigs.Commit();
    m_flags = flags;
    m_ePlayMode = playMode;
    m_eDopplerLevel = doppler;
    m_parameterDefaults = defaults;
    m_parameterGlideTimes = glideTimes;
    m_fMinDistance = minDistance;
    m_fMaxDistance = maxDistance;
    m_fCentre = centre;
    m_eAttenuation = attenuation;
    m_group = group;
    m_channelHeadings = headings;
    m_channelDistances = distances;
    m_nRelative = relative;
    return true;
}

void eSoundEffect::Reset(cMemPool* pool, bool)
{
    for (int i = 0; i < m_tracks.GetSize(); ++i)
        if (eSoundTrack* track = m_tracks[i])
            track->Reset(pool, true);
    for (int i = 0; i < m_graphConfigs.GetSize(); ++i)
    {
        const eSoundGraphConfig* config = m_graphConfigs[i];
        eSoundGraph* graph = config ? config->m_graph.Get() : nullptr;
        // An empty binding, or one whose graph does not resolve, is passed over and cannot set the
        // random input flag.
        if (!graph)
            continue;
        graph->Reset(pool, true);
        if (graph->m_eInput == eSoundGraph::kInputRandom)
            m_flags |= kFlagRandomInput;
    }
    m_nLastRandomPick = 0;
    // This comes before the cap below, so that the distances of a 2-D effect are capped too: 3.0
    // becomes 1.0, while 0.4 stays.
    if (m_flags & kFlag2D)
        m_nRelative = 1;
    if (m_nRelative == 1)
        for (int i = 0; i < m_channelDistances.GetSize(); ++i)
            m_channelDistances[i] = std::min(m_channelDistances[i], 1.0f);
}

void eSoundEffect::AssignCopy(const cBase* source)
{
    // A null source, the effect itself or an object of another type changes nothing; the type test
    // is what makes the cast below valid.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundEffect* other = static_cast<const eSoundEffect*>(source);
    cObject::operator=(*other);
    m_flags = other->m_flags;
    m_group = other->m_group;
    m_tracks = other->m_tracks;
    m_ePlayMode = other->m_ePlayMode;
    m_eDopplerLevel = other->m_eDopplerLevel;
    m_parameterDefaults = other->m_parameterDefaults;
    m_parameterGlideTimes = other->m_parameterGlideTimes;
    m_graphConfigs = other->m_graphConfigs;
    m_fMinDistance = other->m_fMinDistance;
    m_fMaxDistance = other->m_fMaxDistance;
    m_fCentre = other->m_fCentre;
    m_eAttenuation = other->m_eAttenuation;
    m_nLastRandomPick = other->m_nLastRandomPick;
    m_channelHeadings = other->m_channelHeadings;
    m_channelDistances = other->m_channelDistances;
    m_nRelative = other->m_nRelative;
}

void eSoundEffect::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_tracks.GetSize(); ++i)
        cObject::VisitReference(m_tracks[i], mark, this, callback, user, pass);
    // Only the bindings are named here; eSoundGraphConfig::VisitReferences names the graph behind
    // each.
    for (int i = 0; i < m_graphConfigs.GetSize(); ++i)
        cObject::VisitReference(m_graphConfigs[i], mark, this, callback, user, pass);
    cObject::VisitReference(m_group.Get(), mark, this, callback, user, pass);
}

// Tracks of 2 and 3 seconds give 5 in sequential mode and 3 in the other modes. No depth limit is
// tested here: ending a chain of effects that nest in a circle rests with eSoundTrackEffect.
cTimeValue eSoundEffect::EstimateLength(int depth) const
{
    cTimeValue total(0);
    for (int i = 0; i < m_tracks.GetSize(); ++i)
    {
        const eSoundTrack* track = m_tracks[i];
        if (!track)
            continue;
        const eSoundTrackEffect* nested =
            track->IsA(eSoundTrackEffect::Type()) ? static_cast<const eSoundTrackEffect*>(track) : nullptr;
        // GetLengthEstimate is called without a depth, so a nested effect goes through
        // EstimateLength instead, which keeps the nesting count.
        const cTimeValue length = nested ? nested->EstimateLength(depth) : track->GetLengthEstimate();
        if (m_ePlayMode == kSequential)
            total += length;
        else if (length > total)
            total = length;
    }
    return total;
}

float eSoundEffect::StreamedStatus(int depth) const
{
    float sum = 0.0f;
    int present = 0;
    for (int i = 0; i < m_tracks.GetSize(); ++i)
    {
        const eSoundTrack* track = m_tracks[i];
        // Empty slots count neither in the sum nor in the divisor: statuses 1.0 and 0.5 beside an
        // empty slot give 0.75.
        if (!track)
            continue;
        const eSoundTrackEffect* nested =
            track->IsA(eSoundTrackEffect::Type()) ? static_cast<const eSoundTrackEffect*>(track) : nullptr;
        sum += nested ? nested->StreamedStatus(depth) : track->GetStreamedStatus();
        ++present;
    }
    // The test also avoids dividing by zero when every slot is empty.
    return present ? sum / static_cast<float>(present) : 0.0f;
}
