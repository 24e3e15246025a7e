// The compound: reading its sub-shapes and the limits the reader keeps, the
// aggregate measures, and the pair tests that address one sub-shape.
#include "engine/collision/eCompoundShape.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace CompoundShapeTest
{
using namespace CollisionTest;
using CollisionFiles::ShapeBase;
using CollisionFiles::SubShape;

// The two-sphere test expects IsSubShape() to hold for a shape written with subShapeByte at 1.
ShapeBase At(float x, float y = 0, float z = 0)
{
    ShapeBase b;
    b.position = {x, y, z};
    b.subShapeByte = 1;
    return b;
}

SubShape Sphere(float r, const ShapeBase& base)
{
    // The radius and base are captured by value because the lambda runs later, when Make writes
    // the block, and the caller's At(...) temporary is gone by then.
    return {0x228, [r, base](ObjectFileWriter& w) { CollisionFiles::SphereBlock(w, base, r); }};
}

SubShape Box(const CollisionFiles::Vec& h, const ShapeBase& base)
{
    return {0x229, [h, base](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, base, h); }};
}

using Compound = std::unique_ptr<eCompoundShape>;

class CompoundShape : public CollisionFixture
{
protected:
    // A compound of the sub-shapes, read in the test's pool.
    Compound Make(const std::vector<SubShape>& subs)
    {
        // The compound itself is created in the pool, and Read is then given no pool of its own.
        // The test for compounds outside the pools covers the opposite arrangement.
        Compound c(static_cast<eCompoundShape*>(eCompoundShape::New(&pool, nullptr)));
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::CompoundBlock(w, {}, subs); });
        // EXPECT is used since the ASSERT macros can't appear in a function that returns a value.
        EXPECT_TRUE(c->Read(*file, nullptr));
        // The marker follows the block, so finding it shows that Read consumed the block exactly,
        // neither stopping short nor running over.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return c;
    }

    // A fixture member outlives the locals of the test body, so the pool is still there when a
    // Compound is destroyed.
    cDynamicMemPool pool{"compound test", 4 << 20, 0};
};

TEST_F(CompoundShape, TwoSpheresGiveTheUnionsMeasuresAndTheBoxsInterval)
{
    // Unit spheres at x = -1 and x = 1 touch at the origin. Their union spans -2 to 2 in x and -1
    // to 1 in y and z, so the half extents are (2, 1, 1).
    Compound made = Make({Sphere(1, At(-1)), Sphere(1, At(1))});
    const eCompoundShape& c = *made;
    ASSERT_EQ(c.GetNumSubShapes(), 2);
    EXPECT_TRUE(c.GetSubShape(1)->IsSubShape());
    EXPECT_FLOAT_EQ(c.GetShapeRadius(), 2.0f);
    EXPECT_FLOAT_EQ(c.m_shapeRadius, 2.0f);
    EXPECT_FLOAT_EQ(c.m_minAxis, 0.98f);
    mBox box;
    c.GetAABB(&box, Frame(mVec3(10, 0, 0)));
    EXPECT_EQ(box, mBox(mVec3(8, -1, -1), mVec3(12, 1, 1)));
    // The stored box, not the spheres.
    float lo, hi;
    // The box's half extents (2, 1, 1) project to 0.7071 * 2 + 0.7071 * 1 = 2.1213. The spheres
    // themselves would reach only 0.7071 + 1 = 1.7071.
    c.GetProjectedMinMax(mVec3(0.70710678f, 0.70710678f, 0), mOCS::Identity(), &lo, &hi);
    EXPECT_NEAR(lo, -2.1213f, 1e-3f);
    EXPECT_NEAR(hi, 2.1213f, 1e-3f);
    mVec3 p;
    c.GetSupport(mVec3(1, 0, 0), mOCS::Identity(), &p);
    EXPECT_EQ(p, mVec3(2, 0, 0));
    // Both spheres reach z = 1, so a later sub-shape has to be strictly further out to replace an
    // earlier one.
    c.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &p);
    EXPECT_EQ(p, mVec3(-1, 0, 1)) << "the first sub-shape wins ties";
    // Each sphere's own inertia for its half of the mass, plus m x^2 on x
    // alone.
    mVec3 inertia;
    // Half the mass is 1, so each unit sphere has 2/5 * 1 * 1 = 0.4 about its own centre, 0.8 for
    // the two. The 2.0 on x is 1 * 1 * 1 for each sphere.
    c.GetInertialTensor(2.0f, &inertia);
    EXPECT_NEAR(inertia.x, 0.4f + 0.4f + 2.0f, 1e-4f);
    EXPECT_NEAR(inertia.y, 0.8f, 1e-4f);
    EXPECT_NEAR(inertia.z, 0.8f, 1e-4f);

    Compound copyMade = Make({});
    eCompoundShape& copy = *copyMade;
    copy.AssignCopy(&c);
    ASSERT_EQ(copy.GetNumSubShapes(), 2);
    // The copy must own sub-shapes of its own; sharing the source's pointers would tie the two
    // lifetimes together.
    EXPECT_NE(copy.GetSubShape(0), c.GetSubShape(0));
    EXPECT_EQ(copy.m_boxHalfExtents, c.m_boxHalfExtents);
}

