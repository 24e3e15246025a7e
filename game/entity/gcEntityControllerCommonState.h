#pragma once
// The movement state that all primary controllers of one entity share, so
// that it survives a change of the selected controller. The entity has one
// exactly while its template lists a controller template; it lives in the
// entity's pool. So far what the entity's lifetime, attachment and aiming
// use; the rest of the movement state comes with the controllers.
#include "core/cPoolObject.h"
#include "math/mVec3.h"

#include <cstdint>

class gcEvent;

class gcEntityControllerCommonState : public cPoolObject
{
public:
    // Movement flags (m_flags): a lerp runs while any of these is set.
    static constexpr uint32_t kLerpMask = 0x3C0;

    bool IsLerping() const { return (m_flags & kLerpMask) != 0; }
    // Ends a running lerp.
    void ResetLerpTo() { m_flags &= ~kLerpMask; }

    // World velocity in units per second.
    mVec3 m_velocity{0.0f, 0.0f, 0.0f};
    // Desired heading, pitch and roll in degrees, world space.
    mVec3 m_desiredWorldHPR{0.0f, 0.0f, 0.0f};
    uint32_t m_flags = 0;
    // The actions run when the followed path ends (not owned).
    const gcEvent* m_pathEndEvent = nullptr;
};
