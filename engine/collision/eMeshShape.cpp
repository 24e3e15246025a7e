/*
 * Keeps a triangle mesh in flat arrays tied together by indices: tree nodes lead to runs of
 * triangle lists, and each list holds the bases that its triangles' own indices are added to. Read
 * fills a scratch mesh and takes it over only after IsValid has checked those links, which is what
 * lets GetTriangle and CastRay index without tests. The casts and swept contacts work on the one
 * list named by info.subShapeIndex, while the bounds use the root box. Pair tests are passed on to
 * eCollision with the mesh as the second shape.
 */
#include "engine/collision/eMeshShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eStoredFrame.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <cfloat>

C_REFLECTED_TYPE(eMeshShape, "MeshShape", 0x22C, &eMeshShape::New, nullptr, nullptr, 0)

namespace
{
constexpr float kFaceTolerance = 0.0001523f; // 1 - cos 1 degree
constexpr float kMeshEdgeTolerance = 0.01745f;   // sin 1 degree

// Bytes of one record in the file, by array.
constexpr unsigned kVertexBytes = 12;
// Each size has to equal what the matching loop in Read takes from the block, since the fit check
// rests on it: a plane is a 12-byte normal and a 4-byte distance.
constexpr unsigned kPlaneBytes = 16;
constexpr unsigned kTriangleBytes = 16;
constexpr unsigned kBoxBytes = 24;
constexpr unsigned kNodeBytes = 8;
constexpr unsigned kTriListBytes = 24;

// Reads a count, checks that count records of the size fit in what is left
// and sizes the array; false when they do not fit or the pool is short.
template <class T>
bool ReadCount(cReadBlock& block, unsigned recordBytes, cArray<T>& out)
{
    uint32_t count = 0;
    // The cap keeps the cast to int from going negative, and the fit check comes before SetSize so
    // that a damaged count cannot ask for a huge array. A count of 1000 vertices needs 12000 bytes
    // left.
    if (!block.Read(count) || count > 0x7FFFFFFFu || !block.CanHold(count, recordBytes))
        return false;
    out.SetSize(static_cast<int>(count));
    return out.GetSize() == static_cast<int>(count);
}

bool Below(uint64_t base, uint64_t index, int size)
{
    // The sum is made in 64 bits: 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and pass as a valid
    // index.
    return base + index < static_cast<uint64_t>(size);
}
} // namespace

eMeshShape& eMeshShape::operator=(const eMeshShape& source)
{
    AssignCopy(&source);
    return *this;
}

void eMeshShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()) || source == this)
        return;
    eShape::AssignCopy(source);
    const eMeshShape& other = *static_cast<const eMeshShape*>(source);
    m_vertices = other.m_vertices;
    m_normals = other.m_normals;
    m_planes = other.m_planes;
    m_triangles = other.m_triangles;
    m_boxes = other.m_boxes;
    m_nodes = other.m_nodes;
    m_triLists = other.m_triLists;
    m_headerValue = other.m_headerValue;
}

