#pragma once
// A candidate contact between two rigid bodies, or a rigid body and a
// static geom, at the level of one sub-shape on each side. Each pair sits in
// the pair rings of its bodies and in one of the broadphase's rings (active
// or sleeping); the broadphase's pair set owns it.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class eCollisionContactInfo;
class eCollisionMask;
class eConstraintSolver;
class eConsolidatedContact;
class eContactAccumulator;
struct eContactFeature;
class eFrictionAccumulator;
class eRigidBodyState;
class eShape;
class eSolverRow;
class eSurfaceProperty;
class eStaticModel;

class eCollisionPair
{
public:
    // Flag bits.
    static constexpr uint16_t kFlagUnvisited = 0x1;      // not found again by the current refresh
    static constexpr uint16_t kFlagAxisValid = 0x2;      // the separating axis holds
    static constexpr uint16_t kFlagSoft = 0x4;           // contacts reported, no solver rows
    static constexpr uint16_t kFlagInSleepingRing = 0x8;
    static constexpr uint16_t kFlagTouching = 0x10;      // the last Collide made contacts
    static constexpr uint16_t kFlagWholeMesh = 0x20;     // body B is a mesh met tri-list by tri-list

    eCollisionPair() = default;
    // A pair of two bodies.
    eCollisionPair(eRigidBodyState* a, eRigidBodyState* b, unsigned int subA, unsigned int subB)
        : m_pBodyA(a), m_pBodyB(b), m_subShapeA(subA), m_subShapeB(subB)
    {
    }
    // A body against a static geom; subB is a tri-list of its mesh.
    eCollisionPair(eRigidBodyState* a, unsigned int subA, const eStaticModel* geom, const eShape* shape,
                   unsigned int subB)
        : m_pBodyA(a), m_pStaticGeom(geom), m_pStaticShape(shape), m_subShapeA(subA), m_subShapeB(subB)
    {
    }

    bool IsTouching() const { return (m_flags & kFlagTouching) != 0; }
    bool IsStatic() const { return m_pBodyB == nullptr; }

    // Whether the pair may exist at all; may mark it soft.
    bool CanCollide();
    // At least one body simulated and at least one a mesh.
    bool HasMeshShape() const;
    // Both bodies asleep, or the cached separating axis still keeps the
    // shapes apart.
    bool IsDisjoint() const;
    // The narrow phase of the step with that stamp; its contacts become
    // solver rows. True when the bodies touch; false on a second call with
    // the same stamp.
    bool Collide(uint16_t stamp, eConstraintSolver* solver, float dt);
    // B is a mesh body collided tri-list by tri-list.
    bool CollideLargeDynamicMesh(eConstraintSolver* solver, float dt);

    // The surfaces and masks of the two sides (a cleared handle, or a null
    // mask, when side B has none or a handle does not resolve). On side B, triList selects a tri-list of a mesh; negative
    // means the pair's second sub-shape.
    eSurfacePropertyRef GetBodyASurface() const;
    eSurfacePropertyRef GetBodyBSurface(int triList) const;
    const eCollisionMask* GetBodyAMask() const;
    const eCollisionMask* GetBodyBMask(int triList) const;

    // Contact handling: the contacts of one narrow-phase test become
    // accumulators, solver rows and reports; true when the pair touches.
    bool HandleContacts(const eCollisionContactInfo& contacts, eConstraintSolver* solver, float dt, int triList);
    // Frees every accumulator.
    void RemoveContacts();
    // Marks every accumulator stale before the narrow phase.
    void MarkContactsStale();
    // Frees the accumulators that the narrow phase did not refresh.
    void CleanupContactAccumulators();

    // The most accumulators a pair keeps.
    static constexpr int kMaxContactAccumulators = 127;
    static constexpr int kMaxFrictionAccumulators = 31;
    // The first accumulator of the feature (or key) not yet used in this
    // step, or null.
    eContactAccumulator* FindContactAccumulator(const eContactFeature& feature) const;
    eFrictionAccumulator* FindFrictionAccumulator(int key) const;
    // Pushes at the front; false when the pair already holds its most.
    bool AddContactAccumulator(eContactAccumulator* accumulator);
    bool AddFrictionAccumulator(eFrictionAccumulator* accumulator);
    // Each group of contacts to the controllers of both simulated bodies
    // (the last two arguments play no part).
    void ReportContacts(const eConsolidatedContact* groups, int count, const eSurfacePropertyRef& surfaceA,
                        const eSurfacePropertyRef& surfaceB, const eCollisionMask* maskA,
                        const eCollisionMask* maskB, eSolverRow*, int) const;
    // The velocities the two surfaces give along a contact of that normal
    // (zero for a null surface).
    void GetSurfaceVelocities(const mVec3& normal, const eSurfaceProperty* a, const eSurfaceProperty* b, mVec3* va,
                              mVec3* vb) const;

    mVec3 m_separatingAxis = mVec3::Zero();
    eRigidBodyState* m_pBodyA = nullptr;
    eRigidBodyState* m_pBodyB = nullptr; // null against a static geom
    // Against a static geom: the model and its mesh shape.
    const eStaticModel* m_pStaticGeom = nullptr;
    const eShape* m_pStaticShape = nullptr;
    // Links of the broadphase ring the pair is in.
    eCollisionPair* m_pRingNext = nullptr;
    eCollisionPair* m_pRingPrev = nullptr;
    // Links of body A's pair ring and of body B's pair ring.
    eCollisionPair* m_pNextA = nullptr;
    eCollisionPair* m_pPrevA = nullptr;
    eCollisionPair* m_pNextB = nullptr;
    eCollisionPair* m_pPrevB = nullptr;
    // The sub-shape on each side (for a static pair, B's is the tri-list).
    uint32_t m_subShapeA = 0;
    uint32_t m_subShapeB = 0;
    uint16_t m_flags = 0;
    uint16_t m_stamp = 0; // step stamp of the last Collide
    eContactAccumulator* m_pContactAccumulators = nullptr;
    uint16_t m_nContactAccumulators = 0;
    eFrictionAccumulator* m_pFrictionAccumulators = nullptr;
    uint16_t m_nFrictionAccumulators = 0;

private:
    bool CanCollideStatic();
    bool CanCollideDynamic();
    // The surface index of side B for a tri-list (negative: the second
    // sub-shape); false when side B has no surface.
    bool GetBodyBSurfaceIndex(int triList, int* surface) const;
    // The temporary pair test and narrow phase of one tri-list of a large
    // mesh.
    bool CollideMeshTriList(int triList, const mOCS& fa, const mOCS& fb, eConstraintSolver* solver, float dt);
    // The friction and rolling-friction rows of the groups that have normal
    // rows, warm-started from the accumulator keyed by index.
    void AddFrictionRows(const eCollisionContactInfo& contacts, eConsolidatedContact* groups, int used,
                         const eSurfacePropertyPair* properties, const eSurfacePropertyRef& surfaceA,
                         const eSurfacePropertyRef& surfaceB, eConstraintSolver* solver, int index);
};
