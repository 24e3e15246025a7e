// Shapes against one tri-list of a mesh. Everything runs in the mesh's own
// frame: the other shape is placed there by its relative frame, the
// tri-list is rejected with one box test, then each triangle by its corners'
// box and by its plane (a shape whose reference point lies behind it is
// ignored) before a separating-axis test of the face, the corners and the
// edges. An axis of an edge or corner the triangle's flags mark inactive (an
// edge shared with a neighbour in the same surface) still separates and
// still sets the depth, but reports the reversed face normal, so nothing
// catches on the seams between triangles. Contacts come from the two support
// features along the normal and are carried out by the mesh's frame, each
// tagged with the triangle and the tri-list (low bytes, 8 bits each).
//
// Hulls with many axes, and every other convex class, run GJK and EPA on a
// triangle shape instead; multi-spheres and compounds recurse into their
// parts. No test allocates: working arrays, shapes and infos are locals.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eTriangleShape.h"
#include "math/mPlane.h"

namespace
{
constexpr float kNoDepth = 3.4028235e38f;
// A hull whose face normals, three times its edge directions and one more
// exceed this goes through GJK and EPA.
constexpr int kMaxHullAxes = 24;
// The hull axis path keeps this many face normals and edge directions; a
// hull with more stays on the GJK path.
constexpr int kMaxHullNormals = 256;

// The running state of one triangle's separating-axis test.
struct eTriangleAxes
{
    const mVec3* corners;
    unsigned flags;
    mVec3 faceNormal;
    mVec3 reversedFace;
    float* depth;
    mVec3* normal;
    eCollisionContactInfo* info;

    eTriangleAxes(const mVec3* c, unsigned f, const mPlane& plane, float* d, mVec3* n, eCollisionContactInfo* i)
        : corners(c), flags(f), faceNormal(plane.GetNormal()), depth(d), normal(n), info(i)
    {
        reversedFace.Negate(faceNormal);
    }

    // The face axis: the triangle's interval is one point.
    bool Face(float centre, float min, float max) const
    {
        const float at = faceNormal.Dot(corners[0]);
        return eCollision::TestSeperationAxis(centre, min, max, at, at, at, faceNormal, depth, normal, info, true,
                                              faceNormal);
    }

    // Any other axis. bit < 0: the axis may become the normal; else only
    // when that flag bit is set.
    bool Axis(const mVec3& axis, float centre, float min, float max, int bit) const
    {
        const float p0 = axis.Dot(corners[0]), p1 = axis.Dot(corners[1]), p2 = axis.Dot(corners[2]);
        const float lo = mMin(mMin(p0, p1), p2);
        const float hi = mMax(mMax(p0, p1), p2);
        const float mid = mMin(mMax((p0 + p1 + p2) * (1.0f / 3.0f), lo), hi);
        const bool own = bit < 0 || ((flags >> bit) & 1u) != 0;
        return eCollision::TestSeperationAxis(centre, min, max, mid, lo, hi, axis, depth, normal, info, own,
                                              reversedFace);
    }

    // The other shape's own axes (a box's or a hull's faces) carry no flag.
    // When one of them wins, the triangle meets it with its nearest feature
    // along the normal; if that is an inactive edge or corner, the normal
    // becomes the reversed face normal, as the edge's or corner's own axis
    // would have made it: a box resting across a seam of a flat floor is
    // pushed up, never sideways into the next triangle.
    void SeatOnInactiveFeature(const mVec3* edgeDirs) const
    {
        eCollisionSupport feature;
        eMeshShape::GetLocalSupport(corners, edgeDirs, faceNormal, flags, *normal, &feature);
        const bool inactive = (feature.kind == eCollisionSupport::kEdge && feature.edgeFlags == 0) ||
                              (feature.kind == eCollisionSupport::kPoint && ((flags >> (3 + feature.ids[0])) & 1u) == 0);
        if (inactive)
            *normal = reversedFace;
    }

