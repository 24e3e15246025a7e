#pragma once
// One sphere cast through the collision of the physics world, built on the
// caller's stack: options, then Intersect, then the hit record is read.
//
// With a slide count of 0 the sphere sweeps once along its path and stops
// where it first touches geometry (the nearest hit). With any other slide
// count the geometry around the path is culled into bins and a sliding
// swept-sphere handler moves the sphere over what it meets; the hit then
// holds the first contact of the last blocked pass, with the point replaced
// by where the centre ends. A sliding cast passes its cull only the
// ignore-soft and body-mask options, and needs a large stack for the bins.
#include "engine/physics/eRayHit.h"
#include "engine/physics/eSweptTest.h"
#include "math/mCollideInfo.h"
#include "math/mSphere.h"

class eContactCollector;
struct eContact;

// The contact callback of a sliding cast: the first of the contacts goes
// into the hit record (the user data); nothing without contacts.
void eSphereCastContactCallback(eContactCollector* collector, void* user, eContact* contacts, int count);

class eSphereCast : public eSweptTest
{
public:
    // From start to end with the radius and the two masks.
    eSphereCast(const mVec3& start, const mVec3& end, float radius, uint32_t collisionMask, uint32_t ignoreMask);

    // 0: one sweep; any other value: a sliding sweep, whose number of steps
    // is the handler's own.
    void SetSlideCount(int count) { m_slideCount = count; }

    // True when the sphere was stopped, the result being in the record. A
    // sweep of length 0 or a radius of 0 is never stopped and visits
    // nothing; otherwise the record's distance starts at the largest float.
    bool Intersect();
    // Moves the sweep to run from start to end; the radius, the options and
    // the hit record stay.
    void SetSegment(const mVec3& start, const mVec3& end)
    {
        m_start = start;
        m_end = end;
        m_startSphere = mSphere(start, m_radius);
        m_sweep = mCollideInfo(start, end);
    }

    eRayHit& GetHit() { return m_hit; }
    const eRayHit& GetHit() const { return m_hit; }

    eRayHit m_hit;
    int m_slideCount = 0;
    mVec3 m_start;
    mVec3 m_end;
    float m_radius;
    mSphere m_startSphere;
    mCollideInfo m_sweep;

private:
    bool SingleSweep();
    bool SlidingSweep();
};
