/*
 * Implements a convex polyhedron as a collision shape, which is loaded from a block or built from
 * arrays and then answers ray, sphere, support, projection, mass and overlap queries. Vertices
 * stay in local space: support and projection queries turn their direction into that space once,
 * rather than moving the vertices, and shift or transform just the result. Casts and volume
 * integrals share one walk that cuts the faces into triangle fans, so they depend on convex faces
 * with outward winding. Faces and edges refer by byte index to shared lists of distinct
 * directions. The volume is worked out on demand and cached, and pair tests are forwarded to
 * common routines.
 */
#include "engine/collision/eConvexHullShape.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConvexHullUtil.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eStoredFrame.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <cfloat>

C_REFLECTED_TYPE(eConvexHullShape, "ConvexHullShape", 0x22E, &eConvexHullShape::New, nullptr, nullptr, 0)

namespace
{
// 1 - cos 1 degree: a face this close to the negated direction is the
// support.
constexpr float kFaceTolerance = 0.0001523f;
// sin 1 degree: an edge this close to perpendicular to the direction.
constexpr float kHullEdgeTolerance = 0.01745f;
// Two directions this close to parallel (or anti-parallel) are one.
constexpr float kParallelTolerance = 0.00001f;

// The index of the direction parallel to d among the distinct ones, appending
// d when there is none; *matched tells which.
int FindOrAddDirection(cArray<mVec3>& distinct, const mVec3& d, bool* matched)
{
    const int count = distinct.GetSize();
    for (int i = 0; i < count; ++i)
    {
        // Both directions must be unit length. The inner mAbs folds opposite directions together,
        // so dots of 1 and -1 both match; the tolerance allows about a quarter of a degree. The
        // caller is not told which of the two signs matched.
        if (mAbs(mAbs(d.Dot(distinct[i])) - 1.0f) <= kParallelTolerance)
        {
            *matched = true;
            return i;
        }
    }
    *matched = false;
    // The new last element is filled with d, so its index is the old count.
    distinct.SetSize(count + 1, d);
    return count;
}

// Checks the count against the block before a caller sizes an array by it, so a damaged count
// cannot ask for a huge allocation.
bool ReadCount(cReadBlock& block, unsigned elementSize, uint32_t* count)
{
    return block.Read(*count) && block.CanHold(*count, elementSize);
}

bool ReadVectors(cReadBlock& block, cArray<mVec3>& out)
{
    uint32_t count = 0;
    if (!ReadCount(block, eStoredFrame::kVec3Size, &count))
        return false;
    out.SetSize(static_cast<int>(count));
    // The array's own size is compared with the count, so a size it did not take on fails here
    // instead of giving a short list.
    if (out.GetSize() != static_cast<int>(count))
        return false;
    for (int i = 0; i < out.GetSize(); ++i)
        eStoredFrame::ReadVec3(block, out[i]);
    return true;
}

// *records counts records, not bytes: 30 edge records of 3 bytes give 90 bytes in out.
bool ReadBytes(cReadBlock& block, int recordSize, cArray<unsigned char>& out, uint32_t* records)
{
    if (!ReadCount(block, static_cast<unsigned>(recordSize), records))
        return false;
    const int bytes = static_cast<int>(*records) * recordSize;
    out.SetSize(bytes);
    // An empty list is valid and skips the read, so the data pointer of an empty array is not
    // used.
    return out.GetSize() == bytes && (bytes == 0 || block.Read(bytes, out.GetData()));
}
} // namespace

