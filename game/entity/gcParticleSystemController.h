#pragma once
// The controller of a particle-system sub-geometry: the fade of every
// sub-geometry controller, the system's attractor target (as a beam's), the
// last birth rate a script set (-1: none) with whether it must still be
// handed over, a pending request to spawn one particle, and the entity
// whose velocity the particles inherit; the target is replicated in a
// target group of its own (birth rate, spawn requests and the velocity
// source are not).
#include "game/entity/gcGeomCurveController.h"

class eParticleSystem;

class gcParticleSystemController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcParticleSystemController, gcSubGeomController)
public:
    explicit gcParticleSystemController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, the target, the birth rate, the spawn request, the velocity
    // source and the target's replication record of another controller.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;

    // The geometry when it is a particle system, else null.
    eParticleSystem* GetParticleSystem() const;

    // The attractor follows a node of an entity (node -1 when the entity
    // does not resolve), or a point.
    void SetTarget(cHandleT<gcEntity> entity, const cName& node);
    void SetTarget(cHandleT<ePoint> point);
    // A rate that differs from the last one set is handed to the system at
    // the next update (a change still pending stays pending).
    void SetBirthRate(float rate);
    // One particle at the next update, however often it is asked for.
    void RequestSpawn() { m_bSpawnRequested = true; }
    // The entity whose velocity the particles inherit (chosen when the
    // system is hung).
    void SetVelocitySource(cHandleT<gcEntity> source) { m_velocitySource = source; }

    // With the system: the attractor to the target (left where it was when
    // the target does not resolve), a changed birth rate, a requested
    // particle and the source's velocity; then the base update.
    void Update(cTimeValue step) override;
    // The fade, then the target.
    void Replicate(gcReplicationVisitor* visitor) override;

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
