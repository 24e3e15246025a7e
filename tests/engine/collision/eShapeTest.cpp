// The shape base: its stored block by version, the derived values, the
// masks and hardness of its surface, the box test of two (sub-)shapes and
// the first step of the dispatch.
#include "engine/collision/eShape.h"

#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eSphereShape.h"
#include "engine/world/eSurfacePropertySet.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace CollisionTest;
using CollisionFiles::ShapeBase;

using ShapeBaseBlock = CollisionFixture;

// A base block whose every field differs from its default.
ShapeBase Stored(uint32_t version, uint8_t subShapeByte)
{
    // The right and forward vectors describe a quarter turn about z, so a frame read with its
    // parts in the wrong order cannot pass for the stored one.
    ShapeBase b;
    b.version = version;
    b.name = "hull";
    b.surface = 3;
    b.nodeIndex = 7;
    b.position = {1, 2, 3};
    b.right = {0, 1, 0};
    b.forward = {-1, 0, 0};
    b.mass = 2.0f;
    b.invMass = 0.5f;
    b.invInertia = {1, 2, 3};
    b.linearScale = 0.9f;
    b.angularScale = 0.8f;
    b.fluidLinearScale = 0.7f;
    b.fluidDrag = 0.6f;
    b.fluidBuoyancy = 1.5f;
    b.meshState = 2;
    b.baseShapeIndex = 4;
    b.subShapeByte = subShapeByte;
    b.centerOfMass = {0.1f, 0.2f, 0.3f};
    return b;
}

// Writes the same values under several block versions and checks, field by field, whether the
// stored value or the default ends up in the shape. A box carries the base block, since its own
// block encloses it.
TEST_F(ShapeBaseBlock, VersionsReadTheirFieldsAndKeepDefaultsForTheRest)
{
    struct Case
    {
        uint32_t version;
        uint8_t subShapeByte;
        bool read;
        bool mass, meshState, baseShape, subShape, centre; // fields present
    };
    // Version 1 stops after the frame, 4 has the mass group, mesh state and base shape index, 6
    // adds the sub-shape flag and 7 the centre of mass. Version 8 is unknown and is refused whole.
    const Case cases[] = {
        {1, 0x80, true, false, false, false, false, false},
        {4, 0x80, true, true, true, true, false, false},
        {5, 0x80, true, true, true, true, false, false},
        {6, 0x80, true, true, true, true, true, false},
        {7, 0x01, true, true, true, true, true, true},
        {8, 0x80, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        auto file = OpenBlock(
            [&](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, Stored(c.version, c.subShapeByte), {1, 2, 3}); });
        eBoxShape box;
        EXPECT_EQ(box.Read(*file, nullptr), c.read);
        // The marker must come next even after a refusal, so a block that cannot be used is still
        // skipped to its end and whatever follows it in the file stays readable.
        EXPECT_EQ(ReadMarker(*file), kMarker);

        EXPECT_STREQ(box.m_name.Get(), c.read ? "hull" : "");
        EXPECT_EQ(box.m_surface, c.read ? 3 : 0);
        EXPECT_EQ(box.m_nodeIndex, c.read ? 7 : 0);
        const mOCS stored(mVec3(1, 2, 3), mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1)));
        EXPECT_TRUE(box.m_localFrame == (c.read ? stored : mOCS::Identity())) << "the frame is stored position first";
        EXPECT_EQ(box.m_mass, c.mass ? 2.0f : 5.0f);
        // The inverse mass is a stored field of its own. Without it the defaults agree with each
        // other: 1 / 5 = 0.2.
        EXPECT_EQ(box.m_invMass, c.mass ? 0.5f : 0.2f);
        EXPECT_EQ(box.m_invInertia, c.mass ? mVec3(1, 2, 3) : mVec3::Zero());
        EXPECT_EQ(box.m_linearVelocityScale, c.mass ? 0.9f : 1.0f);
        EXPECT_EQ(box.m_angularVelocityScale, c.mass ? 0.8f : 1.0f);
        EXPECT_EQ(box.m_fluidLinearVelocityScale, c.mass ? 0.7f : 0.98f);
        // The block has no field for this scale, so it keeps its default in every version.
        EXPECT_EQ(box.m_fluidAngularVelocityScale, 0.96f);
        EXPECT_EQ(box.m_fluidDrag, c.mass ? 0.6f : 0.25f);
        EXPECT_EQ(box.m_fluidBuoyancy, c.mass ? 1.5f : 1.3f);
        EXPECT_EQ(box.m_meshState, c.meshState ? 2 : -1);
        EXPECT_EQ(box.m_baseShapeIndex, c.baseShape ? 4 : -1);
        // The byte 0x80 must count as true just as 0x01 does; testing the lowest bit alone would
        // lose it.
        EXPECT_EQ(box.m_isSubShape, c.subShape);
        EXPECT_EQ(box.IsSubShape(), c.subShape);
        EXPECT_EQ(box.m_centerOfMass, c.centre ? mVec3(0.1f, 0.2f, 0.3f) : mVec3::Zero());
        EXPECT_EQ(box.m_halfExtents, c.read ? mVec3(1, 2, 3) : mVec3::Zero());
        // The radius is derived from the half extents, sqrt(1 + 4 + 9), and stays at -1 when the
        // read is refused.
        EXPECT_EQ(box.m_shapeRadius, c.read ? std::sqrt(14.0f) : -1.0f);
    }
}

