#pragma once
// One contact event of a physics step: what the entity layer reads after the
// step about a contact of one geom (started, continuing, ended, a touch, or
// a character's contact).
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeom;
class eSimulatedContact;

class eContactEvent
{
public:
    enum eContactEventType : int32_t
    {
        kTypeVoid = 0, // ignored by readers
        kTypeStarted = 1,
        kTypeContinuing = 2,
        kTypeEnded = 3,
        kTypeTouched = 4, // started and ended within one analysis
        kTypeCharacter = 5,
    };
    // Contact kinds.
    static constexpr int32_t kKindResting = 0;
    static constexpr int32_t kKindImpact = 1;
    static constexpr int32_t kKindSliding = 2;
    static constexpr int32_t kKindRolling = 3;
    static constexpr int32_t kKindController = 4;
    static constexpr int32_t kKindSoft = 5;
    // Flag bits.
    static constexpr uint16_t kFlagKindFourA = 0x1;
    static constexpr uint16_t kFlagKindFourB = 0x2;
    static constexpr uint16_t kFlagGeomRemoved = 0x4;
    static constexpr uint16_t kFlagOtherGeomRemoved = 0x8;
    static constexpr uint16_t kFlagCharacter = 0x10;

    // Fills the event from a controller's contact; the magnitude (and for
    // kind 4 two flags) by the contact's kind.
    void Set(int type, const eGeom* geom, const eSimulatedContact& contact);

    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    const eGeom* m_pGeom = nullptr;
    const eGeom* m_pOtherGeom = nullptr;
    mVec3 m_position = mVec3::Zero();
    mVec3 m_normal = mVec3::Zero(); // as seen from the geom's side
    float m_magnitude = 0.0f;
    float m_impulse = 0.0f;
    float m_relativeImpulse = 0.0f;
    float m_cosine = 0.0f;
    int32_t m_kind = 0;
    eContactEventType m_type = kTypeVoid;
    uint16_t m_flags = 0;
};
