#pragma once
// One triangle, in the coordinates its vertices are stored in. The mesh pair
// tests build one on the stack for each candidate triangle and run the
// generic convex test against it at the identity frame; its supports and
// projection therefore ignore the frame. Never a body's shape of its own: as
// the first operand of a pair it collides with nothing.
#include "engine/collision/eShape.h"

class eTriangleShape : public eShape
{
    C_REFLECTED_CLASS(eTriangleShape, eShape)
public:
    static constexpr unsigned kVersion = 1;

    explicit eTriangleShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eTriangleShape() override = default;

    using eShape::Collide;
    using eShape::GetSupport;

    // A block of version 1 holding the base block only. Another version or
    // a failing base block is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base fields, the vertices and the flags.
    void AssignCopy(const cBase* source) override;

    // The one triangle, back faces as the info says; the distance is the
    // largest float when missed.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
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
    // The box of the three vertices placed by the frame.
    void GetAABB(mBox* box, const mOCS& frame) const override;
    bool Collide(const eShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const override
    {
        return false;
    }
    // As a solid sphere of the base's radius.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override { return 0.0f; }
    // Nothing is under any plane; the outputs are left alone.
    void GetVolumeUnderPlane(eDragAreaUtil*, const mPlane&, const mOCS&, float*, mVec3*) const override {}
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    // The vertex furthest along the direction, the earlier on ties.
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // The mesh's triangle feature along the negated direction.
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;

    mVec3 m_vertices[3] = {mVec3::Zero(), mVec3::Zero(), mVec3::Zero()};
    // The mesh triangle's flags: which edges and corners may make contacts.
    uint32_t m_triangleFlags = 0;
};
