/*
 * Presents three stored vertices through the shape interface, so that code written for convex
 * shapes can test a single triangle. Supports and projections compare dot products of the stored
 * vertices directly, whereas GetAABB does apply the frame. Ray casts likewise expect the ray in
 * the vertices' coordinates.
 */
#include "engine/collision/eTriangleShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eMeshShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <cfloat>

C_REFLECTED_TYPE(eTriangleShape, "TriangleShape", 0x2D5, &eTriangleShape::New, nullptr, nullptr, 0)

bool eTriangleShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // Vertices and flags are not part of the block; they keep their values and have to be set
    // separately.
    if (block.GetVersion() != kVersion || !eShape::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eTriangleShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eShape::AssignCopy(source);
    const eTriangleShape& other = *static_cast<const eTriangleShape*>(source);
    for (int i = 0; i < 3; ++i)
        m_vertices[i] = other.m_vertices[i];
    m_triangleFlags = other.m_triangleFlags;
}

bool eTriangleShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                             float* distance) const
{
    *distance = FLT_MAX;
    mTriangle tri;
    tri.Set(m_vertices[0], m_vertices[1], m_vertices[2], m_triangleFlags);
    mRayTriHit hit;
    if (!ray.Intersect(&tri, 1, info.checkBackfaces, &hit))
        return false;
    *point = hit.point;
    *normal = hit.normal;
    *distance = hit.t;
    return true;
}

void eTriangleShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->SetEmpty();
    for (const mVec3& v : m_vertices)
    {
        mVec3 p;
        p.Xform(v, frame);
        box->Extend(p);
    }
}

void eTriangleShape::GetInertialTensor(float mass, mVec3* out) const
{
    // Uses the base field and not GetShapeRadius, which returns 0 here: mass 5 and radius 2 give 8
    // on each axis.
    const float i = 0.4f * mass * m_shapeRadius * m_shapeRadius;
    out->Set(i, i, i);
}

void eTriangleShape::GetProjectedMinMax(const mVec3& axis, const mOCS&, float* min, float* max) const
{
    *min = *max = axis.Dot(m_vertices[0]);
    for (int i = 1; i < 3; ++i)
    {
        const float d = axis.Dot(m_vertices[i]);
        *min = mMin(*min, d);
        *max = mMax(*max, d);
    }
}

void eTriangleShape::GetSupport(const mVec3& dir, const mOCS&, mVec3* out) const
{
    int best = 0;
    // The strict comparison decides ties: dot products of 3, 5 and 5 pick index 1.
    for (int i = 1; i < 3; ++i)
        if (dir.Dot(m_vertices[i]) > dir.Dot(m_vertices[best]))
            best = i;
    *out = m_vertices[best];
}

void eTriangleShape::GetSupport(const mVec3& dir, const mOCS&, eCollisionSupport* out) const
{
    mVec3 normal;
    normal.MakeNormal(m_vertices[0], m_vertices[1], m_vertices[2]);
    mVec3 edges[3];
    for (int i = 0; i < 3; ++i)
    {
        // The index wraps, so edge 2 runs from vertex 2 back to vertex 0. An edge between two
        // equal vertices stays zero, since normalizing it would divide by zero.
        edges[i].Sub(m_vertices[(i + 1) % 3], m_vertices[i]);
        if (edges[i].LengthSquared() != 0.0f)
            edges[i].Normalize();
    }
    eMeshShape::GetLocalSupport(m_vertices, edges, normal, m_triangleFlags, dir, out);
}
