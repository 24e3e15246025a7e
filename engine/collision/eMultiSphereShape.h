#pragma once
// A capsule (radius and half length along local z) that collides as a row of
// two to four spheres of its radius spread along its segment. Bounds, mass
// and projections are the capsule's; casts and swept contacts use the
// spheres. It has no supports: every pair with it has a multi-sphere pair
// function.
#include "engine/collision/eShape.h"
#include "math/mSphere.h"

class eMultiSphereShape : public eShape
{
    C_REFLECTED_CLASS(eMultiSphereShape, eShape)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr int kMaxSpheres = 4;

    explicit eMultiSphereShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eMultiSphereShape() override = default;

    E_SHAPE_COLLIDE_ROWS
    E_SHAPE_COLLIDE_CYLINDER_ROW

    // A block of version 1: the base block, the radius and the half length;
    // then the spheres are laid out. A failing block leaves the shape as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CanSweep() const override { return true; }
    // The nearest hit over the spheres, the first on ties.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    eSweptVolumeCollisionHandler* GetCollisionHandler(const mCollideInfo& sweep) const override;
    float GetShapeRadius() const override { return m_radius + m_halfLength; }
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The capsule's volume scaled by the submerged part of its bounding box.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

    float m_radius = 1.0f;
    float m_halfLength = 1.0f;
    int32_t m_sphereCount = 0;
    mSphere m_spheres[kMaxSpheres] = {};
};
