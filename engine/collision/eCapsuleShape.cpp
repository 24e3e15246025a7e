/*
 * Answers a capsule's geometry queries from two numbers, its radius and the half length of its
 * segment along local z. Bounds, projection, volume and inertia go through static functions that
 * take both as arguments, so the formulas work without a capsule object. Casts and swept contacts
 * build the capsule in local space, while supports place the segment's ends by the world frame and
 * then step off by the radius. The typed Collide overloads pass the pair to eCollision in the
 * operand order its functions expect.
 */
#include "engine/collision/eCapsuleShape.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eSweptMultiSphereCollisionHandler.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eCapsuleShape, "CapsuleShape", 0x22A, &eCapsuleShape::New, nullptr, nullptr, 0)

namespace
{
constexpr float kCapsuleEdgeTolerance = 0.01745f; // sin 1 degree
constexpr float kPi = 3.14159265f;
constexpr float kSphereVolume = 4.18879f; // 4/3 pi

// The segment's ends placed by the frame.
void GetEnds(float hl, const mOCS& frame, mVec3* top, mVec3* bottom)
{
    top->AddScaled(frame.position, frame.basis.up, hl);
    bottom->AddScaled(frame.position, frame.basis.up, -hl);
}
} // namespace

bool eCapsuleShape::Read(cFile& file, cMemPool* pool)
{
    // The lambda runs once both numbers are read and before the copy back, because the radius and
    // the minimum axis derive from them.
    return eReadRadiusAndLength(this, file, pool, [](eCapsuleShape& read) { read.SetDerivedValues(true); });
}

void eCapsuleShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eShape::AssignCopy(source);
    const eCapsuleShape& other = *static_cast<const eCapsuleShape*>(source);
    m_radius = other.m_radius;
    m_halfLength = other.m_halfLength;
}

void eCapsuleShape::GetCapsuleInterval(float r, float hl, const mVec3& axis, const mOCS& frame, float* min,
                                       float* max)
{
    const float c = axis.Dot(frame.position);
    // The segment reaches |axis . up| * hl and the round ends add r in any direction, which holds
    // only for a unit axis. With r 0.5, hl 1 and an axis 60 degrees from up, the half width is 0.5
    // + 0.5 = 1.
    const float h = mAbs(axis.Dot(frame.basis.up)) * hl;
    *min = c - h - r;
    *max = c + h + r;
}

void eCapsuleShape::GetCapsuleAABB(float r, float hl, const mOCS& frame, mBox* box)
{
    const mVec3& a = frame.basis.up;
    // The same reach on the world axes: r 0.5, hl 1 and up (0.6, 0, 0.8) give 1.1, 0.5 and 1.3.
    const mVec3 half(mAbs(a.x) * hl + r, mAbs(a.y) * hl + r, mAbs(a.z) * hl + r);
    box->min.Sub(frame.position, half);
    box->max.Add(frame.position, half);
}

float eCapsuleShape::GetCapsuleVolume(float r, float hl)
{
    // A cylinder of length 2 * hl plus two half spheres that make one whole: r 1 and hl 1 give
    // 6.283 + 4.189 = 10.472.
    return 2.0f * hl * kPi * r * r + kSphereVolume * r * r * r;
}

void eCapsuleShape::GetCapsuleInertia(float r, float hl, float mass, mVec3* out)
{
    const float l = 2.0f * hl;
    const float r2 = r * r;
    const float vc = l * kPi * r2;
    const float vs = kSphereVolume * r2 * r;
    const float total = vc + vs;
    // The mass is shared out by volume, and a capsule without volume gets zero inertia instead of
    // a division by zero. With hl 0 all the mass goes to the sphere and each axis gets 0.4 * mass
    // * r^2.
    const float mc = total != 0.0f ? mass * vc / total : 0.0f;
    const float ms = total != 0.0f ? mass * vs / total : 0.0f;
    const float across = mc * (3.0f * r2 + l * l) * 0.0833333f + 0.4f * ms * r2;
    out->Set(across, across, 0.5f * mc * r2 + 0.4f * ms * r2);
}

eSweptMultiSphereCollisionHandler* eCapsuleShape::FillSharedHandler(eSweptMultiSphereCollisionHandler* handler,
                                                                   const mVec3& at, float r, float hl)
{
    const mVec3 a(at.x, at.y, at.z - hl);
    const mVec3 b(at.x, at.y, at.z + hl);
    handler->Set(a, b, r);
    return handler;
}

bool eCapsuleShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                            float* distance) const
{
    // The ray must be in the capsule's local space. On a miss the outputs keep their old values.
    const mCapsule capsule(mVec3(0.0f, 0.0f, -m_halfLength), mVec3(0.0f, 0.0f, m_halfLength), m_radius);
    mRayVolHit hit;
    mVec3 axisPoint;
    if (!ray.Intersect(capsule, &hit, &axisPoint, false, info.checkBackfaces, info.countEmbedded))
        return false;
    *point = hit.point;
    *normal = hit.normal;
    *distance = hit.t;
    return true;
}

