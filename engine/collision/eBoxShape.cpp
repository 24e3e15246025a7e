/*
 * Answers a box's geometry queries (casts, bounds, mass properties, submerged volume and supports)
 * from its half extents. Casts and swept contacts work in local space through GetLocalBox, while
 * bounds, projections and supports take a world frame whose right, forward and up carry local x, y
 * and z. GetVolumeUnderPlane first uses GetProjectedMinMax to settle the cases where the plane
 * does not cut the box, and clips only the rest. The typed Collide overloads do no work of their
 * own; they pass the pair to eCollision with this box as A.
 */
#include "engine/collision/eBoxShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConvexHullUtil.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eStoredFrame.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eBoxShape, "BoxShape", 0x229, &eBoxShape::New, nullptr, nullptr, 0)

namespace
{
// 1 - cos 1 degree: a direction this close to an axis selects a face.
constexpr float kFaceTolerance = 0.0001523f;
// sin 1 degree: a direction this close to perpendicular to an axis selects
// an edge along it.
constexpr float kEdgeTolerance = 0.01745f;

// The sign pattern of each corner of the feature support; the corner lies
// at the negated pattern times the half extents.
constexpr int kCornerSigns[8][3] = {{-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1},
                                    {-1, +1, -1}, {+1, +1, -1}, {+1, +1, +1}, {-1, +1, +1}};
// The corners of the faces +x, -x, +y, -y, +z, -z in that numbering.
constexpr unsigned char kSupportFaces[6][4] = {{4, 0, 3, 7}, {1, 5, 6, 2}, {0, 1, 2, 3},
                                               {7, 6, 5, 4}, {5, 1, 0, 4}, {6, 7, 3, 2}};

// The faces -y, +y, -x, +x, +z, -z in the corner order of mBox::GetCorners,
// counter-clockwise seen from outside, for the clipper and the drag area.
constexpr unsigned char kHullFaceIds[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
constexpr unsigned char kHullFaceCounts[6] = {4, 4, 4, 4, 4, 4};

int CornerWithSigns(const int signs[3])
{
    for (int k = 0; k < 8; ++k)
        if (kCornerSigns[k][0] == signs[0] && kCornerSigns[k][1] == signs[1] && kCornerSigns[k][2] == signs[2])
            return k;
    return 0;
}

int SignOf(float a)
{
    // Zero counts as positive; a sign of 0 would match no row of kCornerSigns and would pull the
    // vector support off the box's corners.
    return a >= 0.0f ? 1 : -1;
}
} // namespace

bool eBoxShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy, so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    eBoxShape read;
    read.AssignCopy(this);
    // The tests run left to right, so the remaining size is taken after the base block and counts
    // what is left for the half extents.
    if (block.GetVersion() != kVersion || !read.eShape::Read(file, pool) ||
        block.GetRemaining() < eStoredFrame::kVec3Size)
    {
        block.Skip();
        return false;
    }
    eStoredFrame::ReadVec3(block, read.m_halfExtents);
    // The radius follows from the half extents, so this has to come after they are read and before
    // the copy back.
    read.SetDerivedValues(true);
    AssignCopy(&read);
    return true;
}

void eBoxShape::AssignCopy(const cBase* source)
{
    // The type test guards the cast below; a null source or one of another type leaves the box
    // unchanged.
    if (!source || !source->IsA(Type()))
        return;
    eShape::AssignCopy(source);
    m_halfExtents = static_cast<const eBoxShape*>(source)->m_halfExtents;
}

mBox eBoxShape::GetLocalBox() const
{
    mVec3 lo;
    lo.Negate(m_halfExtents);
    return mBox(lo, m_halfExtents);
}

// The ray must be in the box's local space. On a miss the three outputs keep their old values.
bool eBoxShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                        float* distance) const
{
    mRayVolHit hit;
    if (!ray.Intersect(GetLocalBox(), &hit, info.checkBackfaces, info.countEmbedded))
        return false;
    *point = hit.point;
    *normal = hit.normal;
    *distance = hit.t;
    return true;
}

