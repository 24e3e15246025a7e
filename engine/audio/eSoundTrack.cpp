/*
 * Reads the fields that both kinds of track store alike, start delay and volume, and converts the
 * channel layouts of older files. ReadTrackBlock and ReadPositions decode into locals and hand the
 * values over on success alone, so a derived reader can gather its whole block before it touches
 * the track. Points from older files pass through PositionToHeading, and MakeRelative may then
 * turn their distances into fractions of the minimum distance.
 */
#include "engine/audio/eSoundTrack.h"

#include "core/cReadBlock.h"

#include <cmath>

C_REFLECTED_TYPE(eSoundTrack, "Sound Track", 0x304, nullptr, nullptr, nullptr, 0)

bool eSoundTrack::ReadTrackBlock(cFile& file, cTimeValue& startDelay, float& volume)
{
    cReadBlock block(file, kVersion, true);
    int32_t delay = 0;
    float level = 1.0f;
    bool ok = block.IsVersionKnown(kVersion) && block.Read(delay);
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(level);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    startDelay = cTimeValue(delay);
    volume = level;
    return true;
}

bool eSoundTrack::Read(cFile& file, cMemPool*)
{
    return ReadTrackBlock(file, m_startDelay, m_fVolume);
}

void eSoundTrack::PositionToHeading(float x, float y, float z, float* heading, float* distance)
{
    float h = std::atan2(-x, y) * 57.29578f;
    // With x = 0 and y below 0, -x is a negative zero and atan2 gives about -180; the fold makes
    // straight behind +180.
    if (h <= -180.0f)
        h += 360.0f;
    *heading = h;
    *distance = std::sqrt(x * x + y * y + z * z);
}

bool eSoundTrack::ReadPositions(cReadBlock& block, cArray<float>& headings, cArray<float>& distances)
{
    uint32_t count = 0;
    // A position is three 4-byte floats, hence 12; the count is checked before it sizes the lists.
    if (!block.Read(count) || count > cArrayStorage::kCountMask || !block.CanHold(count, 12))
        return false;
    const int n = static_cast<int>(count);
    cArray<float> h;
    cArray<float> d;
    h.SetSize(n, 0.0f);
    d.SetSize(n, 0.0f);
    if (h.GetSize() != n || d.GetSize() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        float p[3] = {};
        if (!block.Read(3, p))
            return false;
        PositionToHeading(p[0], p[1], p[2], &h[i], &d[i]);
    }
    headings = h;
    distances = d;
    return true;
}

int32_t eSoundTrack::MakeRelative(cArray<float>& distances, float minDistance, bool eligible)
{
    bool within = true;
    for (int i = 0; i < distances.GetSize(); ++i)
        within = within && distances[i] <= minDistance;
    if (distances.GetSize() != 0 && !(eligible && within))
        return 0;
    // A minimum distance that is not above 0 gives no fraction to divide
    // by: every distance within it (none is above 0) becomes 0.
    for (int i = 0; i < distances.GetSize(); ++i)
        distances[i] = minDistance > 0.0f ? distances[i] / minDistance : 0.0f;
    return 1;
}
