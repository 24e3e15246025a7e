// Buoyancy: the volume of shapes under a fluid plane with its centre and
// drag area, the clipping of polyhedra behind it, and the drag collector.
#include "engine/collision/eConvexHullUtil.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eSphereShape.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace CollisionTest;

constexpr float kPi = 3.14159265f;

// The cube from (0, 0, 0) to (1, 1, 1), its faces counter-clockwise seen
// from outside: -z, +z, -y, +y, -x, +x.
const mVec3 kCube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const unsigned char kCubeIds[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 3, 7, 6, 2, 0, 4, 7, 3, 1, 2, 6, 5};
const unsigned char kCubeCounts[6] = {4, 4, 4, 4, 4, 4};

TEST(Buoyancy, ShapesUnderAPlane)
{
    eSphereShape ball;
    ball.m_shapeRadius = 1.0f;
    eBoxShape cube;
    cube.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    eBoxShape plank;
    plank.m_halfExtents.Set(1.0f, 0.5f, 0.5f);
    const mOCS atCube = Frame(mVec3(0.5f, 0.5f, 0.5f));
    struct Case
    {
        const char* what;
        const eShape* shape;
        mOCS frame;
        mPlane plane;
        float volume;
        mVec3 centre;
        float baseArea;
        int triangles;
    };
    const Case cases[] = {
        // The cap's centroid height above the lowest point is added to the
        // centre's height, as tuned buoyancy expects.
        {"sphere half under", &ball, mOCS::Identity(), {mVec3(0, 0, 1), 0}, 2.0944f, {0, 0, 0.625f}, 1.5708f, 0},
        {"sphere wholly under", &ball, mOCS::Identity(), {mVec3(0, 0, 1), 1}, 4.18879f, {0, 0, 0}, kPi, 0},
        {"sphere touching from above", &ball, mOCS::Identity(), {mVec3(0, 0, 1), -1}, 0, {0, 0, 0}, 0, 0},
        {"cube cut at half height", &cube, atCube, {mVec3(0, 0, 1), 0.5f}, 0.5f, {0.5f, 0.5f, 0.25f}, 0, 10},
        {"cube, upper half under", &cube, atCube, {mVec3(0, 0, -1), -0.5f}, 0.5f, {0.5f, 0.5f, 0.75f}, 0, 10},
        {"cube touching from above", &cube, atCube, {mVec3(0, 0, 1), 0}, 0, {0.5f, 0.5f, 0.5f}, 0, 0},
        {"cube wholly under", &cube, atCube, {mVec3(0, 0, 1), 2}, 1, {0.5f, 0.5f, 0.5f}, 0, 12},
        // Turned a quarter, the plank's long side runs along y: x < 0 holds
        // half of it, centred a quarter of its x extent below 0.
        {"turned plank cut along its length", &plank, Frame(mVec3::Zero(), 90.0f), {mVec3(1, 0, 0), 0}, 1,
         {-0.25f, 0, 0}, 0, 10},
    };
    for (const Case& c : cases)
    {
        eDragAreaUtil drag;
        float volume = -1.0f;
        mVec3 centre(9, 9, 9);
        c.shape->GetVolumeUnderPlane(&drag, c.plane, c.frame, &volume, &centre);
        EXPECT_NEAR(volume, c.volume, 1e-4f) << c.what;
        EXPECT_NEAR(centre.x, c.centre.x, 1e-4f) << c.what;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-4f) << c.what;
        EXPECT_NEAR(centre.z, c.centre.z, 1e-4f) << c.what;
        EXPECT_NEAR(drag.baseArea, c.baseArea, 1e-4f) << c.what;
        EXPECT_EQ(drag.numTriangles, c.triangles) << c.what;
    }
}

TEST(Buoyancy, ClippingACubeIntegratesThePartUnderThePlane)
{
    struct Case
    {
        mPlane plane;
        float volume;
        mVec3 centroid;
    };
    const Case cases[] = {
        {{mVec3(0, 0, 1), 0.5f}, 0.5f, {0.5f, 0.5f, 0.25f}},
        {{mVec3(0, 0, -1), -0.5f}, 0.5f, {0.5f, 0.5f, 0.75f}},
        {{mVec3(1, 0, 0), 0.25f}, 0.25f, {0.125f, 0.5f, 0.5f}},
        {{mVec3(0, 0, 1), 2.0f}, 1.0f, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        eConvexHullUtil out;
        eDragAreaUtil drag;
        ASSERT_TRUE(eConvexHullUtil::ClipHull(c.plane, kCube, 8, kCubeIds, kCubeCounts, 6, &out, &drag));
        EXPECT_NEAR(out.enclosedVolume, c.volume, 1e-5f);
        EXPECT_NEAR(out.centroid.x, c.centroid.x, 1e-5f);
        EXPECT_NEAR(out.centroid.y, c.centroid.y, 1e-5f);
        EXPECT_NEAR(out.centroid.z, c.centroid.z, 1e-5f);
        EXPECT_FLOAT_EQ(out.integrals[0], c.volume);
    }

    // The cut at half height: four half side faces and the bottom reach the
    // collector, not the cap; the diagonal inertia per unit mass about the
    // origin is that of the half cube.
    eConvexHullUtil out;
    eDragAreaUtil drag;
    ASSERT_TRUE(eConvexHullUtil::ClipHull(mPlane(mVec3(0, 0, 1), 0.5f), kCube, 8, kCubeIds, kCubeCounts, 6, &out,
                                          &drag));
    EXPECT_EQ(drag.numTriangles, 10);
    for (int i = 0; i < drag.numTriangles; ++i)
        for (const mVec3& p : drag.triangles[i])
            EXPECT_LE(p.z, 0.5f);
    EXPECT_NEAR(out.inertia.x, 1.0f / 3 + 1.0f / 12, 1e-5f);
    EXPECT_NEAR(out.inertia.z, 2.0f / 3, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0, 0, -1)), 1.0f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0, 0, 1)), 0.0f, 1e-5f) << "the cap is the fluid's surface";
}