// A compound that lives outside every pool (a member of another object, or
// on the stack) keeps its sub-shapes, whether read with a pool or copied
// from a compound in one.
TEST_F(CompoundShape, ACompoundOutsideThePoolsKeepsItsSubShapes)
{
    const std::vector<SubShape> subs = {Sphere(1, At(-1)), Box({0.5f, 0.5f, 0.5f}, At(2))};
    Compound pooled = Make(subs);
    auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::CompoundBlock(w, {}, subs); });
    eCompoundShape read;
    // The test means nothing unless this compound really lies outside the pools, so that is
    // checked before anything is read.
    ASSERT_EQ(cMemPool::GetPoolFromPtr(&read), nullptr);
    ASSERT_TRUE(read.Read(*file, &pool));
    eCompoundShape copied;
    // The source lives in a pool and the target doesn't, so the copy can't count on finding a pool
    // from its own address.
    copied.AssignCopy(pooled.get());
    for (const eCompoundShape* c : {&read, &copied})
    {
        SCOPED_TRACE(c == &read ? "read" : "copied");
        ASSERT_EQ(c->GetNumSubShapes(), 2);
        ASSERT_NE(c->GetSubShape(0), nullptr);
        ASSERT_NE(c->GetSubShape(1), nullptr);
        EXPECT_TRUE(c->GetSubShape(0)->IsA(eSphereShape::Type()));
        EXPECT_TRUE(c->GetSubShape(1)->IsA(eBoxShape::Type()));
        EXPECT_NE(c->GetSubShape(0), pooled->GetSubShape(0));
        // The owner must be the compound that was filled, not the one copied from.
        EXPECT_EQ(c->GetSubShape(1)->GetOwner(), c);
        mBox box;
        c->GetAABB(&box, mOCS::Identity());
        // The sphere covers -2 to 0 in x and the box 1.5 to 2.5. In y and z the sphere's radius of
        // 1 outreaches the box's 0.5.
        EXPECT_EQ(box, mBox(mVec3(-2, -1, -1), mVec3(2.5f, 1, 1)));
        EXPECT_EQ(c->m_boxHalfExtents, pooled->m_boxHalfExtents);
        // A sphere reaching only the box finds it as sub-shape 1.
        eSphereShape ball;
        ball.m_shapeRadius = 0.5f;
        eCollisionContactInfo info;
        // The ball covers 2.4 to 3.4 in x, so it overlaps the box, which ends at 2.5, by 0.1. The
        // sphere ends at 0, far out of reach, which is why sub-shape 0 misses.
        EXPECT_TRUE(ball.Collide(c, 0, 1, Frame(mVec3(2.9f, 0, 0)), mOCS::Identity(), &info));
        EXPECT_FALSE(ball.Collide(c, 0, 0, Frame(mVec3(2.9f, 0, 0)), mOCS::Identity(), &info));
    }
}

