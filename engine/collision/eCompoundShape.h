#pragma once
// One rigid body made of several shapes. The compound owns its sub-shapes,
// each placed in the compound's frame by its own local frame; the position
// of a sub-shape in the list is its sub-object index. A compound is never
// tested whole: pairs, casts and swept contacts address one sub-shape (the
// other shapes' pair functions tag each contact with its index), and when
// that one misses the pair records an axis that separates the other shape
// from the compound's box. Bounds, radius, volume, inertia and buoyancy
// combine the sub-shapes.
#include "core/cBaseArray.h"
#include "engine/collision/eShape.h"

class eCompoundShape : public eShape
{
    C_REFLECTED_CLASS(eCompoundShape, eShape)
public:
    static constexpr unsigned kVersion = 1;
    // A contact keeps the sub-object index in one byte.
    static constexpr int kMaxSubShapes = 256;
    // Spheres one swept-contact call hands on to a sub-shape.
    static constexpr int kMaxSweptSpheres = 4;

    explicit eCompoundShape(cBase* owner = nullptr) : eShape(owner), m_subShapes(this) {}
    ~eCompoundShape() override = default;
    eCompoundShape(const eCompoundShape&) = delete;
    eCompoundShape& operator=(const eCompoundShape&) = delete;

    E_SHAPE_COLLIDE_ROWS
    E_SHAPE_COLLIDE_CYLINDER_ROW
    using eShape::GetSupport;

    // A block of version 1: the base block, then the owned sub-shapes (a
    // count, then each as an object of its own shape type). Then the radius,
    // the minimum axis and the stored box come from the sub-shapes. Another
    // version, a failing base block or sub-shape, more than 256 sub-shapes,
    // an empty slot, or a sub-shape that is itself a compound or a mesh, is
    // skipped and the read fails with the compound as it was. Sub-shapes
    // are made in the pool that holds the compound, or in the given pool
    // for a compound outside every pool.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base fields, a copy of each sub-shape and the stored box. The
    // copies are made in the pool that holds this compound; a compound
    // outside every pool has each made in the pool of its original.
    void AssignCopy(const cBase* source) override;

    int GetNumSubShapes() const override { return m_subShapes.GetSize(); }
    // Sub-shape i, for 0 <= i < GetNumSubShapes().
    const eShape* GetSubShape(int i) const override { return m_subShapes[i]; }
    // Sub-shape 0's surface; the base's own without sub-shapes.
    int GetSurface() const override;
    bool HasSubShapes() const override { return true; }
    uint32_t GetAllCollisionMasks(const eCollisionMaskSet* set) const override;
    bool HasHardSurface(const eSurfacePropertySet* set) const override;

    // Casts and swept contacts go to the sub-shape the info's sub-shape
    // index names (none for an index outside the list), in its own frame.
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    // At most the first four spheres are handed on.
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    // The largest distance of a sub-shape's position plus its radius.
    float GetShapeRadius() const override;
    // The union of the placed sub-shapes' boxes; the empty box for none.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    // Sum over the sub-shapes, each with its share of the mass by volume,
    // plus m * (p.x^2, p.y^2, p.z^2) for its local position p. Zero when
    // the compound has no volume.
    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    // The sub-shapes' volumes summed, their centres weighted by volume (the
    // frame's position when nothing is under); their triangles, carried into
    // the compound's space, and base areas go to the collector.
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    // From the stored box, not the sub-shapes.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    // The support of the union: the first sub-shape's on ties; the frame's
    // position for none.
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;

    // The stored box as a box shape and its frame.
    void GetBoxShape(const mOCS& frame, eBoxShape* box, mOCS* boxFrame) const;
    // Sub-shape i placed by the compound's frame.
    void GetSubShapeFrame(int i, const mOCS& frame, mOCS* out) const { out->Xform(m_subShapes[i]->m_localFrame, frame); }

    cBaseArrayT<eShape> m_subShapes;
    // Centre and half extents of the box of the sub-shapes at the identity
    // frame, taken when read.
    mVec3 m_boxCenter = mVec3::Zero();
    mVec3 m_boxHalfExtents = mVec3::Zero();

private:
    bool IsValidSubShapeList() const;
    void CopySubShapesFromTheirPools(const eCompoundShape& other);
    void SetDerivedBox();
};
