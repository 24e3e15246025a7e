// The broadphase's tree of rigid bodies: the lazy split at five bodies, the
// placement rules, collapse and loose boxes, bodies' boxes recomputed when
// empty, and a long seeded run against a plain set.
#include "core/cStack.h"
#include "engine/collision/eBoxShape.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eRigidBodyStateAABBObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <vector>

namespace eRigidBodyStateAABBTreeTest
{
using Tree = eRigidBodyStateAABBTree;
using Node = Tree::Node;

// Gives each test the broadphase's own tree and a pool of bodies to file in it. The tree refers to
// bodies by address, so the pool must not be resized while one of them is filed.
class RigidBodyTree : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(ePhysics::Initialize());
        tree = &ePhysics::Get()->GetBroadphase()->GetAABBTree();
        bodies.resize(64);
    }
    // The tree is emptied while both the physics world and the bodies still exist. The bodies
    // vector is a member and outlives this call.
    void TearDown() override
    {
        tree->RemoveAll();
        ePhysics::Uninitialize();
    }

    eRigidBodyState* Body(int i, const mBox& box)
    {
        bodies[i].m_box = box;
        return &bodies[i];
    }
    // The box is written to the body before the insertion, because the tree reads it from there to
    // choose a node.
    void Add(int i, const mBox& box) { ASSERT_TRUE(tree->AddObject(eRigidBodyStateAABBObject(Body(i, box)), true)); }
    // The body must be in the tree, as the record found is dereferenced unchecked.
    Node* NodeOf(int i) { return tree->FindRecord(eRigidBodyStateAABBObject(&bodies[i]))->m_pNode; }

    Tree* tree = nullptr;
    std::vector<eRigidBodyState> bodies;
};

mBox Cube(float x, float y, float z, float h)
{
    return mBox(mVec3(x - h, y - h, z - h), mVec3(x + h, y + h, z + h));
}

