// The box: its measures as read, its supports, its casts and the contacts
// of spheres swept at it.
#include "engine/collision/eBoxShape.h"

#include "engine/collision/eCollisionSupport.h"
#include "engine/physics/eContactCollector.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/engine/collision/SurfaceTestGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace CollisionTest;

using BoxShape = CollisionFixture;

// Reads a box of half extents 1, 2, 3 and checks what follows from them: the radius is sqrt(1 + 4
// + 9), the volume 8 * 1 * 2 * 3 = 48. For mass 3 each moment is the sum of the squares of the two
// other half extents: 4 + 9 = 13, 1 + 9 = 10, 1 + 4 = 5.
TEST_F(BoxShape, MeasuresFollowTheHalfExtentsRead)
{
    auto file = OpenBlock([](ObjectFileWriter& w) { CollisionFiles::BoxBlock(w, {}, {1, 2, 3}); });
    auto* box = static_cast<eBoxShape*>(eBoxShape::New(&game.pool, nullptr));
    ASSERT_TRUE(box->Read(*file, &game.pool));
    // Finding the marker next shows that Read consumed the block exactly, neither short nor past
    // its end.
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_FLOAT_EQ(box->m_shapeRadius, std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(box->m_minAxis, 0.98f);
    EXPECT_EQ(box->GetVolume(), 48.0f);
    mVec3 inertia;
    box->GetInertialTensor(3.0f, &inertia);
    EXPECT_EQ(inertia, mVec3(13, 10, 5));

    // Turned a quarter about z and moved: x and y swap their extents.
    const mOCS frame(mVec3(10, 0, 0), mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1)));
    mBox aabb;
    box->GetAABB(&aabb, frame);
    EXPECT_EQ(aabb.min, mVec3(8, -1, -3));
    EXPECT_EQ(aabb.max, mVec3(12, 1, 3));
    float lo, hi;
    // The turned box is still aligned with the world axes, so its projection on x equals the
    // bounds' x range: 10 - 2 to 10 + 2.
    box->GetProjectedMinMax(mVec3(1, 0, 0), frame, &lo, &hi);
    EXPECT_EQ(lo, 8.0f);
    EXPECT_EQ(hi, 12.0f);
    delete box;

    // This box is filled by hand, not read, so ComputeMinAxis has to be called before m_minAxis is
    // checked. A zero extent must give exactly 0.
    eBoxShape flat;
    flat.m_halfExtents.Set(1, 0, 1);
    flat.ComputeMinAxis();
    EXPECT_EQ(flat.m_minAxis, 0.0f);
    EXPECT_EQ(flat.GetVolume(), 0.0f);
}

TEST_F(BoxShape, BoxesMadeInAPoolAreAlignedForTheirVectors)
{
    for (int i = 0; i < 8; ++i)
    {
        // Pieces of odd sizes in between, so that the pool's next piece is
        // not 16-byte aligned by chance.
        cMemPool::FreePtr(game.pool.GetAllocator()->Malloc(8 + 8 * i, 0, nullptr, 0));
        // Held until both boxes are gone, so that its 24 bytes, not a multiple of 16, stay between
        // the pool's pieces while they are placed. Both ways of making a box are checked, the
        // placement new and the type's New.
        void* spacer = game.pool.GetAllocator()->Malloc(24, 0, nullptr, 0);
        auto* made = new (&game.pool) eBoxShape(nullptr);
        auto* created = static_cast<eBoxShape*>(eBoxShape::New(&game.pool, nullptr));
        ASSERT_NE(made, nullptr);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(created) % 16, 0u) << i;
        made->m_halfExtents.Set(1, 1, 1);
        EXPECT_EQ(made->GetVolume(), 8.0f);
        delete made;
        delete created;
        cMemPool::FreePtr(spacer);
    }
}