bool eConvexHullShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy, so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    eConvexHullShape read;
    // Starting from the current values keeps whatever the block does not set.
    read.AssignCopy(this);
    if (block.GetVersion() != kVersion || !read.eShape::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    cArray<unsigned char> faceBytes;
    cArray<unsigned char> edgeBytes;
    uint32_t ids = 0, faces = 0, edges = 0;
    // The reads follow the order of the block and stop at the first failure, so the order cannot
    // change without changing the format. The limit on vertices fits byte ids, and the same limit
    // on faces fits both byte indices and the counts array in GetVolumeUnderPlane.
    bool ok = ReadVectors(block, read.m_vertices) && read.m_vertices.GetSize() <= kMaxVertices &&
              ReadVectors(block, read.m_faceNormals) && ReadVectors(block, read.m_edgeDirections) &&
              ReadBytes(block, 1, read.m_faceVertexIds, &ids) &&
              ReadBytes(block, 4, faceBytes, &faces) && faces <= kMaxVertices &&
              ReadBytes(block, 3, edgeBytes, &edges);
    if (ok)
    {
        const int v = read.m_vertices.GetSize();
        // Later code indexes the vertices by these ids without a check, so a single id out of
        // range rejects the block.
        for (uint32_t i = 0; i < ids && ok; ++i)
            ok = read.m_faceVertexIds[static_cast<int>(i)] < v;
        read.m_faces.SetSize(static_cast<int>(faces));
        read.m_edges.SetSize(static_cast<int>(edges));
        ok = ok && read.m_faces.GetSize() == static_cast<int>(faces) &&
             read.m_edges.GetSize() == static_cast<int>(edges);
        // Each face's run lies in the ids, and so does the walk of the
        // clipper and the drag area, which take the faces' runs one after
        // another.
        int walked = 0;
        for (int i = 0; ok && i < read.m_faces.GetSize(); ++i)
        {
            const unsigned char* b = &faceBytes[4 * i];
            read.m_faces[i] = eConvexHullFace{b[0], b[1], b[2], b[3]};
            walked += b[1];
            // A run may end exactly at the end of the list: first id 50 with 10 ids passes against
            // 60 ids. The running sum is tested as well, because overlapping runs could each fit
            // while their total does not.
            ok = b[0] + b[1] <= static_cast<int>(ids) && walked <= static_cast<int>(ids) &&
                 b[2] < read.m_faceNormals.GetSize();
        }
        for (int i = 0; ok && i < read.m_edges.GetSize(); ++i)
        {
            const unsigned char* b = &edgeBytes[3 * i];
            read.m_edges[i] = eConvexHullEdge{b[0], b[1], b[2]};
            ok = b[0] < v && b[1] < v && b[2] < read.m_edgeDirections.GetSize();
        }
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    mVec3 sum = mVec3::Zero();
    for (int i = 0; i < read.m_vertices.GetSize(); ++i)
        sum.Add(read.m_vertices[i]);
    // An empty hull would divide by zero; its centre stays at the origin.
    if (read.m_vertices.GetSize() > 0)
        sum.Scale(1.0f / static_cast<float>(read.m_vertices.GetSize()));
    read.m_center = sum;
    // AssignCopy brought over the cached volume of the old geometry; zero makes GetVolume compute
    // it afresh.
    read.m_volume = 0.0f;
    read.SetDerivedValues(true);
    // The one place where this hull changes, reached after every check has passed.
    AssignCopy(&read);
    return true;
}

void eConvexHullShape::AssignCopy(const cBase* source)
{
    // A null source, one of another type and the hull itself are ignored. The type test must come
    // before the static_cast below.
    if (!source || !source->IsA(Type()) || source == this)
        return;
    eShape::AssignCopy(source);
    const eConvexHullShape& other = *static_cast<const eConvexHullShape*>(source);
    m_vertices = other.m_vertices;
    m_faceNormals = other.m_faceNormals;
    m_edgeDirections = other.m_edgeDirections;
    m_center = other.m_center;
    m_faceVertexIds = other.m_faceVertexIds;
    m_faces = other.m_faces;
    m_edges = other.m_edges;
    m_volume = other.m_volume;
}

// Copies the arrays and derives the radius, directions and normals from them. Nothing is checked
// here: ids must lie below vertexCount, faceCounts must add up to no more than idCount, and each
// face needs at least three ids.
void eConvexHullShape::MakeShape(int vertexCount, int edgeCount, int idCount, int faceCount, const mVec3* vertices,
                                 const unsigned char* edgePairs, const unsigned char* faceIds,
                                 const unsigned char* faceCounts)
{
    m_vertices.SetSize(vertexCount);
    float radius = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i)
    {
        m_vertices[i] = vertices[i];
        // The radius is measured from the local origin, not from the mean of the vertices.
        radius = mMax(radius, vertices[i].Length());
    }
    m_shapeRadius = radius;

    m_edgeDirections.RemoveAll();
    m_edges.SetSize(edgeCount);
    for (int i = 0; i < m_edges.GetSize(); ++i)
    {
        eConvexHullEdge& edge = m_edges[i];
        edge.vertexA = edgePairs[2 * i];
        edge.vertexB = edgePairs[2 * i + 1];
        mVec3 e;
        e.Sub(vertices[edge.vertexA], vertices[edge.vertexB]);
        // The match below compares a dot product with 1, so the edge must have unit length. Its
        // sign does not matter, since opposite directions share an entry.
        e.Normalize();
        bool matched;
        edge.directionIndex = static_cast<uint8_t>(FindOrAddDirection(m_edgeDirections, e, &matched));
    }

    m_faceVertexIds.SetSize(idCount);
    for (int i = 0; i < m_faceVertexIds.GetSize(); ++i)
        m_faceVertexIds[i] = faceIds[i];

    m_faceNormals.RemoveAll();
    m_faces.SetSize(faceCount);
    // The faces' runs are laid end to end, which the clipper relies on when it walks the ids by
    // counts alone.
    int offset = 0;
    for (int f = 0; f < m_faces.GetSize(); ++f)
    {
        eConvexHullFace& face = m_faces[f];
        face.firstId = static_cast<uint8_t>(offset);
        face.idCount = faceCounts[f];
        const unsigned char* run = faceIds + offset;
        mVec3 n;
        // The first three ids fix the normal, so they must not lie on one line, and their winding
        // decides which side is outward.
        n.MakeNormal(vertices[run[0]], vertices[run[1]], vertices[run[2]]);
        bool matched;
        face.normalIndex = static_cast<uint8_t>(FindOrAddDirection(m_faceNormals, n, &matched));
        // A match is taken to be the opposite face, whose outward normal is the negated entry.
        // That holds as long as no two faces share an outward normal, so a flat side must come in
        // as one polygon, not as several pieces.
        face.negated = matched ? 1 : 0;
        offset += faceCounts[f];
    }
}

