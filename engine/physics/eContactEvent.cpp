/*
 * Copies a controller's simulated contact into a contact event, with the contact's kind deciding
 * which of its speeds becomes the event's magnitude.
 */
#include "engine/physics/eContactEvent.h"

#include "engine/controller/eSimulatedContact.h"

void eContactEvent::Set(int type, const eGeom* geom, const eSimulatedContact& contact)
{
    m_ownSurface = contact.m_ownSurface;
    m_otherSurface = contact.m_otherSurface;
    m_pGeom = geom;
    m_pOtherGeom = contact.m_pOtherGeom;
    m_position = contact.m_point;
    m_normal = contact.m_normal;
    m_kind = contact.m_kind;
    // Cleared before the switch, which only adds bits: an event that is filled again keeps no flag
    // from its earlier use.
    m_flags = 0;
    switch (contact.m_kind)
    {
    case kKindImpact:
    case kKindSoft:
        m_magnitude = contact.m_closingSpeed;
        break;
    case kKindSliding:
        m_magnitude = contact.m_slidingSpeed;
        break;
    case kKindRolling:
        m_magnitude = contact.m_rollingRate;
        break;
    case kKindController:
        m_magnitude = contact.m_closingSpeed;
        if (contact.m_flags & eSimulatedContact::kFlagKindFourA)
            m_flags |= kFlagKindFourA;
        if (contact.m_flags & eSimulatedContact::kFlagKindFourB)
            m_flags |= kFlagKindFourB;
        break;
    default:
        // A resting contact, like any kind without a case above, has no magnitude.
        m_magnitude = 0.0f;
        break;
    }
    m_impulse = contact.m_impulse;
    m_relativeImpulse = contact.m_relativeImpulse;
    m_cosine = contact.m_cosine;
    m_type = static_cast<eContactEventType>(type);
}