bool eCapsuleShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                               mVec3* point, mVec3* normal, float* distance) const
{
    const mCapsule capsule(mVec3(0.0f, 0.0f, -m_halfLength), mVec3(0.0f, 0.0f, m_halfLength), m_radius);
    mCollideHit hit;
    if (!sphere.Collide(sweep, capsule, &hit, info.countEmbedded))
        return false;
    *point = hit.position;
    *normal = hit.normal;
    *distance = hit.distance;
    return true;
}

bool eCapsuleShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                     const eCollisionInfo& info, eContactCollector* collector) const
{
    const mCapsule capsule(mVec3(0.0f, 0.0f, -m_halfLength), mVec3(0.0f, 0.0f, m_halfLength), m_radius);
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        mCollideHit hit;
        // As for the box, info.countEmbedded has no say here. The loop goes on after a hit so that
        // later spheres can add their contacts too.
        if (spheres[i].Collide(sweeps[i], capsule, &hit, false))
        {
            AddSweptContact(hit, info, collector);
            any = true;
        }
    }
    return any;
}

eSweptVolumeCollisionHandler* eCapsuleShape::GetCollisionHandler(const mCollideInfo& sweep) const
{
    // One handler serves all capsules and the next call refills it, so a caller must be done with
    // the returned pointer before asking again.
    static eSweptMultiSphereCollisionHandler s_handler;
    return FillSharedHandler(&s_handler, sweep.start, m_radius, m_halfLength);
}

void eCapsuleShape::GetAABB(mBox* box, const mOCS& frame) const
{
    GetCapsuleAABB(m_radius, m_halfLength, frame, box);
}

void eCapsuleShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    GetCapsuleInterval(m_radius, m_halfLength, axis, frame, min, max);
}

void eCapsuleShape::GetInertialTensor(float mass, mVec3* out) const
{
    GetCapsuleInertia(m_radius, m_halfLength, mass, out);
}

float eCapsuleShape::GetVolume() const
{
    return GetCapsuleVolume(m_radius, m_halfLength);
}

void eCapsuleShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                        mVec3* centre) const
{
    eBoxShape box;
    // The box's function reads only the half extents, so no derived values need setting. Fully
    // submerged, r 1 and hl 1 give 2 * 2 * 4 = 16, not GetVolume's 10.472.
    box.m_halfExtents = GetCapsuleHalfExtents(m_radius, m_halfLength);
    box.GetVolumeUnderPlane(drag, plane, frame, volume, centre);
}

void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    mVec3 top, bottom;
    GetEnds(m_halfLength, frame, &top, &bottom);
    // dir must be a unit vector, or the step from the segment's end to the surface is not the
    // radius.
    out->AddScaled(dir.Dot(frame.basis.up) > 0.0f ? top : bottom, dir, m_radius);
}

void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    mVec3 ends[2];
    GetEnds(m_halfLength, frame, &ends[0], &ends[1]);
    const float s = dir.Dot(frame.basis.up);
    // Without a segment both ends coincide and an edge would have no length, so a point is made
    // instead.
    if (mAbs(s) <= kCapsuleEdgeTolerance && m_halfLength > 0.0f)
    {
        // The feature lies against dir, opposite to the vector support, hence the negative radius
        // here and the top end for s <= 0 below.
        ends[0].AddScaled(dir, -m_radius);
        ends[1].AddScaled(dir, -m_radius);
        out->SetEdge(2, ends, 0, 1, 0xFFFFFFFFu);
        return;
    }
    mVec3 p;
    p.AddScaled(s <= 0.0f ? ends[0] : ends[1], dir, -m_radius);
    out->SetPoint(1, &p, 0);
}

bool eCapsuleShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_radius;
    return true;
}

bool eCapsuleShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

bool eCapsuleShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    // BoxCapsule takes the box as A, so the call goes through CollideAsSecond with the other shape
    // first; the sphere and multi-sphere overloads do likewise.
    return CollideAsSecond(&eCollision::BoxCapsule, other, this, fa, fb, info);
}

bool eCapsuleShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::SphereCapsule, other, this, fa, fb, info);
}

bool eCapsuleShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::MultiSphereCapsule, other, this, fa, fb, info);
}

bool eCapsuleShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::CapsuleCapsule, other, this, fa, fb, info);
}

bool eCapsuleShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    // In this pair and the two below the capsule is A, so the call is direct and fa places this
    // capsule.
    return eCollision::CapsuleConvexHull(*this, *other, fa, fb, info);
}

bool eCapsuleShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return eCollision::CapsuleCompound(*this, *other, b, fa, fb, info);
}

bool eCapsuleShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info) const
{
    return eCollision::CapsuleMesh(*this, *other, b, fa, fb, info);
}