    // Writes the unit direction of edge i, corner i + 1 to corner i.
    static void EdgeDir(const mVec3* c, int i, mVec3* out)
    {
        out->Sub(c[i], c[(i + 1) % 3]);
        out->Normalize();
    }
};

void PointInterval(const mVec3& p, float radius, const mVec3& axis, float* centre, float* min, float* max)
{
    *centre = axis.Dot(p);
    *min = *centre - radius;
    *max = *centre + radius;
}

void BoxInterval(const eBoxShape& box, const mOCS& frame, const mVec3& axis, float* centre, float* min, float* max)
{
    box.GetProjectedMinMax(axis, frame, min, max);
    *centre = axis.Dot(frame.position);
}

void CapsuleInterval(const eCapsuleShape& capsule, const mVec3* ends, const mVec3& p, const mVec3& axis,
                     float* centre, float* min, float* max)
{
    const float a = axis.Dot(ends[0]), b = axis.Dot(ends[1]);
    *centre = axis.Dot(p);
    *min = mMin(a, b) - capsule.m_radius;
    *max = mMax(a, b) + capsule.m_radius;
}

// The axis normalize(m x edge), m the unit normal of the plane through the
// edge's corners and p: perpendicular to the edge, toward or away from p.
mVec3 EdgePointAxis(const mVec3& from, const mVec3& to, const mVec3& p, const mVec3& edge)
{
    mVec3 m, axis;
    m.MakeNormal(from, to, p);
    axis.Cross(m, edge);
    axis.Normalize();
    return axis;
}

mVec3 CrossAxis(const mVec3& a, const mVec3& b)
{
    mVec3 axis;
    axis.Cross(a, b);
    axis.Normalize();
    return axis;
}

bool IsZero(const mVec3& v)
{
    return v.LengthSquared() == 0.0f;
}

// One triangle of a tri-list as the tests see it.
struct eMeshTriangle
{
    mVec3 corners[3];
    const mPlane* plane;
    unsigned flags;

    eMeshTriangle(const eMeshShape& mesh, const eMeshShapeTriList& list, int t)
    {
        const eMeshShapeTriangle& tri = mesh.m_triangles[static_cast<int>(list.firstTriangle) + t];
        const int base = static_cast<int>(list.vertexBase);
        for (int k = 0; k < 3; ++k)
            corners[k] = mesh.m_vertices[base + tri.vertex[k]];
        plane = &mesh.m_planes[static_cast<int>(list.planeBase) + tri.plane];
        flags = tri.flags;
    }
};

// One tri-list seen from the other shape: its frame relative to the mesh's
// and its bounds there. list is null when the index names no tri-list or
// the tri-list's box and the bounds are apart.
struct eTriListWalk
{
    mOCS rel;
    mBox bounds;
    const eMeshShapeTriList* list = nullptr;

    eTriListWalk(const eShape& a, const eMeshShape& mesh, int triList, const mOCS& fa, const mOCS& fb)
    {
        rel.XformInv(fa, fb);
        const mBox* listBox = mesh.GetTriListBox(triList);
        if (!listBox)
            return;
        a.GetAABB(&bounds, rel);
        if (listBox->Contains(bounds) != 0)
            list = &mesh.m_triLists[triList];
    }