void eConvexHullShape::MakeCylinder(float radius, float halfHeight)
{
    // Corners of a unit ring in steps of 36 degrees, clockwise when seen from positive z. The
    // corners lie on the radius and the flat sides inside it: for radius 1 the side between the
    // first and last corners is 0.951 from the axis.
    static const float kRing[10][2] = {{0.309f, 0.951f},   {0.809f, 0.588f},   {1.0f, 0.0f},
                                       {0.809f, -0.588f},  {0.309f, -0.951f},  {-0.309f, -0.951f},
                                       {-0.809f, -0.588f}, {-1.0f, 0.0f},      {-0.809f, 0.588f},
                                       {-0.309f, 0.951f}};
    mVec3 vertices[20];
    unsigned char edges[60];
    unsigned char ids[60];
    unsigned char counts[12];
    for (int i = 0; i < 10; ++i)
    {
        // The last corner joins up with the first: after 9 comes 0.
        const int next = (i + 1) % 10;
        vertices[i].Set(kRing[i][0] * radius, kRing[i][1] * radius, halfHeight);
        vertices[10 + i].Set(kRing[i][0] * radius, kRing[i][1] * radius, -halfHeight);
        // Edges 0-9 form the top ring, 10-19 the bottom ring and 20-29 the uprights. An edge takes
        // two bytes, hence the offsets 20 and 40.
        edges[2 * i] = static_cast<unsigned char>(i);
        edges[2 * i + 1] = static_cast<unsigned char>(next);
        edges[20 + 2 * i] = static_cast<unsigned char>(10 + i);
        edges[20 + 2 * i + 1] = static_cast<unsigned char>(10 + next);
        edges[40 + 2 * i] = static_cast<unsigned char>(i);
        edges[40 + 2 * i + 1] = static_cast<unsigned char>(10 + i);
        ids[4 * i] = static_cast<unsigned char>(i);
        ids[4 * i + 1] = static_cast<unsigned char>(next);
        ids[4 * i + 2] = static_cast<unsigned char>(next + 10);
        ids[4 * i + 3] = static_cast<unsigned char>(i + 10);
        // The ring runs clockwise from above, so the top cap takes it backwards to face up, while
        // the bottom cap takes it forwards to face down.
        ids[40 + i] = static_cast<unsigned char>(9 - i);
        ids[50 + i] = static_cast<unsigned char>(10 + i);
        counts[i] = 4;
    }
    counts[10] = counts[11] = 10;
    // Ten sides of 4 ids and two caps of 10 make the 60 ids. Opposite sides and the two caps pair
    // up, so for positive sizes the 12 faces leave 6 distinct normals and the 30 edges leave 6
    // directions.
    MakeShape(20, 30, 60, 12, vertices, edges, ids, counts);
}

