#pragma once
// The primary controller of entities that fly: it moves its entity along
// its velocity without a physics body, sweeps a ray or a sphere along each
// step's path, tells the entity's scripts about every hit, bounces off
// surfaces or passes on, adds gravity and the pull of an attractor, and
// turns the entity to face its flight. A step makes at most four sweeps,
// so that a projectile can bounce several times within one step.
#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntityController.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>

class eRayHit;

class gcProjectileController : public gcEntityController
{
    C_REFLECTED_CLASS(gcProjectileController, gcEntityController)
public:
    explicit gcProjectileController(cBase* owner = nullptr) : gcEntityController(owner) {}

    // The last hit, the two flags and the travelled distance of another
    // projectile controller, with the base's fields. The replication group
    // stays this controller's own.
    void AssignCopy(const cBase* source) override;
    // The stored form: a block of version 1 that holds the controller's own
    // block. Another version or an unreadable name skips the block and
    // fails with the controller unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    // One step of flight: velocity (with gravity), up to four sweeps with a
    // hit message each, bounces, the attractor's pull and the facing. A
    // step of 0 ticks or less, or no speed without gravity, moves nothing.
    void Move(cTimeValue step) override;
    // Full replications only: the last-hit entity and the travelled
    // distance, in the controller's group.
    void Replicate(gcReplicationVisitor* visitor) override;

    bool IsBouncing() const { return m_bBouncing; }
    void SetBouncing(bool on) { m_bBouncing = on; }
    bool IsHitBackface() const { return m_bHitBackface; }
    void SetHitBackface(bool on) { m_bHitBackface = on; }
    // The entity last hit and passed through; null when none or gone.
    gcEntity* GetLastHit() const;
    void SetLastHit(const gcEntity* entity);
    float GetTravelled() const { return m_fTravelled; }
    void SetTravelled(float travelled) { m_fTravelled = travelled; }

    // At most this many sweeps in one step.
    static constexpr int kMaxSweeps = 4;
    // Speeds, distances and remaining paths within this of 0 count as none.
    static constexpr float kNearZero = 0.001f;
    // How far a passing ray starts beyond what it hit.
    static constexpr float kPassBeyond = 0.001f;
    // How far a bounced sweep starts off the surface, along its new path.
    static constexpr float kBounceStart = 0.00001f;
    // A ray's bounce point stands this far off the surface, along its
    // normal.
    static constexpr float kBounceLift = 0.001f;
    // The attractor's pull along its node's up axis, relative to the others.
    static constexpr float kAttractorVerticalShare = 1.5f;

private:
    // Tells the entity about one hit (message, parameters, stack data);
    // d is the sweep's direction . the normal, radius the sphere's (0 for
    // a ray). Returns the object hit.
    cBase* SendHit(gcEntity* entity, const eRayHit& hit, float d, float radius);

    gcReplicationGroup m_group;
    cHandleT<gcEntity> m_lastHit;
    bool m_bBouncing = false;
    bool m_bHitBackface = false;
    float m_fTravelled = 0.0f;
};

class gcProjectileControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcProjectileControllerTemplate, gcEntityControllerTemplate)
public:
    explicit gcProjectileControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}

    // Flags (m_flags).
    static constexpr uint32_t kFlagFaceFlight = 0x1;
    static constexpr uint32_t kFlagIgnoreHits = 0x2;
    static constexpr uint32_t kFlagLaunchAlongMove = 0x4;
    static constexpr uint32_t kFlagHitSoft = 0x10;
    static constexpr uint32_t kFlagSphere = 0x1000;

    // Every field of another projectile template, with the base's.
    void AssignCopy(const cBase* source) override;
    // The stored form: one block of version 10 to 14 holding the base
    // template's block, the collision mask (all bits in 10 and 11), the
    // flags and five floats, in 11 to 13 a byte that asks for soft
    // geometry, and in 13 and 14 the surface. Any other version is skipped
    // and fails; a block that does not read whole fails with the template
    // unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // This template, then the controller id's enumeration and the surface's
    // table.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override { return gcProjectileController::Type(); }

    // Whether any of the bits is set in the flags.
    bool GetFlag(int bits) const { return (m_flags & static_cast<uint32_t>(bits)) != 0; }

    uint32_t m_flags = kFlagFaceFlight;
    float m_fGravityScale = 0.0f;
    float m_fBounceRetention = 1.0f;
    float m_fAttractorSteering = 0.0f;
    float m_fAttractorSpread = 0.0f;
    float m_fSphereRadius = 0.0f;
    cBitmask m_collisionMask{0xFFFFFFFFu};
    eSurfacePropertyRef m_surface;

    static constexpr unsigned kOldestVersion = 10;
    static constexpr unsigned kNewestVersion = 14;
};
