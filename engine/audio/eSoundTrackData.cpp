/*
 * Loads a sample track from its versions 2 to 10 and answers for its sample's name, length and
 * streaming. Read decodes into locals, converts old values to their present meaning, assigns them
 * together and ends in Reset, which fits the channel lists to the sample. The queries resolve the
 * sample handle anew on each call, so a sample that does not resolve gives 0 for length and
 * status.
 */
#include "engine/audio/eSoundTrackData.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/audio/eSoundData.h"

#include <algorithm>

C_REFLECTED_TYPE(eSoundTrackData, "Sound Track Data", 0x305, &eSoundTrackData::New, nullptr, nullptr, 0)

bool eSoundTrackData::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = version >= kOldestVersion && version <= kVersion;
    cTimeValue startDelay;
    float volume = 1.0f;
    ok = ok && ReadTrackBlock(file, startDelay, volume);

    // Fields that a version lacks keep these starting values: a version 3 block stores no
    // attenuation and so stays linear.
    cHandleT<eSoundData> sample;
    uint32_t flags = 0;
    uint32_t skipped = 0;
    int32_t delay = 0;
    eRoutingMode routing = kRoutePanned;
    float centre = 0.0f;
    float lowFrequency = 0.0f;
    float minDistance = 5.0f;
    float maxDistance = 50.0f;
    eSoundEnum::eAttenuationCurve attenuation = eSoundEnum::kLinear;
    cArray<float> headings;
    cArray<float> distances;
    int32_t relative = 1;
    ok = ok && sample.Read(block, pool) && block.Read(flags);
    // The extra word in version 2 has no use here but must be read, or the fields after it would
    // be taken from the wrong place.
    if (ok && version == 2)
        ok = block.Read(skipped);
    ok = ok && block.Read(delay);
    if (ok && version >= 6)
        ok = block.ReadEnum(routing);
    ok = ok && block.Read(centre) && block.Read(lowFrequency);
    if (ok && version <= 4)
        ok = block.Read(skipped);
    ok = ok && block.Read(minDistance) && block.Read(maxDistance);
    if (ok && version >= 4)
        ok = block.ReadEnum(attenuation);
    if (ok && version >= 7)
        ok = block.Read(headings) && block.Read(distances);
    else if (ok)
        ok = ReadPositions(block, headings, distances);
    if (ok && version >= 8)
        ok = block.Read(relative);
    if (!ok)
    {
        block.Skip();
        return false;
    }

    // Up to version 8 the centre level is measured from 1: 0.5 becomes -0.5, 1 becomes 0 and 2
    // becomes 0.25.
    if (version <= 8)
        centre = centre <= 1.0f ? centre - 1.0f : 0.25f * (centre - 1.0f);
    // Has to follow the conversion above: an old level of 1 is 0 by now and so does not mark the
    // centre as replaced.
    if (version <= 9 && centre != 0.0f)
        flags |= kFlagCentre;
    if (version <= 7)
        relative = MakeRelative(distances, minDistance, (flags & kFlagMinDistance) != 0);

    m_startDelay = cTimeValue(delay);
    m_fVolume = volume;
    m_sample = sample;
    m_flags = flags;
    m_eRoutingMode = routing;
    m_fCentre = centre;
    m_fLowFrequencyLevel = lowFrequency;
    m_fMinDistance = minDistance;
    m_fMaxDistance = maxDistance;
    m_eAttenuation = attenuation;
    m_channelHeadings = headings;
    m_channelDistances = distances;
    m_nRelative = relative;
    // Reset reads m_sample and m_flags, so it comes after the assignments.
    Reset(pool, false);
    return true;
}

void eSoundTrackData::Reset(cMemPool*, bool)
{
    const eSoundData* sample = m_sample.Get();
    const int channels = sample ? std::max(sample->m_nChannels, 0) : 0;
    if (!sample || !(m_flags & kFlagHeadings))
    {
        m_channelHeadings.RemoveAll();
    }
    else
    {
        const int before = m_channelHeadings.GetSize();
        m_channelHeadings.SetSize(channels, 0.0f);
        // The stereo pair is set just when the size changed, so two headings read from the file
        // survive. The last test keeps the writes inside the list should SetSize fall short.
        if (m_channelHeadings.GetSize() != before && channels == 2 && m_channelHeadings.GetSize() == 2)
        {
            m_channelHeadings[0] = 45.0f;
            m_channelHeadings[1] = -45.0f;
        }
    }
    if (!sample || !(m_flags & kFlagDistances))
        m_channelDistances.RemoveAll();
    else
        m_channelDistances.SetSize(channels, 0.0f);
}

void eSoundTrackData::GetName(char* out) const
{
    m_sample.GetName(out);
}

void eSoundTrackData::AssignCopy(const cBase* source)
{
    // The type test is what makes the cast below valid; copying from null, from itself or from
    // another kind of track does nothing.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundTrackData* other = static_cast<const eSoundTrackData*>(source);
    CopyTrack(*other);
    m_sample = other->m_sample;
    m_flags = other->m_flags;
    m_eRoutingMode = other->m_eRoutingMode;
    m_fCentre = other->m_fCentre;
    m_fLowFrequencyLevel = other->m_fLowFrequencyLevel;
    m_fMinDistance = other->m_fMinDistance;
    m_fMaxDistance = other->m_fMaxDistance;
    m_eAttenuation = other->m_eAttenuation;
    m_channelHeadings = other->m_channelHeadings;
    m_channelDistances = other->m_channelDistances;
    m_nRelative = other->m_nRelative;
}

void eSoundTrackData::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                      unsigned pass)
{
    eSoundTrack::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_sample.Get(), mark, this, callback, user, pass);
}

float eSoundTrackData::GetStreamedStatus() const
{
    const eSoundData* sample = m_sample.Get();
    return sample && sample->m_bStreamed ? 1.0f : 0.0f;
}

cTimeValue eSoundTrackData::GetLengthEstimate() const
{
    const eSoundData* sample = m_sample.Get();
    if (!sample)
        return cTimeValue(0);
    return cTimeValue::FromSeconds(sample->m_length.GetSeconds());
}
