#pragma once
// One collider body of a dynamic model: its frame now and at the previous
// step, its velocities (real and the solver's correction pseudo-velocities),
// its cached world box, shape and masks, the flag word that the whole
// physics layer consults and the head of its ring of collision pairs. A
// plain record: copies take every field.
#include "math/mBox.h"
#include "math/mOCS.h"

#include <cstdint>

class eCollisionPair;
class eDynamicModel;
class eRigidBodySolverData;
class ePhysicsController;
class eShape;

class eRigidBodyState
{
public:
    // Flag bits.
    static constexpr uint32_t kFlagSimulated = 0x1;            // moved by a simulated controller
    static constexpr uint32_t kFlagSimpleContacts = 0x2;       // one normal row per contact group, no friction
    static constexpr uint32_t kFlagBipedWalkable = 0x4;        // other characters may walk on the body
    static constexpr uint32_t kFlagForced = 0x8;               // the controller's force pass ran
    static constexpr uint32_t kFlagAsleep = 0x10;
    static constexpr uint32_t kFlagForcedWakeOnly = 0x20;      // woken by forced wake boxes only
    static constexpr uint32_t kFlagSoftAware = 0x40;           // soft contacts make soft pairs
    static constexpr uint32_t kFlagReportContinuous = 0x80;
    static constexpr uint32_t kFlagMeshShape = 0x100;
    static constexpr uint32_t kFlagTightBox = 0x200;           // the box has no margin or sweep
    static constexpr uint32_t kFlagNoStillSleep = 0x400;
    static constexpr uint32_t kFlagNoCollision = 0x800;        // never in the broadphase
    static constexpr uint32_t kFlagCorrectionRotates = 0x1000; // correction impulses may rotate the body
    static constexpr uint32_t kFlagNoCollide = 0x2000;         // pairs never collided, culls skip it
    static constexpr uint32_t kFlagLimitContactImpulse = 0x4000;
    static constexpr uint32_t kFlagIgnoreSide = 0x8000;
    static constexpr uint32_t kFlagNoIntegration = 0x10000;
    static constexpr uint32_t kFlagInBroadphase = 0x20000;
    static constexpr uint32_t kFlagHardSurface = 0x40000;
    static constexpr uint32_t kFlagExternallyControlled = 0x80000; // no integration while set

    // Margins of the box of a body that is not tight.
    static constexpr float kSimulatedMargin = 0.1f;
    static constexpr float kUnsimulatedMargin = 0.4f;
    static constexpr float kMaxSweep = 3.0f;

    eRigidBodyState();

    const mOCS& GetLocalToWorld() const { return m_frame; }
    const mBasis& GetOrientation() const { return m_frame.basis; }
    const mVec3& GetPosition() const { return m_frame.position; }
    const mBasis& GetLastOrientation() const { return m_lastFrame.basis; }
    const mVec3& GetLastPosition() const { return m_lastFrame.position; }
    uint32_t GetFlags() const { return m_flags; }
    bool CheckFlags(uint32_t mask) const { return (m_flags & mask) == mask; }
    void SetFlagsOnOff(uint32_t on, uint32_t off) { m_flags = on | (m_flags & ~off); }
    bool HasCachedHardSurface() const { return (m_flags & kFlagHardSurface) != 0; }
    // Simulated and none of no-collision, no-integration and externally
    // controlled.
    bool GetsPhysicsIntegration() const
    {
        return (m_flags & (kFlagSimulated | kFlagNoCollision | kFlagNoIntegration | kFlagExternallyControlled)) ==
               kFlagSimulated;
    }

    // The pair after this one in the body's ring.
    eCollisionPair* NextPair(const eCollisionPair* pair) const;

    // Sets the mesh flag for a mesh shape (never clears it).
    void SetShape(const eShape* shape);
    // Stores the frame; with update, refreshes the box as Update(false).
    void SetLocalToWorld(const mOCS& frame, bool update);
    // Stores the position and refreshes the box as Update(false).
    void SetPosition(const mVec3& position);
    void SetLastLocalToWorld(const mOCS& frame) { m_lastFrame = frame; }

    // For a body of a model in a world that is in the broadphase: unless
    // exact, nothing when the cached box still holds the shape's tight box;
    // else the box anew and the body re-filed with its pairs.
    void Update(bool exact);
    // The cached box: tight when exact or asleep and simulated; otherwise
    // grown by the margin and swept along the velocity.
    void UpdateAABB(bool exact);
    // The tight box, re-filed (a body of a model in a world and in the
    // broadphase only).
    void ReduceVolume();
    // Empties the box, so the next Update recomputes it.
    void InvalidatePairs() { m_box.SetEmpty(); }

    // Wakes the sleeping simulated bodies of the touching pairs.
    void WakeUpTouchingPairs(bool wakeNeighbours);
    // The touching pairs woken and a wake box queued about the body.
    void WakeUpNearbyObjects();
    // Files each pair in the broadphase ring its bodies' sleep states call
    // for.
    void UpdatePairSleepStates();

    // Mask bits of the shape under the model's current collision-mask set.
    void CacheCollisionMask();
    // The hard-surface flag from the model's current surface set (hard
    // without a set).
    void CacheHardSurface();
    // The world centre of mass.
    void GetCenterOfMass(mVec3* out) const;

    mOCS m_frame;
    mOCS m_lastFrame;
    // The five velocities in the order of the solver's body record.
    mVec3 m_linearVelocity;
    mVec3 m_angularVelocity;
    mVec3 m_errcLinearVelocity;
    mVec3 m_unembedLinearVelocity;
    mVec3 m_errcAngularVelocity;
    mBox m_box;
    eDynamicModel* m_pModel = nullptr;
    // The controller that drives the body; null when none does.
    ePhysicsController* m_pController = nullptr;
    uint32_t m_flags = kFlagAsleep;
    uint8_t m_stateIndex = 0;
    uint8_t m_colliderIndex = 0;
    uint8_t m_stillFrames = 0;
    eCollisionPair* m_pPairs = nullptr;
    eRigidBodySolverData* m_pSolverData = nullptr;
    const eShape* m_pShape = nullptr;
    uint32_t m_collisionMask = 0;
    uint32_t m_ignoreMask = 0;
    uint32_t m_siblingMask = 0;
    uint32_t m_cachedMaskBits = 0;

private:
    bool IsFiled() const;
    void Refile();
};