bool eMeshShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    // All reading goes into this scratch, and the shape itself changes only in the AssignCopy at
    // the end. Once ok turns false the short-circuit tests and loop conditions stop any further
    // reads.
    eMeshShape read;
    read.AssignCopy(this);
    bool ok = version >= kOldestVersion && version <= kVersion && read.eShape::Read(file, pool) &&
              block.Read(read.m_headerValue);
    if (ok && version == 6)
    {
        // Two vectors no one reads any more.
        mVec3 dropped;
        // Their bytes still have to be consumed, because the vertex count comes right after them.
        ok = eStoredFrame::ReadVec3(block, dropped) && eStoredFrame::ReadVec3(block, dropped);
    }
    ok = ok && ReadCount(block, kVertexBytes, read.m_vertices);
    for (int i = 0; ok && i < read.m_vertices.GetSize(); ++i)
        ok = eStoredFrame::ReadVec3(block, read.m_vertices[i]);
    ok = ok && ReadCount(block, version >= 8 ? 12u : 4u, read.m_normals);
    for (int i = 0; ok && i < read.m_normals.GetSize(); ++i)
    {
        uint32_t xyz[3] = {};
        ok = version >= 8 ? block.Read(xyz[0]) && block.Read(xyz[1]) && block.Read(xyz[2]) : block.Read(xyz[0]);
        // From version 8 a normal is three words in the file and is packed here; before that it is
        // a single word, stored as it comes. Memory holds one word either way.
        read.m_normals[i].word = version >= 8 ? eMeshShapeNormal::Pack(xyz[0], xyz[1], xyz[2]) : xyz[0];
    }
    ok = ok && ReadCount(block, kPlaneBytes, read.m_planes);
    for (int i = 0; ok && i < read.m_planes.GetSize(); ++i)
    {
        mVec3 n;
        float d = 0.0f;
        ok = eStoredFrame::ReadVec3(block, n) && block.Read(d);
        read.m_planes[i].Set(n, d);
    }
    ok = ok && ReadCount(block, kTriangleBytes, read.m_triangles);
    for (int i = 0; ok && i < read.m_triangles.GetSize(); ++i)
    {
        eMeshShapeTriangle& t = read.m_triangles[i];
        ok = block.Read(t.vertex[0]) && block.Read(t.vertex[1]) && block.Read(t.vertex[2]) &&
             block.Read(t.normal[0]) && block.Read(t.normal[1]) && block.Read(t.normal[2]) && block.Read(t.plane) &&
             block.Read(t.flags);
    }
    ok = ok && ReadCount(block, kBoxBytes, read.m_boxes);
    for (int i = 0; ok && i < read.m_boxes.GetSize(); ++i)
        ok = eStoredFrame::ReadBox(block, read.m_boxes[i]);
    ok = ok && ReadCount(block, kNodeBytes, read.m_nodes);
    for (int i = 0; ok && i < read.m_nodes.GetSize(); ++i)
        ok = block.Read(read.m_nodes[i].link) && block.Read(read.m_nodes[i].box);
    ok = ok && ReadCount(block, kTriListBytes, read.m_triLists);
    for (int i = 0; ok && i < read.m_triLists.GetSize(); ++i)
    {
        eMeshShapeTriList& l = read.m_triLists[i];
        ok = block.Read(l.firstTriangle) && block.Read(l.vertexBase) && block.Read(l.planeBase) &&
             block.Read(l.normalBase) && block.Read(l.box) && block.Read(l.countFlags) && block.Read(l.surface);
    }
    if (!ok || !read.IsValid())
    {
        block.Skip();
        return false;
    }
    // The arrays are final at this point, so the derived values are set on the scratch before it
    // is copied over.
    read.SetDerivedValues(true);
    AssignCopy(&read);
    return true;
}

