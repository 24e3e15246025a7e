// Shapes against mesh tri-lists: the per-triangle separating-axis tests
// with their inactive edges, the tri-list walks and their tags, the hull's
// choice between axes and GJK, the dispatch rows of the mesh, and shapes
// sliding over a floor of many triangles without catching on its seams.
#include "engine/collision/eCollision.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/collision/eMeshShape.h"
#include "math/mPlane.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace MeshPairTest
{
using namespace CollisionTest;

class MeshPairs : public CollisionFixture
{
protected:
    // The soup read back as a mesh, tri-lists of at most maxPerList.
    void Load(eMeshShape* mesh, const std::vector<MeshFile::Triangle>& soup, int maxPerList = 32)
    {
        const MeshFile::Layout layout = MeshFile::Build(soup, maxPerList);
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, layout); });
        ASSERT_TRUE(mesh->Read(*file, &game.pool));
    }

    // Every tri-list of the mesh against the shape through the dispatch, the
    // shape first or the mesh first, each into an empty info as a pair
    // caller makes it; all the contacts are gathered in info.
    static int CollideAll(const eShape& shape, const eMeshShape& mesh, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info, bool meshFirst = false)
    {
        int hits = 0;
        for (int l = 0; l < mesh.m_triLists.GetSize(); ++l)
        {
            eCollisionContactInfo one;
            hits += meshFirst ? mesh.Collide(&shape, l, 0, fb, fa, &one) : shape.Collide(&mesh, 0, l, fa, fb, &one);
            for (int k = 0; k < one.GetNumContacts(); ++k)
                info->AddContact(one.GetContact(k));
        }
        return hits;
    }

    // A compound whose children are made by make(i) for i < count, each
    // placed at its own local frame.
    template <class Make>
    std::unique_ptr<eCompoundShape> MakeCompound(int count, Make make)
    {
        std::unique_ptr<eCompoundShape> c(static_cast<eCompoundShape*>(eCompoundShape::New(&pool, nullptr)));
        for (int i = 0; i < count; ++i)
        {
            eShape* child = make(i, c.get());
            child->m_isSubShape = true;
            c->m_subShapes.InsertAt(i, child);
        }
        return c;
    }

    cDynamicMemPool pool{"mesh pair test", 1 << 20, 0};
};

// The centroid of a soup triangle.
mVec3 Centroid(const MeshFile::Triangle& t)
{
    mVec3 c = mVec3::Zero();
    for (const MeshFile::Vec& v : t.corners)
        c.Add(mVec3(v[0], v[1], v[2]));
    c.Scale(1.0f / 3.0f);
    return c;
}

// One right triangle in z = 0, normal +z: corners (0, 0), (2, 0), (0, 2).
// Edge 0 runs along y = 0, edge 1 is the hypotenuse, edge 2 along x = 0.
struct OneTriangle
{
    mVec3 corners[3] = {mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 2, 0)};
    mPlane plane{mVec3(0, 0, 1), 0.0f};
    mVec3 edges[3];
    float depth = 3.4028235e38f;
    mVec3 normal = mVec3::Zero();
    eCollisionContactInfo info;
};

std::vector<MeshFile::Triangle> OneTriangleSoup(uint16_t flags = 0x3F)
{
    return {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 0, flags}};
}

