// Any bytes as a mesh shape's block (an object file). Whatever was read, the
// queries stay inside the mesh's arrays: bounds, the snap height, a walk of
// the whole tree as the walkers make it (a stack of their depth), and the
// ray and sphere casts, swept contacts (measured against their move, then
// turned into a slide) and pair tests of a few shapes (each way round, and
// resting exactly on a triangle) on every tri-list.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eContactCollector.h"
#include "fuzz/support/FuzzDisc.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A frame on the first triangle of the tri-list: at its centroid, local z
// along its normal, local x along its first edge. False when there is none.
bool FlushFrame(const eMeshShape& mesh, int triList, mOCS* frame)
{
    if (triList < 0 || triList >= mesh.m_triLists.GetSize() || mesh.m_triLists[triList].GetCount() == 0)
        return false;
    mTriangle tri;
    mesh.GetTriangle(mesh.m_triLists[triList], 0, &tri);
    mVec3 up, right, forward;
    up.MakeNormal(tri.P0, tri.P1, tri.P2);
    right.Sub(tri.P1, tri.P0);
    if (right.Normalize() == 0.0f || up.LengthSquared() == 0.0f)
        return false;
    forward.Cross(up, right);
    frame->basis = mBasis(right, forward, up);
    frame->position.Add(tri.P0, tri.P1);
    frame->position.Add(tri.P2);
    frame->position.Scale(1.0f / 3.0f);
    return true;
}

// Visits every node from the root as a walker does; aborts when the tree
// needs more than the walkers' stack or names a node or tri-list that is not
// there (the reader must have refused it).
int WalkTree(const eMeshShape& mesh)
{
    if (mesh.m_nodes.GetSize() == 0)
        return 0;
    uint32_t stack[eMeshShape::kWalkStack];
    int depth = 0, lists = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const uint32_t index = stack[--depth];
        if (index >= static_cast<uint32_t>(mesh.m_nodes.GetSize()))
            abort();
        const eMeshShapeNode& node = mesh.m_nodes[static_cast<int>(index)];
        if (node.IsLeaf())
        {
            for (int l = static_cast<int>(node.GetIndex());; ++l)
            {
                if (l >= mesh.m_triLists.GetSize() || !mesh.GetTriListBox(l))
                    abort();
                ++lists;
                if (mesh.m_triLists[l].IsLastOfLeaf())
                    break;
            }
            continue;
        }
        if (depth + node.GetChildCount() > eMeshShape::kWalkStack)
            abort();
        for (int c = 0; c < node.GetChildCount(); ++c)
            stack[depth++] = node.GetIndex() + static_cast<uint32_t>(c);
    }
    return lists;
}

// Shapes against the tri-list, standing on it at a slant so that faces,
// edges and corners all take part, and resting exactly on its first
// triangle, flush with its plane in the mesh's own frame.
int CollidePairs(const eMeshShape& mesh, int triList)
{
    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.75f, 0.5f);
    eSphereShape sphere;
    sphere.m_shapeRadius = 0.6f;
    eCapsuleShape capsule;
    capsule.m_radius = 0.3f;
    capsule.m_halfLength = 0.5f;
    eCylinderShape cylinder;
    cylinder.m_radius = 0.5f;
    cylinder.m_halfHeight = 0.5f;
    eMultiSphereShape multi;
    multi.m_sphereCount = 2;
    multi.m_spheres[0] = mSphere(mVec3(0, 0, 0.4f), 0.4f);
    multi.m_spheres[1] = mSphere(mVec3(0, 0, -0.4f), 0.4f);
    const eShape* shapes[] = {&box, &sphere, &capsule, &cylinder, &multi};
    mBasis slant;
    slant.SetAxisAngle(mVec3(0.6f, 0.8f, 0), 30.0f);
    const mOCS at(mVec3(0.5f, 0.5f, 0.3f), slant);
    int hits = 0;
    for (const eShape* shape : shapes)
    {
        eCollisionContactInfo first, second;
        hits += shape->Collide(&mesh, 0, triList, at, mOCS::Identity(), &first);
        hits += mesh.Collide(shape, triList, 0, mOCS::Identity(), at, &second);
    }
    mOCS flush;
    if (!FlushFrame(mesh, triList, &flush))
        return hits;
    for (const eShape* shape : shapes)
    {
        float lo, hi;
        shape->GetProjectedMinMax(flush.basis.up, mOCS(mVec3::Zero(), flush.basis), &lo, &hi);
        mOCS resting = flush;
        resting.position.AddScaled(flush.basis.up, -lo);
        eCollisionContactInfo first, second;
        hits += shape->Collide(&mesh, 0, triList, resting, mOCS::Identity(), &first);
        hits += mesh.Collide(shape, triList, 0, mOCS::Identity(), resting, &second);
    }
    return hits;
}

void ReadAndQuery(cFile& file)
{
    cDynamicMemPool pool("fuzz mesh", 256 * 1024, 0);
    auto* mesh = static_cast<eMeshShape*>(eMeshShape::New(&pool, nullptr));
    if (!mesh)
        return;
    mesh->Read(file, &pool);
    mBox box;
    mesh->GetAABB(&box, mOCS::Identity());
    float lo, hi;
    mesh->GetColliderSnapHeight(mVec3(0, 0, 1), mOCS::Identity(), &lo, &hi);
    volatile int sink = WalkTree(*mesh);
    eCollisionInfo info;
    eContactCollector collector;
    const mSphere ball(mVec3(0.5f, 0.5f, 4), 0.5f);
    const mCollideInfo sweep(ball.GetCenter(), mVec3(0.5f, 0.5f, -4));
    for (int l = 0; l <= mesh->m_triLists.GetSize(); ++l)
    {
        info.subShapeIndex = static_cast<uint32_t>(l);
        mVec3 point, normal;
        float t;
        sink = sink + mesh->CastRay(mRay(mVec3(0.3f, 0.2f, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t);
        sink = sink + mesh->CastSphere(ball, sweep, info, &point, &normal, &t);
        collector.ClearContacts();
        collector.SetMove(sweep.direction, sweep.length);
        sink = sink + mesh->GetSweptContacts(1, &ball, &sweep, info, &collector);
        mVec3 slide;
        slide.Scale(sweep.direction, sweep.length);
        collector.FindSlideVelocity(&slide);
        sink = sink + CollidePairs(*mesh, l);
    }
    (void)sink;
    delete mesh;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFile file;
    if (FuzzOpenDiscFile(file, data, size))
    {
        ReadAndQuery(file);
        file.Close(false);
    }
    return 0;
}
