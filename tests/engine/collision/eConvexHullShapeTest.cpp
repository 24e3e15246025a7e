// Convex hulls: built in code and read, their mass, submerged volume,
// supports, casts and swept contacts, and the blocks the reader refuses.
#include "engine/collision/eConvexHullShape.h"

#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/physics/eContactCollector.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include "tests/support/MeshFileWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace CollisionTest;

// A box from -h to +h. Edges along x, y and z; the vertical ones run from
// the lower corner to the upper.
void MakeBox(eConvexHullShape* hull, const mVec3& h)
{
    const mVec3 v[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                        {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    const unsigned char edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    const unsigned char ids[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 3, 0, 4, 7};
    const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};
    hull->MakeShape(8, 12, 24, 6, v, edges, ids, counts);
}

// The tetrahedron of the origin and the three unit points.
void MakeTetrahedron(eConvexHullShape* hull)
{
    const mVec3 v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const unsigned char edges[12] = {0, 1, 0, 2, 0, 3, 1, 2, 2, 3, 3, 1};
    const unsigned char ids[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    const unsigned char counts[4] = {3, 3, 3, 3};
    hull->MakeShape(4, 6, 12, 4, v, edges, ids, counts);
}

// An n-sided prism of radius 1 and half height 1: 2n vertices.

TEST(ConvexHull, TheCylinderPrism)
{
    eConvexHullShape hull;
    hull.MakeCylinder(1, 1);
    EXPECT_EQ(hull.m_vertices.GetSize(), 20);
    EXPECT_EQ(hull.GetNumEdges(), 30);
    EXPECT_EQ(hull.GetNumFaces(), 12);
    EXPECT_EQ(hull.GetFaceNormalCount(), 6);
    EXPECT_EQ(hull.GetEdgeNormalCount(), 6);
    // The caps share one entry, +z, the bottom negated.
    const eConvexHullFace& top = hull.m_faces[10];
    const eConvexHullFace& bottom = hull.m_faces[11];
    EXPECT_EQ(top.normalIndex, bottom.normalIndex);
    EXPECT_EQ(top.negated, 0);
    EXPECT_EQ(bottom.negated, 1);
    mVec3 n;
    hull.GetLocalFaceNormal(top.normalIndex, &n);
    EXPECT_NEAR(n.z, 1.0f, 1e-5f);

    EXPECT_NEAR(hull.GetVolume(), 5.878f, 2e-3f);
    mVec3 inertia;
    hull.GetInertialTensor(1.0f, &inertia);
    EXPECT_NEAR(inertia.x, 0.5674f, 1e-3f);
    EXPECT_NEAR(inertia.y, 0.5674f, 1e-3f);
    EXPECT_NEAR(inertia.z, 0.4682f, 1e-3f);
    EXPECT_NEAR(hull.m_shapeRadius, 1.414f, 1e-3f);
    EXPECT_NEAR(hull.GetShapeRadius(), 1.414f, 1e-3f);
}

// Volume, centroid and the part under a plane, placed by turned and moved
// frames, against closed forms.
TEST(ConvexHull, VolumesAndSubmergedPartsMatchClosedForms)
{
    eConvexHullShape tetra, box, prism;
    MakeTetrahedron(&tetra);
    MakeBox(&box, mVec3(1, 2, 0.5f));
    MeshFile::MakePrism(&prism, 6);
    const float hexagon = 1.5f * std::sqrt(3.0f); // area of the unit hexagon

    struct Case
    {
        const char* name;
        const eConvexHullShape* hull;
        float volume;
        mOCS frame;
        float planeZ; // under: z < planeZ
        float under;
        mVec3 localCentroid; // of the part under, in the hull's frame
    };
    const mOCS moved = Frame(mVec3(3, -4, 10), 90.0f);
    const Case cases[] = {
        {"tetrahedron cut at half height", &tetra, 1.0f / 6, moved, 10.5f, 7.0f / 48, {}},
        {"box, lower quarter", &box, 8.0f, moved, 9.75f, 2.0f, {0, 0, -0.375f}},
        {"box, half", &box, 8.0f, Frame(mVec3(-2, 1, 0), 30.0f), 0.0f, 4.0f, {0, 0, -0.25f}},
        {"hexagonal prism, half", &prism, 2 * hexagon, moved, 10.0f, hexagon, {0, 0, -0.5f}},
        {"box wholly under", &box, 8.0f, moved, 20.0f, 8.0f, {0, 0, 0}},
        {"box above", &box, 8.0f, moved, 0.0f, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.hull->GetVolume(), c.volume, 1e-4f);
        eDragAreaUtil drag;
        float volume = -1;
        mVec3 centre;
        c.hull->GetVolumeUnderPlane(&drag, mPlane(mVec3::ZAxis(), c.planeZ), c.frame, &volume, &centre);
        EXPECT_NEAR(volume, c.under, 1e-4f);
        if (c.hull != &tetra)
        {
            mVec3 expected;
            expected.Xform(c.localCentroid, c.frame);
            EXPECT_TRUE(centre.ApproxEqual(expected, 1e-4f)) << centre.x << " " << centre.y << " " << centre.z;
        }
    }
    // Wholly under: the whole volume, centred on the frame.s position.
    mVec3 centroid;
    float volume;
    tetra.GetVolumeUnderPlane(nullptr, mPlane(mVec3(-1, 0, 0), 0.5f), mOCS::Identity(), &volume, &centroid);
    EXPECT_NEAR(volume, 1.0f / 6, 1e-5f);
    EXPECT_TRUE(centroid.ApproxEqual(mVec3::Zero(), 1e-6f));
    mVec3 inertia;
    box.GetInertialTensor(12.0f, &inertia);
    // About the centre: m (b^2 + c^2) / 3 with half extents.
    EXPECT_NEAR(inertia.x, 12.0f * (4 + 0.25f) / 3, 1e-3f);
    EXPECT_NEAR(inertia.z, 12.0f * (1 + 4) / 3, 1e-3f);
}

TEST(ConvexHull, SupportsPickFacesEdgesAndTheLowestVertex)
{
    eConvexHullShape box;
    MakeBox(&box, mVec3(1, 1, 1));
    const mOCS frame = Frame(mVec3(5, 0, 0));

    // A face within 1 degree of the negated direction: the bottom, with all
    // eight vertices in the pool and its ids in winding order.
    const float tilt = 0.5f * 3.14159265f / 180.0f;
    eCollisionSupport face;
    box.GetSupport(mVec3(std::sin(tilt), 0, std::cos(tilt)), frame, &face);
    EXPECT_EQ(face.kind, eCollisionSupport::kFace);
    EXPECT_EQ(face.numPoints, 8);
    ASSERT_EQ(face.numIds, 4);
    EXPECT_EQ(face.faceId, 0);
    const int bottom[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(face.ids[i], bottom[i]);
    EXPECT_EQ(face.points[0], mVec3(4, -1, -1)); // moved by the frame

    // 0.5 degrees from perpendicular to the vertical edges: the edge at
    // (-1, -1), valued by its lower end, wins against the equally low
    // vertex; the local form values it by its upper end and so takes the
    // vertex below.
    const mVec3 d(std::cos(tilt) * 0.70710678f, std::cos(tilt) * 0.70710678f, std::sin(tilt));
    eCollisionSupport edge;
    box.GetSupport(d, mOCS::Identity(), &edge);
    EXPECT_EQ(edge.kind, eCollisionSupport::kEdge);
    ASSERT_EQ(edge.numIds, 2);
    EXPECT_EQ(edge.ids[0], 0);
    EXPECT_EQ(edge.ids[1], 4);
    eCollisionSupport local;
    box.GetLocalSupport(d, &local);
    EXPECT_EQ(local.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(local.ids[0], 0);

    // Ties go to the lowest vertex.
    mVec3 point;
    box.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &point);
    EXPECT_EQ(point, mVec3(1, -1, -1));
    eCollisionSupport corner;
    box.GetLocalSupport(mVec3(0.48f, 0.64f, 0.6f), &corner); // no face, no edge near
    EXPECT_EQ(corner.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(corner.ids[0], 0);
}

// More vertices than the support's pool: only the feature's own vertices
// are handed over, and every id names one of them.
TEST(ConvexHull, HullsBeyondThePoolHandOverTheirFeatureOnly)
{
    eConvexHullShape prism;
    MeshFile::MakePrism(&prism, 50); // 100 vertices
    for (const mVec3& d : {mVec3(0, 0, 1), mVec3(0.6f, 0.0f, 0.8f), mVec3(1, 0, 0)})
    {
        eCollisionSupport s;
        prism.GetLocalSupport(d, &s);
        ASSERT_LE(s.numPoints, eCollisionSupport::kMaxPoints);
        ASSERT_GT(s.numIds, 0);
        for (int i = 0; i < s.numIds; ++i)
        {
            ASSERT_LT(s.ids[i], s.numPoints);
            float lo, hi;
            prism.GetLocalProjectedMinMax(d, &lo, &hi);
            EXPECT_NEAR(s.points[s.ids[i]].Dot(d), lo, 1e-4f);
        }
    }

    // A hull without vertices: an empty box, radius 0, no support.
    eConvexHullShape empty;
    mBox box;
    empty.GetAABB(&box, Frame(mVec3(1, 2, 3)));
    EXPECT_GT(box.min.x, box.max.x);
    EXPECT_EQ(empty.GetShapeRadius(), 0.0f);
    mVec3 untouched(7, 7, 7);
    empty.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &untouched);
    EXPECT_EQ(untouched, mVec3(7, 7, 7));
    eCollisionSupport support;
    empty.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &support);
    EXPECT_EQ(support.numPoints, 0);
}

TEST(ConvexHull, RaysSpheresAndSweptSpheresHitTheSurface)
{
    eConvexHullShape box;
    MakeBox(&box, mVec3(1, 1, 1));
    eCollisionInfo info;
    mVec3 point, normal;
    float t;
    ASSERT_TRUE(box.CastRay(mRay(mVec3(0.2f, 0.3f, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_TRUE(normal.ApproxEqual(mVec3(0, 0, 1), 1e-5f));
    EXPECT_FALSE(box.CastRay(mRay(mVec3(3, 3, 5), mVec3(0, 0, -1), 10), info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);

    const mSphere ball(mVec3(5, 0.2f, 0), 0.5f);
    ASSERT_TRUE(box.CastSphere(ball, mCollideInfo(ball.GetCenter(), mVec3(-5, 0.2f, 0)), info, &point, &normal, &t));
    EXPECT_NEAR(t, 3.5f, 1e-4f);
    EXPECT_TRUE(point.ApproxEqual(mVec3(1.5f, 0.2f, 0), 1e-4f));

    // Head-on at every corner: each corner is active once on its faces.
    for (int k = 0; k < 8; ++k)
    {
        const mVec3 c = box.m_vertices[k];
        mVec3 from;
        from.Scale(c, 4.0f);
        mVec3 to;
        to.Scale(c, -4.0f);
        const mSphere s(from, 0.2f);
        const mCollideInfo sweep(from, to);
        eContactCollector collector;
        collector.SetMove(sweep.direction, sweep.length);
        EXPECT_FALSE(box.GetSweptContacts(1, &s, &sweep, info, &collector));
        bool atCorner = false;
        for (int i = 0; i < collector.GetNumContacts(eContactCollector::kBlocking); ++i)
            atCorner = atCorner || collector.GetContact(eContactCollector::kBlocking, i).point.ApproxEqual(c, 1e-3f);
        EXPECT_TRUE(atCorner) << k;
    }
}

using ConvexHullRead = CollisionFixture;

CollisionFiles::Hull StoredForm(const eConvexHullShape& hull)
{
    CollisionFiles::Hull out;
    auto vectors = [](const cArray<mVec3>& in, std::vector<CollisionFiles::Vec>& to) {
        for (int i = 0; i < in.GetSize(); ++i)
            to.push_back({in[i].x, in[i].y, in[i].z});
    };
    vectors(hull.m_vertices, out.vertices);
    vectors(hull.m_faceNormals, out.faceNormals);
    vectors(hull.m_edgeDirections, out.edgeDirections);
    for (int i = 0; i < hull.m_faceVertexIds.GetSize(); ++i)
        out.ids.push_back(hull.m_faceVertexIds[i]);
    for (int i = 0; i < hull.GetNumFaces(); ++i)
    {
        const eConvexHullFace& f = hull.m_faces[i];
        out.faces.push_back({f.firstId, f.idCount, f.normalIndex, f.negated});
    }
    for (int i = 0; i < hull.GetNumEdges(); ++i)
    {
        const eConvexHullEdge& e = hull.m_edges[i];
        out.edges.push_back({e.vertexA, e.vertexB, e.directionIndex});
    }
    return out;
}

TEST_F(ConvexHullRead, BlocksReadWholeAndBrokenOnesChangeNothing)
{
    eConvexHullShape made;
    MakeBox(&made, mVec3(1, 2, 3));
    const CollisionFiles::Hull good = StoredForm(made);

    eConvexHullShape hull;
    auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::HullBlock(w, {}, good); });
    ASSERT_TRUE(hull.Read(*file, &game.pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(hull.m_vertices.GetSize(), 8);
    EXPECT_EQ(hull.GetNumFaces(), 6);
    EXPECT_EQ(hull.GetNumEdges(), 12);
    EXPECT_NEAR(hull.GetVolume(), 48.0f, 1e-3f);
    EXPECT_NEAR(hull.m_shapeRadius, std::sqrt(14.0f), 1e-5f);
    EXPECT_NEAR(hull.m_minAxis, 0.98f, 1e-5f);
    EXPECT_TRUE(hull.m_center.ApproxEqual(mVec3::Zero(), 1e-6f));

    struct Case
    {
        const char* name;
        std::function<void(CollisionFiles::Hull&)> breakIt;
        uint32_t version;
        bool truncate;
    };
    const Case cases[] = {
        {"version 2", [](CollisionFiles::Hull&) {}, 2, false},
        {"257 vertices", [](CollisionFiles::Hull& h) { h.vertices.resize(257, {0, 0, 0}); }, 1, false},
        {"an id past the vertices", [](CollisionFiles::Hull& h) { h.ids[5] = 8; }, 1, false},
        {"a normal index past the normals", [](CollisionFiles::Hull& h) { h.faces[2][2] = 3; }, 1, false},
        {"a direction index past the directions", [](CollisionFiles::Hull& h) { h.edges[4][2] = 3; }, 1, false},
        {"an edge vertex past the vertices", [](CollisionFiles::Hull& h) { h.edges[0][1] = 200; }, 1, false},
        {"a face run past the ids", [](CollisionFiles::Hull& h) { h.faces[5][0] = 22; }, 1, false},
        {"runs that together pass the ids", [](CollisionFiles::Hull& h) { h.faces[0][1] = 8; }, 1, false},
        {"a count past the block", [](CollisionFiles::Hull&) {}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CollisionFiles::Hull broken = good;
        c.breakIt(broken);
        auto bad = OpenBlock([&](ObjectFileWriter& w) {
            if (!c.truncate)
            {
                CollisionFiles::HullBlock(w, {}, broken, c.version);
                return;
            }
            // The edge count claims more records than the block holds.
            w.BeginBlock(1);
            CollisionFiles::BaseBlock(w, {});
            w.U32(1).Vec3(0, 0, 0).U32(0).U32(0).U32(0).U32(0).U32(0x10000000u);
            w.EndBlock();
        });
        EXPECT_FALSE(hull.Read(*bad, &game.pool));
        EXPECT_EQ(ReadMarker(*bad), kMarker);
        EXPECT_EQ(hull.m_vertices.GetSize(), 8);
        EXPECT_EQ(hull.GetNumFaces(), 6);
        EXPECT_EQ(hull.GetNumEdges(), 12);
        EXPECT_NEAR(hull.GetVolume(), 48.0f, 1e-3f);
    }
}
} // namespace
