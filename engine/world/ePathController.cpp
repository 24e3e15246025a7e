/*
 * Tracks where a follower is on row 0 of a path and which distance it should steer toward. Reset
 * or Snap places it by searching the whole row; Update then searches from the last current
 * distance toward the end, so each call builds on the one before. Write and Read carry the three
 * distances as fractions of the row's length, and Read scales them by the length of the path found
 * on its own side.
 */
#include "engine/world/ePathController.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"

#include <cmath>

namespace
{
// Within this distance of the path a follower steers along it; farther off
// it heads back to it first.
constexpr float kOnPathDistance = 0.4f;
constexpr float kPlacedLookAhead = 0.1f;
constexpr float kStoppedSpeed = 0.00001f;

// Clamped to [0, length]; NaN gives 0.
float ClampDistance(float d, float length)
{
    return d > 0.0f ? (d < length ? d : length) : 0.0f;
}
} // namespace

ePath* ePathController::GetFollowedPath() const
{
    ePath* path = m_path.Get();
    return path && path->GetNumPoints() > 0 ? path : nullptr;
}

void ePathController::SteerAfterPlacing(float length, float d2)
{
    // Squared values are compared, so no root is needed. A follower this far off steers for the
    // closest point itself rather than for one ahead of it.
    if (d2 >= kOnPathDistance * kOnPathDistance)
    {
        m_steerDistance = m_currentDistance;
        return;
    }
    // An end equal to the current distance counts as forward; the clamp below keeps the step on
    // the row.
    const float step = m_endDistance >= m_currentDistance ? kPlacedLookAhead : -kPlacedLookAhead;
    m_steerDistance = mClamp(m_currentDistance + step, 0.0f, length);
}

void ePathController::Reset(cHandleT<ePath> path, const mVec3& position, float startFraction, float endFraction,
                            bool snap, bool use3D)
{
    m_path = path;
    const ePath* followed = GetFollowedPath();
    if (!followed)
        return;
    const float length = followed->GetLength(0);
    m_currentDistance = startFraction * length;
    m_endDistance = endFraction * length;
    // Without snap this stays 0, so the follower counts as being on the path and gets a look-ahead
    // point at once.
    float d2 = 0.0f;
    if (snap)
        m_currentDistance = followed->FindClosestPoint(position, 0, 0.0f, length, use3D, length, &d2);
    SteerAfterPlacing(length, d2);
}

void ePathController::Snap(const mVec3& position, bool use3D)
{
    const ePath* followed = GetFollowedPath();
    if (!followed)
        return;
    const float length = followed->GetLength(0);
    float d2 = 0.0f;
    m_currentDistance = followed->FindClosestPoint(position, 0, 0.0f, length, use3D, length, &d2);
    SteerAfterPlacing(length, d2);
}

bool ePathController::Update(cTimeValue dt, float speed, const mVec3& position, float lookAheadTime, bool use3D,
                             bool loop, float tolerance)
{
    const ePath* followed = GetFollowedPath();
    if (!followed)
        return true;
    // A follower that stands still leaves all three distances as they are and answers false, even
    // at the end.
    if (mAbs(speed) <= kStoppedSpeed)
        return false;
    const float length = followed->GetLength(0);
    const float window = speed * dt.GetSeconds();
    float d2 = 0.0f;
    m_currentDistance = followed->FindClosestPoint(position, 0, m_currentDistance, m_endDistance, use3D, window, &d2);
    const bool done = mAbs(m_currentDistance - m_endDistance) <= tolerance;
    // An end at 0 means backward travel, which restarts from the row's full length; any other end
    // restarts from 0. The call still answers true.
    if (loop && done)
        m_currentDistance = m_endDistance == 0.0f ? length : 0.0f;

    const float ahead = speed * lookAheadTime;
    // Four look-ahead distances off the path or more, the follower heads for the closest point: at
    // speed 5 and 0.1 seconds ahead is 0.5, so the limit is 2.
    if (d2 >= (4.0f * ahead) * (4.0f * ahead))
    {
        m_steerDistance = m_currentDistance;
        return done;
    }
    const float steer = m_currentDistance + (m_endDistance >= m_currentDistance ? ahead : -ahead);
    if (loop && length > 0.0f)
    {
        // A row of length 0 has nothing to wrap around: it is clamped below.
        m_steerDistance = std::fmod(steer, length);
        // fmod keeps the sign of its first argument, so backward travel past 0 needs the length
        // added: on a row of 10, -0.5 becomes 9.5, while 10.5 has already become 0.5.
        if (m_steerDistance < 0.0f)
            m_steerDistance += length;
    }
    else
    {
        m_steerDistance = mClamp(steer, 0.0f, length);
    }
    return done;
}

void ePathController::Write(cOutStream& stream) const
{
    m_path.Write(stream);
    const ePath* path = m_path.Get();
    const float length = path ? path->GetLength(0) : 0.0f;
    // The negated test also stops on a NaN length. Just the key is written then, and the reader
    // must reach the same answer or it loses its place in the stream.
    if (!(length > 0.0f))
        return;
    stream.Write(m_steerDistance / length, kIntBits, kFracBits, true);
    stream.Write(m_endDistance / length, kIntBits, kFracBits, true);
    stream.Write(m_currentDistance / length, kIntBits, kFracBits, true);
}

void ePathController::Read(cInStream& stream)
{
    // The fractions follow when the path the key names has a length here.
    cInStream peek = stream;
    // The key is read from the copy because the overload called below reads it again from the
    // stream itself.
    cHandleT<ePath> named;
    named.Read(peek);
    const ePath* path = named.Get();
    Read(stream, path && path->GetLength(0) > 0.0f);
}

void ePathController::Read(cInStream& stream, bool fractionsFollow)
{
    m_path.Read(stream);
    float fractions[3] = {m_steerDistance, m_endDistance, m_currentDistance};
    // The fractions are consumed before the path is tested, so the stream stays in step even when
    // the path does not resolve here. Their order must match Write: steer, end, current.
    if (fractionsFollow)
        for (float& fraction : fractions)
            stream.Read(fraction, kIntBits, kFracBits, true);
    const ePath* path = m_path.Get();
    if (!path)
        return;
    const float length = path->GetLength(0);
    m_steerDistance = ClampDistance(fractions[0] * length, length);
    m_endDistance = ClampDistance(fractions[1] * length, length);
    m_currentDistance = ClampDistance(fractions[2] * length, length);
}
