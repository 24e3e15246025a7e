#pragma once
// Every spatial query of the physics world is one walk of a collision
// iterator. The walk visits the static and then the dynamic collision-geom
// tree of the broadphase, descending into static models (one mesh shape) and
// dynamic models (their collider bodies); or, instead of the world, the cull
// bins of an earlier cull or the contact pairs of one rigid body. Each
// candidate piece of collision leaves the walk as one eCollisionInfo.
//
// The template takes the concrete query class T, which supplies the volume
// tests in world and local space, and N: 0 for culls (candidates go to a
// process function or into cull bins), 1 for casts (each candidate is cast
// against and the nearest hit recorded). T derives from
// eCollisionIterator<T, N> and provides:
//   void SetLocalToWorld(const mOCS&)      the query carried into a frame
//   int  ContainsWorldBox(const mBox&)     0 outside, 1 partly, 2 inside
//   int  ContainsLocalBox(const mBox&)
//   int  ContainsGeomSphere(const mSphere&) the test of a geom's sphere
//   mVec3 GetQueryCentre()                 orders the tree descent
//   void PreTraverse(), PostTraverse()
//   void ProcessCast(const eCollisionInfo&) (casts only)
//
// Walks keep their pending nodes in fixed stacks of 256 on the call stack;
// when a node's children do not fit, their subtrees are walked at once, in
// the order the stack would have given them, so the result never depends on
// the bound. A query refines the trees it walks (lazy splits, node boxes)
// and brings dirty geom transforms up to date, so queries run on the main
// thread and never overlap the physics step, each other or changes of the
// world.
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eCollisionIgnore.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eCollisionGeomAABBObject.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

#include <cstdint>

class eCollisionPair;
class eDynamicGeom;
class eGeom;
class eMeshShape;
class eRayHit;
class eRigidBodyState;
class eShape;

// Results of the volume tests: outside, intersecting or touching, inside.
namespace mVolume
{
enum mContainment : int
{
    kOutside = 0,
    kIntersecting = 1,
    kInside = 2,
};
}

// One pending node of a mesh shape's tree walk.
struct eMeshShapeCullStackElem
{
    int node;
    int containment;
};

// One pending node of a collision-geom tree walk.
struct eCollisionGeomCullStackElem
{
    eCollisionGeomAABBTree::eNodeIterator iterator;
    int containment;
};

// The flag word of every collision iterator.
struct eCollisionIteratorFlags
{
    static constexpr uint32_t kSkipStatic = 0x1;
    static constexpr uint32_t kSkipDynamic = 0x2;
    static constexpr uint32_t kIgnoreSoft = 0x4;
    static constexpr uint32_t kLineOfSight = 0x8;
    static constexpr uint32_t kLOSHit = 0x10;
    static constexpr uint32_t kCheckBackfaces = 0x20;
    static constexpr uint32_t kReferencePoint = 0x40;
    static constexpr uint32_t kApplyBodyMask = 0x80;
    static constexpr uint32_t kSimulatedOnly = 0x100;
    static constexpr uint32_t kStaticIgnoresIgnoreMask = 0x200;
    static constexpr uint32_t kTraverseBins = 0x400;
    static constexpr uint32_t kTraversePairs = 0x800;
    static constexpr uint32_t kPairsIgnoreMask = 0x1000;
    static constexpr uint32_t kCountEmbedded = 0x2000;
};

template <class T, int N>
class eCollisionIterator : public eCollisionIteratorFlags
{
public:
    using ProcessFunction = void (*)(const eCollisionInfo&, void*);
    using HitProcessFunction = bool (*)(const eRayHit&, void*);
    static constexpr int kStackSize = 256;

    // Runs the query: the bins, the rigid body's pairs or the world.
    void Traverse();

    // Culls: every candidate goes to the function instead of the bins.
    void SetProcessFunction(ProcessFunction function, void* user)
    {
        m_processFunction = function;
        m_pProcessUser = user;
    }
    // Casts: see eRayCollisionIterator.
    void SetHitProcessFunction(HitProcessFunction function, void* user, bool closestOnly)
    {
        m_hitProcessFunction = function;
        m_pHitProcessUser = user;
        m_bClosestOnly = closestOnly;
    }
    bool IsLOSHit() const { return (m_flags & (kLineOfSight | kLOSHit)) == (kLineOfSight | kLOSHit); }

    eCollisionIgnore& GetIgnore() { return m_ignore; }
    void AddIgnoreGeom(const eDynamicGeom* geom, bool attachments, int colliderIndex)
    {
        m_ignore.AddIgnoreGeom(geom, attachments, colliderIndex);
    }
    uint32_t GetFlags() const { return m_flags; }
    const char* GetLabel() const { return m_pLabel; }

    // Builds the candidate record from the current frame and flags and
    // hands it on.
    void ProcessCollisionInfo(const eGeom* geom, const eShape* shape, unsigned short surface, unsigned int subShape,
                              unsigned short collider, bool isStatic);
    void TraverseStaticModel(eGeom* geom, int containment);
    void TraverseDynamicModel(eGeom* geom, int containment);
    // Returns false when a line-of-sight hit ended the walk.
    bool TraverseMeshShape(const eGeom* geom, const eMeshShape* mesh, const mOCS& frame, int containment,
                           unsigned short collider, bool isStatic);

protected:
    eCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                       eCollisionCullBins* bins, eRigidBodyState* body, const char* label)
        : m_collisionMask(collisionMask), m_ignoreMask(ignoreMask), m_bodyMask(bodyMask), m_flags(flags),
          m_pBins(bins), m_pRigidBody(body), m_pLabel(label)
    {
    }
    ~eCollisionIterator() = default;
    eCollisionIterator(const eCollisionIterator&) = delete;
    eCollisionIterator& operator=(const eCollisionIterator&) = delete;

    void TraverseWorld();
    void TraverseBins();
    void TraverseRigidBodyPairs();

    // Whether a surface of the geom passes the mask and soft filters.
    bool PassesSurface(const eGeom* geom, int surface, bool isStatic) const;
    // The soft filter alone.
    bool PassesSoft(const eGeom* geom, int surface) const;

    eCollisionIgnore m_ignore;
    mVec3 m_referencePoint = mVec3::Zero();
    uint32_t m_collisionMask;
    uint32_t m_ignoreMask;
    uint32_t m_bodyMask;
    uint32_t m_flags;
    eCollisionCullBins* m_pBins;
    eRigidBodyState* m_pRigidBody;
    mOCS m_localToWorld = mOCS::Identity();
    const char* m_pLabel;
    ProcessFunction m_processFunction = nullptr;
    void* m_pProcessUser = nullptr;
    HitProcessFunction m_hitProcessFunction = nullptr;
    void* m_pHitProcessUser = nullptr;
    bool m_bClosestOnly = true;

private:
    T& Self() { return static_cast<T&>(*this); }
    void WalkTree(eCollisionGeomAABBTree& tree, const mVec3& reference);
    bool WalkTreeFrom(const eCollisionGeomCullStackElem& start, const mVec3& reference);
    bool WalkMeshFrom(const eGeom* geom, const eMeshShape* mesh, const eMeshShapeCullStackElem& start,
                      unsigned short collider, bool isStatic);
    bool TraverseStaticPair(const eCollisionPair& pair);
    bool TraverseDynamicPair(const eCollisionPair& pair, eRigidBodyState* partner, bool bodyIsA);
};
