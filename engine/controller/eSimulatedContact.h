#pragma once
// A controller's record of one contact of its body with another body or with
// static geometry, kept from step to step while the contact lasts. The
// physics world reads it when it reports contact events and marks which of
// the contact's start and end it has reported.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeom;

class eSimulatedContact
{
public:
    // Flag bits.
    static constexpr uint16_t kFlagStartReported = 0x20;
    static constexpr uint16_t kFlagEndReported = 0x40;
    // Copied into events of kind 4 as event flags 0x1 and 0x2.
    static constexpr uint16_t kFlagKindFourA = 0x80;
    static constexpr uint16_t kFlagKindFourB = 0x100;

    mVec3 m_point = mVec3::Zero();
    mVec3 m_normal = mVec3::Zero();
    // |cos| between the relative velocity and the normal.
    float m_cosine = 0.0f;
    // Relative velocity along the normal when the contact was reported.
    float m_closingSpeed = 0.0f;
    const eGeom* m_pOtherGeom = nullptr;
    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    // 0 resting, 1 impact, 2 sliding, 3 rolling, 4 set by the controller,
    // 5 soft.
    int32_t m_kind = 0;
    // Degrees per second.
    float m_rollingRate = 0.0f;
    float m_slidingSpeed = 0.0f;
    // Sum of the accumulated impulses of the contact's normal rows.
    float m_impulse = 0.0f;
    // impulse x inverse mass / (dt x gravity) of the own body.
    float m_relativeImpulse = 0.0f;
    uint16_t m_flags = 0;
};
