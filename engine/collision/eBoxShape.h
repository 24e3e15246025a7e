#pragma once
// An oriented box centred on its frame's origin, given by its half extents
// along the local axes.
//
// Corners of the feature support: corner k lies at the negated sign pattern
// v_k times the half extents (the patterns, in x, y, z: 0 ---, 1 +--,
// 2 +-+, 3 --+, 4 -+-, 5 ++-, 6 +++, 7 -++), and faces 0-5 are +x, -x, +y,
// -y, +z, -z.
#include "engine/collision/eShape.h"

class eBoxShape : public eShape
{
    C_REFLECTED_CLASS(eBoxShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eBoxShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eBoxShape() override = default;

    using eShape::GetSupport;

    // A block of version 1: the base block, then the half extents; then the
    // radius and the minimum axis are set. Another version, a failing base
    // block or a block too short is skipped and the read fails with the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    // Every sphere is tested, and every hit files a contact.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    float GetShapeRadius() const override;
    void GetAABB(mBox* box, const mOCS& frame) const override;

    E_SHAPE_COLLIDE_ROWS

    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // Exact: the box clipped by the plane.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // A face within about 1 degree of an axis, else an edge within about 1
    // degree of perpendicular to an axis, else a corner.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;

    // The box from -m_halfExtents to +m_halfExtents.
    mBox GetLocalBox() const;

    mVec3 m_halfExtents = mVec3::Zero();
};