// A sphere just past edge 0, above the plane and nearer than its radius to
// the edge: with the edge active the normal runs from the centre to the
// edge; with it inactive the reversed face normal comes out at the same
// depth. Behind the plane the sphere gets nothing from the mesh.
TEST_F(MeshPairs, SphereAgainstEdgesAndBehindThePlane)
{
    eSphereShape sphere;
    sphere.m_shapeRadius = 0.5f;
    const mOCS rel = Frame(mVec3(1, -0.2f, 0.3f));
    mVec3 toEdge(0, 0.2f, -0.3f);
    const float distance = toEdge.Normalize();

    OneTriangle active;
    ASSERT_TRUE(eCollision::SphereTriangle(active.corners, active.edges, 0x3F, active.plane, sphere, rel,
                                           &active.depth, &active.normal, &active.info));
    EXPECT_TRUE(active.normal.ApproxEqual(toEdge, 1e-5f));
    EXPECT_NEAR(active.depth, 0.5f - distance, 1e-5f);
    EXPECT_TRUE(active.edges[0].ApproxEqual(mVec3(-1, 0, 0), 1e-6f));

    OneTriangle inactive;
    ASSERT_TRUE(eCollision::SphereTriangle(inactive.corners, inactive.edges, 0x3E, inactive.plane, sphere, rel,
                                           &inactive.depth, &inactive.normal, &inactive.info));
    EXPECT_EQ(inactive.normal, mVec3(0, 0, -1));
    EXPECT_EQ(inactive.depth, active.depth);

    eMeshShape mesh;
    Load(&mesh, OneTriangleSoup());
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::SphereMesh(sphere, mesh, 0, rel, mOCS::Identity(), &info));
    EXPECT_TRUE(info.GetContact(0).normal.ApproxEqual(toEdge, 1e-5f));

    eCollisionContactInfo behind;
    EXPECT_FALSE(eCollision::SphereMesh(sphere, mesh, 0, Frame(mVec3(0.5f, 0.5f, -0.1f)), mOCS::Identity(), &behind));
    EXPECT_EQ(behind.GetNumContacts(), 0);
    EXPECT_FALSE(behind.HasSeperationAxis());
}

// A box resting on the triangle with zero overlap touches; lifted by a gap
// it is apart, and the face axis is left in the info. Where the face, the
// box's own y axis and an edge axis overlap by the same amount, the face
// axis, tested first, becomes the normal.
TEST(MeshTriangleAxes, BoxTouchingApartAndTies)
{
    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    struct Case
    {
        mVec3 at;
        bool touches;
        float depth;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, true, 0.0f},
        {{0.5f, 0.5f, 0.5078125f}, false, 0.0f},
        // Sunk by 0.125 and hanging over edge 0 by all but 0.125.
        {{0.5f, -0.375f, 0.375f}, true, 0.125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at.z);
        const mOCS rel = Frame(c.at);
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k)
            box.GetProjectedMinMax(rel.basis[k], rel, &lo[k], &hi[k]);
        OneTriangle t;
        ASSERT_EQ(eCollision::BoxTriangle(t.corners, t.edges, 0x3F, t.plane, box, rel, lo, hi, &t.depth, &t.normal,
                                          &t.info),
                  c.touches);
        if (!c.touches)
        {
            ASSERT_TRUE(t.info.HasSeperationAxis());
            EXPECT_EQ(t.info.GetSeperationAxis(), mVec3(0, 0, 1));
            continue;
        }
        EXPECT_EQ(t.depth, c.depth);
        EXPECT_EQ(t.normal, mVec3(0, 0, -1));
    }

    // Sunk 0.1 and reaching 0.05 past edge 2 (x = 0): the box's own x axis
    // overlaps least. Where it meets a real edge it is the normal; where it
    // meets an inactive one (a seam of the floor) the face normal is.
    const mOCS rel = Frame(mVec3(-0.45f, 0.5f, 0.4f));
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k)
        box.GetProjectedMinMax(rel.basis[k], rel, &lo[k], &hi[k]);
    for (unsigned flags : {0x3Fu, 0x3Bu})
    {
        OneTriangle t;
        ASSERT_TRUE(eCollision::BoxTriangle(t.corners, t.edges, flags, t.plane, box, rel, lo, hi, &t.depth,
                                            &t.normal, &t.info));
        EXPECT_NEAR(t.depth, 0.05f, 1e-6f);
        EXPECT_EQ(t.normal, flags == 0x3Fu ? mVec3(1, 0, 0) : mVec3(0, 0, -1)) << flags;
    }
}

