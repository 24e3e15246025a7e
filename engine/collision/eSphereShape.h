#pragma once
// A sphere centred on its frame's origin; its radius is the base's
// m_shapeRadius (-1 for a sphere never read). The one shape that rolls, and
// one that a swept-volume handler can move.
#include "engine/collision/eShape.h"

class eSphereShape : public eShape
{
    C_REFLECTED_CLASS(eSphereShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSphereShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eSphereShape() override = default;

    using eShape::GetSupport;

    // A block of version 1: the base block, then the radius; then the
    // minimum axis is set. Another version, a failing base block or a block
    // too short is skipped and the read fails with the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CanSweep() const override { return true; }
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The one handler all spheres share, its spheres set to the sweep's
    // start with this radius; it holds until the next call.
    eSweptVolumeCollisionHandler* GetCollisionHandler(const mCollideInfo& sweep) const override;
    float GetShapeRadius() const override { return m_shapeRadius; }
    void GetAABB(mBox* box, const mOCS& frame) const override;

    E_SHAPE_COLLIDE_ROWS

    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // Exact: the spherical cap under the plane. Its centre is the sphere's
    // centre with the height of the cap's centroid above the sphere's lowest
    // point added to z.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // Always the point opposite the direction.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;
    bool NeedsRollingFriction(float* radius) const override;
};
