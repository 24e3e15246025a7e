/*
 * Answers casts and swept contacts by looping over a short row of equal spheres laid along local
 * z. Bounds, projections, inertia and volume come from the static capsule helpers, fed with the
 * radius and half length, and never look at the row. Here the row is laid out only by Read and
 * carried over by AssignCopy, so code that changes the radius or half length must lay it out
 * again, or casts and bounds will describe different shapes. The Collide overloads only forward to
 * pair functions, turning the normals where this shape is the second operand.
 */
#include "engine/collision/eMultiSphereShape.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eSweptMultiSphereCollisionHandler.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <cfloat>

C_REFLECTED_TYPE(eMultiSphereShape, "MultiSphereShape", 0x1DB, &eMultiSphereShape::New, nullptr, nullptr, 0)

bool eMultiSphereShape::Read(cFile& file, cMemPool* pool)
{
    return eReadRadiusAndLength(this, file, pool, [](eMultiSphereShape& read) {
        read.m_sphereCount = eSweptMultiSphereCollisionHandler::MakeSphereRow(
            mVec3(0.0f, 0.0f, -read.m_halfLength), mVec3(0.0f, 0.0f, read.m_halfLength), read.m_radius,
            read.m_spheres);
        // Comes after the radius and half length are set, because it calls back into
        // GetShapeRadius and GetAABB. Radius 0.5 and half length 2 give a shape radius of 2.5.
        read.SetDerivedValues(true);
    });
}

void eMultiSphereShape::AssignCopy(const cBase* source)
{
    // The type test guards the static_cast below; a null source or one of another class leaves
    // this shape unchanged.
    if (!source || !source->IsA(Type()))
        return;
    eShape::AssignCopy(source);
    const eMultiSphereShape& other = *static_cast<const eMultiSphereShape*>(source);
    m_radius = other.m_radius;
    m_halfLength = other.m_halfLength;
    m_sphereCount = other.m_sphereCount;
    // Copies every slot, not just the first m_sphereCount, so the unused ones match the source
    // too.
    for (int i = 0; i < kMaxSpheres; ++i)
        m_spheres[i] = other.m_spheres[i];
}

bool eMultiSphereShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                                float* distance) const
{
    *distance = FLT_MAX;
    bool any = false;
    for (int i = 0; i < m_sphereCount; ++i)
    {
        mRayVolHit hit;
        // The strict comparison makes *distance the best so far: hits at 3, 2 and 2 keep the
        // second sphere's. On a miss the point and normal stay unwritten and the distance stays
        // FLT_MAX.
        if (ray.Intersect(m_spheres[i], &hit, info.checkBackfaces, info.countEmbedded) && hit.t < *distance)
        {
            *point = hit.point;
            *normal = hit.normal;
            *distance = hit.t;
            any = true;
        }
    }
    return any;
}

bool eMultiSphereShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                                   mVec3* point, mVec3* normal, float* distance) const
{
    *distance = FLT_MAX;
    bool any = false;
    for (int i = 0; i < m_sphereCount; ++i)
    {
        mCollideHit hit;
        // Same selection as in CastRay, but the answer is hit.position, the moving sphere's centre
        // at contact, not the touched point that AddSweptContact files.
        if (sphere.Collide(sweep, m_spheres[i], &hit, info.countEmbedded) && hit.distance < *distance)
        {
            *point = hit.position;
            *normal = hit.normal;
            *distance = hit.distance;
            any = true;
        }
    }
    return any;
}

bool eMultiSphereShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                         const eCollisionInfo& info, eContactCollector* collector) const
{
    bool any = false;
    for (int k = 0; k < count; ++k)
    {
        for (int i = 0; i < m_sphereCount; ++i)
        {
            mCollideHit hit;
            // No nearest hit is chosen here: every moving sphere is tried against every sphere of
            // the row and each hit is filed, so two spheres against a row of four can add eight
            // contacts. The embedded flag is fixed at false, whatever info.countEmbedded says.
            if (spheres[k].Collide(sweeps[k], m_spheres[i], &hit, false))
            {
                AddSweptContact(hit, info, collector);
                any = true;
            }
        }
    }
    return any;
}

eSweptVolumeCollisionHandler* eMultiSphereShape::GetCollisionHandler(const mCollideInfo& sweep) const
{
    // One static object serves all shapes of this class, so a caller must not hold the handlers of
    // two shapes at once.
    static eSweptMultiSphereCollisionHandler s_handler;
    return eCapsuleShape::FillSharedHandler(&s_handler, sweep.start, m_radius, m_halfLength);
}

void eMultiSphereShape::GetAABB(mBox* box, const mOCS& frame) const
{
    eCapsuleShape::GetCapsuleAABB(m_radius, m_halfLength, frame, box);
}

void eMultiSphereShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    eCapsuleShape::GetCapsuleInterval(m_radius, m_halfLength, axis, frame, min, max);
}

void eMultiSphereShape::GetInertialTensor(float mass, mVec3* out) const
{
    eCapsuleShape::GetCapsuleInertia(m_radius, m_halfLength, mass, out);
}

float eMultiSphereShape::GetVolume() const
{
    return eCapsuleShape::GetCapsuleVolume(m_radius, m_halfLength);
}

void eMultiSphereShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame,
                                            float* volume, mVec3* centre) const
{
    // The bounding box answers; its submerged share scales the capsule's
    // volume.
    eBoxShape box;
    box.m_halfExtents = eCapsuleShape::GetCapsuleHalfExtents(m_radius, m_halfLength);
    float boxVolume = 0.0f;
    // The drag surface and the centre are the box's own and are not scaled afterwards.
    box.GetVolumeUnderPlane(drag, plane, frame, &boxVolume, centre);
    // With a box volume of 8 and 2 of it submerged, a quarter of the capsule's volume is reported.
    // A box without volume gives 0 instead of a division by zero.
    const float whole = box.GetVolume();
    *volume = whole != 0.0f ? boxVolume / whole * GetVolume() : 0.0f;
}

bool eMultiSphereShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    // The static type of this selects the other shape's eMultiSphereShape overload.
    return CollideReversed(this, other, a, b, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::BoxMultiSphere, other, this, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::SphereMultiSphere, other, this, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    // In a full dispatch the roles have been exchanged once already; this second exchange restores
    // the caller's order for the pair function, and the two negations cancel.
    return CollideAsSecond(&eCollision::MultiSphereMultiSphere, other, this, fa, fb, info);
}

// The cylinder goes to the multi-sphere test as any shape, first.
bool eMultiSphereShape::Collide(const eCylinderShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    // The exchange of CollideAsSecond written out by hand: the frames swap along with the shapes,
    // and the normals are turned only after a hit.
    if (!eCollision::ShapeMultiSphere(*other, *this, fb, fa, info))
        return false;
    info->NegateNormals();
    return true;
}

bool eMultiSphereShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    // This shape is the pair function's first operand here, so frames and normals pass through
    // unchanged.
    return eCollision::MultiSphereCapsule(*this, *other, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    return eCollision::MultiSphereConvexHull(*this, *other, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    // Only b is forwarded, to pick the compound's child; this shape has no sub-shapes, so its own
    // index is dropped.
    return eCollision::MultiSphereCompound(*this, *other, b, fa, fb, info);
}

bool eMultiSphereShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info) const
{
    return eCollision::MultiSphereMesh(*this, *other, b, fa, fb, info);
}