// Capsule and hull per-triangle tests on the same ground: a capsule lying
// across inactive edge 0 reports the face normal; the hull test uses the
// axes it is handed.
TEST(MeshTriangleAxes, CapsuleAndHullTests)
{
    eCapsuleShape capsule;
    capsule.m_radius = 0.25f;
    capsule.m_halfLength = 0.5f;
    // Lying along x, just past edge 0 and sunk a little.
    const mOCS rel(mVec3(1, -0.1f, 0.2f), mBasis(mVec3(0, 0, -1), mVec3(0, 1, 0), mVec3(1, 0, 0)));
    mVec3 ends[2];
    ends[0].AddScaled(rel.position, rel.basis.up, capsule.m_halfLength);
    ends[1].AddScaled(rel.position, rel.basis.up, -capsule.m_halfLength);
    for (unsigned flags : {0x3Fu, 0x3Eu})
    {
        OneTriangle t;
        ASSERT_TRUE(eCollision::CapsuleTriangle(t.corners, t.edges, flags, t.plane, capsule, rel, ends, &t.depth,
                                                &t.normal, &t.info));
        // Across the edge: 0.25 - |(-0.1, 0.2)| deep.
        EXPECT_NEAR(t.depth, 0.25f - std::sqrt(0.05f), 1e-5f);
        if (flags & 1u)
            EXPECT_TRUE(t.normal.ApproxEqual(mVec3(0, 0.4472136f, -0.8944272f), 1e-5f)) << t.normal.y;
        else
            EXPECT_EQ(t.normal, mVec3(0, 0, -1));
    }

    eConvexHullShape cube;
    MeshFile::MakePrism(&cube, 4);
    const mOCS hullRel(mVec3(0.5f, 0.5f, 0.875f), mBasis(mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1)));
    mVec3 faces[8], edgeNormals[8];
    for (int i = 0; i < cube.GetFaceNormalCount(); ++i)
        cube.GetFaceNormal(i, hullRel, &faces[i]);
    for (int i = 0; i < cube.GetEdgeNormalCount(); ++i)
        cube.GetEdgeNormal(i, hullRel, &edgeNormals[i]);
    OneTriangle t;
    ASSERT_TRUE(eCollision::ConvexHullTriangle(t.corners, t.edges, 0x3F, t.plane, cube, hullRel,
                                               cube.GetFaceNormalCount(), cube.GetEdgeNormalCount(), faces,
                                               edgeNormals, &t.depth, &t.normal, &t.info));
    EXPECT_NEAR(t.depth, 0.125f, 1e-6f);
    EXPECT_TRUE(t.normal.ApproxEqual(mVec3(0, 0, -1), 1e-6f));
    OneTriangle apart;
    const mOCS lifted(mVec3(0.5f, 0.5f, 1.25f), hullRel.basis);
    EXPECT_FALSE(eCollision::ConvexHullTriangle(apart.corners, apart.edges, 0x3F, apart.plane, cube, lifted,
                                                cube.GetFaceNormalCount(), cube.GetEdgeNormalCount(), faces,
                                                edgeNormals, &apart.depth, &apart.normal, &apart.info));
    EXPECT_TRUE(apart.info.HasSeperationAxis());
}

// A square pyramid: 5 faces and 6 edge directions, 24 axes.
void MakePyramid(eConvexHullShape* hull)
{
    const mVec3 v[5] = {mVec3(1, 1, -0.5f), mVec3(-1, 1, -0.5f), mVec3(-1, -1, -0.5f), mVec3(1, -1, -0.5f),
                        mVec3(0, 0, 0.5f)};
    const unsigned char edges[16] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 4, 2, 4, 3, 4};
    const unsigned char ids[16] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 3, 2, 1, 0};
    const unsigned char counts[5] = {3, 3, 3, 3, 4};
    hull->MakeShape(5, 8, 16, 5, v, edges, ids, counts);
}