TEST_F(CompoundShape, EmptyCompoundHasNothingAndNoDivisionByZero)
{
    Compound made = Make({});
    const eCompoundShape& c = *made;
    EXPECT_EQ(c.GetShapeRadius(), 0.0f);
    EXPECT_EQ(c.GetVolume(), 0.0f);
    EXPECT_EQ(c.m_minAxis, 0.0f);
    mBox box;
    c.GetAABB(&box, mOCS::Identity());
    EXPECT_TRUE(box.IsEmpty());
    mVec3 inertia;
    // Sharing a mass among no sub-shapes must give zero, not a NaN from dividing by the count.
    c.GetInertialTensor(3.0f, &inertia);
    EXPECT_EQ(inertia, mVec3::Zero());
    // Starting at -1 shows that the 0 expected afterwards was actually written.
    float volume = -1;
    mVec3 centre;
    // With no volume there is nothing to weigh the centres by, so the centre falls back to the
    // frame's position. The null first argument shows that the drag record is optional.
    c.GetVolumeUnderPlane(nullptr, mPlane(mVec3(0, 0, 1), 5), Frame(mVec3(1, 2, 3)), &volume, &centre);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(centre, mVec3(1, 2, 3));
    eSphereShape sphere;
    sphere.m_shapeRadius = 1;
    eCollisionContactInfo info;
    // Index 0 names no sub-shape here, and the pair test has to report a miss instead of reaching
    // for one.
    EXPECT_FALSE(eCollision::SphereCompound(sphere, c, 0, mOCS::Identity(), mOCS::Identity(), &info));
}

// Blocks that break the limits are refused whole: the compound keeps what
// it held and the reader stops at the block's end.
TEST_F(CompoundShape, RefusedBlocks)
{
    // One more than the limit; the last check of this test shows that exactly 256 are accepted.
    std::vector<SubShape> tooMany(257, Sphere(0.5f, At(0)));
    SubShape nested{0x22D, [](ObjectFileWriter& w) { CollisionFiles::CompoundBlock(w, {}, {Sphere(1, At(0))}); }};
    SubShape mesh{0x22C, [](ObjectFileWriter& w) {
                      CollisionFiles::MeshBlock(w, {}, MeshFile::Build(MeshFile::Grid(1)));
                  }};
    // This sub-shape writes no data after its type value, which is how the table forms an empty
    // slot.
    SubShape none{0xFFFFFFFFu, [](ObjectFileWriter&) {}};
    struct Case
    {
        const char* name;
        uint32_t version;
        std::vector<SubShape> subs;
    } cases[] = {
        {"version 2", 2, {Sphere(1, At(0))}},
        {"257 sub-shapes", 1, tooMany},
        {"a compound inside", 1, {Sphere(1, At(0)), nested}},
        {"a mesh inside", 1, {mesh}},
        {"an empty slot", 1, {Sphere(1, At(0)), none}},
    };
    for (const Case& k : cases)
    {
        // Each row starts from a compound holding one box with three different half extents, so
        // any part of a refused block that leaked in would change the count or the extents.
        Compound made = Make({Box({1, 2, 3}, At(0))});
        eCompoundShape& c = *made;
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::CompoundBlock(w, {}, k.subs, k.version); });
        EXPECT_FALSE(c.Read(*file, nullptr)) << k.name;
        // Even a refused block is skipped to its end, so whatever follows it in the file can still
        // be read.
        EXPECT_EQ(ReadMarker(*file), kMarker) << k.name;
        ASSERT_EQ(c.GetNumSubShapes(), 1) << k.name;
        EXPECT_EQ(c.m_boxHalfExtents, mVec3(1, 2, 3)) << k.name;
    }
    EXPECT_EQ(Make(std::vector<SubShape>(256, Sphere(0.5f, At(0))))->GetNumSubShapes(), 256);
}