    // Runs visit(triangle, t) for each triangle whose corners' box meets the
    // bounds and whose plane the point does not lie behind.
    template <class Visit>
    void ForEachTriangle(const eMeshShape& mesh, const mVec3& point, Visit visit) const
    {
        for (int t = 0; list && t < list->GetCount(); ++t)
        {
            const eMeshTriangle tri(mesh, *list, t);
            if (eCollision::AABBContainsTriangle(tri.corners, bounds) && tri.plane->Distance(point) >= 0.0f)
                visit(tri, t);
        }
    }
};

// Contacts of one triangle: the shape's feature against the normal, the
// triangle's along it, carried out by the mesh's frame, tagged and appended.
// replaceTags: the sub-object and mesh fields become (0, t) and (0, list);
// else only their low bytes change.
void AddTriangleContacts(const eShape& a, const mOCS& rel, const eMeshTriangle& tri, const mVec3* edgeDirs,
                         const mVec3& normal, float depth, const mOCS& meshFrame, int t, int triList,
                         bool replaceTags, eCollisionContactInfo* info)
{
    eCollisionSupport sa, sb;
    mVec3 back;
    back.Negate(normal);
    a.GetSupport(back, rel, &sa);
    eMeshShape::GetLocalSupport(tri.corners, edgeDirs, tri.plane->GetNormal(), tri.flags, normal, &sb);
    eCollisionContactInfo local;
    eCollision::GenerateContacts(&sa, &sb, &local, normal, depth, true, meshFrame);
    const unsigned tb = static_cast<unsigned>(t) & 0xFFu, lb = static_cast<unsigned>(triList) & 0xFFu;
    for (int k = 0; k < local.GetNumContacts(); ++k)
    {
        eCollisionContact c = local.GetContact(k);
        c.feature.subObjects = static_cast<uint16_t>(replaceTags ? tb : ((c.feature.subObjects & 0xFF00u) | tb));
        c.feature.meshIndices = static_cast<uint16_t>(replaceTags ? lb : ((c.feature.meshIndices & 0xFF00u) | lb));
        info->AddContact(c);
    }
}

// The walk of BoxMesh, SphereMesh and CapsuleMesh: test(tri, edgeDirs,
// &depth, &normal) runs the per-triangle test; the shape's position must not
// lie behind a triangle.
template <class Test>
bool CollideTriList(const eShape& a, const eMeshShape& mesh, int triList, const eTriListWalk& walk,
                    const mOCS& fb, eCollisionContactInfo* info, Test test)
{
    if (!walk.list)
        return false;
    walk.ForEachTriangle(mesh, walk.rel.position, [&](const eMeshTriangle& tri, int t) {
        float depth = kNoDepth;
        mVec3 normal = mVec3::Zero();
        mVec3 edgeDirs[3];
        if (test(tri, edgeDirs, &depth, &normal))
            AddTriangleContacts(a, walk.rel, tri, edgeDirs, normal, depth, fb, t, triList, false, info);
    });
    return info->GetNumContacts() > 0;
}
} // namespace

bool eCollision::SphereTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                                const eSphereShape& sphere, const mOCS& rel, float* depth, mVec3* normal,
                                eCollisionContactInfo* info)
{
    const eTriangleAxes axes(corners, flags, plane, depth, normal, info);
    const mVec3& c = rel.position;
    const float r = sphere.m_shapeRadius;
    float centre, lo, hi;
    PointInterval(c, r, plane.GetNormal(), &centre, &lo, &hi);
    if (!axes.Face(centre, lo, hi))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        mVec3 axis;
        axis.Sub(corners[i], c);
        if (axis.Normalize() == 0.0f)
            continue;
        PointInterval(c, r, axis, &centre, &lo, &hi);
        if (!axes.Axis(axis, centre, lo, hi, 3 + i))
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        eTriangleAxes::EdgeDir(corners, i, &edgeDirs[i]);
        const mVec3 axis = EdgePointAxis(corners[i], corners[(i + 1) % 3], c, edgeDirs[i]);
        if (IsZero(axis))
            continue;
        PointInterval(c, r, axis, &centre, &lo, &hi);
        if (!axes.Axis(axis, centre, lo, hi, i))
            return false;
    }
    return true;
}