// Hulls of more than 24 axes go through GJK and EPA (the same contacts as
// the generic per-triangle test): a pentagonal prism has 6 face normals
// (its caps share one) and 6 edge directions, 25 axes. A hull of 24, a
// square pyramid, goes through the axes, whose face axis gives the exact
// depth and normal.
TEST_F(MeshPairs, HullsChooseAxesOrGjkByTheirAxisCount)
{
    eMeshShape mesh;
    Load(&mesh, MeshFile::Grid(2));
    eConvexHullShape pentagon, pyramid;
    MeshFile::MakePrism(&pentagon, 5);
    MakePyramid(&pyramid);
    ASSERT_EQ(pentagon.GetFaceNormalCount() + 3 * pentagon.GetEdgeNormalCount() + 1, 25);
    ASSERT_EQ(pyramid.GetFaceNormalCount() + 3 * pyramid.GetEdgeNormalCount() + 1, 24);

    const mOCS prismAt = Frame(mVec3(1, 1, 0.875f), 10.0f);
    eCollisionContactInfo viaMesh, viaGjk;
    ASSERT_TRUE(eCollision::ConvexHullMesh(pentagon, mesh, 0, prismAt, mOCS::Identity(), &viaMesh));
    ASSERT_TRUE(eCollision::ShapeMesh(pentagon, mesh, 0, prismAt, mOCS::Identity(), &viaGjk));
    ASSERT_EQ(viaMesh.GetNumContacts(), viaGjk.GetNumContacts());
    for (int k = 0; k < viaMesh.GetNumContacts(); ++k)
    {
        EXPECT_EQ(viaMesh.GetContact(k).normal, viaGjk.GetContact(k).normal);
        EXPECT_EQ(viaMesh.GetContact(k).pointA, viaGjk.GetContact(k).pointA);
        EXPECT_EQ(viaMesh.GetContact(k).depth, viaGjk.GetContact(k).depth);
        EXPECT_EQ(viaMesh.GetContact(k).feature, viaGjk.GetContact(k).feature);
    }

    eCollisionContactInfo axes;
    ASSERT_TRUE(eCollision::ConvexHullMesh(pyramid, mesh, 0, Frame(mVec3(1, 1, 0.375f)), mOCS::Identity(), &axes));
    for (int k = 0; k < axes.GetNumContacts(); ++k)
    {
        EXPECT_EQ(axes.GetContact(k).normal, mVec3(0, 0, -1));
        EXPECT_EQ(axes.GetContact(k).depth, 0.125f);
        EXPECT_EQ(axes.GetContact(k).feature.subObjects >> 8, 0);
        EXPECT_EQ(axes.GetContact(k).feature.meshIndices, 0);
    }
}

// A hull of too many axes whose GJK pass leaves a masked contact (here one
// the caller's info already holds) goes on through the axes, the flag
// cleared; one whose normals would not fit the axis path's arrays (more
// than 256) keeps the GJK answer and the flag.
TEST_F(MeshPairs, MaskedContactsRetryOnTheAxesWhenTheHullFits)
{
    eMeshShape mesh;
    Load(&mesh, OneTriangleSoup());
    const mOCS at = Frame(mVec3(0.6f, 0.6f, 0.875f), 10.0f);
    eConvexHullShape decagon, crowded;
    MeshFile::MakePrism(&decagon, 10);
    MeshFile::MakePrism(&crowded, 10);
    const mVec3 repeated = crowded.m_faceNormals[0];
    crowded.m_faceNormals.SetSize(300, repeated);

    eCollisionContactInfo gjk;
    ASSERT_TRUE(eCollision::ShapeMesh(decagon, mesh, 0, at, mOCS::Identity(), &gjk));

    eCollisionContactInfo retried;
    retried.SetMaskedContact(true);
    ASSERT_TRUE(eCollision::ConvexHullMesh(decagon, mesh, 0, at, mOCS::Identity(), &retried));
    EXPECT_FALSE(retried.HasMaskedContact());
    EXPECT_GT(retried.GetNumContacts(), gjk.GetNumContacts()) << "the axis path adds its contacts";

    eCollisionContactInfo kept;
    kept.SetMaskedContact(true);
    ASSERT_TRUE(eCollision::ConvexHullMesh(crowded, mesh, 0, at, mOCS::Identity(), &kept));
    EXPECT_TRUE(kept.HasMaskedContact());
    EXPECT_EQ(kept.GetNumContacts(), gjk.GetNumContacts());
}

