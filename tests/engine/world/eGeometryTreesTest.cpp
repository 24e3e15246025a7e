// The world's geometry trees: boxes of visible geoms, occluders and
// collision geoms, their pools, and the cull stack's bound.
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eCollisionGeomAABBObject.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eVisibleGeomAABBObject.h"
#include "tests/engine/world/TestGeoms.h"
#include "tests/support/PhysicsPoolMemory.h"

#include <gtest/gtest.h>

namespace
{
class GeometryTrees : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(eGeom::Initialize()); }

    PhysicsPoolMemory m_physicsPool;
};

void ExpectBox(const mBox& b, const mVec3& min, const mVec3& max)
{
    EXPECT_TRUE(b.min.ApproxEqual(min, 1e-6f) && b.max.ApproxEqual(max, 1e-6f))
        << "(" << b.min.x << " " << b.min.y << " " << b.min.z << ") - (" << b.max.x << " " << b.max.y << " "
        << b.max.z << ")";
}

TEST_F(GeometryTrees, TheBoxesOfEachKindOfObject)
{
    TestGeom geom;
    geom.Place(mVec3(1, 2, 3), 0.0f);
    mBox box;
    eVisibleGeomAABBObject(&geom).GetAABB(&box);
    ExpectBox(box, mVec3(0.99f, 1.99f, 2.99f), mVec3(1.01f, 2.01f, 3.01f));
    geom.GetGeomDrawState().m_roomListSphere = mSphere(mVec3(5, 5, 5), 2.0f);
    eVisibleGeomAABBObject(&geom).GetAABB(&box);
    ExpectBox(box, mVec3(3, 3, 3), mVec3(7, 7, 7));

    struct CollisionCase
    {
        float radius;
        float half;
    } cases[] = {{0.0f, 0.01f}, {-1.0f, 0.01f}, {0.005f, 0.01f}, {0.5f, 0.5f}};
    for (const CollisionCase& c : cases)
    {
        geom.GetGeomDrawState().m_worldVisVolume = mSphere(mVec3(1, 2, 3), c.radius);
        eCollisionGeomAABBObject(&geom).GetAABB(&box);
        ExpectBox(box, mVec3(1 - c.half, 2 - c.half, 3 - c.half), mVec3(1 + c.half, 2 + c.half, 3 + c.half));
    }
}

// A geom that entered the world in this frame: its update state is placed
// and active, nothing has been handed to drawing yet.
class EnteringGeom : public TestGeom
{
public:
    void Enter(const mVec3& centre, float radius)
    {
        SetVisVolume(mVec3::Zero(), radius);
        mOCS frame = mOCS::Identity();
        frame.position = centre;
        SetLocalToWorld(frame);
        SetGeomFlagsOnOff(kFlagActive, 0);
    }
};

TEST_F(GeometryTrees, ACollisionGeomNotYetDrawnIsFiledWhereItStands)
{
    // A floor that comes in with its region is met by the bodies placed in
    // the same frame, before the first frame is drawn: its box and the
    // static tree's root stand where it is, not at the origin.
    EnteringGeom geom;
    geom.Enter(mVec3(4, -6, 2), 3.0f);
    mBox box;
    eCollisionGeomAABBObject(&geom).GetAABB(&box);
    ExpectBox(box, mVec3(1, -9, -1), mVec3(7, -3, 5));
    ePhysics physics;
    eCollisionGeomAABBTree& tree = physics.GetBroadphase()->GetStaticCollisionGeomTree();
    ASSERT_TRUE(tree.AddObject(eCollisionGeomAABBObject(&geom), true));
    tree.BalancedRoot().GetAABB(&box);
    ExpectBox(box, mVec3(1, -9, -1), mVec3(7, -3, 5));
    tree.RemoveAll();

    // Once drawn, the drawn sphere is the geom's, as collision walks test it.
    geom.GetGeomDrawState().m_worldVisVolume = mSphere(mVec3(10, 0, 0), 1.0f);
    eCollisionGeomAABBObject(&geom).GetAABB(&box);
    ExpectBox(box, mVec3(9, -1, -1), mVec3(11, 1, 1));
}

TEST_F(GeometryTrees, TwoOccludersOfOneGeomAreTwoEntriesOrderedByIndex)
{
    TestGeom geom;
    geom.occluders = {mBox(mVec3(0, 0, 0), mVec3(1, 1, 1)), mBox(mVec3(5, 0, 0), mVec3(6, 1, 1))};
    eOcclusionAABBTree tree;
    ASSERT_TRUE(tree.AddObject(eOcclusionAABBObject(&geom, 1), true));
    ASSERT_TRUE(tree.AddObject(eOcclusionAABBObject(&geom, 0), true));
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(tree.GetFirstObject()->GetValue().m_object.m_nIndex, 0);
    tree.RemoveObject(eOcclusionAABBObject(&geom, 0), true);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_TRUE(tree.Contains(eOcclusionAABBObject(&geom, 1)));
    mBox box;
    tree.BalancedRoot().GetAABB(&box);
    ExpectBox(box, mVec3(5, 0, 0), mVec3(6, 1, 1));
}

TEST_F(GeometryTrees, NodesAndEntriesComeFromTheirPools)
{
    TestGeom geom;
    geom.Place(mVec3(1, 2, 3), 1.0f);
    {
        eVisibleGeomAABBTree tree;
        ASSERT_TRUE(eAddVisibleGeom(tree, &geom));
        ASSERT_TRUE(eAddVisibleGeom(tree, &geom)) << "a second add re-files";
        EXPECT_EQ(tree.GetCount(), 1);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(tree.GetRoot()), &eGeom::s_geomMgrPool);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(tree.GetFirstObject()), &eGeom::s_geomMgrPool);
        EXPECT_TRUE(eGeom::s_geomMgrPool.GetAllocator()->GetFlags() & cMemAllocator::kLocking)
            << "render-thread walks and main-thread floods allocate at once";
    }
    ePhysics physics;
    eCollisionGeomAABBTree& tree = physics.GetBroadphase()->GetStaticCollisionGeomTree();
    ASSERT_TRUE(tree.AddObject(eCollisionGeomAABBObject(&geom), true));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(tree.GetRoot()), &ePhysics::s_physicsPool);
    tree.RemoveAll();
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.GetRoot(), nullptr);
}

TEST_F(GeometryTrees, TheCullStackRefusesToDescendPastItsEnd)
{
    eVisibleGeomCullStack stack;
    eVisibleGeomAABBTree tree;
    int pushed = 0;
    while (stack.Push(eVisibleGeomCullStackElem(tree.Root(), 0x40, 1)))
        ++pushed;
    EXPECT_EQ(pushed, 256);
}
} // namespace