// The feature extreme along -d: a face near an axis, an edge near
// perpendicular to one, a corner otherwise; the pool holds the 8 corners.
TEST(BoxSupport, FacesEdgesAndCornersAlongTheNegatedDirection)
{
    eBoxShape box;
    box.m_halfExtents.Set(1, 2, 3);
    struct Case
    {
        mVec3 dir;
        int kind;
        std::vector<int> ids;
        int faceId;
    };
    // Directions are negated: {0, 0, 1} selects the bottom face at z = -3. Faces are numbered 1
    // for -x, 2 for +y, 4 for +z and 5 for -z. Corner 0 is (+, +, +) and corner 6 is (-, -, -).
    // The fourth direction leans about a quarter of a degree off the y axis and must still give a
    // face, not an edge.
    const Case cases[] = {
        {{0, 0, 1}, eCollisionSupport::kFace, {6, 7, 3, 2}, 5},
        {{0, 0, -1}, eCollisionSupport::kFace, {5, 1, 0, 4}, 4},
        {{1, 0, 0}, eCollisionSupport::kFace, {1, 5, 6, 2}, 1},
        {{0, -0.99999f, 0.0044f}, eCollisionSupport::kFace, {0, 1, 2, 3}, 2},
        {{0.7071f, 0.7071f, 0}, eCollisionSupport::kEdge, {6, 5}, -1},
        {{0, -0.7071f, 0.7071f}, eCollisionSupport::kEdge, {2, 3}, -1},
        {{0.577f, 0.577f, 0.577f}, eCollisionSupport::kPoint, {6}, -1},
        {{-0.577f, 0.577f, -0.577f}, eCollisionSupport::kPoint, {4}, -1},
    };
    const mOCS frame = Frame(mVec3(5, 0, 0));
    for (const Case& c : cases)
    {
        eCollisionSupport s;
        // Set beforehand so that the -1 expected for edges and points does not depend on what the
        // field held before the call.
        s.faceId = -1;
        box.GetSupport(c.dir, frame, &s);
        EXPECT_EQ(s.kind, c.kind) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
        // Compared in order, so a face's corners must come in the listed sequence, not merely be
        // the right four.
        EXPECT_EQ(std::vector<int>(s.ids, s.ids + s.numIds), c.ids) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
        EXPECT_EQ(s.faceId, c.faceId);
        EXPECT_EQ(s.numPoints, 8);
        // The points are in world space: corner 6 is at (5 - 1, -2, -3).
        EXPECT_EQ(s.points[6], mVec3(4, -2, -3));
        EXPECT_EQ(s.points[0], mVec3(6, 2, 3));
        if (c.kind == eCollisionSupport::kEdge)
        {
            EXPECT_EQ(s.edgeFlags, 0xFFFFFFFFu);
        }
    }

    // In a turned frame the box's own axes decide: world +y is its +x.
    eCollisionSupport s;
    box.GetSupport(mVec3(0, 1, 0), Frame(mVec3::Zero(), 90.0f), &s);
    EXPECT_EQ(s.faceId, 1);
}

TEST(BoxSupport, PointSupportTakesThePositiveSideOnAPerpendicularAxis)
{
    eBoxShape box;
    box.m_halfExtents.Set(1, 2, 3);
    mVec3 p;
    // This overload goes along the direction itself, not its negation: -z gives z = -3. On x and
    // y, where the direction is 0, the positive side is taken: 5 + 1 = 6 and 2.
    box.GetSupport(mVec3(0, 0, -1), Frame(mVec3(5, 0, 0)), &p);
    EXPECT_EQ(p, mVec3(6, 2, -3));
}

TEST(BoxCasts, RaysAndSpheresMeetTheBoxInItsFrame)
{
    eBoxShape box;
    box.m_halfExtents.Set(1, 1, 1);
    eCollisionInfo info;
    mVec3 point, normal;
    float t = -1.0f;
    ASSERT_TRUE(box.CastRay(mRay(mVec3(-5, 0, 0), mVec3(1, 0, 0), 10.0f), info, &point, &normal, &t));
    EXPECT_EQ(point, mVec3(-1, 0, 0));
    EXPECT_EQ(normal, mVec3(-1, 0, 0));
    EXPECT_EQ(t, 4.0f);

    // A ray from inside: nothing unless embedded starts count, and then the
    // exit ahead with back faces checked.
    const mRay inside(mVec3(0, 0, 0), mVec3(1, 0, 0), 10.0f);
    EXPECT_FALSE(box.CastRay(inside, info, &point, &normal, &t));
    info.countEmbedded = true;
    info.checkBackfaces = true;
    ASSERT_TRUE(box.CastRay(inside, info, &point, &normal, &t));
    EXPECT_EQ(point, mVec3(1, 0, 0));

    // The point reported is the sphere's centre when it touches, not the spot on the face: the
    // face at x = -1 less the radius 0.5 gives -1.5, reached after 3.5 units.
    const mSphere ball(mVec3(-5, 0, 0), 0.5f);
    ASSERT_TRUE(box.CastSphere(ball, mCollideInfo(mVec3(-5, 0, 0), mVec3(5, 0, 0)), info, &point, &normal, &t));
    EXPECT_EQ(point, mVec3(-1.5f, 0, 0));
    EXPECT_EQ(normal, mVec3(-1, 0, 0));
    EXPECT_FLOAT_EQ(t, 3.5f);
    EXPECT_FALSE(box.CastSphere(ball, mCollideInfo(mVec3(-5, 0, 0), mVec3(-10, 0, 0)), info, &point, &normal, &t));
}