// Tags: triangle and tri-list in the low bytes, 8 bits each (triangle 299
// of a 300-triangle tri-list is 43); a multi-sphere's sphere or a
// compound's child in the high byte of the sub-objects.
TEST_F(MeshPairs, ContactsCarryTheirTrianglesTriListsAndParts)
{
    const std::vector<MeshFile::Triangle> small = MeshFile::Grid(4); // 32 triangles, tri-lists of 6
    eMeshShape mesh;
    Load(&mesh, small, 6);
    ASSERT_GE(mesh.m_triLists.GetSize(), 3);

    // Three spheres on one axis; only the last, index 2, reaches down to
    // the middle of triangle 4 of tri-list 2.
    eMultiSphereShape ms;
    ms.m_sphereCount = 3;
    ms.m_spheres[0] = mSphere(mVec3(0, 0, 1), 0.1f);
    ms.m_spheres[1] = mSphere(mVec3(0, 0, 0.5f), 0.1f);
    ms.m_spheres[2] = mSphere(mVec3(0, 0, 0), 0.1f);
    mVec3 at = Centroid(small[2 * 6 + 4]);
    at.z = 0.05f;
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::MultiSphereMesh(ms, mesh, 2, Frame(at), mOCS::Identity(), &info));
    ASSERT_GE(info.GetNumContacts(), 1);
    for (int k = 0; k < info.GetNumContacts(); ++k)
    {
        EXPECT_EQ(info.GetContact(k).feature.subObjects, 0x0204);
        EXPECT_EQ(info.GetContact(k).feature.meshIndices & 0xFF, 2);
    }

    // A compound whose child 1 is a sphere over the same triangle.
    auto compound = MakeCompound(2, [&](int i, eCompoundShape* owner) {
        auto* ball = static_cast<eSphereShape*>(eSphereShape::New(&pool, owner));
        ball->m_shapeRadius = 0.1f;
        ball->m_localFrame.position.Set(0, 0, i == 0 ? 1.0f : 0.0f);
        return ball;
    });
    eCollisionContactInfo fromChild;
    ASSERT_TRUE(eCollision::CompoundMesh(*compound, mesh, 1, 2, Frame(at), mOCS::Identity(), &fromChild));
    for (int k = 0; k < fromChild.GetNumContacts(); ++k)
    {
        EXPECT_EQ(fromChild.GetContact(k).feature.subObjects, 0x0104);
        EXPECT_EQ(fromChild.GetContact(k).feature.meshIndices & 0xFF, 2);
    }
    eCollisionContactInfo noChild;
    EXPECT_FALSE(eCollision::CompoundMesh(*compound, mesh, 2, 2, Frame(at), mOCS::Identity(), &noChild));
    eSphereShape ball;
    ball.m_shapeRadius = 0.1f;
    EXPECT_FALSE(eCollision::SphereMesh(ball, mesh, 99, Frame(at), mOCS::Identity(), &noChild)) << "no such tri-list";
    EXPECT_EQ(noChild.GetNumContacts(), 0);

    const std::vector<MeshFile::Triangle> big = MeshFile::Grid(13); // 338 triangles
    eMeshShape bigMesh;
    Load(&bigMesh, big, 300);
    ASSERT_EQ(bigMesh.m_triLists[0].GetCount(), 300);
    mVec3 on299 = Centroid(big[299]);
    on299.z = 0.05f;
    eCollisionContactInfo wrapped;
    ASSERT_TRUE(eCollision::SphereMesh(ball, bigMesh, 0, Frame(on299), mOCS::Identity(), &wrapped));
    for (int k = 0; k < wrapped.GetNumContacts(); ++k)
        EXPECT_EQ(wrapped.GetContact(k).feature.subObjects & 0xFF, 43);
}

