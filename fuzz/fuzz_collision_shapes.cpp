// Any bytes as a collision shape's block: the first byte picks the class
// (box, sphere, convex hull, cylinder, capsule, multi-sphere, compound,
// triangle or constrained shape), the rest is the file. Whatever was read, complete or not,
// every query on the shape stays inside its buffers: bounds, projections,
// both supports, mass, ray and sphere casts, swept contacts, the volume
// under planes with the drag area, the box test, the dispatch (also against
// a small mesh, both ways, and resting exactly on it and on itself) and a
// copy. Swept contacts are measured against their move, so the collector
// keeps the blocking ones and the slide solver sees them.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eTriangleShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eContactCollector.h"
#include "fuzz/support/FuzzDisc.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <cstdint>

namespace
{
mOCS Turned(const mVec3& pos, const mVec3& axis, float deg)
{
    mBasis basis;
    basis.SetAxisAngle(axis, deg);
    return mOCS(pos, basis);
}

// Two triangles of a unit square in z = 0 as one tri-list, their shared
// edge inactive.
void MakeFloor(eMeshShape* floor)
{
    floor->m_vertices.SetSize(4);
    floor->m_vertices[0] = mVec3(-1, -1, 0);
    floor->m_vertices[1] = mVec3(1, -1, 0);
    floor->m_vertices[2] = mVec3(1, 1, 0);
    floor->m_vertices[3] = mVec3(-1, 1, 0);
    floor->m_planes.SetSize(1);
    floor->m_planes[0] = mPlane(mVec3(0, 0, 1), 0);
    floor->m_triangles.SetSize(2);
    floor->m_triangles[0] = {{0, 1, 2}, {0, 0, 0}, 0, 0x3B};
    floor->m_triangles[1] = {{0, 2, 3}, {0, 0, 0}, 0, 0x3E};
    floor->m_boxes.SetSize(1);
    floor->m_boxes[0] = mBox(mVec3(-1, -1, 0), mVec3(1, 1, 0));
    floor->m_nodes.SetSize(1);
    floor->m_nodes[0] = {0, 0};
    floor->m_triLists.SetSize(1);
    floor->m_triLists[0] = {0, 0, 0, 0, 0, eMeshShapeTriList::kLastOfLeaf | 2, 0};
}

// The frame of the basis whose position puts the shape's lowest point along
// z exactly on z = 0 (lifted by `on` more): how a level places a body on a
// floor or on another.
mOCS Resting(const eShape& shape, const mBasis& basis, float on)
{
    float lo, hi;
    shape.GetProjectedMinMax(mVec3(0, 0, 1), mOCS(mVec3::Zero(), basis), &lo, &hi);
    return mOCS(mVec3(0, 0, on - lo), basis);
}

// The shape resting exactly on the floor and exactly on a copy of itself:
// touching pairs, on the boundary of the generic convex test.
void CollideExactly(const eShape& shape, const eMeshShape& floor, const mBasis& basis)
{
    const mOCS onFloor = Resting(shape, basis, 0.0f);
    eCollisionContactInfo down, up;
    shape.Collide(&floor, 0, 0, onFloor, mOCS::Identity(), &down);
    floor.Collide(&shape, 0, 0, mOCS::Identity(), onFloor, &up);
    float lo, hi;
    shape.GetProjectedMinMax(mVec3(0, 0, 1), onFloor, &lo, &hi);
    const mOCS stacked = Resting(shape, basis, hi);
    eCollisionContactInfo below, above;
    shape.Collide(&shape, 0, 0, onFloor, stacked, &below);
    shape.Collide(&shape, 0, 0, stacked, onFloor, &above);
}

// Swept contacts of the spheres together (along the first one's move, as a
// handler moves a row of spheres), then of each alone along its own, with
// the collector measuring blocking contacts against that move in world
// space; each filing then turns a move into a slide.
void Sweep(const eShape& shape, int count, const mSphere* spheres, const mCollideInfo* sweeps,
           const eCollisionInfo& info, eContactCollector* collector)
{
    for (int i = -1; i < count; ++i)
    {
        const int n = i < 0 ? count : 1;
        const mCollideInfo& move = sweeps[i < 0 ? 0 : i];
        mVec3 direction;
        direction.Xform(move.direction, collector->GetLocalToWorld().basis);
        collector->ClearContacts();
        collector->SetMove(direction, move.length);
        shape.GetSweptContacts(n, i < 0 ? spheres : &spheres[i], i < 0 ? sweeps : &sweeps[i], info, collector);
        mVec3 slide;
        slide.Scale(direction, move.length);
        collector->FindSlideVelocity(&slide);
    }
}

void Exercise(const eShape& shape, const eMeshShape& floor)
{
    const mOCS frames[] = {mOCS::Identity(), Turned(mVec3(3, -2, 1), mVec3(0, 0, 1), 90.0f),
                           Turned(mVec3(-1, 4, 0.5f), mVec3(0.57735f, 0.57735f, 0.57735f), 33.0f)};
    const mVec3 dirs[] = {mVec3(0, 0, 1), mVec3(0, 0, -1), mVec3(0.7071f, 0.7071f, 0),
                          mVec3(0.57735f, -0.57735f, 0.57735f), mVec3(1, 0, 0)};
    volatile float sink = shape.GetShapeRadius() + shape.GetVolume();
    mVec3 v;
    shape.GetInertialTensor(3.0f, &v);
    float radius;
    shape.NeedsRollingFriction(&radius);

    eCollisionInfo info;
    eContactCollector collector;
    for (const mOCS& frame : frames)
    {
        mBox box;
        shape.GetAABB(&box, frame);
        collector.SetLocalToWorld(frame);
        for (const mVec3& d : dirs)
        {
            float lo, hi;
            shape.GetProjectedMinMax(d, frame, &lo, &hi);
            shape.GetColliderSnapHeight(d, frame, &lo, &hi);
            shape.GetSupport(d, frame, &v);
            eCollisionSupport support;
            shape.GetSupport(d, frame, &support);
            support.Xform(frame);
            if (shape.IsA(eConvexHullShape::Type()))
                static_cast<const eConvexHullShape&>(shape).GetLocalSupport(d, &support);
            for (float offset : {-2.0f, 0.0f, 0.3f, 5.0f})
            {
                eDragAreaUtil drag;
                float volume = 0.0f;
                mVec3 centre;
                shape.GetVolumeUnderPlane(&drag, mPlane(d, offset), frame, &volume, &centre);
                drag.frame = frame;
                sink = sink + volume + drag.ComputeDrag(d);
            }
            eCollisionContactInfo contacts, onFloor, fromFloor;
            shape.Collide(&shape, 0, 0, frame, frames[0], &contacts);
            shape.Collide(&floor, 0, 0, frame, frames[0], &onFloor);
            floor.Collide(&shape, 0, 0, frames[0], frame, &fromFloor);
            sink = sink + (shape.TestAABBs(&shape, -1, -1, frame, frames[1], false) ? 1.0f : 0.0f);
        }
        CollideExactly(shape, floor, frame.basis);
    }
    for (int options = 0; options < 4; ++options)
    {
        info.checkBackfaces = (options & 1) != 0;
        info.countEmbedded = (options & 2) != 0;
        mVec3 point, normal;
        float t;
        shape.CastRay(mRay(mVec3(-6, 0.1f, 0.2f), mVec3(1, 0, 0), 12.0f), info, &point, &normal, &t);
        shape.CastRay(mRay(mVec3::Zero(), mVec3(0, 1, 0), -1.0f), info, &point, &normal, &t);
        const mSphere ball(mVec3(0.2f, -6, 0), 0.5f);
        shape.CastSphere(ball, mCollideInfo(ball.GetCenter(), mVec3(0.2f, 6, 0)), info, &point, &normal, &t);
    }
    const mSphere spheres[3] = {{mVec3(-6, 0, 0), 0.5f}, {mVec3(0, 0, 6), 1.0f}, {mVec3::Zero(), 0.25f}};
    const mCollideInfo sweeps[3] = {
        {mVec3(-6, 0, 0), mVec3(6, 0, 0)}, {mVec3(0, 0, 6), mVec3(0, 0, -6)}, {mVec3::Zero(), mVec3::Zero()}};
    Sweep(shape, 3, spheres, sweeps, info, &collector);
    shape.GetCollisionHandler(sweeps[0]);
    // Every sub-shape of a compound against a sphere, both ways.
    eSphereShape ball;
    ball.m_shapeRadius = 0.75f;
    for (int i = 0; i < shape.GetNumSubShapes(); ++i)
    {
        eCollisionContactInfo contacts;
        ball.Collide(&shape, 0, i, frames[1], frames[2], &contacts);
        shape.Collide(&ball, i, 0, frames[0], frames[1], &contacts);
        eCollisionContactInfo onFloor;
        shape.Collide(&floor, i, 0, frames[1], frames[0], &onFloor);
        info.subShapeIndex = static_cast<uint32_t>(i);
        mVec3 point, normal;
        float t;
        shape.CastRay(mRay(mVec3(-6, 0.1f, 0.2f), mVec3(1, 0, 0), 12.0f), info, &point, &normal, &t);
        Sweep(shape, 3, spheres, sweeps, info, &collector);
    }
    (void)sink;
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz shapes", 64 * 1024, 0);
    const cType* const types[] = {eBoxShape::Type(),      eSphereShape::Type(),  eConvexHullShape::Type(),
                                  eCylinderShape::Type(), eCapsuleShape::Type(), eMultiSphereShape::Type(),
                                  eCompoundShape::Type(), eTriangleShape::Type(), eConstrainedShape::Type()};
    const cType* type = types[selector % 9];
    eShape* shape = static_cast<eShape*>(type->New(&pool, nullptr));
    if (!shape)
        return;
    shape->Read(file, &pool);
    shape->ComputeMinAxis();
    eMeshShape floor;
    MakeFloor(&floor);
    Exercise(*shape, floor);
    if (eShape* copy = static_cast<eShape*>(type->New(&pool, nullptr)))
    {
        copy->AssignCopy(shape);
        Exercise(*copy, floor);
        delete copy;
    }
    delete shape;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
