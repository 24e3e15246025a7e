#pragma once
// The state of something that follows a path: which path, where along row 0
// the follower is, where it stops (or wraps), and the point along row 0 it
// should steer toward. It moves nothing itself: each frame its owner reports
// the follower's position and speed, and turns the steer distance into a
// place with ePath::GetPathT and ePath::GetPosAtT.
//
// The direction of travel is forward when the end distance is not below
// the current one. Distances lie in [0, L], L the length of row 0.
//
// Bit-stream form (network updates and saved games): the path's key; then,
// only when the path resolves and L > 0, the steer, end and current
// distances divided by L, each as a compact fixed-point float of 2 integer
// and 18 fraction bits. The reader makes the same test on its own side.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/world/ePath.h"

class cInStream;
class cOutStream;

class ePathController
{
public:
    // Fixed-point form of the stream fractions.
    static constexpr int kIntBits = 2;
    static constexpr int kFracBits = 18;

    // Starts following path from startFraction toward endFraction of its
    // length, or, with snap, from the point of row 0 closest to position.
    // A path that does not resolve or has no points keeps the distances.
    void Reset(cHandleT<ePath> path, const mVec3& position, float startFraction, float endFraction, bool snap,
               bool use3D);
    // Moves the current distance to the point of row 0 closest to position.
    void Snap(const mVec3& position, bool use3D);
    // Finds the follower near its last place (no further than it could have
    // moved in dt, never past the end) and sets the steer distance
    // lookAheadTime ahead. True when the end is reached (within tolerance;
    // with loop the follower then continues from the other end) or there is
    // no path to follow.
    bool Update(cTimeValue dt, float speed, const mVec3& position, float lookAheadTime, bool use3D, bool loop,
                float tolerance);

    void Write(cOutStream& stream) const;
    // A path that does not resolve leaves the distances; the distances read
    // are clamped to [0, L].
    void Read(cInStream& stream);
    // The same record for a reader that knows, from what came before it in
    // the stream, whether the writer's path had a length, and so whether the
    // fractions follow the key: they are read when they do, and dropped
    // when the path does not resolve here.
    void Read(cInStream& stream, bool fractionsFollow);

    cHandleT<ePath> m_path;
    float m_steerDistance = 0.0f;
    float m_endDistance = 0.0f;
    float m_currentDistance = 0.0f;

private:
    // The path when it resolves and row 0 has points.
    ePath* GetFollowedPath() const;
    // Steering after a reset or a snap, d2 the squared distance to the path.
    void SteerAfterPlacing(float length, float d2);
};
