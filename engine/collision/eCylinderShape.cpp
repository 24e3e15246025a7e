/*
 * Answers for a solid cylinder in two ways: bounds, mass and supports are worked out from the
 * radius, the half height and the frame's up axis, while casts, swept contacts and buoyancy are
 * handed to a prism hull. Read and AssignCopy set the dimensions first and then call RebuildHull,
 * because the prism is a snapshot of them. Code that writes m_radius or m_halfHeight directly
 * changes the exact answers but not the prism.
 */
#include "engine/collision/eCylinderShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(eCylinderShape, "CylinderShape", 0x22B, &eCylinderShape::New, nullptr, nullptr, 0)

namespace
{
constexpr float kAxisTolerance = 0.0001523f; // 1 - cos 1 degree
constexpr float kCylinderEdgeTolerance = 0.01745f;   // sin 1 degree
constexpr float kPi = 3.14159265f;
} // namespace

eCylinderShape::~eCylinderShape()
{
    delete m_hull;
}

void eCylinderShape::RebuildHull(cMemPool* pool)
{
    delete m_hull;
    // A copy has no pool of its own to name: its prism comes from the
    // default one.
    m_hull = pool ? new (pool) eConvexHullShape(this) : new eConvexHullShape(this);
    if (m_hull)
        m_hull->MakeCylinder(m_radius, m_halfHeight);
}

bool eCylinderShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    eCylinderShape base; // the base block is read into a copy, so a failure changes nothing
    base.eShape::AssignCopy(this);
    // The size test comes after the base read, as only then do the remaining bytes belong to the
    // two 4-byte floats, 8 in all.
    if (block.GetVersion() != kVersion || !base.eShape::Read(file, pool) || block.GetRemaining() < 8)
    {
        block.Skip();
        return false;
    }
    eShape::AssignCopy(&base);
    block.Read(m_radius);
    block.Read(m_halfHeight);
    RebuildHull(pool);
    // The prism exists by now, so a radius asked for here comes from it and not from
    // GetShapeRadius's fallback of 1.
    SetDerivedValues(true);
    return true;
}

void eCylinderShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()) || source == this)
        return;
    eShape::AssignCopy(source);
    const eCylinderShape& other = *static_cast<const eCylinderShape*>(source);
    m_radius = other.m_radius;
    m_halfHeight = other.m_halfHeight;
    // The prism is owned and deleted by its shape, so the copy builds its own instead of sharing
    // the pointer; a source without one leaves the copy without one too.
    if (other.m_hull)
        RebuildHull(nullptr);
    else
    {
        delete m_hull;
        m_hull = nullptr;
    }
}

bool eCylinderShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                             float* distance) const
{
    return m_hull && m_hull->CastRay(ray, info, point, normal, distance);
}

bool eCylinderShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                                mVec3* point, mVec3* normal, float* distance) const
{
    return m_hull && m_hull->CastSphere(sphere, sweep, info, point, normal, distance);
}

bool eCylinderShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                      const eCollisionInfo& info, eContactCollector* collector) const
{
    return m_hull && m_hull->GetSweptContacts(count, spheres, sweeps, info, collector);
}

void eCylinderShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                         mVec3* centre) const
{
    if (m_hull)
    {
        m_hull->GetVolumeUnderPlane(drag, plane, frame, volume, centre);
        return;
    }
    *volume = 0.0f;
    *centre = frame.position;
}

float eCylinderShape::GetShapeRadius() const
{
    return m_hull ? m_hull->m_shapeRadius : 1.0f;
}

void eCylinderShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const mVec3& a = frame.basis.up;
    // s is the cosine between the axes and side the part of axis across the cylinder. For axis
    // (0.6, 0, 0.8), up along z, radius 2 and half height 5, h is 4 and w is 1.2, so the range
    // reaches 5.2 either way from the centre.
    const float s = axis.Dot(a);
    mVec3 side;
    side.AddScaled(axis, a, -s);
    const float w = m_radius * side.Length();
    const float c = axis.Dot(frame.position);
    const float h = mAbs(s) * m_halfHeight;
    *min = c - h - w;
    *max = c + h + w;
}

void eCylinderShape::GetAABB(mBox* box, const mOCS& frame) const
{
    float lo[3], hi[3];
    GetProjectedMinMax(mVec3::XAxis(), frame, &lo[0], &hi[0]);
    GetProjectedMinMax(mVec3::YAxis(), frame, &lo[1], &hi[1]);
    GetProjectedMinMax(mVec3::ZAxis(), frame, &lo[2], &hi[2]);
    box->min.Set(lo[0], lo[1], lo[2]);
    box->max.Set(hi[0], hi[1], hi[2]);
}

// The cylinder has no pair functions: it sends itself to the other shape's
// cylinder row, which runs a convex, multi-sphere, compound or mesh test.
bool eCylinderShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

void eCylinderShape::GetInertialTensor(float mass, mVec3* out) const
{
    const float r2 = m_radius * m_radius;
    const float l = 2.0f * m_halfHeight;
    // With mass 12, radius 1 and half height 1, l is 2 and across is 12 * (3 + 4) / 12 = 7,
    // against 6 about the axis.
    const float across = mass * (3.0f * r2 + l * l) * 0.0833333f;
    out->Set(across, across, 0.5f * mass * r2);
}

float eCylinderShape::GetVolume() const
{
    return kPi * m_radius * m_radius * 2.0f * m_halfHeight;
}

void eCylinderShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    // This overload gives the farthest point along dir; the one below gives the feature on the
    // opposite side, hence its minus signs.
    const mVec3& a = frame.basis.up;
    const float s = dir.Dot(a);
    const float sign = s >= 0.0f ? 1.0f : -1.0f;
    mVec3 rim = frame.basis.right;
    // Near the axis the part of dir across it is too short to give a steady direction, and every
    // rim point is almost equally far, so the frame's right serves.
    if (mAbs(mAbs(s) - 1.0f) > kAxisTolerance)
    {
        rim.AddScaled(dir, a, -s);
        rim.Normalize();
    }
    out->AddScaled(frame.position, a, sign * m_halfHeight);
    out->AddScaled(rim, m_radius);
}

void eCylinderShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    const mVec3& a = frame.basis.up;
    const float s = dir.Dot(a);
    const float sign = s >= 0.0f ? 1.0f : -1.0f;
    if (mAbs(mAbs(s) - 1.0f) <= kAxisTolerance)
    {
        out->kind = eCollisionSupport::kCircle;
        out->circleFrame = frame;
        out->circleFrame.position.AddScaled(frame.position, a, -sign * m_halfHeight);
        out->circleRadius = m_radius;
        out->faceId = s >= 0.0f ? 1 : 0;
        return;
    }
    if (mAbs(s) <= kCylinderEdgeTolerance)
    {
        // dir stands in for the radial direction without removing its small axial part; at radius
        // 2 that moves the ends by at most about 0.035 along the axis.
        mVec3 ends[2];
        ends[0].AddScaled(frame.position, a, m_halfHeight);
        ends[0].AddScaled(dir, -m_radius);
        ends[1].AddScaled(frame.position, a, -m_halfHeight);
        ends[1].AddScaled(dir, -m_radius);
        out->SetEdge(2, ends, 0, 1, 0xFFu);
        return;
    }
    mVec3 rim;
    rim.AddScaled(dir, a, -s);
    rim.Normalize();
    mVec3 p;
    p.AddScaled(frame.position, a, -sign * m_halfHeight);
    p.AddScaled(rim, -m_radius);
    out->SetPoint(1, &p, 0);
}

bool eCylinderShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_radius;
    return true;
}