// The 32-contact cap holds over all the triangles of one call, and an info
// that is already full still answers true.
TEST_F(MeshPairs, ThirtyTwoContactsAtMostAndAFullInfoStillHits)
{
    eMeshShape mesh;
    Load(&mesh, MeshFile::Grid(8), 100);
    eBoxShape box;
    box.m_halfExtents.Set(3, 3, 0.5f);
    const mOCS at = Frame(mVec3(4, 4, 0.4f), 20.0f);
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::BoxMesh(box, mesh, 0, at, mOCS::Identity(), &info));
    EXPECT_EQ(info.GetNumContacts(), eCollisionContactInfo::kMaxContacts);
    const eCollisionContact first = info.GetContact(0);
    EXPECT_TRUE(eCollision::BoxMesh(box, mesh, 0, at, mOCS::Identity(), &info));
    EXPECT_EQ(info.GetNumContacts(), eCollisionContactInfo::kMaxContacts);
    EXPECT_EQ(info.GetContact(0).feature, first.feature);
}

// A triangle that separates leaves its axis as the mesh's frame sees it:
// here the sphere lies beyond the hypotenuse of a mesh turned 90 degrees.
TEST_F(MeshPairs, ASeparatedTriangleLeavesItsAxisInMeshSpace)
{
    eMeshShape mesh;
    Load(&mesh, OneTriangleSoup());
    const mOCS meshFrame = Frame(mVec3(10, 0, 0), 90.0f);
    mVec3 world;
    world.Xform(mVec3(1.5f, 1.5f, 0.2f), meshFrame);
    eSphereShape sphere;
    sphere.m_shapeRadius = 0.3f;
    eCollisionContactInfo info;
    EXPECT_FALSE(eCollision::SphereMesh(sphere, mesh, 0, Frame(world), meshFrame, &info));
    ASSERT_TRUE(info.HasSeperationAxis());
    const mVec3& axis = info.GetSeperationAxis();
    EXPECT_GT(std::fabs(axis.Dot(mVec3(0.70710678f, 0.70710678f, 0))), 0.9f) << axis.x << " " << axis.y;
}

// The mesh's rows and columns of the dispatch: every class against a floor
// gets normals from the first shape toward the second, whichever of the
// two is the mesh; two meshes never collide.
TEST_F(MeshPairs, DispatchRowsAndColumnsOfTheMesh)
{
    eMeshShape floor;
    Load(&floor, MeshFile::Grid(4), 8);
    NarrowPhase::Shapes s;
    auto compound = MakeCompound(1, [&](int, eCompoundShape* owner) {
        auto* child = static_cast<eBoxShape*>(eBoxShape::New(&pool, owner));
        child->m_halfExtents.Set(1, 1, 1);
        return child;
    });
    compound->m_boxHalfExtents.Set(1, 1, 1);
    const eShape* shapes[] = {&s.box, &s.sphere, &s.multiSphere, &s.capsule, &s.cylinder, &s.cube, &s.decagon, compound.get()};
    const char* names[] = {"box", "sphere", "multi-sphere", "capsule", "cylinder", "hull", "hull (GJK)", "compound"};
    // Each sunk 0.1 into the floor (the capsule is the taller).
    const float heights[] = {0.9f, 0.9f, 0.9f, 1.4f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(names[i]);
        const mOCS above = Frame(mVec3(2.2f, 1.9f, heights[i]), 15.0f);
        eCollisionContactInfo second, first;
        EXPECT_GE(CollideAll(*shapes[i], floor, above, mOCS::Identity(), &second), 1);
        EXPECT_GE(CollideAll(*shapes[i], floor, above, mOCS::Identity(), &first, true), 1);
        ASSERT_GE(second.GetNumContacts(), 1);
        ASSERT_EQ(first.GetNumContacts(), second.GetNumContacts());
        float down = 0.0f;
        for (int k = 0; k < second.GetNumContacts(); ++k)
        {
            const eCollisionContact& s2 = second.GetContact(k);
            const eCollisionContact& s1 = first.GetContact(k);
            mVec3 back;
            back.Negate(s2.normal);
            EXPECT_EQ(s1.normal, back);
            EXPECT_EQ(s1.pointA, s2.pointA);
            EXPECT_EQ(s1.depth, s2.depth);
            EXPECT_EQ(s1.feature, s2.feature);
            down += s2.normal.z;
        }
        // Shape into floor; a rim or a round end near a neighbour's edge (all
        // real here) tilts some normals.
        EXPECT_LT(down / static_cast<float>(second.GetNumContacts()), -0.5f);
    }
    eMeshShape other;
    Load(&other, MeshFile::Grid(4), 8);
    eCollisionContactInfo none;
    EXPECT_EQ(CollideAll(other, floor, mOCS::Identity(), mOCS::Identity(), &none), 0);
    EXPECT_EQ(none.GetNumContacts(), 0);
}

