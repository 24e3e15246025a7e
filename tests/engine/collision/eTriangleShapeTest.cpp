// The triangle and the constrained shape: their blocks, their answers to
// the geometric questions and where the dispatch takes them.
#include "engine/collision/eTriangleShape.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/collision/eSphereShape.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

namespace TriangleShapeTest
{
using namespace CollisionTest;

using TriangleAndConstrained = CollisionFixture;

// Stores a list of mesh shape indices and varies the count in front of it. A count that the block
// cannot hold must be refused before the shape's own list is touched.
TEST_F(TriangleAndConstrained, ConstrainedBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> indices;
        std::optional<int32_t> count;
        uint32_t version;
        bool ok;
    } cases[] = {
        {"three", {4, -1, 7}, {}, 1, true},
        {"none", {}, 0, 1, true},
        {"negative count", {1}, -2, 1, false},
        {"count past the block", {1, 2}, 3, 1, false},
        {"huge count", {1}, 0x7FFFFFFF, 1, false},
        {"version 2", {1}, {}, 2, false},
    };
    for (const Case& k : cases)
    {
        eConstrainedShape shape;
        // One entry with the value 9 stands for earlier contents: a refusal must keep it, and a
        // successful read must replace it, even by nothing.
        shape.m_meshShapeIndices.SetSize(1, 9);
        auto file = OpenBlock([&](ObjectFileWriter& w) {
            CollisionFiles::ConstrainedBlock(w, {}, k.indices, k.count, k.version);
        });
        EXPECT_EQ(shape.Read(*file, nullptr), k.ok) << k.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << k.name;
        if (!k.ok)
        {
            ASSERT_EQ(shape.m_meshShapeIndices.GetSize(), 1) << k.name;
            EXPECT_EQ(shape.m_meshShapeIndices[0], 9) << k.name;
            continue;
        }
        ASSERT_EQ(shape.m_meshShapeIndices.GetSize(), static_cast<int>(k.indices.size())) << k.name;
        for (size_t i = 0; i < k.indices.size(); ++i)
            EXPECT_EQ(shape.m_meshShapeIndices[static_cast<int>(i)], k.indices[i]) << k.name;
        eConstrainedShape copy;
        copy.AssignCopy(&shape);
        EXPECT_EQ(copy.m_meshShapeIndices.GetSize(), shape.m_meshShapeIndices.GetSize());
    }
}

// A triangle's block holds no vertices, so reading it sets the base fields and leaves the geometry
// to whoever fills in the shape.
TEST_F(TriangleAndConstrained, TriangleBlockIsTheBaseOnly)
{
    CollisionFiles::ShapeBase base;
    base.surface = 3;
    auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::TriangleBlock(w, base); });
    eTriangleShape tri;
    ASSERT_TRUE(tri.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_EQ(tri.m_surface, 3);
    // With no size in the block there is nothing to derive a radius from, and it stays at its
    // unset value.
    EXPECT_EQ(tri.m_shapeRadius, -1.0f);
    auto old = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::TriangleBlock(w, base, 2); });
    EXPECT_FALSE(tri.Read(*old, nullptr));
    EXPECT_EQ(ReadMarker(*old), kMarker);
}

