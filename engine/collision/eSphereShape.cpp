/*
 * Answers collision, mass and buoyancy queries for a sphere from one number, the radius held in
 * the base class. Casts and sweeps run in the sphere's own space with the sphere at the origin,
 * and write their outputs only on a hit. Bounds, projections and supports use just the frame's
 * position, since rotation cannot change a sphere. The pair overloads order the operands, call the
 * matching eCollision function and keep the direction of the normals consistent.
 */
#include "engine/collision/eSphereShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <cmath>

C_REFLECTED_TYPE(eSphereShape, "SphereShape", 0x228, &eSphereShape::New, nullptr, nullptr, 0)

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kFourThirdsPi = 4.18879f;
} // namespace

bool eSphereShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy, so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    eSphereShape read;
    read.AssignCopy(this);
    // The order matters: the version is checked before the base block is read, and the remaining
    // size only after it, when the 4 bytes of the radius must still be there.
    if (block.GetVersion() != kVersion || !read.eShape::Read(file, pool) || block.GetRemaining() < 4)
    {
        block.Skip();
        return false;
    }
    block.Read(read.m_shapeRadius);
    // Runs once the radius is in place and before the copy back, so this shape receives the radius
    // and the derived values together.
    read.SetDerivedValues(false);
    AssignCopy(&read);
    return true;
}

void eSphereShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    // The radius is a base field, so the base copy carries it; Read relies on this in both
    // directions. A field added to this class would have to be copied here too.
    eShape::AssignCopy(source);
}

bool eSphereShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                           float* distance) const
{
    mRayVolHit hit;
    if (!ray.Intersect(mSphere(mVec3::Zero(), m_shapeRadius), &hit, info.checkBackfaces, info.countEmbedded))
        return false;
    *point = hit.point;
    *normal = hit.normal;
    *distance = hit.t;
    return true;
}

bool eSphereShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                              mVec3* point, mVec3* normal, float* distance) const
{
    mCollideHit hit;
    if (!sphere.Collide(sweep, mSphere(mVec3::Zero(), m_shapeRadius), &hit, info.countEmbedded))
        return false;
    *point = hit.position;
    *normal = hit.normal;
    *distance = hit.distance;
    return true;
}

bool eSphereShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                    const eCollisionInfo& info, eContactCollector* collector) const
{
    const mSphere self(mVec3::Zero(), m_shapeRadius);
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        mCollideHit hit;
        // Embedded hits are off whatever info.countEmbedded says, unlike in CastSphere. The loop
        // does not stop at the first hit, so each sphere that hits adds its own contact.
        if (spheres[i].Collide(sweeps[i], self, &hit, false))
        {
            AddSweptContact(hit, info, collector);
            any = true;
        }
    }
    return any;
}

eSweptVolumeCollisionHandler* eSphereShape::GetCollisionHandler(const mCollideInfo& sweep) const
{
    static eSweptSphereCollisionHandler s_handler;
    s_handler.m_sphere.Set(sweep.start, m_shapeRadius);
    s_handler.m_localSphere.Set(sweep.start, m_shapeRadius);
    return &s_handler;
}

void eSphereShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const mVec3 r(m_shapeRadius);
    box->min.Sub(frame.position, r);
    box->max.Add(frame.position, r);
}

// With a box or a sphere as operand the pair function takes the operand
// first, and its normals are turned to point from this sphere; with the
// others the sphere comes first.
bool eSphereShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

bool eSphereShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    // The frames are swapped together with the operands, so fb still belongs to the box. The
    // normals are turned only after a hit.
    if (!eCollision::BoxSphere(*other, *this, fb, fa, info))
        return false;
    info->NegateNormals();
    return true;
}

bool eSphereShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    if (!eCollision::SphereSphere(*other, *this, fb, fa, info))
        return false;
    info->NegateNormals();
    return true;
}

bool eSphereShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return eCollision::SphereMultiSphere(*this, *other, fa, fb, info);
}

bool eSphereShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return eCollision::SphereCapsule(*this, *other, fa, fb, info);
}

bool eSphereShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return eCollision::SphereConvexHull(*this, *other, fa, fb, info);
}

bool eSphereShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return eCollision::SphereCompound(*this, *other, b, fa, fb, info);
}

bool eSphereShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info) const
{
    return eCollision::SphereMesh(*this, *other, b, fa, fb, info);
}

void eSphereShape::GetInertialTensor(float mass, mVec3* out) const
{
    // Two fifths of mass times radius squared, as for a solid sphere, and equal on all axes: mass
    // 10 and radius 0.5 give 1.
    const float i = 0.4f * mass * m_shapeRadius * m_shapeRadius;
    out->Set(i, i, i);
}

float eSphereShape::GetVolume() const
{
    return kFourThirdsPi * m_shapeRadius * m_shapeRadius * m_shapeRadius;
}

// Half-sunk example: radius 1, frame at the origin and plane offset 0 give h = 1 and a volume of
// pi * (3 - 1) / 3 = 2.094, half of what GetVolume returns. The drag area is added to, not set,
// and drag may be null.
void eSphereShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                       mVec3* centre) const
{
    const float r = m_shapeRadius;
    const float offset = plane.GetOffset();
    const float k = plane.NormalDot(frame.position);
    // The sphere's extent along the plane normal, which must have unit length for r to be
    // comparable with the offset. A sphere that just touches the plane from above counts as having
    // no volume under it.
    const float lo = k - r;
    const float hi = k + r;
    *centre = frame.position;
    if (lo >= offset)
    {
        *volume = 0.0f;
        return;
    }
    // With a radius of zero lo equals hi, so one of the two exits is taken and the division by r
    // below is not reached.
    if (hi <= offset)
    {
        *volume = GetVolume();
        if (drag)
            drag->baseArea += kPi * r * r;
        return;
    }
    // A cap of depth h: its volume, and the height of its centroid above
    // the sphere's lowest point, added to the centre's height.
    const float h = offset - lo;
    *volume = kPi * h * (3.0f * r * h - h * h) / 3.0f;
    const float d = 2.0f * r - h;
    centre->z += r - 3.0f * d * d / (4.0f * (3.0f * r - h));
    if (drag)
    {
        // The submerged circular segment of the silhouette.
        const float x = mClamp((r - h) / r, -1.0f, 1.0f);
        // After the two exits h lies between 0 and 2r, so h * (2r - h) under the root is not
        // negative. Past the halfway mark r - h is negative and the second term adds area. The
        // clamp keeps rounding from pushing acos outside its domain.
        drag->baseArea += r * r * static_cast<float>(std::acos(static_cast<double>(x))) -
                          (r - h) * mSqrt(2.0f * r * h - h * h);
    }
}

void eSphereShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    // The axis must have unit length, as the centre's projection scales with it but the radius
    // does not.
    const float centre = axis.Dot(frame.position);
    *min = centre - m_shapeRadius;
    *max = centre + m_shapeRadius;
}

void eSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    out->AddScaled(frame.position, dir, m_shapeRadius);
}

void eSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    mVec3 point;
    point.AddScaled(frame.position, dir, -m_shapeRadius);
    out->SetPoint(1, &point, 0);
}

bool eSphereShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_shapeRadius;
    return true;
}
