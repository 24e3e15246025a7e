// The contact collector: which contacts block a move, the nearest-first
// blocking list and its bound, triangle-feature validation, soft surfaces and
// distinct normals.
#include "engine/physics/eContactCollector.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/engine/collision/SurfaceTestGeom.h"

#include <gtest/gtest.h>

#include <vector>

namespace eContactCollectorTest
{
using C = eContactCollector;

// A blocking candidate for a move along +x: it faces the move, at the
// distance, tagged by its collider index.
eContact Facing(float distance, int tag, mTriangle::mTriColPos feature = static_cast<mTriangle::mTriColPos>(0))
{
    eContact c{};
    c.normal = mVec3(-1, 0, 0);
    c.point = mVec3(distance, 0, 0);
    c.distance = distance;
    c.colliderIndex = tag;
    c.feature = feature;
    return c;
}

std::vector<int> Tags(const eContactCollector& collector, C::eContactType type)
{
    std::vector<int> tags;
    for (int i = 0; i < collector.GetNumContacts(type); ++i)
        tags.push_back(collector.GetContact(type, i).colliderIndex);
    return tags;
}

class ContactCollector : public ::testing::Test
{
protected:
    void SetUp() override { collector.SetMove(mVec3(1, 0, 0), 10.0f); }
    eContactCollector collector;
};

TEST_F(ContactCollector, OnlyContactsTheMovePushesIntoBlock)
{
    struct Case
    {
        mVec3 normal;
        float length;
        bool blocks;
    };
    const Case cases[] = {
        {mVec3(-1, 0, 0), 10.0f, true},
        {mVec3(0, 1, 0), 10.0f, false},                  // perpendicular
        {mVec3(-0.00009f, 1, 0), 10.0f, false},          // within the direction tolerance
        {mVec3(-0.0002f, 0.99999998f, 0), 10.0f, true},  // just beyond it
        {mVec3(1, 0, 0), 10.0f, false},                  // moving away
        {mVec3(-0.0002f, 0.99999998f, 0), 0.01f, false}, // the move itself is too short to push in
        {mVec3(0, 0, 0), 10.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.normal.x << " " << c.length);
        eContactCollector k;
        k.SetMove(mVec3(1, 0, 0), c.length);
        eContact contact = Facing(1.0f, 1);
        contact.normal = c.normal;
        k.AddContactPoint(C::kBlocking, contact, false);
        EXPECT_EQ(k.GetNumContacts(C::kBlocking), c.blocks ? 1 : 0);
    }
}

TEST_F(ContactCollector, KeepsOnlyTheNearestUnlessAskedForAll)
{
    collector.AddContactPoint(C::kBlocking, Facing(1.0f, 1), false);
    collector.AddContactPoint(C::kBlocking, Facing(2.0f, 2), false);
    EXPECT_EQ(Tags(collector, C::kBlocking), (std::vector<int>{1}));
    // A nearer contact replaces it; ties stay in the order they came.
    collector.AddContactPoint(C::kBlocking, Facing(0.5f, 3), false);
    collector.AddContactPoint(C::kBlocking, Facing(0.5f, 4), false);
    collector.AddContactPoint(C::kBlocking, Facing(0.5f, 5), false);
    EXPECT_EQ(Tags(collector, C::kBlocking), (std::vector<int>{3, 4, 5}));

    eContactCollector all;
    all.SetMove(mVec3(1, 0, 0), 10.0f);
    for (int tag : {3, 1, 2, 4})
        all.AddContactPoint(C::kBlocking, Facing(tag == 4 ? 1.0f : static_cast<float>(tag), tag), true);
    EXPECT_EQ(Tags(all, C::kBlocking), (std::vector<int>{1, 4, 2, 3}));
}

TEST_F(ContactCollector, AFullBlockingListDropsTheFarthest)
{
    for (int i = 1; i <= C::kMaxContacts; ++i)
        collector.AddContactPoint(C::kBlocking, Facing(static_cast<float>(i), i), true);
    ASSERT_EQ(collector.GetNumContacts(C::kBlocking), C::kMaxContacts);

    collector.AddContactPoint(C::kBlocking, Facing(40.0f, 99), true);
    EXPECT_EQ(collector.GetNumContacts(C::kBlocking), C::kMaxContacts);
    EXPECT_EQ(collector.GetContact(C::kBlocking, C::kMaxContacts - 1).colliderIndex, C::kMaxContacts);

    collector.AddContactPoint(C::kBlocking, Facing(0.5f, 0), true);
    ASSERT_EQ(collector.GetNumContacts(C::kBlocking), C::kMaxContacts);
    EXPECT_EQ(collector.GetContact(C::kBlocking, 0).colliderIndex, 0);
    EXPECT_EQ(collector.GetContact(C::kBlocking, C::kMaxContacts - 1).colliderIndex, C::kMaxContacts - 1);

    // Tied contacts fill the list in order; the 33rd tie is dropped.
    eContactCollector tied;
    tied.SetMove(mVec3(1, 0, 0), 10.0f);
    for (int i = 0; i <= C::kMaxContacts; ++i)
        tied.AddContactPoint(C::kBlocking, Facing(1.0f, i), false);
    ASSERT_EQ(tied.GetNumContacts(C::kBlocking), C::kMaxContacts);
    EXPECT_EQ(tied.GetContact(C::kBlocking, C::kMaxContacts - 1).colliderIndex, C::kMaxContacts - 1);
}

// Triangles of a quad split along its diagonal a-c: abc and acd.
struct Quad
{
    mVec3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    mTriangle abc, acd, far;
    Quad()
    {
        abc.Set(a, b, c, 0x3F);
        acd.Set(a, c, d, 0x3F);
        far.Set(mVec3(5, 5, 0), mVec3(6, 5, 0), mVec3(6, 6, 0), 0x3F);
        for (mTriangle* t : {&abc, &acd, &far})
            t->plane.Set(mVec3(0, 0, 1), 0.0f);
    }
};

TEST_F(ContactCollector, FacesShadowTheirEdgesAndCornersAndSharedFeaturesCountOnce)
{
    using P = mTriangle::mTriColPos;
    const Quad q;
    struct Entry
    {
        P feature;
        const mTriangle* tri;
    };
    struct Case
    {
        const char* name;
        std::vector<Entry> contacts;
        std::vector<int> kept;
    };
    // The diagonal a-c is edge 2-0 of abc and edge 0-1 of acd; c is vertex 2
    // of abc and vertex 1 of acd.
    const std::vector<Case> cases = {
        {"landing on the shared edge",
         {{P::kEdge20, &q.abc}, {P::kFace, &q.abc}, {P::kEdge01, &q.acd}, {P::kFace, &q.acd}},
         {1, 3}},
        {"the shared edge without faces counts once", {{P::kEdge20, &q.abc}, {P::kEdge01, &q.acd}}, {0}},
        {"an edge of another triangle's face", {{P::kEdge01, &q.abc}, {P::kFace, &q.acd}}, {0, 1}},
        {"the same face twice", {{P::kFace, &q.abc}, {P::kFace, &q.abc}}, {0}},
        {"a corner on an edge", {{P::kVertex2, &q.abc}, {P::kEdge01, &q.acd}}, {1}},
        {"a corner of a face, even a later one", {{P::kVertex1, &q.acd}, {P::kFace, &q.abc}}, {1}},
        {"the shared corner counts once", {{P::kVertex2, &q.abc}, {P::kVertex1, &q.acd}}, {0}},
        {"features elsewhere stay", {{P::kVertex0, &q.far}, {P::kEdge12, &q.far}, {P::kFace, &q.abc}}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eContactCollector k;
        k.SetMove(mVec3(1, 0, 0), 10.0f);
        for (size_t i = 0; i < c.contacts.size(); ++i)
        {
            eContact contact = Facing(1.0f, static_cast<int>(i), c.contacts[i].feature);
            contact.triangle = *c.contacts[i].tri;
            k.AddContactPoint(C::kBlocking, contact, false);
        }
        EXPECT_EQ(Tags(k, C::kBlocking), c.kept);
    }
}

TEST_F(ContactCollector, ContactsWithoutAFeatureAreNeverValidated)
{
    // Box, sphere and capsule contacts: identical ones all stay.
    for (int i = 0; i < 3; ++i)
        collector.AddContactPoint(C::kBlocking, Facing(1.0f, i), false);
    EXPECT_EQ(Tags(collector, C::kBlocking), (std::vector<int>{0, 1, 2}));
}

class ContactCollectorSurfaces : public CollisionFixture
{
};

TEST_F(ContactCollectorSurfaces, LocalContactsAreCarriedIntoTheFrameAndSoftOnesFiledApart)
{
    const eSurfacePropertyTable* table = MakeTable(cGUID(57, 1), {0, eSurfaceProperty::kFlagSoft});
    const eSurfacePropertyRef hard = table->Get(0);
    const eSurfacePropertyRef soft = table->Get(1);
    eContactCollector k;
    k.SetMove(mVec3(0, 0, -1), 10.0f);
    // The geometry's frame is turned upside down and raised by 5.
    mBasis flip;
    flip.SetAxisAngle(mVec3::XAxis(), 180.0f);
    k.SetLocalToWorld(mOCS(mVec3(0, 0, 5), flip));

    mTriangle tri;
    tri.Set(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0), 0x3F);
    tri.plane.Set(mVec3(0, 0, -1), 0.0f);
    SurfaceTestGeom owner;
    const eGeom* geom = &owner;
    // A face contact takes the triangle's plane, whatever normal it gives.
    k.AddContactPoint(C::kBlocking, mVec3(0.25f, 0.25f, 0), mVec3(0, 0.6f, -0.8f), 2.0f, geom, 3, 4, hard,
                      mTriangle::kFace, tri, false);
    ASSERT_EQ(k.GetNumContacts(C::kBlocking), 1);
    const eContact& c = k.GetContact(C::kBlocking, 0);
    EXPECT_TRUE(c.normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(c.point.ApproxEqual(mVec3(0.25f, -0.25f, 5), 1e-6f));
    EXPECT_EQ(c.distance, 2.0f);
    EXPECT_EQ(c.geom, geom);
    EXPECT_EQ(c.colliderIndex, 3);
    EXPECT_EQ(c.subShapeIndex, 4);
    EXPECT_EQ(c.surface, hard);
    EXPECT_EQ(c.feature, mTriangle::kFace);
    EXPECT_EQ(c.triangle.P1, tri.P1);

    // Soft surfaces go to their own list once per surface and geom, even
    // when filed as blocking.
    for (const eGeom* g : {geom, geom, static_cast<const eGeom*>(nullptr)})
        k.AddContactPoint(C::kBlocking, mVec3(0, 0, 0), mVec3(0, 0, -1), 1.0f, g, 0, 0, soft,
                          mTriangle::kEdge01, tri, false);
    EXPECT_EQ(k.GetNumContacts(C::kBlocking), 1);
    ASSERT_EQ(k.GetNumContacts(C::kSoft), 2);
    EXPECT_EQ(k.GetContact(C::kSoft, 0).geom, geom);
    EXPECT_EQ(k.GetContact(C::kSoft, 1).geom, nullptr);
    EXPECT_TRUE(k.GetContact(C::kSoft, 0).normal.ApproxEqual(mVec3(0, 0, 1), 1e-6f)) << "the given normal, carried";
}

TEST_F(ContactCollector, DistinctNormalsAndThePlainListKeepTheirRules)
{
    eContact c = Facing(1.0f, 0);
    collector.AddContactPoint(C::kDistinctNormals, c, false);
    c.colliderIndex = 1;
    collector.AddContactPoint(C::kDistinctNormals, c, false);
    c.normal = mVec3(0, 0, 1);
    c.colliderIndex = 2;
    collector.AddContactPoint(C::kDistinctNormals, c, false);
    EXPECT_EQ(Tags(collector, C::kDistinctNormals), (std::vector<int>{0, 2}));

    // The plain list takes anything while it has room; no other list is
    // touched by a type it does not know.
    for (int i = 0; i < C::kMaxContacts + 2; ++i)
        collector.AddContactPoint(C::kPlain, Facing(static_cast<float>(-i), i), false);
    EXPECT_EQ(collector.GetNumContacts(C::kPlain), C::kMaxContacts);
    collector.AddContactPoint(static_cast<C::eContactType>(7), c, false);
    EXPECT_EQ(collector.GetNumContacts(static_cast<C::eContactType>(7)), 0);
}

TEST_F(ContactCollector, FindSlideVelocityLeavesAFreeMoveAlone)
{
    mVec3 v(3, 4, 5);
    collector.FindSlideVelocity(&v);
    EXPECT_EQ(v, mVec3(3, 4, 5));
    collector.AddContactPoint(C::kBlocking, Facing(1.0f, 0), false);
    collector.FindSlideVelocity(&v);
    EXPECT_EQ(v, mVec3(0, 4, 5));
}
} // namespace eContactCollectorTest
