#pragma once
// A capsule: the points within a radius of a segment along local z through
// the origin. It rolls, and a swept-volume handler moves it as a row of two
// to four spheres.
#include "core/cReadBlock.h"
#include "engine/collision/eShape.h"

class eSweptMultiSphereCollisionHandler;

class eCapsuleShape : public eShape
{
    C_REFLECTED_CLASS(eCapsuleShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eCapsuleShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eCapsuleShape() override = default;

    E_SHAPE_COLLIDE_ROWS
    using eShape::GetSupport;

    // A block of version 1: the base block, the radius and the half length.
    // A failing block leaves the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CanSweep() const override { return true; }
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The shared handler, filled for the capsule standing upright on world z
    // at the sweep's start.
    eSweptVolumeCollisionHandler* GetCollisionHandler(const mCollideInfo& sweep) const override;
    float GetShapeRadius() const override { return m_radius + m_halfLength; }
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The answer of the capsule's bounding box, kept on purpose: content is
    // tuned to float by it.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // The side edge within about 1 degree of perpendicular to the axis (for
    // a capsule with a segment), else the point of the lower end's sphere.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;
    bool NeedsRollingFriction(float* radius) const override;

    // The geometry of a capsule of radius r and half length hl, which the
    // multi-sphere shares.
    static void GetCapsuleInterval(float r, float hl, const mVec3& axis, const mOCS& frame, float* min, float* max);
    static void GetCapsuleAABB(float r, float hl, const mOCS& frame, mBox* box);
    static float GetCapsuleVolume(float r, float hl);
    static void GetCapsuleInertia(float r, float hl, float mass, mVec3* out);
    // The half extents of the capsule's own box.
    static mVec3 GetCapsuleHalfExtents(float r, float hl) { return mVec3(r, r, hl + r); }
    // Fills a class's shared handler (main thread only) for a capsule
    // standing upright on world z at the point.
    static eSweptMultiSphereCollisionHandler* FillSharedHandler(eSweptMultiSphereCollisionHandler* handler,
                                                                const mVec3& at, float r, float hl);

    float m_radius = 1.0f;
    float m_halfLength = 1.0f;
};

// Reads a block of version 1 made of the base block, a radius and a half
// length into a copy of the shape, lets finish derive the rest (radius and
// minimum axis among it), and gives
// the shape the copy; a failing block is skipped and changes nothing.
template <class Shape, class Finish>
bool eReadRadiusAndLength(Shape* self, cFile& file, cMemPool* pool, Finish finish)
{
    cReadBlock block(file, Shape::kVersion, true);
    Shape read;
    read.AssignCopy(self);
    if (block.GetVersion() != Shape::kVersion || !read.eShape::Read(file, pool) || block.GetRemaining() < 8)
    {
        block.Skip();
        return false;
    }
    block.Read(read.m_radius);
    block.Read(read.m_halfLength);
    finish(read);
    self->AssignCopy(&read);
    return true;
}