bool eMeshShape::IsValid() const
{
    const int boxes = m_boxes.GetSize();
    // The walk below starts at node 0 without a test, so an empty node array has to be turned away
    // here.
    if (m_vertices.GetSize() == 0 || m_nodes.GetSize() == 0)
        return false;
    for (int i = 0; i < m_triLists.GetSize(); ++i)
    {
        const eMeshShapeTriList& list = m_triLists[i];
        // Comparing with the size plus one lets a run end exactly at the end of the array: of 10
        // triangles, first 7 with count 3 gives 10 < 11 and passes, while count 4 gives 11 and
        // fails.
        if (!Below(0, list.box, boxes) ||
            !Below(list.firstTriangle, static_cast<uint64_t>(list.GetCount()), m_triangles.GetSize() + 1))
            return false;
        for (int k = 0; k < list.GetCount(); ++k)
        {
            const eMeshShapeTriangle& t = m_triangles[static_cast<int>(list.firstTriangle) + k];
            if (!Below(list.planeBase, t.plane, m_planes.GetSize()))
                return false;
            for (int c = 0; c < 3; ++c)
                if (!Below(list.vertexBase, t.vertex[c], m_vertices.GetSize()) ||
                    !Below(list.normalBase, t.normal[c], m_normals.GetSize()))
                    return false;
        }
    }
    // The walk every walker makes: from node 0, children pushed on a stack
    // of kWalkStack entries; each node at most once.
    cArray<unsigned char> seen;
    seen.SetSize(m_nodes.GetSize(), 0);
    if (seen.GetSize() != m_nodes.GetSize())
        return false;
    uint32_t stack[kWalkStack];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const uint32_t index = stack[--depth];
        // Meeting a node again means a loop or a shared child. A loop would keep a walker going
        // forever, so either one rejects the mesh.
        if (seen[static_cast<int>(index)])
            return false;
        seen[static_cast<int>(index)] = 1;
        const eMeshShapeNode& node = m_nodes[static_cast<int>(index)];
        if (!Below(0, node.box, boxes))
            return false;
        if (node.IsLeaf())
        {
            // A leaf stores only its first list; the run goes on until a list marked as the last.
            // With index 4 and the mark on list 6, the leaf owns 4, 5 and 6. A run that reaches
            // the end of the array unmarked is refused, since a walker would read past it.
            int list = static_cast<int>(node.GetIndex());
            for (;; ++list)
            {
                if (list >= m_triLists.GetSize())
                    return false;
                if (m_triLists[list].IsLastOfLeaf())
                    break;
            }
            continue;
        }
        const int children = node.GetChildCount();
        // The node just popped has given its entry back, so depth + children is the exact height
        // after the push: 3 waiting and 4 children need 7 entries. The bound is proved for this
        // order, with the last child visited first; a walker using another order may need a deeper
        // stack.
        if (!Below(node.GetIndex(), static_cast<uint64_t>(children), m_nodes.GetSize() + 1) ||
            depth + children > kWalkStack)
            return false;
        for (int c = 0; c < children; ++c)
            stack[depth++] = node.GetIndex() + static_cast<uint32_t>(c);
    }
    return true;
}

uint32_t eMeshShape::GetAllCollisionMasks(const eCollisionMaskSet* set) const
{
    if (!set)
        return 0u;
    uint32_t bits = 0;
    // The result is the union over the lists, so a set bit says that some list has it, not that
    // all do. A surface index past the set adds nothing.
    for (int i = 0; i < m_triLists.GetSize(); ++i)
        if (m_triLists[i].surface < set->GetSize())
            bits |= set->GetBits(m_triLists[i].surface);
    return bits;
}

bool eMeshShape::HasHardSurface(const eSurfacePropertySet* set) const
{
    if (!set)
        return false;
    for (int i = 0; i < m_triLists.GetSize(); ++i)
    {
        const int surface = m_triLists[i].surface;
        if (surface >= set->GetSize())
            continue;
        // A surface counts as hard unless its property exists and is flagged soft, and one such
        // list settles the answer. Indices outside the set are passed over, so they do not count
        // as hard.
        const eSurfaceProperty* property = set->Get(surface).GetSubObject(0);
        if (!property || !property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft))
            return true;
    }
    return false;
}

float eMeshShape::GetShapeRadius() const
{
    const mBox* box = GetRootBox();
    if (!box)
        return 0.0f;
    mVec3 corners[8];
    // The radius is measured from the local origin, not from the box's centre: a box from (0, 0,
    // 0) to (3, 4, 0) gives 5, although its corners are only 2.5 from its middle.
    box->GetCorners(corners);
    float radius2 = 0.0f;
    for (const mVec3& c : corners)
        radius2 = mMax(radius2, c.LengthSquared());
    return mSqrt(radius2);
}

void eMeshShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const mBox* box = GetRootBox();
    if (!box)
    {
        *min = *max = axis.Dot(frame.position);
        return;
    }
    mVec3 m, h;
    m.Add(box->min, box->max);
    m.Scale(0.5f);
    h.Sub(box->max, box->min);
    h.Scale(0.5f);
    mVec3 centre;
    centre.Xform(m, frame);
    const float c = axis.Dot(centre);
    const mBasis& b = frame.basis;
    // Each half extent counts by how far its turned axis lies along the given one. With half
    // extents (1, 2, 3) and a quarter turn about z, world x runs along the local y axis and r is
    // 2.
    const float r = mAbs(axis.Dot(b.right)) * h.x + mAbs(axis.Dot(b.forward)) * h.y + mAbs(axis.Dot(b.up)) * h.z;
    *min = c - r;
    *max = c + r;
}