mVec3 eConvexHullShape::GetOutwardNormal(const eConvexHullFace& face) const
{
    mVec3 n = m_faceNormals[face.normalIndex];
    if (face.negated)
        n.Negate();
    return n;
}

// Calls fn(face index, fan index, triangle ids[3]) for the fan triangles
// (id 0, id k + 1, id k + 2) of every face in order.
template <class Fn>
void eConvexHullShape::ForEachFanTriangle(Fn fn) const
{
    const unsigned char* ids = m_faceVertexIds.GetData();
    for (int f = 0; f < m_faces.GetSize(); ++f)
    {
        const eConvexHullFace& face = m_faces[f];
        const unsigned char* run = ids + face.firstId;
        // A face of n ids gives n - 2 triangles: four ids give (0, 1, 2) and (0, 2, 3). Fewer than
        // three ids give none.
        for (int k = 0; k + 2 < face.idCount; ++k)
        {
            const uint16_t tri[3] = {run[0], run[k + 1], run[k + 2]};
            fn(f, k, tri);
        }
    }
}

// Tests all fan triangles and keeps the nearest hit. The vertices are used as stored, so the ray
// must be in the hull's space. On a miss the distance is FLT_MAX and point and normal are left as
// they were.
bool eConvexHullShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                               float* distance) const
{
    *distance = FLT_MAX;
    bool any = false;
    ForEachFanTriangle([&](int, int, const uint16_t* tri) {
        mRayTriHit hit;
        if (ray.Intersect(m_vertices.GetData(), tri, 1, info.checkBackfaces, &hit) && hit.t < *distance)
        {
            *point = hit.point;
            *normal = hit.normal;
            *distance = hit.t;
            any = true;
        }
    });
    return any;
}

// The fan triangle's vertices with its face's plane and the feature flags.
static mTriangle MakeFanTriangle(const cArray<mVec3>& vertices, const uint16_t* tri, const mVec3& n, uint32_t flags)
{
    // The plane is built from the face's normal, so all triangles of one fan lie in planes with
    // the same normal, however thin a triangle is.
    mTriangle t;
    t.Set(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]], flags);
    t.plane.Set(n, n.Dot(vertices[tri[0]]));
    return t;
}

bool eConvexHullShape::CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo&,
                                  mVec3* point, mVec3* normal, float* distance) const
{
    *distance = FLT_MAX;
    bool any = false;
    ForEachFanTriangle([&](int f, int, const uint16_t* tri) {
        // All feature bits are set, the fan's inner diagonals included. That does no harm here,
        // since only the nearest hit is kept and no contact is filed per feature.
        const mTriangle t = MakeFanTriangle(m_vertices, tri, GetOutwardNormal(m_faces[f]), 0xFF);
        mCollideHit hit;
        mTriangle::mTriColPos feature;
        if (sphere.Collide(sweep, t, &hit, &feature) && hit.distance < *distance)
        {
            *point = hit.position;
            *normal = hit.normal;
            *distance = hit.distance;
            any = true;
        }
    });
    return any;
}

bool eConvexHullShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps,
                                        const eCollisionInfo& info, eContactCollector* collector) const
{
    ForEachFanTriangle([&](int f, int k, const uint16_t* tri) {
        // Each perimeter edge and each vertex of the face once, the fan's
        // inner diagonals never: edge 1-2 and corner 2 always, edge 0-1 and
        // corners 0 and 1 on the first triangle, edge 2-0 on the last.
        uint32_t flags = 0x02 | 0x20;
        if (k == 0)
            flags |= 0x01 | 0x08 | 0x10;
        // For a face of four ids the flags are 0x3B on the first triangle and 0x26 on the last. A
        // triangular face is first and last at once and gets 0x3F.
        if (k + 3 == m_faces[f].idCount)
            flags |= 0x04;
        const mTriangle t = MakeFanTriangle(m_vertices, tri, GetOutwardNormal(m_faces[f]), flags);
        for (int i = 0; i < count; ++i)
        {
            mCollideHit hit;
            mTriangle::mTriColPos feature;
            if (spheres[i].Collide(sweeps[i], t, &hit, &feature))
                AddSweptTriangleContact(hit, feature, t, info, collector);
        }
    });
    return false;
}

