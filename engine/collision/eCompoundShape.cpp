#include "engine/collision/eCompoundShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eMeshShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eContactCollector.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"
#include "math/mSphere.h"

C_REFLECTED_TYPE(eCompoundShape, "CompoundShape", 0x22D, &eCompoundShape::New, nullptr, nullptr, 0)

namespace
{
// A point of the compound's space in the space of a sub-shape placed by
// frame, and back.
mVec3 IntoSub(const mVec3& p, const mOCS& frame)
{
    mVec3 out;
    out.XformInv(p, frame);
    return out;
}

// Directions ignore the frame's position. With a frame at (5, 0, 0) and an identity basis, the
// point (6, 0, 0) becomes (1, 0, 0) while the direction (1, 0, 0) stays as it is.
mVec3 DirIntoSub(const mVec3& d, const mOCS& frame)
{
    mVec3 out;
    out.XformVecInv(d, frame);
    return out;
}

mVec3 OutOfSub(const mVec3& p, const mOCS& frame)
{
    mVec3 out;
    out.Xform(p, frame);
    return out;
}
} // namespace

bool eCompoundShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy made where this compound lives (or in the given
    // pool), so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    if (!home)
        home = pool;
    // With neither a pool of its own nor a given one there is nowhere to build the copy, and the
    // read fails.
    eCompoundShape* read = home ? static_cast<eCompoundShape*>(New(home, GetOwner())) : nullptr;
    bool ok = read && block.GetVersion() == kVersion;
    if (ok)
    {
        // The copy starts from this shape's present base fields. The chain below stops at the
        // first failure, and the list is checked only once it is complete.
        read->eShape::AssignCopy(this);
        ok = read->eShape::Read(file, pool) && read->m_subShapes.Read(block) && read->IsValidSubShapeList();
    }
    if (ok)
    {
        read->SetDerivedValues(true);
        read->SetDerivedBox();
        AssignCopy(read);
    }
    else
        block.Skip();
    // The assignment made its own copies of the sub-shapes, so the temporary can take its list
    // with it; after a failure this frees a half-read list.
    delete read;
    return ok;
}

bool eCompoundShape::IsValidSubShapeList() const
{
    // The pair tests address one level of sub-shapes and keep the index in
    // one byte.
    if (m_subShapes.GetSize() > kMaxSubShapes)
        return false;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
    {
        const eShape* s = m_subShapes[i];
        // An empty slot is refused because the other methods dereference the entries without a
        // test.
        if (!s || s->IsA(eCompoundShape::Type()) || s->IsA(eMeshShape::Type()))
            return false;
    }
    return true;
}

void eCompoundShape::SetDerivedBox()
{
    mBox box;
    GetAABB(&box, mOCS::Identity());
    m_boxCenter = box.GetCenter();
    m_boxHalfExtents = box.GetHalfExtent();
}

void eCompoundShape::AssignCopy(const cBase* source)
{
    // Self-assignment must stop here: copying outside the pools empties the destination list
    // first, which would then be the source list too.
    if (!source || !source->IsA(Type()) || source == this)
        return;
    eShape::AssignCopy(source);
    const eCompoundShape& other = *static_cast<const eCompoundShape*>(source);
    if (cMemPool::GetPoolFromPtr(this))
        m_subShapes = other.m_subShapes;
    else
        CopySubShapesFromTheirPools(other);
    m_boxCenter = other.m_boxCenter;
    m_boxHalfExtents = other.m_boxHalfExtents;
}

