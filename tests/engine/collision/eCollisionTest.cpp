// Contact records: the separating-axis interval test, the contact info,
// support features and the triangle-box test.
#include "engine/collision/eCollision.h"

#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionSupport.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace CollisionTest;

// The largest finite float stands for a running depth that no axis has lowered yet, so the first
// overlapping axis replaces it.
constexpr float kHuge = 3.4028235e38f;

// One axis offered to the interval test, or the same axis offered after
// another axis left a running depth.
TEST(SeparatingAxis, IntervalsOverlapTouchOrSeparate)
{
    // The fixed vector differs from the tested axis, so the best axis afterwards shows which of
    // the two was handed back.
    const mVec3 x(1, 0, 0), fixed(0, 0, 1);
    struct Case
    {
        const char* what;
        float centreA, minA, maxA, centreB, minB, maxB;
        mVec3 axis;
        float running; // the depth left by earlier axes
        // When true, the best axis is the tested one pointed from A's centre toward B's. When
        // false, the centres don't matter and the fixed vector is handed back as it stands.
        bool orient;
        bool overlap;
        float depth;   // the running depth afterwards
        mVec3 best;    // the best axis afterwards ((9, 9, 9): untouched)
        mVec3 separation; // the axis recorded in the info ((0, 0, 0): none)
    };
    const mVec3 untouched(9, 9, 9), none(0, 0, 0);
    // The depth is the smaller of maxA - minB and maxB - minA, so [-1, 1] against [0.5, 2.5] gives
    // min(0.5, 3.5) = 0.5. With [-1, 1] inside [-2, 2] both ways out are 3, more than the shared
    // width of 2. A separating row leaves depth and best axis alone and records the tested axis at
    // unit length, not turned by the centres: A at 5 and B at 0 still give +x. A tie at 0.5
    // changes nothing, since an axis must be strictly shallower to win.
    const Case cases[] = {
        {"overlap, A before B", 0, -1, 1, 1.5f, 0.5f, 2.5f, x, kHuge, true, true, 0.5f, x, none},
        {"overlap, B before A", 1.5f, 0.5f, 2.5f, 0, -1, 1, x, kHuge, true, true, 0.5f, {-1, 0, 0}, none},
        {"equal centres give the negated axis", 0, -1, 1, 0, -2, 2, x, kHuge, true, true, 3.0f, {-1, 0, 0}, none},
        {"touching overlaps at depth 0", 0, -1, 1, 2, 1, 3, x, kHuge, true, true, 0.0f, x, none},
        {"apart by a hair", 0, -1, 1, 2, 1.0001f, 3, {0, 2, 0}, kHuge, true, false, kHuge, untouched, {0, 1, 0}},
        {"B wholly before A", 5, 4, 6, 0, -1, 1, x, kHuge, true, false, kHuge, untouched, x},
        {"a tie keeps the earlier axis", 0, -1, 1, 1.5f, 0.5f, 2.5f, x, 0.5f, true, true, 0.5f, untouched, none},
        {"a shallower axis wins", 0, -1, 1, 1.5f, 0.75f, 2.5f, x, 0.5f, true, true, 0.25f, x, none},
        {"not oriented: the fixed axis", 5, -1, 1, 0, 0.5f, 2.5f, x, kHuge, false, true, 0.5f, fixed, none},
    };
    for (const Case& c : cases)
    {
        // A new info for each row keeps an axis recorded by one row from showing up in the next.
        eCollisionContactInfo info;
        float depth = c.running;
        mVec3 best = untouched;
        EXPECT_EQ(eCollision::TestSeperationAxis(c.centreA, c.minA, c.maxA, c.centreB, c.minB, c.maxB, c.axis,
                                                 &depth, &best, &info, c.orient, fixed),
                  c.overlap)
            << c.what;
        // Exact comparison works because the overlapping rows use values such as 0.5 and 0.75,
        // which a float holds without rounding.
        EXPECT_EQ(depth, c.depth) << c.what;
        EXPECT_EQ(best, c.best) << c.what;
        EXPECT_EQ(info.HasSeperationAxis(), c.separation != none) << c.what;
        // The getter is read only once the flag says an axis was recorded; otherwise the row's
        // zero vector stands in for it.
        EXPECT_EQ(info.HasSeperationAxis() ? info.GetSeperationAxis() : none, c.separation) << c.what;
    }
}

// The argument doubles as the depth, so a test can tell which contact it got back. pointB sits one
// unit from pointA in y, which a quarter turn shows as a difference in x. The empty braces zero
// the feature, and the tag test counts on that for a contact added late.
eCollisionContact Contact(float x)
{
    eCollisionContact c{};
    c.normal.Set(1, 0, 0);
    c.pointA.Set(x, 0, 0);
    c.pointB.Set(x, 1, 0);
    c.depth = x;
    return c;
}

