#pragma once
// The physics broadphase: the tree of rigid bodies that take part in
// collision, the trees of collision geometry that rooms and models file
// their geoms in, the set of collision pairs and the rings of pairs that the
// step collides (active) or leaves alone (both bodies asleep).
//
// Pairs are re-derived one body at a time (UpdatePairs): the body's pairs
// are marked unvisited, the trees are searched with its box, pairs found
// again are kept and new ones made, and the pairs left unvisited go.
#include "core/cRedBlackTree.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eRigidBodyStateAABBObject.h"
#include "engine/world/eCollisionGeomAABBObject.h"

#include <cstdint>

struct eCollisionInfo;
class eGeom;
class eRigidBodyState;

class eBroadphase
{
public:
    // The pair set's order: body A, body B, static geom (whole addresses),
    // then the sub-shape on A and on B.
    struct ePairKey
    {
        static const eCollisionPair& KeyOf(const eCollisionPair& pair) { return pair; }
        static bool Less(const eCollisionPair& x, const eCollisionPair& y);
    };
    using ePairSet = cRedBlackTree<eCollisionPair, ePhysics::eAllocator, eCollisionPair, ePairKey>;

    // Pairs one removal pass collects; more go in further passes.
    static constexpr int kMaxRemovalPass = 4096;
    // Pending nodes of one tree walk; a deeper tree goes on in a nested walk.
    static constexpr int kWalkStack = 256;

    eBroadphase() = default;
    ~eBroadphase();
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // The bodies that take part in collision.
    eRigidBodyStateAABBTree& GetAABBTree() { return m_aabbTree; }
    // Room geometry and static models.
    eCollisionGeomAABBTree& GetStaticCollisionGeomTree() { return m_staticCollisionGeomTree; }
    // Dynamic models.
    eCollisionGeomAABBTree& GetDynamicCollisionGeomTree() { return m_dynamicCollisionGeomTree; }
    const ePairSet& GetPairs() const { return m_pairs; }

    // Head of the ring of pairs collided every step, or null.
    eCollisionPair* GetActivePairs() const { return m_pActivePairs; }
    eCollisionPair* GetSleepingPairs() const { return m_pSleepingPairs; }

    // Puts the body into the broadphase or takes it out, as its collision
    // settings now require (nothing while physics is disabled or for a body
    // excluded from collision). AddRigidBody is the same operation.
    void CheckRigidBody(eRigidBodyState* body);
    void AddRigidBody(eRigidBodyState* body) { CheckRigidBody(body); }
    // Takes the body out with its pairs.
    void RemoveRigidBody(eRigidBodyState* body);
    // Files a body whose box changed at its new place and refreshes its
    // pairs.
    void UpdateRigidBody(eRigidBodyState* body);

    // Re-derives every pair of the body from the current boxes.
    void UpdatePairs(eRigidBodyState* body);
    // Deletes every pair of the body.
    void RemovePairs(eRigidBodyState* body);
    // Deletes every pair with this static model (any other geom: nothing).
    void RemoveGeomPairs(eGeom* geom);
    // Deletes the pairs of every body in the tree; the bodies stay.
    void RemoveAllPairs();

    // Files a pair in the ring its bodies' sleep states call for, or takes
    // it out of its ring.
    void LinkPair(eCollisionPair* pair);
    void UnlinkPair(eCollisionPair* pair);

private:
    void MarkPairsUnvisited(eRigidBodyState* body);
    using Node = eRigidBodyStateAABBTree::Node;
    using Record = eRigidBodyStateAABBTree::Record;
    // Pairs the body with every body whose box meets its box, from a node
    // the box reaches (containment: how, as mBox::Contains answers).
    void WalkBodies(eRigidBodyState* body, const mBox& box, Node* start, int containment);
    void AddDynamicPair(eRigidBodyState* a, eRigidBodyState* b, unsigned subA, unsigned subB);
    void AddMeshShapePairs(eRigidBodyState* a, eRigidBodyState* b, unsigned subA, unsigned subB);
    void AddStaticPair(eRigidBodyState* body, unsigned subA, const eStaticModel* geom, const eShape* shape,
                       unsigned subB);
    static void StaticInfoProcessFunction(const eCollisionInfo& info, void* data);
    // The candidate found again (0x4 copied when asked) or stored anew.
    void KeepPair(const eCollisionPair& candidate, bool copySoft);
    void RemoveUnvisitedPairs(eRigidBodyState* body);
    // Out of both bodies' lists, its accumulators freed, out of its ring and
    // out of the set.
    void DeletePair(eCollisionPair* pair);

    eCollisionPair* m_pActivePairs = nullptr;
    eCollisionPair* m_pSleepingPairs = nullptr;
    eRigidBodyStateAABBTree m_aabbTree;
    ePairSet m_pairs;
    eCollisionGeomAABBTree m_staticCollisionGeomTree;
    eCollisionGeomAABBTree m_dynamicCollisionGeomTree;
};
