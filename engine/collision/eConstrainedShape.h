#pragma once
// A stand-in for a jointed set of colliders: it lists shapes of the owning
// mesh, and the owners make one body per listed shape instead of one for
// this shape. Geometrically it is empty: no bounds, no volume, no hits, and
// as the first operand of a pair it collides with nothing.
#include "core/cArray.h"
#include "engine/collision/eShape.h"

class eConstrainedShape : public eShape
{
    C_REFLECTED_CLASS(eConstrainedShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eConstrainedShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eConstrainedShape() override = default;

    using eShape::Collide;
    using eShape::GetSupport;

    // A block of version 1: the base block, a signed count, then that many
    // signed mesh-shape indices. Another version, a failing base block, or a
    // count that is negative or more than the block holds, is skipped and
    // the read fails with the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base fields and a copy of the index list.
    void AssignCopy(const cBase* source) override;

    bool CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override { return false; }
    bool CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*,
                    float*) const override
    {
        return false;
    }
    bool GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                          eContactCollector*) const override
    {
        return false;
    }
    float GetShapeRadius() const override { return 0.0f; }
    // The empty box.
    void GetAABB(mBox* box, const mOCS&) const override { box->SetEmpty(); }
    bool Collide(const eShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const override
    {
        return false;
    }
    void GetInertialTensor(float, mVec3* out) const override { *out = mVec3::Zero(); }
    float GetVolume() const override { return 0.0f; }
    void GetVolumeUnderPlane(eDragAreaUtil*, const mPlane&, const mOCS&, float*, mVec3*) const override {}
    // The frame's position, projected: a point.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override
    {
        *min = *max = axis.Dot(frame.position);
    }
    void GetSupport(const mVec3&, const mOCS&, mVec3* out) const override { *out = mVec3::Zero(); }

    // Indices of shapes in the owning mesh's shape list; one body each.
    cArray<int32_t> m_meshShapeIndices;
};
