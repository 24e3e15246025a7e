#pragma once
// A solid cylinder along local z, centred on its frame's origin. Bounds, mass
// and supports are exact; casts, swept contacts and buoyancy go to a
// ten-sided prism hull the cylinder builds for itself (none before the first
// read: then no hit, no contact and volume 0). Pairs run the generic convex
// test on its supports.
#include "engine/collision/eShape.h"

class eConvexHullShape;

class eCylinderShape : public eShape
{
    C_REFLECTED_CLASS(eCylinderShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eCylinderShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eCylinderShape() override;
    eCylinderShape(const eCylinderShape&) = delete;
    eCylinderShape& operator=(const eCylinderShape&) = delete;

    using eShape::Collide;
    using eShape::GetSupport;

    // A block of version 1: the base block, the radius and the half height;
    // then the prism is rebuilt. A failing block leaves the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the dimensions and builds a prism of the copy's own.
    void AssignCopy(const cBase* source) override;

    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    float GetShapeRadius() const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;
    bool Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                 eCollisionContactInfo* info) const override;
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // The cap circle within about 1 degree of the axis, else the side edge
    // within about 1 degree of perpendicular, else a rim point.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;
    bool NeedsRollingFriction(float* radius) const override;

    const eConvexHullShape* GetHull() const { return m_hull; }

    float m_radius = 1.0f;
    float m_halfHeight = 1.0f;

private:
    void RebuildHull(cMemPool* pool);
    eConvexHullShape* m_hull = nullptr;
};