TEST_F(CompoundShape, PairTestsTagTheSubShapeAndRecordTheBoxesAxis)
{
    Compound oneMade = Make({Box({1, 1, 1}, At(0))});
    const eCompoundShape& one = *oneMade;
    // The boxes cover -3.5 to -2.5, -1.5 to -0.5, 0.5 to 1.5 and 2.5 to 3.5 in x. The compound's
    // box therefore also contains the gaps between them.
    Compound fourMade = Make({Box({0.5f, 0.5f, 0.5f}, At(-3)), Box({0.5f, 0.5f, 0.5f}, At(-1)), Box({0.5f, 0.5f, 0.5f}, At(1)),
                Box({0.5f, 0.5f, 0.5f}, At(3))});
    const eCompoundShape& four = *fourMade;
    eSphereShape sphere;
    sphere.m_shapeRadius = 1;
    eBoxShape box;
    box.m_halfExtents.Set(0.5f, 0.5f, 0.5f);

    // One box at the identity: the sphere-box contacts, tagged 0; the
    // compound's own row gives the same with the normals turned.
    const mOCS touching = Frame(mVec3(1.8f, 0, 0));
    eCollisionContactInfo direct, viaCompound, row;
    ASSERT_TRUE(sphere.Collide(one.GetSubShape(0), 0, 0, touching, mOCS::Identity(), &direct));
    ASSERT_TRUE(eCollision::SphereCompound(sphere, one, 0, touching, mOCS::Identity(), &viaCompound));
    // The compound comes first here, so the frames swap places along with the shapes.
    ASSERT_TRUE(one.Collide(&sphere, 0, 0, mOCS::Identity(), touching, &row));
    ASSERT_EQ(viaCompound.GetNumContacts(), direct.GetNumContacts());
    ASSERT_EQ(row.GetNumContacts(), direct.GetNumContacts());
    for (int k = 0; k < direct.GetNumContacts(); ++k)
    {
        EXPECT_EQ(viaCompound.GetContact(k).normal, direct.GetContact(k).normal);
        EXPECT_EQ(viaCompound.GetContact(k).feature.subObjects & 0xFF, 0);
        mVec3 negated;
        negated.Scale(direct.GetContact(k).normal, -1);
        EXPECT_EQ(row.GetContact(k).normal, negated);
        // Only the normal is turned in this order of shapes; pointA is the same point as in the
        // direct test, not exchanged with pointB.
        EXPECT_EQ(row.GetContact(k).pointA, direct.GetContact(k).pointA);
    }

    // Sub-object 3, and a multi-sphere's sphere 1 against it: 0x0103.
    eCollisionContactInfo third;
    // The low byte carries the sub-object of the second shape, here the box covering 2.5 to 3.5.
    ASSERT_TRUE(eCollision::BoxCompound(box, four, 3, Frame(mVec3(2.9f, 0, 0)), mOCS::Identity(), &third));
    for (int k = 0; k < third.GetNumContacts(); ++k)
        EXPECT_EQ(third.GetContact(k).feature.subObjects & 0xFF, 3);
    eMultiSphereShape multi;
    multi.m_radius = 0.5f;
    multi.m_halfLength = 1.0f;
    multi.m_sphereCount = 2;
    multi.m_spheres[0] = mSphere(mVec3(0, 0, -1), 0.5f);
    multi.m_spheres[1] = mSphere(mVec3(0, 0, 1), 0.5f);
    eCollisionContactInfo spheres;
    // Sphere 1 ends up at z = -0.9 and reaches -0.4, overlapping the box's lower face at -0.5 by
    // 0.1. Sphere 0 stops at -2.4 and misses, so the high byte is 1 and the low byte is the box's
    // 3.
    ASSERT_TRUE(eCollision::MultiSphereCompound(multi, four, 3, Frame(mVec3(3, 0, -1.9f)), mOCS::Identity(), &spheres));
    // Without this a result with no contacts would pass the loop unchecked.
    ASSERT_GE(spheres.GetNumContacts(), 1);
    for (int k = 0; k < spheres.GetNumContacts(); ++k)
    {
        EXPECT_EQ(spheres.GetContact(k).feature.subObjects, 0x0103);
        EXPECT_GT(spheres.GetContact(k).normal.z, 0.9f) << "from the multi-sphere toward the box";
    }

    // Misses: inside the compound's box nothing is recorded; outside it the
    // axis against the box, normalised.
    eCollisionContactInfo inside, outside;
    // The sphere is far from box 2 but overlaps box 0. An axis recorded here would claim that the
    // whole compound is apart, so a miss against one sub-shape must record none.
    EXPECT_FALSE(eCollision::SphereCompound(sphere, four, 2, Frame(mVec3(-3, 0, 0)), mOCS::Identity(), &inside));
    EXPECT_FALSE(inside.HasSeperationAxis());
    sphere.m_shapeRadius = 0.2f;
    // At y = 3 with radius 0.2 the sphere stays above 2.8 while the compound's box ends at 0.5, so
    // the axis holds for every sub-shape. Its sign is left open, hence the absolute value below.
    EXPECT_FALSE(eCollision::SphereCompound(sphere, four, 2, Frame(mVec3(0, 3, 0)), mOCS::Identity(), &outside));
    ASSERT_TRUE(outside.HasSeperationAxis());
    EXPECT_NEAR(outside.GetSeperationAxis().Length(), 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(outside.GetSeperationAxis().y), 0.9f);
    EXPECT_EQ(outside.GetNumContacts(), 0);

    // Two compounds: contacts tagged (a, b); apart, the axis of their boxes.
    eCollisionContactInfo pair, apart;
    // Box 3 ends at x = 3.5 and the other compound's box starts at 3.4. The first shape's index 3
    // goes in the high byte and the second's 0 in the low, and the normal points from the first
    // toward the second.
    ASSERT_TRUE(eCollision::CompoundCompound(four, one, 3, 0, mOCS::Identity(), Frame(mVec3(4.4f, 0, 0)), &pair));
    for (int k = 0; k < pair.GetNumContacts(); ++k)
    {
        EXPECT_EQ(pair.GetContact(k).feature.subObjects, 0x0300);
        EXPECT_GT(pair.GetContact(k).normal.x, 0.9f);
    }
    // Moved to y = 5, the second box starts at 4, well clear of the first compound's 0.5.
    EXPECT_FALSE(eCollision::CompoundCompound(four, one, 0, 0, mOCS::Identity(), Frame(mVec3(0, 5, 0)), &apart));
    ASSERT_TRUE(apart.HasSeperationAxis());
    EXPECT_NEAR(apart.GetSeperationAxis().Length(), 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(apart.GetSeperationAxis().y), 0.9f);
}