float eConvexHullShape::GetShapeRadius() const
{
    // Squared lengths are compared so that one root at the end is enough. A hull without vertices
    // gives 0.
    float radius2 = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i)
        radius2 = mMax(radius2, m_vertices[i].LengthSquared());
    return mSqrt(radius2);
}

void eConvexHullShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < m_vertices.GetSize(); ++i)
    {
        mVec3 p;
        // Only the rotation is applied per vertex; the position is the same for all of them and is
        // added once below.
        p.Xform(m_vertices[i], frame.basis);
        box->min.Set(mMin(box->min.x, p.x), mMin(box->min.y, p.y), mMin(box->min.z, p.z));
        box->max.Set(mMax(box->max.x, p.x), mMax(box->max.y, p.y), mMax(box->max.z, p.z));
    }
    // Without vertices the box keeps its inverted start values, and the position is not added.
    if (m_vertices.GetSize() > 0)
    {
        box->min.Add(frame.position);
        box->max.Add(frame.position);
    }
}

void eConvexHullShape::GetLocalProjectedMinMax(const mVec3& axis, float* min, float* max) const
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i)
    {
        const float d = axis.Dot(m_vertices[i]);
        // The first vertex replaces the zeros. Otherwise the origin would count as part of the
        // hull, and projections of 2 and 5 would give 0 to 5. An empty hull gives 0 and 0.
        lo = i == 0 ? d : mMin(lo, d);
        hi = i == 0 ? d : mMax(hi, d);
    }
    *min = lo;
    *max = hi;
}

// Undoes the rotation of an orthonormal basis by projecting on its axes. It suits directions only,
// as no position is taken off.
static mVec3 ToLocal(const mVec3& d, const mBasis& b)
{
    return mVec3(d.Dot(b.right), d.Dot(b.forward), d.Dot(b.up));
}

void eConvexHullShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    GetLocalProjectedMinMax(ToLocal(axis, frame.basis), min, max);
    // The position shifts both ends alike: a local range of -1 to 1 with the position at 5 along
    // the axis becomes 4 to 6.
    const float p = axis.Dot(frame.position);
    *min += p;
    *max += p;
}

void eConvexHullShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max,
                                          float* centre) const
{
    GetProjectedMinMax(axis, frame, min, max);
    *centre = axis.Dot(frame.position) + ToLocal(axis, frame.basis).Dot(m_center);
}

// Finds the vertex farthest along dir, whereas the feature overload below looks for the lowest
// one, against dir. The first vertex wins ties, and *out is left alone when the hull is empty.
void eConvexHullShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const
{
    if (m_vertices.GetSize() == 0)
        return;
    const mVec3 l = ToLocal(dir, frame.basis);
    int best = 0;
    float bestValue = l.Dot(m_vertices[0]);
    for (int i = 1; i < m_vertices.GetSize(); ++i)
    {
        const float d = l.Dot(m_vertices[i]);
        if (d > bestValue)
        {
            bestValue = d;
            best = i;
        }
    }
    out->Xform(m_vertices[best], frame);
}

void eConvexHullShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const
{
    GetFeatureSupport(ToLocal(dir, frame.basis), true, &frame, out);
}

void eConvexHullShape::GetLocalSupport(const mVec3& dir, eCollisionSupport* out) const
{
    GetFeatureSupport(dir, false, nullptr, out);
}

