#pragma once
// The controller of a particle-system sub-geometry: the fade of every
// sub-geometry controller, the system's target (as a beam's), the last birth
// rate a script set (-1: none) with whether it changed, a pending request to
// spawn a particle, and the entity whose velocity the particles inherit;
// the target is replicated in a target group of its own.
#include "game/entity/gcGeomCurveController.h"

class gcParticleSystemController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcParticleSystemController, gcSubGeomController)
public:
    explicit gcParticleSystemController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, the target, the birth rate, the spawn request, the velocity
    // source and the target's replication record of another controller.
    void AssignCopy(const cBase* source) override;

    const gcSubGeomTarget& GetTarget() const { return m_target; }
    gcSubGeomTarget& GetTarget() { return m_target; }
    float GetBirthRate() const { return m_fBirthRate; }
    bool IsBirthRateChanged() const { return m_bBirthRateChanged; }
    bool IsSpawnRequested() const { return m_bSpawnRequested; }
    const cHandleT<gcEntity>& GetVelocitySource() const { return m_velocitySource; }

private:
    gcSubGeomTarget m_target;
    float m_fBirthRate = -1.0f;
    bool m_bBirthRateChanged = false;
    bool m_bSpawnRequested = false;
    cHandleT<gcEntity> m_velocitySource;
    gcReplicationGroup m_targetGroup;
};