// A read is all or nothing. Each case fails at a different depth, and none may leave a name,
// surface or size behind from the part that was already read.
TEST_F(ShapeBaseBlock, RejectedBlocksLeaveTheShapeAsItWas)
{
    ShapeBase base = Stored(7, 1);
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
    };
    const Case cases[] = {
        {"box version 2", [&](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, base, {1, 1, 1}, 2); }},
        {"base block cut short",
         [&](ObjectFileWriter& w) {
             // The inner block claims version 7 but ends after the node index. The three floats
             // behind it belong to the box, and the base must not run on into them to fill its
             // missing fields.
             w.BeginBlock(1);
             w.BeginBlock(7).Name("hull", 0).S32(3).S32(7).EndBlock();
             w.Vec3(1, 1, 1);
             w.EndBlock();
         }},
        {"no room for the half extents",
         [&](ObjectFileWriter& w) {
             // Here the base block is complete and valid, and the failure comes after it: two
             // floats are left where three are needed. The base fields must therefore not be kept
             // until the half extents are known to fit.
             w.BeginBlock(1);
             CollisionFiles::BaseBlock(w, base);
             w.F32(1).F32(1);
             w.EndBlock();
         }},
    };
    for (const Case& c : cases)
    {
        auto file = OpenBlock(c.write);
        eBoxShape box;
        // Values unlike the default tell a shape that was left alone from one that was reset.
        box.m_halfExtents.Set(4, 5, 6);
        EXPECT_FALSE(box.Read(*file, nullptr)) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
        EXPECT_STREQ(box.m_name.Get(), "") << c.what;
        EXPECT_EQ(box.m_surface, 0) << c.what;
        EXPECT_EQ(box.m_halfExtents, mVec3(4, 5, 6)) << c.what;
    }
}
} // namespace