// Runs each case as a function on the shared fixture. An ASSERT that fails inside a case returns
// from that function only, so the loop still empties the tree and goes on to the next case.
TEST_F(RigidBodyTree, EdgeCasesOfTheBodyTree)
{
    struct Case
    {
        const char* name;
        std::function<void(RigidBodyTree&)> run;
    };
    const Case cases[] = {
        {"four bodies stay in an unsplit root",
         [](RigidBodyTree& t) {
             for (int i = 0; i < 4; ++i)
                 t.Add(i, Cube(10.0f * i, 0, 0, 0.5f));
             t.tree->BalancedRoot();
             EXPECT_FALSE(t.tree->GetRoot()->IsSplit());
             EXPECT_EQ(t.tree->GetRoot()->GetNumObjects(), 4);
         }},
        {"a fifth body splits the root at the first balancing walk",
         [](RigidBodyTree& t) {
             for (int i = 0; i < 5; ++i)
                 t.Add(i, Cube(10.0f * i, 0, 0, 0.5f));
             EXPECT_FALSE(t.tree->GetRoot()->IsSplit());
             t.tree->Root(); // a plain walk never splits
             EXPECT_FALSE(t.tree->GetRoot()->IsSplit());
             t.tree->BalancedRoot();
             const Node* root = t.tree->GetRoot();
             ASSERT_TRUE(root->IsSplit());
             EXPECT_EQ(root->GetSplitAxis(), 0);
             // The five cubes span x from -0.5 to 40.5, which makes x the longest axis and 20 its
             // middle. Child 1 takes the bodies below the plane, child 2 those above it, and child
             // 0 those that meet it.
             EXPECT_FLOAT_EQ(root->GetSplitPoint().x, 20.0f);
             EXPECT_EQ(t.NodeOf(0), root->GetChild(1));
             EXPECT_EQ(t.NodeOf(4), root->GetChild(2));
             EXPECT_EQ(t.NodeOf(2), root->GetChild(0)); // its box crosses the plane
         }},
        {"a body of more than an eighth of a split node's volume stays in it",
         [](RigidBodyTree& t) {
             for (int i = 0; i < 5; ++i)
                 t.Add(i, Cube(10.0f * i, 0, 0, 0.5f));
             t.tree->BalancedRoot();
             // The root box is 41 x 1 x 1: a box of 6 x 1 x 1 is over an eighth.
             t.Add(5, mBox(mVec3(30, -0.5f, -0.5f), mVec3(36, 0.5f, 0.5f)));
             // The root's volume is 41, and an eighth of it is 5.125. This box has a volume of 6
             // and stays in the root, while the next one has 4 and goes down to child 2, being
             // wholly above x = 20.
             EXPECT_EQ(t.NodeOf(5), t.tree->GetRoot());
             t.Add(6, mBox(mVec3(30, -0.5f, -0.5f), mVec3(34, 0.5f, 0.5f)));
             EXPECT_EQ(t.NodeOf(6), t.tree->GetRoot()->GetChild(2));
         }},
        {"a body touching the split plane goes to child 0",
         [](RigidBodyTree& t) {
             for (int i = 0; i < 5; ++i)
                 t.Add(i, Cube(10.0f * i, 0, 0, 0.5f));
             t.tree->BalancedRoot();
             // The plane is at x = 20. The first box ends on it and the second begins on it, and
             // both count as crossing. The third ends at 19.9 and so belongs to the lower side.
             t.Add(5, mBox(mVec3(19, -0.5f, -0.5f), mVec3(20, 0.5f, 0.5f)));
             t.Add(6, mBox(mVec3(20, -0.5f, -0.5f), mVec3(21, 0.5f, 0.5f)));
             t.Add(7, mBox(mVec3(18, -0.5f, -0.5f), mVec3(19.9f, 0.5f, 0.5f)));
             EXPECT_EQ(t.NodeOf(5), t.tree->GetRoot()->GetChild(0));
             EXPECT_EQ(t.NodeOf(6), t.tree->GetRoot()->GetChild(0));
             EXPECT_EQ(t.NodeOf(7), t.tree->GetRoot()->GetChild(1));
         }},
        {"a split whose bodies all fall on one side keeps them, without children",
         [](RigidBodyTree& t) {
             // Wide in x, spread in y: the split is on x and every box crosses it.
             for (int i = 0; i < 5; ++i)
                 t.Add(i, mBox(mVec3(-5, 2.0f * i, 0), mVec3(5, 2.0f * i + 0.1f, 0.1f)));
             // The boxes are 10 wide in x but reach only 8.1 in y, so the plane is x = 0. All five
             // would go to child 0, which would separate nothing, so they stay in the root, now
             // marked as split.
             t.tree->BalancedRoot();
             const Node* root = t.tree->GetRoot();
             EXPECT_TRUE(root->IsSplit());
             EXPECT_EQ(root->GetNumChildren(), 0);
             EXPECT_EQ(root->GetNumObjects(), 5);
         }},
        {"removing bodies collapses leaves, unsplits the root and keeps it",
         [](RigidBodyTree& t) {
             for (int i = 0; i < 5; ++i)
                 t.Add(i, Cube(10.0f * i, 0, 0, 0.5f));
             t.tree->BalancedRoot();
             // Bodies 0 and 1, at x = 0 and 10, are the only ones in child 1. Once both are gone
             // that child is removed, but the root stays split while bodies 2 to 4 remain.
             t.tree->RemoveObject(eRigidBodyStateAABBObject(&t.bodies[0]), true);
             t.tree->RemoveObject(eRigidBodyStateAABBObject(&t.bodies[1]), true);
             EXPECT_EQ(t.tree->GetRoot()->GetChild(1), nullptr);
             EXPECT_TRUE(t.tree->GetRoot()->IsSplit());
             t.tree->RemoveObject(eRigidBodyStateAABBObject(&t.bodies[2]), true);
             t.tree->RemoveObject(eRigidBodyStateAABBObject(&t.bodies[3]), true);
             t.tree->RemoveObject(eRigidBodyStateAABBObject(&t.bodies[4]), true);
             // The last removal leaves an empty, unsplit root in place, so an empty tree is told
             // by IsEmpty and not by a null root.
             ASSERT_NE(t.tree->GetRoot(), nullptr);
             EXPECT_FALSE(t.tree->GetRoot()->IsSplit());
             EXPECT_TRUE(t.tree->IsEmpty());
             EXPECT_EQ(t.tree->GetCount(), 0);
         }},
        {"a node's box stays loose after a body moves inwards",
         [](RigidBodyTree& t) {
             t.Add(0, Cube(0, 0, 0, 1));
             t.Add(1, Cube(10, 0, 0, 1));
             mBox box;
             t.tree->Root().GetAABB(&box);
             EXPECT_EQ(box.max.x, 11.0f);
             t.bodies[1].m_box = Cube(5, 0, 0, 0.5f); // clear of every face
             // The new box runs from 4.5 to 5.5 in x and touches no face of the node's box, so the
             // node keeps its maximum of 11 although no body reaches that far now.
             t.tree->UpdateObject(eRigidBodyStateAABBObject(&t.bodies[1]));
             t.tree->Root().GetAABB(&box);
             EXPECT_EQ(box.max.x, 11.0f);
             t.bodies[0].m_box = mBox(mVec3(-1, -1, -1), mVec3(1, 1, 2)); // reaches a face
             // This body now passes the old top at z = 1, which makes the node recompute its box
             // from its bodies. Only then does the maximum in x drop to 5.5, the far side of body
             // 1.
             t.tree->UpdateObject(eRigidBodyStateAABBObject(&t.bodies[0]));
             t.tree->Root().GetAABB(&box);
             EXPECT_EQ(box.max.x, 5.5f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.run(*this);
        tree->RemoveAll();
    }
}

TEST_F(RigidBodyTree, AnEmptyBodyBoxIsRecomputedFromTheShape)
{
    eBoxShape shape;
    shape.m_halfExtents = mVec3(1, 2, 3);
    eRigidBodyState& body = bodies[0];
    body.SetShape(&shape);
    body.m_frame.position = mVec3(10, 0, 0);
    body.m_flags = 0; // unsimulated: the margin is 0.4
    // Leaves the body's box empty, which is what makes GetAABB below compute it.
    body.InvalidatePairs();
    mBox box;
    eRigidBodyStateAABBObject(&body).GetAABB(&box);
    // In x the box is 10 - 1 - 0.4 = 8.6 to 10 + 1 + 0.4 = 11.4, and the other axes follow
    // likewise. The result is also stored in the body, as the last check shows.
    EXPECT_TRUE(box.min.ApproxEqual(mVec3(8.6f, -2.4f, -3.4f), 1e-5f));
    EXPECT_TRUE(box.max.ApproxEqual(mVec3(11.4f, 2.4f, 3.4f), 1e-5f));
    EXPECT_FALSE(body.m_box.IsEmpty());
}

// The map orders bodies by their whole address.
TEST_F(RigidBodyTree, KeysCompareWholeAddresses)
{
    // The lower halves of these addresses are 0x10 and 0, so comparing just 32 bits would reverse
    // the order. The pointers are compared but never dereferenced.
    auto* low = reinterpret_cast<eRigidBodyState*>(uintptr_t{0x100000010});
    auto* high = reinterpret_cast<eRigidBodyState*>(uintptr_t{0x200000000});
    EXPECT_TRUE(eRigidBodyStateAABBObject(low) < eRigidBodyStateAABBObject(high));
    EXPECT_FALSE(eRigidBodyStateAABBObject(high) < eRigidBodyStateAABBObject(low));
}

// Bodies met by a box, found by a balancing walk of the tree.
std::set<const eRigidBodyState*> Query(const Tree& tree, const mBox& query)
{
    std::set<const eRigidBodyState*> found;
    if (tree.IsEmpty())
        return found;
    struct Elem
    {
        Tree::eNodeIterator it;
        int containment;
    };
    cStack<Elem, 256> stack;
    stack.Push({tree.BalancedRoot(), 1});
    Elem e;
    while (stack.Pop(&e))
    {
        mBox box;
        e.it.GetAABB(&box);
        // A node's box may be loose but still encloses its bodies, so skipping a node that misses
        // the query loses nothing. The test on each body below decides what is found.
        if (query.Contains(box) == 0)
            continue;
        // Split nodes can hold bodies of their own, such as large ones, so objects are read at
        // every node visited and not only at leaves.
        for (auto o = e.it.FirstObject(); o; ++o)
        {
            mBox b;
            o->GetAABB(&b);
            if (query.Contains(b) != 0)
                found.insert(o->m_object.m_pBody);
        }
        for (int i = 0; i < 3; ++i)
        {
            // A child may be absent. Each node popped pushes at most three, so the stack grows by
            // at most two per node. A full stack fails the test but lets the walk go on.
            const auto child = e.it.GetChild(i);
            if (child && !stack.Push({child, e.containment}))
                ADD_FAILURE() << "the walk's stack is full";
        }
    }
    return found;
}

// Applies random additions, moves and removals to the tree and mirrors them in a set. Every 100
// operations it compares the count, the members and one box query. The fixed seed repeats the same
// run.
TEST_F(RigidBodyTree, SeededOperationsMatchASetAndABruteForceQuery)
{
    bodies.resize(500);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f), size(0.1f, 8.0f);
    auto randomBox = [&] {
        const mVec3 c(pos(rng), pos(rng), pos(rng) * 0.2f);
        const mVec3 h(size(rng), size(rng), size(rng));
        mVec3 lo, hi;
        lo.Sub(c, h);
        hi.Add(c, h);
        return mBox(lo, hi);
    };
    std::set<const eRigidBodyState*> inTree;
    for (int op = 1; op <= 10000; ++op)
    {
        eRigidBodyState* body = &bodies[rng() % bodies.size()];
        const int kind = static_cast<int>(rng() % 3);
        // A body not in the tree is always added, so the other branches only meet filed bodies.
        // Kind 0 may also add a body already there, which must succeed, move it to its new box and
        // leave the count unchanged.
        if (kind == 0 || !inTree.count(body))
        {
            body->m_box = randomBox();
            ASSERT_TRUE(tree->AddObject(eRigidBodyStateAABBObject(body), true));
            inTree.insert(body);
        }
        else if (kind == 1)
        {
            // The box changes while the body is still filed under the old one, so the tree has to
            // find the record by the body's address.
            body->m_box = randomBox();
            tree->UpdateObject(eRigidBodyStateAABBObject(body));
        }
        else
        {
            tree->RemoveObject(eRigidBodyStateAABBObject(body), true);
            inTree.erase(body);
        }
        if (op % 100 != 0)
            continue;
        ASSERT_EQ(tree->GetCount(), static_cast<int>(inTree.size())) << op;
        for (const eRigidBodyState* b : inTree)
            ASSERT_TRUE(tree->Contains(eRigidBodyStateAABBObject(const_cast<eRigidBodyState*>(b)))) << op;
        const mBox query = randomBox();
        mBox big = query;
        big.Grow(mVec3(20, 20, 20));
        std::set<const eRigidBodyState*> expected;
        // The expected result applies the same Contains test to each body's box without the tree,
        // so boxes that just touch are judged alike on both sides. Comparing whole sets catches
        // missing and surplus bodies.
        for (const eRigidBodyState* b : inTree)
            if (big.Contains(b->m_box) != 0)
                expected.insert(b);
        ASSERT_EQ(Query(*tree, big), expected) << op;
    }
}
} // namespace eRigidBodyStateAABBTreeTest