// Looks for a face, then an edge, then a vertex on the side facing against d. The direction must
// be in local space and of unit length, or the angle tolerances lose their meaning. The support is
// assembled from local vertices and moved by the frame, if one is given, as the last step.
void eConvexHullShape::GetFeatureSupport(const mVec3& d, bool edgeByLower, const mOCS* frame,
                                         eCollisionSupport* out) const
{
    const int count = m_vertices.GetSize();
    if (count == 0)
        return;
    const mVec3* all = m_vertices.GetData();
    // Up to the pool's size the pool holds every vertex and ids stay those
    // of the hull; a larger hull hands over only the feature's vertices.
    const bool whole = count <= eCollisionSupport::kMaxPoints;
    mVec3 pool[eCollisionSupport::kMaxPoints];
    unsigned char local[eCollisionSupport::kMaxPoints];
    // Copies the chosen vertices to the front of the pool and renumbers them: ids 7 and 12 become
    // 0 and 1. A feature larger than the pool is cut to its size.
    auto gather = [&](int n, const unsigned char* ids) {
        n = mMin(n, static_cast<int>(eCollisionSupport::kMaxPoints));
        for (int i = 0; i < n; ++i)
        {
            pool[i] = all[ids[i]];
            local[i] = static_cast<unsigned char>(i);
        }
        return n;
    };

    for (int f = 0; f < m_faces.GetSize(); ++f)
    {
        const eConvexHullFace& face = m_faces[f];
        // A dot of -1 means the face looks straight against d. The first face within tolerance is
        // taken, without searching for a closer one.
        if (mAbs(GetOutwardNormal(face).Dot(d) + 1.0f) <= kFaceTolerance)
        {
            const unsigned char* ids = m_faceVertexIds.GetData() + face.firstId;
            if (whole)
                out->SetFace(count, all, face.idCount, ids, f);
            else
            {
                const int n = gather(face.idCount, ids);
                out->SetFace(n, pool, n, local, f);
            }
            if (frame)
                out->Xform(*frame);
            return;
        }
    }

    int bestEdge = -1;
    float best = 0.0f;
    for (int i = 0; i < m_edges.GetSize(); ++i)
    {
        const eConvexHullEdge& edge = m_edges[i];
        if (mAbs(m_edgeDirections[edge.directionIndex].Dot(d)) > kHullEdgeTolerance)
            continue;
        const float b = all[edge.vertexB].Dot(d);
        // A tolerated edge may still tilt, so its ends can differ. With A at -1.01 and B at -1.00
        // the lower end gives -1.01 and the edge holds; valued by B it gives -1.00, and the vertex
        // loop then picks A alone.
        const float value = edgeByLower ? mMin(all[edge.vertexA].Dot(d), b) : b;
        if (bestEdge < 0 || value < best)
        {
            bestEdge = i;
            best = value;
        }
    }
    int bestVertex = -1;
    for (int i = 0; i < count; ++i)
    {
        const float value = all[i].Dot(d);
        // When no edge qualified, the first vertex starts the search. Otherwise best still holds
        // the edge's value, and the strict comparison lets the edge keep a tie with its own ends.
        if ((bestEdge < 0 && bestVertex < 0) || value < best)
        {
            bestVertex = i;
            best = value;
        }
    }
    if (bestVertex >= 0)
    {
        if (whole)
            out->SetPoint(count, all, bestVertex);
        else
        {
            const unsigned char id = static_cast<unsigned char>(bestVertex);
            gather(1, &id);
            out->SetPoint(1, pool, 0);
        }
    }
    else
    {
        // bestEdge is valid here: with at least one vertex, the loop above would have chosen a
        // vertex had there been no edge.
        const eConvexHullEdge& edge = m_edges[bestEdge];
        if (whole)
            out->SetEdge(count, all, edge.vertexA, edge.vertexB, 0xFFFFFFFFu);
        else
        {
            const unsigned char ids[2] = {edge.vertexA, edge.vertexB};
            gather(2, ids);
            out->SetEdge(2, pool, 0, 1, 0xFFFFFFFFu);
        }
    }
    if (frame)
        out->Xform(*frame);
}

void eConvexHullShape::Accumulate(eConvexHullUtil* util) const
{
    // The triangles' signed contributions add up to the enclosed solid only if all faces wind
    // outwards; a reversed face would be subtracted.
    ForEachFanTriangle([&](int, int, const uint16_t* tri) {
        util->AddTriangle(m_vertices[tri[0]], m_vertices[tri[1]], m_vertices[tri[2]]);
    });
}

float eConvexHullShape::GetVolume() const
{
    if (m_volume == 0.0f)
    {
        eConvexHullUtil util;
        Accumulate(&util);
        // The raw sum is six times the volume: a cube of side 2 sums to 48 and gives 8. Finish
        // does the same division, so it must not run before this line.
        m_volume = util.integrals[0] / 6.0f;
    }
    return m_volume;
}

