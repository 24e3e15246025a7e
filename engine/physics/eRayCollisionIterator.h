#pragma once
// The cast of a ray segment: each candidate piece of collision is cast
// against, in its own frame, and the nearest hit is recorded.
//
// A hit normally shortens the ray, so later tests use the shorter segment.
// With a hit process function that is not closest-only, the function sees
// every hit in visiting order and decides, hit by hit, whether it blocks the
// rest of the ray (true) or the ray goes on through it (false); the nearest
// hit is recorded either way. A closest-only function is called once at the
// end with the recorded hit. With line of sight the walk ends at the first
// hit found.
#include "engine/physics/eCollisionIterator.h"
#include "engine/physics/eRayHit.h"
#include "math/mRay.h"

struct mCollideHit;

// What the casts along a ray segment (a ray, or a sphere swept along it)
// keep: the nearest hit so far, the world ray and the ray in the current
// frame; and how a hit found in that frame is recorded.
class eRayCastState
{
public:
    bool Hit() const { return m_bHit; }
    const mRay& GetWorldRay() const { return m_worldRay; }
    const mRay& GetLocalRay() const { return m_localRay; }

protected:
    eRayCastState(const mRay& ray, eRayHit* result)
        : m_pResult(result), m_worldRay(ray), m_localRay(ray), m_worldBoxTest(ray), m_localBoxTest(ray)
    {
    }

    // The ray carried into the frame, its direction normalised again.
    void SetRayFrame(const mOCS& frame);
    using HitProcessFunction = bool (*)(const eRayHit&, void*);

    // Records a hit found in the current frame: it shortens the ray unless
    // a not-closest-only function lets the ray through, becomes the result
    // when nearest, and turns a line-of-sight flag into a hit.
    void RecordHit(const eCollisionInfo& info, const mCollideHit& local, uint32_t* flags, HitProcessFunction function,
                   void* user, bool closestOnly);
    // A closest-only hit process function gets the recorded hit.
    void ReportClosest(HitProcessFunction function, void* user, bool closestOnly) const
    {
        if (function && closestOnly && m_bHit && m_pResult)
            function(*m_pResult, user);
    }

    bool m_bHit = false;
    float m_bestDistance = 0.0f;
    eRayHit* m_pResult;
    mRay m_worldRay;
    mRay m_localRay;
    // The two rays laid out for box tests (their lengths are read at each
    // test, as hits shorten them).
    mRayBoxTest m_worldBoxTest;
    mRayBoxTest m_localBoxTest;
    mOCS m_frame = mOCS::Identity();
};

class eRayCollisionIterator : public eCollisionIterator<eRayCollisionIterator, 1>, public eRayCastState
{
public:
    // Collision mask, ignore mask, body mask, flags, the world ray and the
    // record the nearest hit is written to.
    eRayCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                          const mRay& ray, eRayHit* result);
    // Over the records of cull bins (masks 0).
    eRayCollisionIterator(eCollisionCullBins* bins, uint32_t flags, const mRay& ray, eRayHit* result);
    // Over the contact pairs of one rigid body (masks 0).
    eRayCollisionIterator(eRigidBodyState* body, uint32_t flags, const mRay& ray, eRayHit* result);

    void SetLocalToWorld(const mOCS& frame)
    {
        m_localToWorld = frame;
        SetRayFrame(frame);
    }
    // 1 when the segment meets the box (a start inside counts), else 0.
    int ContainsWorldBox(const mBox& box) const { return m_worldBoxTest.Intersect(box, m_worldRay.length) ? 1 : 0; }
    int ContainsLocalBox(const mBox& box) const { return m_localBoxTest.Intersect(box, m_localRay.length) ? 1 : 0; }
    int ContainsGeomSphere(const mSphere& sphere) const { return m_worldRay.Intersect(sphere) ? 1 : 0; }
    mVec3 GetQueryCentre() const { return m_worldRay.origin; }
    void PreTraverse() {}
    void PostTraverse() { ReportClosest(m_hitProcessFunction, m_pHitProcessUser, m_bClosestOnly); }
    void ProcessCast(const eCollisionInfo& info);
};
