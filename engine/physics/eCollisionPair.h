#pragma once
// A candidate contact between two rigid bodies, or a rigid body and a
// static geom. Each pair sits in the pair rings of its bodies and in one of
// the broadphase's rings (active or sleeping).
#include <cstdint>

class eConstraintSolver;
class eRigidBodyState;
class eShape;
class eStaticModel;

class eCollisionPair
{
public:
    // Flag bits.
    static constexpr uint32_t kFlagTouching = 0x1;
    static constexpr uint32_t kFlagInSleepingRing = 0x2;
    static constexpr uint32_t kFlagWholeMesh = 0x20; // body B is a mesh met tri-list by tri-list

    bool IsTouching() const { return (m_flags & kFlagTouching) != 0; }

    // Whether the cached separating axis still keeps the bodies apart.
    bool IsDisjoint() const;
    // The narrow phase of the step with that stamp; its contacts become
    // solver rows. True when the bodies touch.
    bool Collide(uint16_t stamp, eConstraintSolver* solver, float dt);

    eRigidBodyState* m_pBodyA = nullptr;
    eRigidBodyState* m_pBodyB = nullptr; // null against a static geom
    // Against a static geom: the model and its mesh shape.
    const eStaticModel* m_pStaticGeom = nullptr;
    const eShape* m_pStaticShape = nullptr;
    // The sub-shape on each side (for a static pair, B's is the tri-list).
    uint32_t m_subShapeA = 0;
    uint32_t m_subShapeB = 0;
    // The next pair of body A's ring and of body B's ring.
    eCollisionPair* m_pNextA = nullptr;
    eCollisionPair* m_pNextB = nullptr;
    // Links of the broadphase ring the pair is in.
    eCollisionPair* m_pRingNext = nullptr;
    eCollisionPair* m_pRingPrev = nullptr;
    uint32_t m_flags = 0;
};