namespace
{
using ShapeSurfaces = CollisionFixture;

// The mask bits and the hardness of a shape's surface index under a set of
// two masks and a surface set of a hard and a soft property.
TEST_F(ShapeSurfaces, IndicesOutsideTheSetsGiveNoBitsAndAHardSurface)
{
    auto* masks = Make<eCollisionMaskSet>(cGUID(3, 1));
    masks->m_masks.SetSize(2);
    const uint32_t bits[] = {0x5, 0x30};
    for (int i = 0; i < 2; ++i)
    {
        auto* mask = Make<eCollisionMask>(cGUID(4, static_cast<uint32_t>(i + 1)));
        mask->m_bits = bits[i];
        masks->m_masks[i] = mask;
    }

    // Entry 0 has no flags and so counts as hard; entry 1 carries the soft flag.
    const eSurfacePropertyTable* table = MakeTable(cGUID(5, 1), {0, eSurfaceProperty::kFlagSoft});
    auto* surfaces = Make<eSurfacePropertySet>(cGUID(6, 1));
    surfaces->m_properties.SetSize(2);
    surfaces->m_properties[0] = table->Get(0);
    surfaces->m_properties[1] = table->Get(1);

    struct Case
    {
        int surface;
        uint32_t bits;
        bool hard;
    };
    // Surfaces -1 and 2 lie just outside the two entries on either side. They give no mask bits,
    // so nothing is matched, and count as hard.
    const Case cases[] = {{-1, 0, true}, {0, 0x5, true}, {1, 0x30, false}, {2, 0, true}};
    for (const Case& c : cases)
    {
        eSphereShape sphere;
        sphere.m_surface = c.surface;
        EXPECT_EQ(sphere.GetAllCollisionMasks(masks), c.bits) << c.surface;
        EXPECT_EQ(sphere.HasHardSurface(surfaces), c.hard) << c.surface;
    }

    // A mask that is gone gives no bits.
    delete masks->GetMask(1);
    eSphereShape sphere;
    sphere.m_surface = 1;
    EXPECT_EQ(sphere.GetAllCollisionMasks(masks), 0u);
}

// Pins down the exact limit of the overlap test: a gap of zero counts as an overlap and a gap of
// 0.001 does not.
TEST(ShapeBoxes, BoxesTouchingFaceToFaceOverlap)
{
    eBoxShape a, b;
    a.m_halfExtents.Set(1, 1, 1);
    b.m_halfExtents.Set(1, 2, 1);
    struct Case
    {
        mOCS fa, fb;
        bool overlap;
    };
    // Along x the half extents add up to 1 + 1 = 2. With B turned, its half extent of 2 lies along
    // x and the limit moves to 1 + 2 = 3. In the last case the boxes are 2 apart in world y, which
    // is the local x of both, so they touch again.
    const Case cases[] = {
        {Frame(mVec3(0, 0, 0)), Frame(mVec3(2, 0, 0)), true},
        {Frame(mVec3(0, 0, 0)), Frame(mVec3(2.001f, 0, 0)), false},
        // B turned a quarter: its long side now runs along x.
        {Frame(mVec3(0, 0, 0)), Frame(mVec3(3, 0, 0), 90.0f), true},
        {Frame(mVec3(0, 0, 0)), Frame(mVec3(3.001f, 0, 0), 90.0f), false},
        // Both moved and turned together: only their relation counts.
        {Frame(mVec3(10, 5, 0), 90.0f), Frame(mVec3(10, 7, 0), 90.0f), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.TestAABBs(&b, -1, -1, c.fa, c.fb, false), c.overlap) << c.fb.position.x;
        // The same pair with the operands exchanged must agree, whichever box's frame the test is
        // worked out in.
        EXPECT_EQ(b.TestAABBs(&a, -1, -1, c.fb, c.fa, false), c.overlap) << c.fb.position.x;
    }
}

// A mesh's boxes are taken in the mesh's frame: a tri-list's own box, and
// for a negative index the root box (the one node 0 names), which here is
// not the first box.
TEST(ShapeBoxes, AMeshGivesItsTriListBoxOrItsRootBox)
{
    TestMesh mesh;
    mesh.m_boxes.SetSize(3);
    // A decoy far from the rest: code that takes box 0 for the root would report a hit for the
    // ball at 100.5 and miss the others.
    mesh.m_boxes[0] = mBox(mVec3(100, 100, 100), mVec3(101, 101, 101));
    mesh.m_boxes[1] = mBox(mVec3(0, 0, 0), mVec3(10, 10, 1));
    mesh.m_boxes[2] = mBox(mVec3(8, 8, 0), mVec3(10, 10, 1));
    mesh.m_nodes.SetSize(1);
    // The node's second number is the box index, so box 1 is the root box.
    mesh.m_nodes[0] = {0, 1};
    mesh.m_triLists.SetSize(2);
    // The fifth number is the box index. Tri-list 0 names box 2, the corner from 8 to 10, and
    // tri-list 1 names box 7, which is past the three that exist.
    mesh.m_triLists[0] = {0, 0, 0, 0, 2, eMeshShapeTriList::kLastOfLeaf | 1, 0};
    mesh.m_triLists[1] = {1, 0, 0, 0, 7, eMeshShapeTriList::kLastOfLeaf | 1, 0}; // names no box

    eSphereShape ball;
    ball.m_shapeRadius = 0.5f;
    const mOCS meshFrame = Frame(mVec3(-20, 0, 0));
    struct Case
    {
        mVec3 at; // the ball, in the mesh's frame
        int triList;
        bool overlap;
    };
    // The ball's radius is 0.5 and the boxes end at z = 1, so z = 1.5 touches and 1.6 misses. At
    // (2, 2) it meets the root box but not the corner box of tri-list 0. An index without a box,
    // or past the two tri-lists, gives no overlap.
    const Case cases[] = {
        {{2, 2, 1.5f}, -1, true},     {{2, 2, 1.6f}, -1, false},  {{100.5f, 100.5f, 100.5f}, -1, false},
        {{2, 2, 1.5f}, 0, false},     {{9, 9, 1.5f}, 0, true},    {{9, 9, 1.5f}, 1, false},
        {{9, 9, 1.5f}, 2, false},
    };
    for (const Case& c : cases)
    {
        mVec3 world;
        // Moves the ball into the world by the mesh's offset of -20 in x. A test that skipped the
        // way back into the mesh's frame would look for it at x = -18 instead of 2.
        world.Add(c.at, meshFrame.position);
        EXPECT_EQ(ball.TestAABBs(&mesh, -1, c.triList, Frame(world), meshFrame, true), c.overlap)
            << c.at.x << " " << c.at.z << " tri-list " << c.triList;
    }
    // An empty mesh has no node 0 to name a root box, and the negative index must then give no
    // overlap rather than read past the array.
    TestMesh empty;
    EXPECT_FALSE(ball.TestAABBs(&empty, -1, -1, Frame(mVec3::Zero()), Frame(mVec3::Zero()), true));
}

// A double that records the second step of the dispatch and answers it with
// one contact.
class RecordingShape : public InertShape<eShape>
{
public:
    using InertShape<eShape>::Collide;
    bool Collide(const eBoxShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                 eCollisionContactInfo* info) const override
    {
        return Record(other, a, b, fa, fb, info);
    }
    bool Collide(const eSphereShape* other, int a, int b, const mOCS& fa, const mOCS& fb,
                 eCollisionContactInfo* info) const override
    {
        return Record(other, a, b, fa, fb, info);
    }