// Limits: every buffer is checked before it is written, and a limit
// exceeded leaves no result.
TEST(Buoyancy, ClippingRefusesWhatItsBuffersCannotHold)
{
    // Vertex 0 lies under the plane z = 0, the others over it.
    std::vector<mVec3> vertices(257, mVec3(0, 0, 1));
    vertices[0].Set(0, 0, -1);
    vertices[2].Set(1, 0, 1);
    struct Case
    {
        const char* what;
        int vertexCount;
        std::vector<unsigned char> ids;
        std::vector<unsigned char> counts;
    };
    std::vector<unsigned char> zigzag(200);
    for (size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = static_cast<unsigned char>(i % 2); // 300 points when clipped
    std::vector<unsigned char> triangles;
    for (int i = 0; i < 257; ++i)
        triangles.insert(triangles.end(), {0, 1, 2}); // each one cap segment
    const Case cases[] = {
        {"257 vertices", 257, {0, 1, 2}, {3}},
        {"300 points in one face", 3, zigzag, {200}},
        {"257 cap segments", 3, triangles, std::vector<unsigned char>(257, 3)},
        {"a face naming vertex 3 of 3", 3, {0, 1, 3}, {3}},
    };
    for (const Case& c : cases)
    {
        eConvexHullUtil out;
        out.integrals[0] = 5.0f;
        out.enclosedVolume = 5.0f;
        EXPECT_FALSE(eConvexHullUtil::ClipHull(mPlane(mVec3(0, 0, 1), 0), vertices.data(), c.vertexCount,
                                               c.ids.data(), c.counts.data(), static_cast<int>(c.counts.size()), &out,
                                               nullptr))
            << c.what;
        EXPECT_EQ(out.integrals[0], 0.0f) << c.what;
        EXPECT_EQ(out.enclosedVolume, 5.0f) << c.what << ": nothing of the finishing step";
    }
    eConvexHullUtil out;
    EXPECT_TRUE(eConvexHullUtil::ClipHull(mPlane(mVec3(0, 0, 1), 0), vertices.data(), 256, triangles.data(),
                                          std::vector<unsigned char>(256, 3).data(), 256, &out, nullptr));
}

TEST(Buoyancy, TheDragAreaCountsFacesAlongTheDirection)
{
    eDragAreaUtil drag;
    drag.AddHull(kCube, 8, kCubeIds, kCubeCounts, 6);
    EXPECT_EQ(drag.numTriangles, 12);
    EXPECT_FLOAT_EQ(drag.ComputeDrag(mVec3(1, 0, 0)), 1.0f);
    drag.baseArea = 0.25f;
    EXPECT_FLOAT_EQ(drag.ComputeDrag(mVec3(1, 0, 0)), 1.25f);
    // The diagonal of the x-y plane meets two faces, each at 45 degrees.
    EXPECT_FLOAT_EQ(drag.ComputeDrag(mVec3(0.70710678f, -0.70710678f, 0)), 0.25f + 1.41421356f);
    // The direction is taken into the shape's frame: turned a quarter
    // about z, world +y is the cube's +x.
    drag.frame = Frame(mVec3(5, 5, 5), 90.0f);
    EXPECT_FLOAT_EQ(drag.ComputeDrag(mVec3(0, 1, 0)), 1.25f);

    // A face naming a vertex past the vertices adds nothing (here the +z
    // face is one); a degenerate triangle adds no area.
    eDragAreaUtil partial;
    partial.AddHull(kCube, 7, kCubeIds, kCubeCounts, 6);
    EXPECT_EQ(partial.numTriangles, 6);
    partial.AddTriangle(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(2, 0, 0));
    EXPECT_FLOAT_EQ(partial.ComputeDrag(mVec3(0, 0, 1)), 0.0f);
    EXPECT_FLOAT_EQ(partial.ComputeDrag(mVec3(0, 0, -1)), 1.0f);
}

TEST(Buoyancy, TheDragStoreKeeps256Triangles)
{
    // 150 quads offer 300 triangles.
    const mVec3 quad[4] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const std::vector<unsigned char> ids = [] {
        std::vector<unsigned char> v;
        for (int i = 0; i < 150; ++i)
            v.insert(v.end(), {0, 1, 2, 3});
        return v;
    }();
    const std::vector<unsigned char> counts(150, 4);
    eDragAreaUtil drag;
    drag.AddHull(quad, 4, ids.data(), counts.data(), 150);
    EXPECT_EQ(drag.numTriangles, eDragAreaUtil::kMaxTriangles);
    EXPECT_FLOAT_EQ(drag.ComputeDrag(mVec3(1, 0, 0)), 128.0f);

    // A full store still lets the clipper integrate.
    eConvexHullUtil out;
    ASSERT_TRUE(eConvexHullUtil::ClipHull(mPlane(mVec3(0, 0, 1), 0.5f), kCube, 8, kCubeIds, kCubeCounts, 6, &out,
                                          &drag));
    EXPECT_EQ(drag.numTriangles, eDragAreaUtil::kMaxTriangles);
    EXPECT_NEAR(out.enclosedVolume, 0.5f, 1e-5f);
}
} // namespace