void eCompoundShape::CopySubShapesFromTheirPools(const eCompoundShape& other)
{
    // Outside the pools there is no pool of our own to make copies in: each
    // copy is made where its original lives (a sub-shape read for this
    // compound lives in the pool the read was given).
    const int n = other.m_subShapes.GetSize();
    m_subShapes.RemoveAll();
    m_subShapes.SetSize(n);
    // A size that falls short means the array could not grow, so the copy stops before writing
    // past its end.
    if (m_subShapes.GetSize() != n)
        return;
    for (int i = 0; i < n; ++i)
        if (const eShape* from = other.m_subShapes[i])
        {
            cMemPool* pool = cMemPool::GetPoolFromPtr(from);
            // The original's own pool comes first, then the one holding the source compound.
            // Either way the copy is owned by this compound.
            if (!pool)
                pool = cMemPool::GetPoolFromPtr(&other);
            m_subShapes.Set(i, static_cast<eShape*>(from->Copy(pool, this)));
        }
}

int eCompoundShape::GetSurface() const
{
    return m_subShapes.GetSize() > 0 ? m_subShapes[0]->GetSurface() : m_surface;
}

uint32_t eCompoundShape::GetAllCollisionMasks(const eCollisionMaskSet* set) const
{
    uint32_t bits = 0;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
        bits |= m_subShapes[i]->GetAllCollisionMasks(set);
    return bits;
}

bool eCompoundShape::HasHardSurface(const eSurfacePropertySet* set) const
{
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
        if (m_subShapes[i]->HasHardSurface(set))
            return true;
    return false;
}

bool eCompoundShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                             float* distance) const
{
    // The comparison is unsigned, so an index of 0xFFFFFFFF is refused like one just past the end,
    // and an empty compound refuses every index.
    if (info.subShapeIndex >= static_cast<uint32_t>(m_subShapes.GetSize()))
        return false;
    const eShape& sub = *m_subShapes[static_cast<int>(info.subShapeIndex)];
    const mOCS& local = sub.m_localFrame;
    // The length goes in and the distance comes out unchanged, which relies on the local frame
    // having no scale.
    const mRay inSub(IntoSub(ray.origin, local), DirIntoSub(ray.direction, local), ray.length);
    if (!sub.CastRay(inSub, info, point, normal, distance))
        return false;
    *point = OutOfSub(*point, local);
    // The input is copied first because the transform writes to the vector it reads. Only the
    // basis applies, as a normal has no position.
    normal->Xform(mVec3(*normal), local.basis);
    return true;
}

bool eCompoundShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                                mVec3* point, mVec3* normal, float* distance) const
{
    if (info.subShapeIndex >= static_cast<uint32_t>(m_subShapes.GetSize()))
        return false;
    const eShape& sub = *m_subShapes[static_cast<int>(info.subShapeIndex)];
    const mOCS& local = sub.m_localFrame;
    const mSphere inSub(IntoSub(sphere.GetCenter(), local), sphere.GetRadius());
    mCollideInfo moveInSub;
    moveInSub.start = IntoSub(sweep.start, local);
    moveInSub.end = IntoSub(sweep.end, local);
    moveInSub.direction = DirIntoSub(sweep.direction, local);
    moveInSub.length = sweep.length;
    if (!sub.CastSphere(inSub, moveInSub, info, point, normal, distance))
        return false;
    *point = OutOfSub(*point, local);
    normal->Xform(mVec3(*normal), local.basis);
    return true;
}

bool eCompoundShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                      const eCollisionInfo& info, eContactCollector* collector) const
{
    if (info.subShapeIndex >= static_cast<uint32_t>(m_subShapes.GetSize()))
        return false;
    const eShape& sub = *m_subShapes[static_cast<int>(info.subShapeIndex)];
    const mOCS& local = sub.m_localFrame;
    // Bounded by the two stack arrays below; spheres past the fourth are not tested.
    if (count > kMaxSweptSpheres)
        count = kMaxSweptSpheres;
    mSphere inSub[kMaxSweptSpheres];
    mCollideInfo movesInSub[kMaxSweptSpheres];
    for (int i = 0; i < count; ++i)
    {
        inSub[i] = mSphere(IntoSub(spheres[i].GetCenter(), local), spheres[i].GetRadius());
        movesInSub[i].start = IntoSub(sweeps[i].start, local);
        movesInSub[i].end = IntoSub(sweeps[i].end, local);
        movesInSub[i].direction = DirIntoSub(sweeps[i].direction, local);
        movesInSub[i].length = sweeps[i].length;
    }
    // The sub-shape works in its own space, so for this call the collector's transform becomes
    // sub-shape to compound, then compound to world. It is put back on a hit and on a miss alike,
    // or the caller's next contacts would be placed by the sub-shape's frame.
    const mOCS saved = collector->GetLocalToWorld();
    mOCS subToWorld;
    subToWorld.Xform(local, saved);
    collector->SetLocalToWorld(subToWorld);
    const bool hit = sub.GetSweptContacts(count, inSub, movesInSub, info, collector);
    collector->SetLocalToWorld(saved);
    return hit;
}

