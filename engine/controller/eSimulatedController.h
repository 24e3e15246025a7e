#pragma once
// The controller that moves a dynamic model's bodies by simulation. The
// physics world keeps every active controller in one of two intrusive rings
// (awake and sleeping) and calls the step hooks below on the awake ones, in
// the order of its step; what each hook does to the bodies is the
// controller's business.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstdint>

class eCollisionMask;
class eConstraintSolver;
class eGeom;
class eRayHit;
class eRigidBodyState;
class eSimulatedState;
class eSolverRow;

class eSimulatedController
{
public:
    // Flag bits of m_nPhysicsFlags.
    static constexpr uint16_t kFlagVisited = 0x1; // set and cleared by the sleep pass only
    static constexpr uint16_t kFlagSleeping = 0x2;
    static constexpr uint16_t kFlagInUpdateList = 0x4;
    static constexpr uint16_t kFlagInSleepList = 0x8;

    eSimulatedController() = default;
    virtual ~eSimulatedController() = default;
    eSimulatedController(const eSimulatedController&) = delete;
    eSimulatedController& operator=(const eSimulatedController&) = delete;

    bool IsSleeping() const { return (m_nPhysicsFlags & kFlagSleeping) != 0; }
    bool IsInUpdateList() const { return (m_nPhysicsFlags & kFlagInUpdateList) != 0; }
    void SetInUpdateList(bool on) { SetFlag(kFlagInUpdateList, on); }
    bool IsInSleepList() const { return (m_nPhysicsFlags & kFlagInSleepList) != 0; }
    void SetInSleepList(bool on) { SetFlag(kFlagInSleepList, on); }

    // Puts the controller to sleep or wakes it.
    virtual void ForceSleepState(bool sleep, bool wakeNeighbours);
    // Drops what the controller caches of a geom that leaves the world.
    virtual void InvalidateCacheEntries(eGeom*) {}

    // Step hooks.
    virtual void PrePhysicsStep(float) {}
    virtual void GenerateContinuousContacts(eConstraintSolver*, float) {}
    virtual void RemoveContinuousHits(eRayHit*) {}
    virtual bool NeedsExtraContacts() const { return false; }
    virtual void GenerateExtraContacts(float) {}
    virtual void AddExternalForces(float, float) {}
    virtual void IntegrateVelocity(float) {}
    virtual bool NeedsPreSolvePostSolve() const { return false; }
    virtual void UpdatePreSolve(float) {}
    virtual void AddConstraints(eConstraintSolver*, float) {}
    virtual void UpdatePostSolve(float) {}
    virtual void AnalyzeReportedContacts(float) {}
    virtual void ClearExternalForces() {}
    virtual void IntegrateLocalToWorld(float) {}
    virtual void CheckContinuousCollision(float) {}

    // The sleep pass: once per awake controller and step, keeps each body's
    // still-step count and the count it must reach before it may sleep.
    virtual void UpdateSleeping(float) {}
    // True lets the controller's awake bodies sleep without their still-step
    // counts.
    virtual bool IsReadyForModelSleep() const { return false; }

    // Records or refreshes the contact of one of the controller's bodies
    // with another body or static geometry, as the contact handling of a
    // pair reports it after making its rows.
    struct ContactReport
    {
        mVec3 point;
        mVec3 normal; // from the own body toward the other
        float closingSpeed;
        float depth;
        float cosine;
        const eGeom* otherGeom;
        eSurfacePropertyRef ownSurface;
        eSurfacePropertyRef otherSurface;
        const eCollisionMask* ownMask;
        const eCollisionMask* otherMask;
        eRigidBodyState* ownBody;
        eRigidBodyState* otherBody;
        eSolverRow* firstRow;
        int rowCount;
        bool soft;
        uint8_t ignoreSides; // 0x1: the own body takes no impulse, 0x2: the other
    };
    virtual void AddContact(const ContactReport&) {}
    // The world velocity of the body with that state index at a point.
    virtual void GetVelocity(int index, const mVec3& point, mVec3* out) const;

    // The state records of the bodies, null past the end.
    virtual int GetNumSubObjects() const { return 0; }
    virtual eSimulatedState* GetState(int) const { return nullptr; }
    // The inverse mass and the body-local inverse-inertia diagonal (times
    // the scale, component by component) of the body with that state index:
    // the shape's values while the body takes part in physics integration,
    // else 0 and a zero vector.
    virtual void GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3& scale) const;

    // Ring links, null while in neither ring.
    eSimulatedController* m_pPrev = nullptr;
    eSimulatedController* m_pNext = nullptr;
    uint16_t m_nPhysicsFlags = 0;

protected:
    void SetFlag(uint16_t bit, bool on)
    {
        m_nPhysicsFlags = static_cast<uint16_t>(on ? (m_nPhysicsFlags | bit) : (m_nPhysicsFlags & ~bit));
    }
};