TEST(ContactInfo, RecordsContactsAndAxes)
{
    struct Case
    {
        const char* what;
        std::function<void(eCollisionContactInfo&)> act;
        std::function<void(const eCollisionContactInfo&)> check;
    };
    const Case cases[] = {
        {"a new info holds nothing", [](eCollisionContactInfo&) {},
         [](const eCollisionContactInfo& info) {
             EXPECT_EQ(info.GetNumContacts(), 0);
             EXPECT_FALSE(info.HasSeperationAxis());
             EXPECT_FALSE(info.HasMaskedContact());
         }},
        {"33 contacts keep the first 32",
         [](eCollisionContactInfo& info) {
             // The depths run from 0 to 32. The contact of depth 32 finds 32 already held and is
             // dropped, so index 31 still has depth 31.
             for (int i = 0; i < 33; ++i)
                 info.AddContact(Contact(static_cast<float>(i)));
         },
         [](const eCollisionContactInfo& info) {
             ASSERT_EQ(info.GetNumContacts(), 32);
             EXPECT_EQ(info.GetContact(31).depth, 31.0f);
         }},
        {"sub-object tags, modulo 256, on the held contacts only",
         [](eCollisionContactInfo& info) {
             info.AddContact(Contact(0));
             info.AddContact(Contact(1));
             // The first argument lands in the high byte and the second in the low one: 300 mod
             // 256 is 44, or 0x2C, which gives 0x2C02. For the mesh indices 513 mod 256 is 1,
             // which gives 0x0101.
             info.SetSubObjectFeature(300, 2);
             info.SetMeshIndex(1, 513);
             // This contact arrives after the tagging calls, so its feature stays zero. Tags have
             // to be set once the contacts they belong to are in.
             info.AddContact(Contact(2));
         },
         [](const eCollisionContactInfo& info) {
             for (int i = 0; i < 2; ++i)
             {
                 EXPECT_EQ(info.GetContact(i).feature.subObjects, 0x2C02);
                 EXPECT_EQ(info.GetContact(i).feature.meshIndices, 0x0101);
             }
             EXPECT_EQ(info.GetContact(2).feature, eContactFeature{});
         }},
        {"an axis is normalised, a zero axis kept",
         [](eCollisionContactInfo& info) { info.SetSeperationAxis(mVec3(0, 0, -3)); },
         [](const eCollisionContactInfo& info) {
             EXPECT_TRUE(info.HasSeperationAxis());
             EXPECT_EQ(info.GetSeperationAxis(), mVec3(0, 0, -1));
         }},
        {"a zero axis", [](eCollisionContactInfo& info) { info.SetSeperationAxis(mVec3::Zero()); },
         [](const eCollisionContactInfo& info) {
             // The flag is separate from the vector, so a zero length can't be read as "no axis".
             EXPECT_TRUE(info.HasSeperationAxis());
             EXPECT_EQ(info.GetSeperationAxis(), mVec3::Zero());
         }},
        {"Xform rotates the axis even with no contacts",
         [](eCollisionContactInfo& info) {
             info.SetSeperationAxis(mVec3(1, 0, 0));
             // The axis is a direction: the quarter turn takes x to y, and the offset of 5 must
             // not reach it.
             info.Xform(Frame(mVec3(5, 0, 0), 90.0f));
         },
         [](const eCollisionContactInfo& info) {
             EXPECT_NEAR(info.GetSeperationAxis().x, 0.0f, 1e-6f);
             EXPECT_NEAR(info.GetSeperationAxis().y, 1.0f, 1e-6f);
         }},
        {"Xform turns normals and moves points",
         [](eCollisionContactInfo& info) {
             info.AddContact(Contact(2));
             // pointA (2, 0, 0) turns to (0, 2, 0) and moves to (5, 2, 0); pointB (2, 1, 0) turns
             // to (-1, 2, 0) and moves to (4, 2, 0).
             info.Xform(Frame(mVec3(5, 0, 0), 90.0f));
         },
         [](const eCollisionContactInfo& info) {
             const eCollisionContact& c = info.GetContact(0);
             EXPECT_NEAR(c.normal.y, 1.0f, 1e-6f);
             EXPECT_NEAR(c.pointA.x, 5.0f, 1e-6f);
             EXPECT_NEAR(c.pointA.y, 2.0f, 1e-6f);
             EXPECT_NEAR(c.pointB.x, 4.0f, 1e-6f);
             EXPECT_EQ(c.depth, 2.0f);
         }},
        {"negated normals keep points, depths and keys",
         [](eCollisionContactInfo& info) {
             eCollisionContact c = Contact(2);
             // A nonzero key, so that a feature reset by the negation would be noticed.
             c.feature.codeB = 7;
             info.AddContact(c);
             info.NegateNormals();
         },
         [](const eCollisionContactInfo& info) {
             EXPECT_EQ(info.GetContact(0).normal, mVec3(-1, 0, 0));
             EXPECT_EQ(info.GetContact(0).pointA, mVec3(2, 0, 0));
             EXPECT_EQ(info.GetContact(0).depth, 2.0f);
             EXPECT_EQ(info.GetContact(0).feature.codeB, 7);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eCollisionContactInfo info;
        c.act(info);
        c.check(info);
    }
}

TEST(SupportFeature, PoolsFeaturesAndFrames)
{
    mVec3 pool[70];
    for (int i = 0; i < 70; ++i)
        pool[i].Set(static_cast<float>(i), 0, 0);
    eCollisionSupport s;
    EXPECT_EQ(s.kind, eCollisionSupport::kPoint);
    EXPECT_EQ(s.numIds, 0);
    EXPECT_EQ(s.edgeFlags, 0xFFFFFFFFu);

    // The ids keep the order given, 2 before 1. This call also takes edgeFlags from all ones to 0,
    // the value the face check further down expects to find unchanged.
    s.SetEdge(3, pool, 2, 1, 0);
    EXPECT_EQ(s.kind, eCollisionSupport::kEdge);
    EXPECT_EQ(s.numIds, 2);
    EXPECT_EQ(s.ids[0], 2);
    EXPECT_EQ(s.ids[1], 1);
    EXPECT_EQ(s.edgeFlags, 0u);
    EXPECT_EQ(s.numPoints, 3);

    // A face keeps the edge flags; pools and id lists stop at 64.
    unsigned char ids[70];
    // The ids count down from 69, so the last one kept, at index 63, is 69 - 63 = 6.
    for (int i = 0; i < 70; ++i)
        ids[i] = static_cast<unsigned char>(69 - i);
    s.SetFace(70, pool, 70, ids, 4);
    EXPECT_EQ(s.kind, eCollisionSupport::kFace);
    EXPECT_EQ(s.numIds, 64);
    EXPECT_EQ(s.ids[63], 6);
    EXPECT_EQ(s.numPoints, 64);
    EXPECT_EQ(s.faceId, 4);
    EXPECT_EQ(s.edgeFlags, 0u);

    // Point 1 is (1, 0, 0), which the quarter turn and the move take to (0, 1, 5).
    s.SetPoint(2, pool, 1);
    s.Xform(Frame(mVec3(0, 0, 5), 90.0f));
    EXPECT_NEAR(s.points[1].y, 1.0f, 1e-6f);
    EXPECT_EQ(s.points[1].z, 5.0f);

    // A circle moves its frame and leaves the pool.
    s.kind = eCollisionSupport::kCircle;
    s.circleFrame = Frame(mVec3(1, 0, 0));
    // The circle's position goes from (1, 0, 0) to (0, 1, 5). The pool point already stands at z =
    // 5 from the previous move and would reach 10 if it were moved again.
    s.Xform(Frame(mVec3(0, 0, 5), 90.0f));
    EXPECT_NEAR(s.circleFrame.position.y, 1.0f, 1e-6f);
    EXPECT_EQ(s.circleFrame.position.z, 5.0f);
    EXPECT_NEAR(s.circleFrame.basis.right.y, 1.0f, 1e-6f);
    EXPECT_EQ(s.points[1].z, 5.0f);
}

TEST(TriangleBox, BoundsThatGrazeOrLieInsideOverlap)
{
    const mBox box(mVec3(0, 0, 0), mVec3(1, 1, 1));
    struct Case
    {
        mVec3 v[3];
        bool overlap;
    };
    // In order: wholly inside; touching the box at the corner (1, 0, 0), which counts as overlap;
    // short of it by 0.001; in the plane z = 2 above it; and cutting through at y = 0.5 with its
    // three vertices outside, which a test of the vertices alone would miss.
    const Case cases[] = {
        {{{0.2f, 0.2f, 0.2f}, {0.8f, 0.2f, 0.2f}, {0.5f, 0.8f, 0.5f}}, true},
        {{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, true},
        {{{1.001f, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false},
        {{{-1, -1, 2}, {2, -1, 2}, {0, 2, 2}}, false},
        {{{-1, 0.5f, -1}, {2, 0.5f, -1}, {0.5f, 0.5f, 3}}, true},
    };
    // The rows have no names, so the first vertex's x and z, which differ from row to row,
    // identify a failure.
    for (const Case& c : cases)
        EXPECT_EQ(eCollision::AABBContainsTriangle(c.v, box), c.overlap) << c.v[0].x << " " << c.v[0].z;
}
} // namespace
