// The biped controller's copy: the settings and movement state that a copy
// carries on top of the controller base.
#include "game/entity/gcBipedController.h"

void gcBipedController::AssignCopy(const cBase* source)
{
    gcCreatureController::AssignCopy(source);
    if (!source || source == this || !source->IsA(gcBipedController::Type()))
        return;
    const auto* other = static_cast<const gcBipedController*>(source);
    m_bipedFlags = other->m_bipedFlags;
    m_bipedHPR = other->m_bipedHPR;
    m_gravityHeading = other->m_gravityHeading;
    m_gravityPitch = other->m_gravityPitch;
    m_prevRootDelta = other->m_prevRootDelta;
    m_airborneTime = other->m_airborneTime;
    // Plain counters and checksums: a copy starts from the same replication
    // standing as its source.
    m_replicationGroup = other->m_replicationGroup;
}