// Under a fluid plane a compound of a sphere and a box passes on the box's
// triangles (in the compound's space) and the sphere's base area, and
// weighs the centres by volume.
TEST_F(CompoundShape, VolumeUnderPlaneCombinesTheSubShapes)
{
    Compound made = Make({Sphere(1, At(-3)), Box({1, 1, 1}, At(3))});
    const eCompoundShape& c = *made;
    // The frame lifts both shapes by 1, so they lie between z = 0 and z = 2, wholly under the
    // plane at 5.
    const mPlane water(mVec3(0, 0, 1), 5);
    const mOCS frame = Frame(mVec3(0, 0, 1));
    eDragAreaUtil drag;
    float volume;
    mVec3 centre;
    c.GetVolumeUnderPlane(&drag, water, frame, &volume, &centre);

    const eShape& sphere = *c.GetSubShape(0);
    const eShape& box = *c.GetSubShape(1);
    eDragAreaUtil sphereDrag, boxDrag;
    float vs, vb;
    mVec3 cs, cb;
    // The expected values come from asking each sub-shape alone, in a frame that joins its offset
    // in the compound to the compound's own frame.
    sphere.GetVolumeUnderPlane(&sphereDrag, water, Frame(mVec3(-3, 0, 1)), &vs, &cs);
    box.GetVolumeUnderPlane(&boxDrag, water, Frame(mVec3(3, 0, 1)), &vb, &cb);
    EXPECT_FLOAT_EQ(volume, vs + vb);
    // With full volumes of about 4.19 at x = -3 and 8 at x = 3 the centre lies near x = 0.94; a
    // plain average of the centres would give 0.
    EXPECT_NEAR(centre.x, (cs.x * vs + cb.x * vb) / (vs + vb), 1e-4f);
    EXPECT_FLOAT_EQ(drag.baseArea, sphereDrag.baseArea + boxDrag.baseArea);
    // A sphere with no base area would let the sum above pass without its share being added.
    EXPECT_GT(sphereDrag.baseArea, 0.0f);
    // The sphere adds area but no triangles, so the count is the box's alone.
    ASSERT_EQ(drag.numTriangles, boxDrag.numTriangles);
    ASSERT_GT(drag.numTriangles, 0);
    mVec3 moved;
    // The box's triangle is shifted by its offset of 3 but not by the frame's lift of 1, since the
    // compound hands triangles on in its own space.
    moved.Add(boxDrag.triangles[0][0], mVec3(3, 0, 0));
    EXPECT_EQ(drag.triangles[0][0], moved);
}
} // namespace CompoundShapeTest