// Shows which answers use the frame passed in. The support point and the projection take the
// vertices as they stand, while the bounding box applies the frame.
TEST(TriangleShape, SupportsBoxesAndCasts)
{
    eTriangleShape tri;
    tri.m_vertices[0].Set(0, 0, 0);
    tri.m_vertices[1].Set(1, 0, 0);
    tri.m_vertices[2].Set(1, 1, 0);
    tri.m_triangleFlags = 0x3F;
    // A quarter turn and a shift by 5 send (x, y) to (5 - y, x), so the vertices land on (5, 0),
    // (5, 1) and (4, 1).
    const mOCS turned = Frame(mVec3(5, 0, 0), 90.0f);

    mVec3 p;
    tri.GetSupport(mVec3(1, 0, 0), turned, &p);
    EXPECT_EQ(p, mVec3(1, 0, 0)) << "the earlier of two equal vertices, frame ignored";
    mBox box;
    tri.GetAABB(&box, turned);
    EXPECT_NEAR(box.min.x, 4.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 5.0f, 1e-5f);
    EXPECT_NEAR(box.min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(box.max.y, 1.0f, 1e-5f);
    float lo, hi;
    tri.GetProjectedMinMax(mVec3(1, 0, 0), turned, &lo, &hi);
    // The range 0 to 1 is that of the vertices themselves; under the frame it would be 4 to 5.
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);

    eCollisionSupport face;
    // A direction square to the plane is met by the whole face, so the support is the triangle
    // with its edge flags, not a single vertex.
    tri.GetSupport(mVec3(0, 0, -1), turned, &face);
    EXPECT_EQ(face.kind, eCollisionSupport::kTriangle);
    EXPECT_EQ(face.edgeFlags, 7u);

    mVec3 inertia;
    tri.GetInertialTensor(2.0f, &inertia);
    EXPECT_FLOAT_EQ(inertia.x, 0.8f);

    eCollisionInfo info;
    mVec3 point, normal;
    float t = 0;
    EXPECT_FALSE(tri.CastRay(mRay(mVec3(5, 5, 1), mVec3(0, 0, -1), 2), info, &point, &normal, &t));
    // A miss still writes t, setting it to the largest float, so a caller looking for the nearest
    // hit can compare it without harm.
    EXPECT_EQ(t, 3.4028235e38f);
    // The point (0.8, 0.2) is inside, since y is below x and x is below 1. The ray starts 1 above
    // the plane.
    ASSERT_TRUE(tri.CastRay(mRay(mVec3(0.8f, 0.2f, 1), mVec3(0, 0, -1), 2), info, &point, &normal, &t));
    EXPECT_NEAR(t, 1.0f, 1e-5f);
}

// As first operand both collide with nothing; as second operand another
// shape's dispatch runs the generic convex test on them: the triangle's
// vertices give contacts, the constrained shape's empty support none that
// lies anywhere but its frame's origin.
TEST(TriangleShape, DispatchRunsTheGenericTestWithTheShapeSecond)
{
    eTriangleShape tri;
    tri.m_vertices[0].Set(-2, -2, 0);
    tri.m_vertices[1].Set(2, -2, 0);
    tri.m_vertices[2].Set(0, 2, 0);
    tri.m_triangleFlags = 0x3F;
    eConstrainedShape constrained;
    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    // The box's lower face sits at 0.4 - 0.5 = -0.1, a tenth below the triangle's plane, and its
    // whole footprint lies within the triangle.
    const mOCS above = Frame(mVec3(0, 0, 0.4f));

    eCollisionContactInfo none;
    // The cast picks the dispatching overload that takes an eShape; without it the call could bind
    // to the one for a box.
    EXPECT_FALSE(tri.Collide(static_cast<const eShape*>(&box), 0, 0, mOCS::Identity(), above, &none));
    EXPECT_FALSE(constrained.Collide(static_cast<const eShape*>(&box), 0, 0, mOCS::Identity(), above, &none));
    EXPECT_EQ(none.GetNumContacts(), 0);

    eCollisionContactInfo viaDispatch, generic;
    ASSERT_TRUE(box.Collide(static_cast<const eShape*>(&tri), 0, 0, above, mOCS::Identity(), &viaDispatch));
    // The direct call names the triangle first, as the dispatch does once it has exchanged the
    // roles. The contacts therefore match in number and depth, while the normals are opposite.
    ASSERT_TRUE(eCollision::GenericConvexCollide(tri, box, mOCS::Identity(), above, &generic));
    ASSERT_EQ(viaDispatch.GetNumContacts(), generic.GetNumContacts());
    for (int k = 0; k < generic.GetNumContacts(); ++k)
    {
        EXPECT_NEAR(viaDispatch.GetContact(k).normal.z, -generic.GetContact(k).normal.z, 1e-6f);
        EXPECT_LT(viaDispatch.GetContact(k).normal.z, -0.99f) << "from the box down into the triangle";
        // The shortest way out is straight up by the tenth that the box reaches below the plane.
        EXPECT_NEAR(viaDispatch.GetContact(k).depth, 0.1f, 1e-3f);
    }

    mBox empty;
    constrained.GetAABB(&empty, above);
    // The constrained shape has no extent of its own: its box is empty, and its projection shrinks
    // to the height of the frame's origin, 0.4 at both ends.
    EXPECT_TRUE(empty.IsEmpty());
    float lo, hi;
    constrained.GetProjectedMinMax(mVec3(0, 0, 1), above, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 0.4f);
    EXPECT_FLOAT_EQ(hi, 0.4f);
}
} // namespace TriangleShapeTest