float eCompoundShape::GetShapeRadius() const
{
    float radius = 0.0f;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
    {
        const eShape& sub = *m_subShapes[i];
        // By the triangle inequality a sphere of this size about the compound's origin encloses
        // the sub-shape: one 3 units out with radius 2 needs 5.
        radius = mMax(radius, sub.m_localFrame.position.Length() + sub.GetShapeRadius());
    }
    return radius;
}

void eCompoundShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->SetEmpty();
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
    {
        mOCS world;
        GetSubShapeFrame(i, frame, &world);
        mBox sub;
        m_subShapes[i]->GetAABB(&sub, world);
        box->Extend(sub);
    }
}

void eCompoundShape::GetInertialTensor(float mass, mVec3* out) const
{
    *out = mVec3::Zero();
    const float volume = GetVolume();
    // Nothing to share the mass by.
    if (volume == 0.0f)
        return;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
    {
        const eShape& sub = *m_subShapes[i];
        // The shares follow volume alone, as if the sub-shapes had one density: for mass 10 and
        // volumes 1 and 3 they are 2.5 and 7.5. The zero test above keeps the division finite.
        const float m = mass * ((1.0f / volume) * sub.GetVolume());
        mVec3 inertia;
        sub.GetInertialTensor(m, &inertia);
        const mVec3& p = sub.m_localFrame.position;
        out->x += inertia.x + m * p.x * p.x;
        out->y += inertia.y + m * p.y * p.y;
        out->z += inertia.z + m * p.z * p.z;
    }
}

float eCompoundShape::GetVolume() const
{
    float volume = 0.0f;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
        volume += m_subShapes[i]->GetVolume();
    return volume;
}

void eCompoundShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                         mVec3* centre) const
{
    *volume = 0.0f;
    *centre = mVec3::Zero();
    const int n = m_subShapes.GetSize();
    float volumes[kMaxSubShapes];
    mVec3 centres[kMaxSubShapes];
    eDragAreaUtil subDrag;
    for (int i = 0; i < n && i < kMaxSubShapes; ++i)
    {
        const eShape& sub = *m_subShapes[i];
        GetSubShapeFrame(i, frame, &subDrag.frame);
        // One scratch collector serves the whole loop, so its area and triangle count are cleared
        // each turn, or earlier triangles would be handed on again.
        subDrag.baseArea = 0.0f;
        subDrag.numTriangles = 0;
        volumes[i] = 0.0f;
        // A default for a sub-shape that leaves its outputs alone, as eConstrainedShape does; its
        // zero volume then carries no weight.
        centres[i] = subDrag.frame.position;
        sub.GetVolumeUnderPlane(&subDrag, plane, subDrag.frame, &volumes[i], &centres[i]);
        if (drag)
        {
            // Only the local frame is applied, so the caller's collector receives triangles in the
            // compound's space, not in the world's.
            for (int t = 0; t < subDrag.numTriangles; ++t)
                drag->AddTriangle(OutOfSub(subDrag.triangles[t][0], sub.m_localFrame),
                                  OutOfSub(subDrag.triangles[t][1], sub.m_localFrame),
                                  OutOfSub(subDrag.triangles[t][2], sub.m_localFrame));
            drag->baseArea += subDrag.baseArea;
        }
        *volume += volumes[i];
    }
    // Nothing under the plane: no centre to weigh, the compound's own.
    if (*volume == 0.0f)
    {
        *centre = frame.position;
        return;
    }
    // A second pass, because the weights need the final total: volumes 1 and 3 weigh their centres
    // by 0.25 and 0.75.
    for (int i = 0; i < n && i < kMaxSubShapes; ++i)
        centre->AddScaled(centres[i], volumes[i] / *volume);
}

void eCompoundShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    // The projected centre plus or minus a radius to which each box axis adds its half extent
    // times its alignment with the given axis. For a unit axis along the frame's forward, a centre
    // projecting to 1 and half extents (1, 2, 3), the radius is 2 and the interval runs from -1 to
    // 3. It may be wider than the sub-shapes' own extent.
    const float c = axis.Dot(OutOfSub(m_boxCenter, frame));
    const float r = mAbs(axis.Dot(frame.basis.right)) * m_boxHalfExtents.x +
                    mAbs(axis.Dot(frame.basis.forward)) * m_boxHalfExtents.y +
                    mAbs(axis.Dot(frame.basis.up)) * m_boxHalfExtents.z;
    *min = c - r;
    *max = c + r;
}

void eCompoundShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    *out = frame.position;
    float best = 0.0f;
    for (int i = 0; i < m_subShapes.GetSize(); ++i)
    {
        mOCS world;
        GetSubShapeFrame(i, frame, &world);
        mVec3 p;
        m_subShapes[i]->GetSupport(dir, world, &p);
        const float d = dir.Dot(p);
        // Index 0 is taken unconditionally because the dot products can all be negative: with -5
        // and -3 the second wins, while a plain test against the initial 0 would reject both.
        if (i == 0 || d > best)
        {
            *out = p;
            best = d;
        }
    }
}

void eCompoundShape::GetBoxShape(const mOCS& frame, eBoxShape* box, mOCS* boxFrame) const
{
    // Of the box shape only the half extents are written. The stored box is aligned with the
    // compound's axes, so the basis carries over and only the centre needs transforming.
    box->m_halfExtents = m_boxHalfExtents;
    boxFrame->basis = frame.basis;
    boxFrame->position = OutOfSub(m_boxCenter, frame);
}

// The compound is the first operand of every row: pair functions that take
// the other shape first have their normals turned to point from it.
bool eCompoundShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

// Each row hands over the other shape first, as its pair function expects, but the frames stay in
// this call's compound-first order. The second index is dropped and only the compound's is passed
// on.
#define E_COMPOUND_ROW(Class, Function)                                                                              \
    bool eCompoundShape::Collide(const Class* other, int a, int, const mOCS& fa, const mOCS& fb,                     \
                                 eCollisionContactInfo* info) const                                                  \
    {                                                                                                                \
        return CollideAsSecond(&eCollision::Function, other, this, a, fa, fb, info);                                 \
    }
E_COMPOUND_ROW(eBoxShape, BoxCompound)
E_COMPOUND_ROW(eSphereShape, SphereCompound)
E_COMPOUND_ROW(eMultiSphereShape, MultiSphereCompound)
E_COMPOUND_ROW(eCapsuleShape, CapsuleCompound)
E_COMPOUND_ROW(eCylinderShape, ShapeCompound)
E_COMPOUND_ROW(eConvexHullShape, ConvexHullCompound)
#undef E_COMPOUND_ROW

bool eCompoundShape::Collide(const eCompoundShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info) const
{
    return eCollision::CompoundCompound(*this, *other, a, b, fa, fb, info);
}

bool eCompoundShape::Collide(const eMeshShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info) const
{
    return eCollision::CompoundMesh(*this, *other, a, b, fa, fb, info);
}