void eMeshShape::GetAABB(mBox* box, const mOCS& frame) const
{
    // These are the bounds of the turned root box, so they can be wider than the bounds of the
    // turned vertices.
    GetProjectedMinMax(mVec3::XAxis(), frame, &box->min.x, &box->max.x);
    GetProjectedMinMax(mVec3::YAxis(), frame, &box->min.y, &box->max.y);
    GetProjectedMinMax(mVec3::ZAxis(), frame, &box->min.z, &box->max.z);
}

void eMeshShape::GetColliderSnapHeight(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i)
    {
        mVec3 p;
        p.Xform(m_vertices[i], frame);
        const float d = axis.Dot(p);
        // Visits every vertex, which costs more than GetProjectedMinMax but follows the real
        // surface. The first vertex sets both ends; starting from 0 would turn heights of 5 to 8
        // into 0 to 8. With no vertices both stay 0.
        lo = i == 0 ? d : mMin(lo, d);
        hi = i == 0 ? d : mMax(hi, d);
    }
    *min = lo;
    *max = hi;
}

void eMeshShape::GetLocalSupport(const mVec3* corners, const mVec3* edgeDirs, const mVec3& faceNormal, unsigned flags,
                                 const mVec3& dir, eCollisionSupport* out)
{
    // dir, faceNormal and edgeDirs have to be unit vectors in the same space as the corners, since
    // the dot products are compared with tolerances for angles. The outer mAbs accepts dir on
    // either side of the face.
    if (mAbs(mAbs(dir.Dot(faceNormal)) - 1.0f) <= kFaceTolerance)
    {
        static const unsigned char kIds[3] = {0, 1, 2};
        out->SetFace(3, corners, 3, kIds, 0);
        out->kind = eCollisionSupport::kTriangle;
        out->edgeFlags = flags & 7u;
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (mAbs(edgeDirs[i].Dot(dir)) <= kMeshEdgeTolerance)
        {
            // Edge i joins corner i to corner (i + 1) % 3, so edge 2 closes the triangle from 2 to
            // 0. edgeDirs and the low three flag bits have to follow that numbering.
            out->SetEdge(3, corners, (i + 1) % 3, i, flags & (1u << i));
            return;
        }
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (corners[i].Dot(dir) < corners[best].Dot(dir))
            best = i;
    // Both fields are saved around SetPoint and put back, so a point support leaves them as the
    // caller had them.
    const uint32_t edgeFlags = out->edgeFlags;
    const int32_t faceId = out->faceId;
    out->SetPoint(3, corners, best);
    out->edgeFlags = edgeFlags;
    out->faceId = faceId;
}

void eMeshShape::GetTriangle(const eMeshShapeTriList& list, int i, mTriangle* out) const
{
    // i has to be below the list's count. The indices in the triangle are relative to the list:
    // with vertexBase 1000, a stored 5 means vertex 1005, and the plane is offset by planeBase in
    // the same way.
    const eMeshShapeTriangle& t = m_triangles[static_cast<int>(list.firstTriangle) + i];
    const int base = static_cast<int>(list.vertexBase);
    out->Set(m_vertices[base + t.vertex[0]], m_vertices[base + t.vertex[1]], m_vertices[base + t.vertex[2]], t.flags);
    out->plane = m_planes[static_cast<int>(list.planeBase) + t.plane];
}

const eMeshShapeTriList* eMeshShape::GetTriList(const eCollisionInfo& info) const
{
    return info.subShapeIndex < static_cast<uint32_t>(m_triLists.GetSize())
               ? &m_triLists[static_cast<int>(info.subShapeIndex)]
               : nullptr;
}

bool eMeshShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                         float* distance) const
{
    *distance = FLT_MAX;
    const eMeshShapeTriList* list = GetTriList(info);
    if (!list)
        return false;
    // One pass over the run: each hit at or before the nearest so far
    // becomes the nearest (a later triangle wins a tie).
    const int count = list->GetCount();
    if (count == 0)
        return false;
    // Both pointers are moved to the list's bases up front, so the indices stored in the triangles
    // can be used on them unchanged.
    const eMeshShapeTriangle* triangles = m_triangles.GetData() + list->firstTriangle;
    const mVec3* vertices = m_vertices.GetData() + list->vertexBase;
    mRayTriHit hit;
    if (!ray.Intersect(vertices, triangles, sizeof(eMeshShapeTriangle), count, info.checkBackfaces, &hit))
        return false;
    *point = hit.point;
    *normal = hit.normal;
    *distance = hit.t;
    return true;
}