// A floor of 256 triangles whose shared edges and inner corners are marked
// inactive, as a level's exporter marks them: a box and a capsule sliding
// across it, over the seams between triangles and tri-lists, only ever meet
// the floor's up normal.
TEST_F(MeshPairs, ShapesSlideAcrossInnerEdgesOnTheFaceNormal)
{
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(8);
    for (MeshFile::Triangle t : MeshFile::Grid(8))
    {
        for (MeshFile::Vec& c : t.corners)
            c[0] += 8.0f;
        soup.push_back(t);
    }
    ASSERT_EQ(soup.size(), 256u);
    std::map<std::pair<std::pair<float, float>, std::pair<float, float>>, int> edgeUses;
    auto key = [](const MeshFile::Vec& a, const MeshFile::Vec& b) {
        std::pair<float, float> p(a[0], a[1]), q(b[0], b[1]);
        return p < q ? std::make_pair(p, q) : std::make_pair(q, p);
    };
    for (const MeshFile::Triangle& t : soup)
        for (int i = 0; i < 3; ++i)
            ++edgeUses[key(t.corners[i], t.corners[(i + 1) % 3])];
    for (MeshFile::Triangle& t : soup)
    {
        t.flags = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (edgeUses[key(t.corners[i], t.corners[(i + 1) % 3])] == 1)
                t.flags |= static_cast<uint16_t>(1u << i);
            const MeshFile::Vec& c = t.corners[i];
            if (c[0] == 0 || c[0] == 16 || c[1] == 0 || c[1] == 8)
                t.flags |= static_cast<uint16_t>(8u << i);
        }
    }
    eMeshShape floor;
    Load(&floor, soup, 32);

    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    eCapsuleShape capsule;
    capsule.m_radius = 0.4f;
    capsule.m_halfLength = 0.6f;
    mBasis lying; // the capsule on its side, along the slide's diagonal
    lying.SetAxisAngle(mVec3(0.6f, -0.8f, 0), 90.0f);
    struct Slider
    {
        const eShape* shape;
        const char* name;
        float restZ;
    };
    const Slider sliders[] = {{&box, "box", 0.49f}, {&capsule, "capsule", 0.39f}};
    for (const Slider& slider : sliders)
        for (float heading : {0.0f, 30.0f})
        {
            int total = 0;
            for (int step = 0; step <= 200; ++step)
            {
                const float u = static_cast<float>(step) / 200.0f;
                mBasis basis;
                if (slider.shape == &capsule)
                    basis = lying;
                else
                    basis.SetAxisAngle(mVec3::ZAxis(), heading);
                const mOCS at(mVec3(2.0f + 12.0f * u, 2.0f + 4.0f * u + (heading > 0 ? 0.37f : 0.0f), slider.restZ),
                              basis);
                eCollisionContactInfo info;
                CollideAll(*slider.shape, floor, at, mOCS::Identity(), &info, true);
                ASSERT_GE(info.GetNumContacts(), 1) << slider.name << " at step " << step;
                total += info.GetNumContacts();
                for (int k = 0; k < info.GetNumContacts(); ++k)
                    ASSERT_TRUE(info.GetContact(k).normal.ApproxEqual(mVec3(0, 0, 1), 1e-4f))
                        << slider.name << " heading " << heading << " step " << step << ": "
                        << info.GetContact(k).normal.x << " " << info.GetContact(k).normal.y << " "
                        << info.GetContact(k).normal.z;
            }
            EXPECT_GT(total, 200) << slider.name;
        }
}
} // namespace MeshPairTest