    bool collides = true;
    // Mutable because Collide is const and still has to note down what it was given.
    mutable const eShape* operand = nullptr;
    mutable int a = 0, b = 0;
    mutable mVec3 fa, fb;

private:
    bool Record(const eShape* other, int ia, int ib, const mOCS& pa, const mOCS& pb,
                eCollisionContactInfo* info) const
    {
        operand = other;
        a = ia;
        b = ib;
        fa = pa.position;
        fb = pb.position;
        if (!collides)
            return false;
        // Each field gets a value that can be recognised later, so the caller can tell which ones
        // the dispatch changed on the way back.
        eCollisionContact c{};
        c.normal.Set(1, 0, 0);
        c.pointA.Set(7, 0, 0);
        c.pointB.Set(8, 0, 0);
        c.depth = 0.25f;
        c.feature.codeA = 0x1234;
        info->AddContact(c);
        return true;
    }
};

// The first shape hands itself to the second with the indices and frames
// exchanged; of what comes back only the normals are turned.
TEST(ShapeDispatch, TheFirstStepExchangesTheRolesAndTurnsOnlyTheNormals)
{
    eBoxShape box;
    eSphereShape sphere;
    const eShape* firsts[] = {&box, &sphere};
    for (const eShape* first : firsts)
    {
        for (bool collides : {true, false})
        {
            // A new double and a new contact list for each pass, so nothing recorded earlier can
            // satisfy the checks.
            RecordingShape second;
            second.collides = collides;
            eCollisionContactInfo info;
            // The static type is eShape on both sides, which selects the dispatching overload; the
            // second step then arrives at the double with the first shape's concrete type.
            EXPECT_EQ(first->Collide(&second, 1, 2, Frame(mVec3(1, 0, 0)), Frame(mVec3(2, 0, 0)), &info), collides);
            EXPECT_EQ(second.operand, first);
            // Indices 1 and 2 arrive as 2 and 1, and the frames at x = 1 and x = 2 change places
            // with them. Exchanging one pair without the other would test a sub-shape in the wrong
            // frame.
            EXPECT_EQ(second.a, 2);
            EXPECT_EQ(second.b, 1);
            EXPECT_EQ(second.fa, mVec3(2, 0, 0));
            EXPECT_EQ(second.fb, mVec3(1, 0, 0));
            ASSERT_EQ(info.GetNumContacts(), collides ? 1 : 0);
            if (!collides)
                continue;
            const eCollisionContact& c = info.GetContact(0);
            // The double wrote +x. The points keep the places in which the double wrote them, 7 in
            // A and 8 in B.
            EXPECT_EQ(c.normal, mVec3(-1, 0, 0));
            EXPECT_EQ(c.pointA, mVec3(7, 0, 0));
            EXPECT_EQ(c.pointB, mVec3(8, 0, 0));
            EXPECT_EQ(c.depth, 0.25f);
            EXPECT_EQ(c.feature.codeA, 0x1234);
        }
    }
}
} // namespace
