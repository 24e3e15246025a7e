#pragma once
// Direction and angle helpers of the primary controllers. Angles are
// degrees: heading 0 looks along +Y, a positive heading turns toward -X, and
// a positive pitch raises the direction toward +Z.
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntity.h"
#include "math/mVec3.h"

#include <algorithm>
#include <cmath>

namespace gcControllerAngles
{
constexpr float kDegreesPerRadian = 57.29577951308232f;
constexpr float kRadiansPerDegree = 0.017453292519943295f;

// The heading of d, in (-180, 180].
inline float HeadingOf(const mVec3& d)
{
    float heading = std::atan2(-d.x, d.y) * kDegreesPerRadian;
    if (heading <= -180.0f)
        heading += 360.0f;
    return heading;
}

inline float PitchOf(const mVec3& d)
{
    return std::asin(std::clamp(d.z, -1.0f, 1.0f)) * kDegreesPerRadian;
}

// An angle difference brought back by one turn when it is beyond half a
// turn, so a difference across the +-180 seam counts as small.
inline float WrapDifference(float degrees)
{
    if (std::fabs(degrees) > 180.0f)
        return degrees >= 0.0f ? degrees - 360.0f : degrees + 360.0f;
    return degrees;
}

// The unit vector of a heading and a pitch (degrees).
inline mVec3 DirectionOf(float heading, float pitch)
{
    const float h = heading * kRadiansPerDegree;
    const float p = pitch * kRadiansPerDegree;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

// The model's world frame, brought up to date when it is marked out of date.
inline void RefreshLocalToWorld(const gcEntity* entity)
{
    eDynamicModel* model = entity->GetModel();
    if (model && (model->GetGeomFlags() & eGeom::kFlagTransformDirty))
        model->UpdateLocalToWorld();
}
} // namespace gcControllerAngles