bool eMeshShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info,
                            mVec3* point, mVec3* normal, float* distance) const
{
    *distance = FLT_MAX;
    const eMeshShapeTriList* list = GetTriList(info);
    if (!list)
        return false;
    bool any = false;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        mTriangle tri;
        GetTriangle(*list, i, &tri);
        mCollideHit hit;
        mTriangle::mTriColPos feature;
        if (!sphere.Collide(sweep, tri, &hit, &feature))
            continue;
        any = true;
        // The strict comparison keeps the earlier triangle on a tie, the opposite of CastRay. On a
        // miss the distance stays FLT_MAX and the point and normal are not written.
        if (hit.distance < *distance)
        {
            *point = hit.position;
            *normal = hit.normal;
            *distance = hit.distance;
        }
    }
    return any;
}

bool eMeshShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                  const eCollisionInfo& info, eContactCollector* collector) const
{
    const eMeshShapeTriList* list = GetTriList(info);
    if (!list)
        return false;
    bool any = false;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        mTriangle tri;
        GetTriangle(*list, i, &tri);
        // Every hit goes to the collector, not just the nearest one: two spheres that each hit
        // three triangles give six calls. sweeps[k] is the motion of spheres[k], so both arrays
        // need count entries.
        for (int k = 0; k < count; ++k)
        {
            mCollideHit hit;
            mTriangle::mTriColPos feature;
            if (spheres[k].Collide(sweeps[k], tri, &hit, &feature))
            {
                AddSweptTriangleContact(hit, feature, tri, info, collector);
                any = true;
            }
        }
    }
    return any;
}

// Every mesh row runs the pair function with the other shape first and the
// mesh second, then turns the normals to point from the mesh.
bool eMeshShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

// The second sub-shape index is left unnamed because these rows pass on only a. The cylinder goes
// to the general ShapeMesh, having no pair function of its own.
#define E_MESH_ROW(Class, Function)                                                                                  \
    bool eMeshShape::Collide(const Class* other, int a, int, const mOCS& fa, const mOCS& fb,                         \
                             eCollisionContactInfo* info) const                                                      \
    {                                                                                                                \
        return CollideAsSecond(&eCollision::Function, other, this, a, fa, fb, info);                                 \
    }
E_MESH_ROW(eBoxShape, BoxMesh)
E_MESH_ROW(eSphereShape, SphereMesh)
E_MESH_ROW(eMultiSphereShape, MultiSphereMesh)
E_MESH_ROW(eCapsuleShape, CapsuleMesh)
E_MESH_ROW(eCylinderShape, ShapeMesh)
E_MESH_ROW(eConvexHullShape, ConvexHullMesh)
#undef E_MESH_ROW

bool eMeshShape::Collide(const eCompoundShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                         eCollisionContactInfo* info) const
{
    // The compound goes first, so the indices and frames are swapped along with the shapes: b and
    // fb belong to it, a and fa to the mesh. The normals are turned only after a hit.
    if (!eCollision::CompoundMesh(*other, *this, b, a, fb, fa, info))
        return false;
    info->NegateNormals();
    return true;
}

bool eMeshShape::Collide(const eMeshShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const
{
    // Two meshes are not tested against each other: the answer is no contact, and info is left
    // untouched.
    return false;
}
