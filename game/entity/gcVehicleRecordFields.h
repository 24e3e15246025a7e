#pragma once
// Field forms of the vehicles' movement records: fixed-point triples of the
// network records and the raw vectors of save data (the big-endian image
// of three floats, so a save holds the same bytes on every host).
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cSaturate.h"
#include "math/mVec3.h"

#include <cmath>

namespace gcVehicleRecordFields
{
constexpr int kShapeBits = 4;
constexpr int kPositionInt = 14, kPositionFrac = 11;
constexpr int kAngleInt = 9, kAngleFrac = 2;
constexpr int kThrottleInt = 3, kThrottleFrac = 8;
constexpr int kSteeringInt = 2, kSteeringFrac = 8;
constexpr int kVelocityInt = 12, kVelocityFrac = 10;

inline bool IsFinite(const mVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline void WriteFixed(cOutStream& out, const mVec3& v, int intBits, int fracBits, bool compact)
{
    out.Write(v.x, intBits, fracBits, compact);
    out.Write(v.y, intBits, fracBits, compact);
    out.Write(v.z, intBits, fracBits, compact);
}

inline mVec3 ReadFixed(cInStream& in, int intBits, int fracBits, bool compact)
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    in.Read(v.x, intBits, fracBits, compact);
    in.Read(v.y, intBits, fracBits, compact);
    in.Read(v.z, intBits, fracBits, compact);
    return v;
}

inline void WriteRawVector(cOutStream& out, const mVec3& v)
{
    uint8_t bytes[12];
    cStoreBEFloat(bytes, v.x);
    cStoreBEFloat(bytes + 4, v.y);
    cStoreBEFloat(bytes + 8, v.z);
    out.WriteRaw(12, bytes);
}

inline mVec3 ReadRawVector(cInStream& in)
{
    uint8_t bytes[12] = {};
    in.ReadRaw(12, bytes);
    return mVec3(cLoadBEFloat(bytes), cLoadBEFloat(bytes + 4), cLoadBEFloat(bytes + 8));
}

// Whether the throttle as the network record encodes it (rounded to 1/256,
// half away from zero, or the float itself on a stream of full floats) is
// not zero: exactly the decoded value's test on the reading side.
inline bool EncodesNonZeroThrottle(const cOutStream& out, float throttle)
{
    if (out.fullFloats)
        return throttle != 0.0f;
    const float scaled = throttle * static_cast<float>(1 << kThrottleFrac);
    return (scaled >= 0.0f ? cFloatToInt(scaled + 0.5f) : cFloatToInt(scaled - 0.5f)) != 0;
}
} // namespace gcVehicleRecordFields