void eConvexHullShape::GetInertialTensor(float mass, mVec3* out) const
{
    eConvexHullUtil util;
    Accumulate(&util);
    // Turns the raw sums into volume, centroid and inertia, and has to come after all triangles
    // are in.
    util.Finish();
    if (m_volume == 0.0f)
        m_volume = util.enclosedVolume;
    // The inertia is per unit mass and about the local origin, not the centroid. A cube of side 2
    // centred there has 2/3 on each axis, so a mass of 3 gives 2.
    out->Scale(util.inertia, mass);
}

// Measures the part of the hull on the side the plane's normal points away from. A hull wholly
// beyond the plane gives zero, one cut by it goes through the clipper, and one wholly under it
// uses the cached volume. The centre stays at the frame's position unless clipping succeeds.
void eConvexHullShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame,
                                           float* volume, mVec3* centre) const
{
    const mVec3 n = plane.GetNormal();
    const float d = plane.GetOffset();
    const mVec3 l = ToLocal(n, frame.basis);
    float lo, hi;
    GetLocalProjectedMinMax(l, &lo, &hi);
    const float p = n.Dot(frame.position);
    *volume = 0.0f;
    *centre = frame.position;
    // Written as a negated less-than, so a comparison with NaN also ends here with zero volume.
    // Merely touching the plane counts as outside.
    if (m_vertices.GetSize() == 0 || !(lo + p < d))
        return;
    // The clipper and the drag area take bare counts and step through the ids from the start, so
    // the faces' runs must be contiguous and in order.
    unsigned char counts[kMaxVertices];
    const int faces = mMin(m_faces.GetSize(), kMaxVertices);
    for (int f = 0; f < faces; ++f)
        counts[f] = m_faces[f].idCount;
    if (d < hi + p)
    {
        eConvexHullUtil clipped;
        // Clipping is done in local space, so the offset loses the position's share: with d = 1
        // and p = 0.5 the local plane lies at 0.5. If the clipper refuses the hull, the volume
        // stays 0.
        if (eConvexHullUtil::ClipHull(mPlane(l, d - p), m_vertices.GetData(), m_vertices.GetSize(),
                                      m_faceVertexIds.GetData(), counts, faces, &clipped, drag))
        {
            *volume = clipped.enclosedVolume;
            // The centroid comes back in local space and needs the full frame, rotation and
            // position.
            centre->Xform(clipped.centroid, frame);
        }
        return;
    }
    *volume = GetVolume();
    // With no cut the clipper does not run, so the whole surface is handed to the drag area here.
    if (drag)
        drag->AddHull(m_vertices.GetData(), m_vertices.GetSize(), m_faceVertexIds.GetData(), counts, faces);
}

// The hull is the second operand of the analytic pair functions it meets
// before itself in their order, so those rows exchange the roles and negate.
bool eConvexHullShape::Collide(const eShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return CollideReversed(this, other, a, b, fa, fb, info);
}

bool eConvexHullShape::Collide(const eBoxShape* other, int, int, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::BoxConvexHull, other, this, fa, fb, info);
}

bool eConvexHullShape::Collide(const eSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::SphereConvexHull, other, this, fa, fb, info);
}

bool eConvexHullShape::Collide(const eMultiSphereShape* other, int, int, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::MultiSphereConvexHull, other, this, fa, fb, info);
}

bool eConvexHullShape::Collide(const eCapsuleShape* other, int, int, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return CollideAsSecond(&eCollision::CapsuleConvexHull, other, this, fa, fb, info);
}

bool eConvexHullShape::Collide(const eConvexHullShape* other, int, int, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    // Between two hulls the other one is likewise handed over as the first operand.
    return CollideAsSecond(&eCollision::ConvexHullConvexHull, other, this, fa, fb, info);
}

bool eConvexHullShape::Collide(const eCompoundShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    // Here the hull is itself the first operand, so no roles are exchanged; of the two indices
    // only b is passed on.
    return eCollision::ConvexHullCompound(*this, *other, b, fa, fb, info);
}

bool eConvexHullShape::Collide(const eMeshShape* other, int, int b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info) const
{
    return eCollision::ConvexHullMesh(*this, *other, b, fa, fb, info);
}
