#pragma once
// A character controller's record of one contact of the character.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeom;

class eSimBipedContact
{
public:
    // Becomes flag 0x10 of the character's contact event.
    static constexpr uint16_t kFlagReported = 0x20;

    // True when every bit of the mask is set.
    bool CheckFlags(uint16_t mask) const { return (m_flags & mask) == mask; }

    mVec3 m_point = mVec3::Zero();
    mVec3 m_normal = mVec3::Zero();
    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    const eGeom* m_pOtherGeom = nullptr;
    uint16_t m_flags = 0;
};