// Every sphere that hits files a contact, in the collector's frame, with
// the geom's surface for the info's surface index.
TEST_F(BoxShape, EverySweptSphereThatHitsFilesAContact)
{
    eBoxShape box;
    box.m_halfExtents.Set(1, 1, 1);
    SurfaceTestGeom geom;
    eCollisionInfo info;
    info.geom = &geom;
    info.surfaceIndex = 4;
    info.colliderIndex = 2;
    info.subShapeIndex = 3;

    // The first sphere passes at y = 5, well clear of the box's top at 1; the other two meet the
    // -x face. Two contacts are therefore expected from three sweeps.
    const mSphere spheres[3] = {{mVec3(-5, 5, 0), 0.5f}, {mVec3(-5, 0, 0), 0.5f}, {mVec3(-5, 0.5f, 0), 0.5f}};
    const mCollideInfo sweeps[3] = {{mVec3(-5, 5, 0), mVec3(5, 5, 0)},
                                    {mVec3(-5, 0, 0), mVec3(5, 0, 0)},
                                    {mVec3(-5, 0.5f, 0), mVec3(5, 0.5f, 0)}};
    eContactCollector collector;
    // The quarter turn takes the box's +x to the collector's +y, which is why the move set below
    // is along +y although the sweeps run along +x.
    collector.SetLocalToWorld(Frame(mVec3(0, 0, 10), 90.0f));
    // The sweeps' direction in the collector's frame.
    collector.SetMove(mVec3(0, 1, 0), 10.0f);
    ASSERT_TRUE(box.GetSweptContacts(3, spheres, sweeps, info, &collector));
    ASSERT_EQ(collector.GetNumContacts(eContactCollector::kBlocking), 2);
    for (int i = 0; i < 2; ++i)
    {
        // Here the point lies on the box's face, unlike CastSphere's centre: (-1, 0, 0) in the
        // box's frame becomes (0, -1, 10). The geom's property is still unset, so both contacts
        // land in the blocking list with an empty surface.
        const eContact& c = collector.GetContact(eContactCollector::kBlocking, i);
        EXPECT_NEAR(c.normal.x, 0.0f, 1e-6f);
        EXPECT_NEAR(c.normal.y, -1.0f, 1e-6f) << "the box's -x face, turned into the collector's frame";
        EXPECT_NEAR(c.point.y, -1.0f, 1e-6f);
        EXPECT_EQ(c.point.z, 10.0f);
        EXPECT_FLOAT_EQ(c.distance, 3.5f);
        EXPECT_EQ(c.geom, &geom);
        EXPECT_EQ(c.colliderIndex, 2);
        EXPECT_EQ(c.subShapeIndex, 3);
        EXPECT_EQ(c.feature, 0u);
        EXPECT_EQ(c.surface, eSurfacePropertyRef());
    }
    // Contacts come in the order of the spheres. The last one touches at y = 0.5 in the box's
    // frame, which the quarter turn makes x = -0.5.
    EXPECT_NEAR(collector.GetContact(eContactCollector::kBlocking, 1).point.x, -0.5f, 1e-6f);
    EXPECT_EQ(geom.lastSurface, 4);

    // A soft surface files into the soft list; a miss files nothing.
    const eSurfacePropertyTable* table = MakeTable(cGUID(5, 1), {eSurfaceProperty::kFlagSoft});
    // The geom hands out this property from now on, so the same sweep that was blocking above must
    // file as soft. The new collector keeps its default frame, hence a move along +x.
    geom.property = table->Get(0);
    eContactCollector softer;
    softer.SetMove(mVec3(1, 0, 0), 10.0f);
    EXPECT_TRUE(box.GetSweptContacts(1, &spheres[1], &sweeps[1], info, &softer));
    EXPECT_EQ(softer.GetNumContacts(eContactCollector::kBlocking), 0);
    ASSERT_EQ(softer.GetNumContacts(eContactCollector::kSoft), 1);
    EXPECT_EQ(softer.GetContact(eContactCollector::kSoft, 0).surface, table->Get(0));
    // The collector already holds a contact from the call before, so the result must speak for
    // this sweep alone.
    EXPECT_FALSE(box.GetSweptContacts(1, &spheres[0], &sweeps[0], info, &softer));
}
} // namespace