bool eCollision::BoxTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                             const eBoxShape& box, const mOCS& rel, const float* boxMin, const float* boxMax,
                             float* depth, mVec3* normal, eCollisionContactInfo* info)
{
    const eTriangleAxes axes(corners, flags, plane, depth, normal, info);
    float centre, lo, hi;
    BoxInterval(box, rel, plane.GetNormal(), &centre, &lo, &hi);
    if (!axes.Face(centre, lo, hi))
        return false;
    for (int k = 0; k < 3; ++k)
        if (!axes.Axis(rel.basis[k], (boxMin[k] + boxMax[k]) * 0.5f, boxMin[k], boxMax[k], -1))
            return false;
    for (int i = 0; i < 3; ++i)
    {
        eTriangleAxes::EdgeDir(corners, i, &edgeDirs[i]);
        for (int k = 0; k < 3; ++k)
        {
            const mVec3 axis = CrossAxis(rel.basis[k], edgeDirs[i]);
            if (IsZero(axis))
                continue;
            BoxInterval(box, rel, axis, &centre, &lo, &hi);
            if (!axes.Axis(axis, centre, lo, hi, i))
                return false;
        }
    }
    axes.SeatOnInactiveFeature(edgeDirs);
    return true;
}

bool eCollision::CapsuleTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                                 const eCapsuleShape& capsule, const mOCS& rel, const mVec3* ends, float* depth,
                                 mVec3* normal, eCollisionContactInfo* info)
{
    const eTriangleAxes axes(corners, flags, plane, depth, normal, info);
    const mVec3& p = rel.position;
    float centre, lo, hi;
    auto test = [&](const mVec3& axis, int bit) {
        CapsuleInterval(capsule, ends, p, axis, &centre, &lo, &hi);
        return axes.Axis(axis, centre, lo, hi, bit);
    };
    CapsuleInterval(capsule, ends, p, plane.GetNormal(), &centre, &lo, &hi);
    if (!axes.Face(centre, lo, hi))
        return false;
    mVec3 segment;
    segment.Sub(ends[1], ends[0]);
    const float lengthSq = segment.LengthSquared();
    for (int i = 0; i < 3; ++i)
    {
        mVec3 rel0, closest, axis;
        rel0.Sub(corners[i], ends[0]);
        const float s = lengthSq > 0.0f ? mMin(mMax(rel0.Dot(segment) / lengthSq, 0.0f), 1.0f) : 0.0f;
        closest.AddScaled(ends[0], segment, s);
        axis.Sub(corners[i], closest);
        if (axis.Normalize() != 0.0f && !test(axis, 3 + i))
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        eTriangleAxes::EdgeDir(corners, i, &edgeDirs[i]);
        for (int j = 0; j < 2; ++j)
        {
            const mVec3 axis = EdgePointAxis(corners[i], corners[(i + 1) % 3], ends[j], edgeDirs[i]);
            if (!IsZero(axis) && !test(axis, i))
                return false;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        const mVec3 axis = CrossAxis(rel.basis.up, edgeDirs[i]);
        if (!IsZero(axis) && !test(axis, i))
            return false;
    }
    return true;
}

bool eCollision::ConvexHullTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                                    const eConvexHullShape& hull, const mOCS& rel, int faceCount, int edgeCount,
                                    const mVec3* faceNormals, const mVec3* edgeNormals, float* depth, mVec3* normal,
                                    eCollisionContactInfo* info)
{
    const eTriangleAxes axes(corners, flags, plane, depth, normal, info);
    float centre, lo, hi;
    hull.GetProjectedMinMax(plane.GetNormal(), rel, &lo, &hi, &centre);
    if (!axes.Face(centre, lo, hi))
        return false;
    for (int i = 0; i < faceCount; ++i)
    {
        hull.GetProjectedMinMax(faceNormals[i], rel, &lo, &hi, &centre);
        if (!axes.Axis(faceNormals[i], centre, lo, hi, -1))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        eTriangleAxes::EdgeDir(corners, i, &edgeDirs[i]);
    for (int g = 0; g < edgeCount; ++g)
        for (int i = 0; i < 3; ++i)
        {
            const mVec3 axis = CrossAxis(edgeNormals[g], edgeDirs[i]);
            if (IsZero(axis))
                continue;
            hull.GetProjectedMinMax(axis, rel, &lo, &hi, &centre);
            if (!axes.Axis(axis, centre, lo, hi, i))
                return false;
        }
    axes.SeatOnInactiveFeature(edgeDirs);
    return true;
}

bool eCollision::BoxMesh(const eBoxShape& a, const eMeshShape& b, int triList, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info)
{
    const eTriListWalk walk(a, b, triList, fa, fb);
    const mOCS& rel = walk.rel;
    float boxMin[3], boxMax[3];
    for (int k = 0; k < 3; ++k)
        a.GetProjectedMinMax(rel.basis[k], rel, &boxMin[k], &boxMax[k]);
    return CollideTriList(a, b, triList, walk, fb, info,
                          [&](const eMeshTriangle& tri, mVec3* edgeDirs, float* depth, mVec3* normal) {
                              return BoxTriangle(tri.corners, edgeDirs, tri.flags, *tri.plane, a, rel, boxMin,
                                                 boxMax, depth, normal, info);
                          });
}

bool eCollision::SphereMesh(const eSphereShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                            const mOCS& fb, eCollisionContactInfo* info)
{
    const eTriListWalk walk(a, b, triList, fa, fb);
    return CollideTriList(a, b, triList, walk, fb, info,
                          [&](const eMeshTriangle& tri, mVec3* edgeDirs, float* depth, mVec3* normal) {
                              return SphereTriangle(tri.corners, edgeDirs, tri.flags, *tri.plane, a, walk.rel, depth,
                                                    normal, info);
                          });
}

bool eCollision::CapsuleMesh(const eCapsuleShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                             const mOCS& fb, eCollisionContactInfo* info)
{
    const eTriListWalk walk(a, b, triList, fa, fb);
    const mOCS& rel = walk.rel;
    mVec3 ends[2];
    ends[0].AddScaled(rel.position, rel.basis.up, a.m_halfLength);
    ends[1].AddScaled(rel.position, rel.basis.up, -a.m_halfLength);
    return CollideTriList(a, b, triList, walk, fb, info,
                          [&](const eMeshTriangle& tri, mVec3* edgeDirs, float* depth, mVec3* normal) {
                              return CapsuleTriangle(tri.corners, edgeDirs, tri.flags, *tri.plane, a, rel, ends,
                                                     depth, normal, info);
                          });
}

bool eCollision::MultiSphereMesh(const eMultiSphereShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                                 const mOCS& fb, eCollisionContactInfo* info)
{
    bool any = false;
    const int count = mMin(mMax(a.m_sphereCount, 0), eMultiSphereShape::kMaxSpheres);
    for (int s = 0; s < count; ++s)
    {
        eSphereShape sphere;
        sphere.m_shapeRadius = a.m_spheres[s].radius;
        mOCS sphereFrame = fa;
        sphereFrame.position.AddScaled(fa.basis.up, a.m_spheres[s].z);
        eCollisionContactInfo local;
        if (!SphereMesh(sphere, b, triList, sphereFrame, fb, &local))
            continue;
        for (int k = 0; k < local.GetNumContacts(); ++k)
        {
            eCollisionContact c = local.GetContact(k);
            c.feature.subObjects = static_cast<uint16_t>((static_cast<unsigned>(s) << 8) | (c.feature.subObjects & 0xFFu));
            c.feature.meshIndices =
                static_cast<uint16_t>((c.feature.meshIndices & 0xFF00u) | (static_cast<unsigned>(triList) & 0xFFu));
            info->AddContact(c);
        }
        any = true;
    }
    return any;
}

bool eCollision::CompoundMesh(const eCompoundShape& a, const eMeshShape& b, int child, int triList, const mOCS& fa,
                              const mOCS& fb, eCollisionContactInfo* info)
{
    if (child < 0 || child >= a.GetNumSubShapes())
        return false;
    mOCS childFrame;
    a.GetSubShapeFrame(child, fa, &childFrame);
    eCollisionContactInfo local;
    if (!a.GetSubShape(child)->Collide(&b, 0, triList, childFrame, fb, &local))
        return false;
    for (int k = 0; k < local.GetNumContacts(); ++k)
    {
        eCollisionContact c = local.GetContact(k);
        c.feature.subObjects =
            static_cast<uint16_t>(((static_cast<unsigned>(child) & 0xFFu) << 8) | (c.feature.subObjects & 0xFFu));
        info->AddContact(c);
    }
    return true;
}

bool eCollision::ShapeMesh(const eShape& a, const eMeshShape& b, int triList, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info)
{
    const eTriListWalk walk(a, b, triList, fa, fb);
    if (!walk.list)
        return false;
    eTriangleShape triangle;
    walk.ForEachTriangle(b, walk.bounds.GetCenter(), [&](const eMeshTriangle& tri, int t) {
        for (int k = 0; k < 3; ++k)
            triangle.m_vertices[k] = tri.corners[k];
        triangle.m_triangleFlags = tri.flags;
        eCollisionContactInfo local;
        if (!GenericConvexCollide(a, triangle, walk.rel, mOCS::Identity(), &local))
        {
            // The separating direction GJK found stays in the mesh's frame.
            if (local.HasSeperationAxis())
                info->SetSeperationAxis(local.GetSeperationAxis());
            return;
        }
        if (local.HasMaskedContact())
            info->SetMaskedContact(true);
        local.Xform(fb);
        local.SetSubObjectFeature(0, static_cast<unsigned>(t));
        local.SetMeshIndex(0, static_cast<unsigned>(triList));
        for (int k = 0; k < local.GetNumContacts(); ++k)
            info->AddContact(local.GetContact(k));
    });
    return info->GetNumContacts() > 0;
}

bool eCollision::ConvexHullMesh(const eConvexHullShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                                const mOCS& fb, eCollisionContactInfo* info)
{
    const int faceCount = a.GetFaceNormalCount();
    const int edgeCount = a.GetEdgeNormalCount();
    if (faceCount + 3 * edgeCount + 1 > kMaxHullAxes)
    {
        const bool hit = ShapeMesh(a, b, triList, fa, fb, info);
        // Only a masked contact (the shapes touch but GJK's features gave no
        // point) sends the hull on to the axes, and only when its normals
        // fit the working arrays.
        if (!info->HasMaskedContact() || faceCount > kMaxHullNormals || edgeCount > kMaxHullNormals)
            return hit;
        info->SetMaskedContact(false);
    }
    const eTriListWalk walk(a, b, triList, fa, fb);
    if (!walk.list)
        return false;
    mVec3 faceNormals[kMaxHullNormals];
    mVec3 edgeNormals[kMaxHullNormals];
    for (int i = 0; i < faceCount; ++i)
        a.GetFaceNormal(i, walk.rel, &faceNormals[i]);
    for (int i = 0; i < edgeCount; ++i)
        a.GetEdgeNormal(i, walk.rel, &edgeNormals[i]);
    walk.ForEachTriangle(b, walk.bounds.GetCenter(), [&](const eMeshTriangle& tri, int t) {
        float depth = kNoDepth;
        mVec3 normal = mVec3::Zero();
        mVec3 edgeDirs[3];
        if (ConvexHullTriangle(tri.corners, edgeDirs, tri.flags, *tri.plane, a, walk.rel, faceCount, edgeCount,
                               faceNormals, edgeNormals, &depth, &normal, info))
            AddTriangleContacts(a, walk.rel, tri, edgeDirs, normal, depth, fb, t, triList, true, info);
    });
    return info->GetNumContacts() > 0;
}