bool eBoxShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                           mVec3* point, mVec3* normal, float* distance) const
{
    mCollideHit hit;
    if (!sphere.Collide(sweep, GetLocalBox(), &hit, info.countEmbedded))
        return false;
    *point = hit.position;
    *normal = hit.normal;
    *distance = hit.distance;
    return true;
}

bool eBoxShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                 const eCollisionInfo& info, eContactCollector* collector) const
{
    const mBox box = GetLocalBox();
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        mCollideHit hit;
        // The literal false stands where CastSphere passes info.countEmbedded, so that setting has
        // no say here.
        if (spheres[i].Collide(sweeps[i], box, &hit, false))
        {
            AddSweptContact(hit, info, collector);
            any = true;
        }
    }
    return any;
}

float eBoxShape::GetShapeRadius() const
{
    // The distance from the centre to a corner, the same in any orientation: half extents (1, 2,
    // 2) give 3.
    return m_halfExtents.Length();
}

void eBoxShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const mBasis& b = frame.basis;
    const mVec3& h = m_halfExtents;
    // Each world axis sums the reach of the three local axes along it, signs dropped so that the
    // farthest corner counts. Half extents (1, 1, 1) turned 45 degrees about z reach 0.707 + 0.707
    // = 1.414 along x and y, and 1 along z.
    const mVec3 half(h.x * mAbs(b.right.x) + h.y * mAbs(b.forward.x) + h.z * mAbs(b.up.x),
                     h.x * mAbs(b.right.y) + h.y * mAbs(b.forward.y) + h.z * mAbs(b.up.y),
                     h.x * mAbs(b.right.z) + h.y * mAbs(b.forward.z) + h.z * mAbs(b.up.z));
    box->min.Sub(frame.position, half);
    box->max.Add(frame.position, half);
}

void eBoxShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const mBasis& b = frame.basis;
    const float centre = axis.Dot(frame.position);
    // The axis need not be a unit vector, but the interval scales with its length, so compare only
    // intervals taken on the same axis.
    const float half = m_halfExtents.x * mAbs(axis.Dot(b.right)) + m_halfExtents.y * mAbs(axis.Dot(b.forward)) +
                       m_halfExtents.z * mAbs(axis.Dot(b.up));
    *min = centre - half;
    *max = centre + half;
}

// The box puts itself first: its pair functions take it as A.
bool eBoxShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

bool eBoxShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxBox(*this, *other, fa, fb, info);
}

bool eBoxShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxSphere(*this, *other, fa, fb, info);
}

bool eBoxShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxMultiSphere(*this, *other, fa, fb, info);
}

bool eBoxShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxCapsule(*this, *other, fa, fb, info);
}

bool eBoxShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxConvexHull(*this, *other, fa, fb, info);
}

// b picks the compound's child; the index for this shape goes unused because a box has no
// sub-shapes.
bool eBoxShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxCompound(*this, *other, b, fa, fb, info);
}

bool eBoxShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info) const
{
    return eCollision::BoxMesh(*this, *other, b, fa, fb, info);
}

void eBoxShape::GetInertialTensor(float mass, mVec3* out) const
{
    const float x2 = m_halfExtents.x * m_halfExtents.x;
    const float y2 = m_halfExtents.y * m_halfExtents.y;
    const float z2 = m_halfExtents.z * m_halfExtents.z;
    // The solid-box formula has mass / 12 with full sides; half extents bring in a factor of 4,
    // hence mass / 3. Mass 3 and half extents (1, 2, 3) give (13, 10, 5).
    const float m = mass / 3.0f;
    out->Set(m * (y2 + z2), m * (x2 + z2), m * (x2 + y2));
}

float eBoxShape::GetVolume() const
{
    return (2.0f * m_halfExtents.x) * (2.0f * m_halfExtents.y) * (2.0f * m_halfExtents.z);
}

void eBoxShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                    mVec3* centre) const
{
    const mVec3 n = plane.GetNormal();
    const float offset = plane.GetOffset();
    float lo, hi;
    GetProjectedMinMax(n, frame, &lo, &hi);
    // A box that only touches the plane from above counts as wholly outside: volume 0 and nothing
    // added to drag.
    if (lo >= offset)
    {
        *volume = 0.0f;
        *centre = frame.position;
        return;
    }
    mVec3 corners[8];
    GetLocalBox().GetCorners(corners);
    if (hi <= offset)
    {
        *volume = GetVolume();
        *centre = frame.position;
        if (drag)
            drag->AddHull(corners, 8, kHullFaceIds, kHullFaceCounts, 6);
        return;
    }
    // The plane moves into local space: its normal is measured along each box axis and its offset
    // loses the frame's position. An upright box of half extents (1, 1, 1) at height 1 under a
    // plane at z = 1.5 gets local offset 0.5, so z from -1 to 0.5 remains: volume 2 * 2 * 1.5 = 6,
    // centroid at local z -0.25, world z 0.75.
    const mPlane local(mVec3(n.Dot(frame.basis.right), n.Dot(frame.basis.forward), n.Dot(frame.basis.up)),
                       offset - n.Dot(frame.position));
    eConvexHullUtil clipped;
    eConvexHullUtil::ClipHull(local, corners, 8, kHullFaceIds, kHullFaceCounts, 6, &clipped, drag);
    *volume = clipped.enclosedVolume;
    centre->Xform(clipped.centroid, frame);
}

void eBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    const mBasis& b = frame.basis;
    out->AddScaled(b.right, static_cast<float>(SignOf(dir.Dot(b.right))) * m_halfExtents.x, b.forward,
                   static_cast<float>(SignOf(dir.Dot(b.forward))) * m_halfExtents.y, b.up,
                   static_cast<float>(SignOf(dir.Dot(b.up))) * m_halfExtents.z);
    out->Add(frame.position);
}

void eBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    mVec3 pool[8];
    for (int k = 0; k < 8; ++k)
    {
        const mVec3 local(static_cast<float>(-kCornerSigns[k][0]) * m_halfExtents.x,
                          static_cast<float>(-kCornerSigns[k][1]) * m_halfExtents.y,
                          static_cast<float>(-kCornerSigns[k][2]) * m_halfExtents.z);
        pool[k].Xform(local, frame);
    }
    // Unlike the vector support, this picks the feature farthest against dir: (0, 0, 1) selects
    // face 5, the -z face. dir must be a unit vector, since the tolerances measure its components
    // against 1 and 0.
    const float a[3] = {dir.Dot(frame.basis.right), dir.Dot(frame.basis.forward), dir.Dot(frame.basis.up)};

    // Faces are tried before edges because a direction along one axis is also perpendicular to the
    // other two and would pass the edge test.
    for (int i = 0; i < 3; ++i)
    {
        if (mAbs(mAbs(a[i]) - 1.0f) <= kFaceTolerance)
        {
            const int face = a[i] < 0.0f ? 2 * i : 2 * i + 1;
            out->SetFace(8, pool, 4, kSupportFaces[face], face);
            return;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        if (mAbs(a[i]) <= kEdgeTolerance)
        {
            // The edge runs along axis i, so its two corners differ only in that sign. dir (0.707,
            // 0.707, 0) stops at i = 2 and yields corners 6 and 5, the edge on the -x, -y side.
            int signs[3];
            signs[(i + 1) % 3] = SignOf(a[(i + 1) % 3]);
            signs[(i + 2) % 3] = SignOf(a[(i + 2) % 3]);
            signs[i] = 1;
            const int first = CornerWithSigns(signs);
            signs[i] = -1;
            out->SetEdge(8, pool, first, CornerWithSigns(signs), 0xFFFFFFFFu);
            return;
        }
    }
    const int signs[3] = {SignOf(a[0]), SignOf(a[1]), SignOf(a[2])};
    out->SetPoint(8, pool, CornerWithSigns(signs));
}
