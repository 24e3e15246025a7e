// The dynamic AABB tree: its edge cases as one table, a long seeded run of
// adds, moves, removals and balanced walks checked against its invariants
// and a brute-force box query, copies, and the geometry-tree boxes.
#include "engine/world/eDynamicAABBTree.h"
#include "tests/engine/world/TestTreeObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace
{
using Tree4 = TestTree<4>;
using Node4 = Tree4::Node;
using Record4 = Tree4::Record;

// Touching faces count as inside, so a box holds itself. A node's box that fits its contents
// exactly must pass.
bool Inside(const mBox& outer, const mBox& inner)
{
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

// Touching counts as overlapping. The tree query and the brute-force check both use this test, so
// they can't disagree about boxes that only share a face.
bool Overlaps(const mBox& a, const mBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Checks every invariant of the node's subtree; answers the union of the
// boxes of all objects in it.
template <class Tree>
mBox CheckNode(const typename Tree::Node* node, int& records)
{
    using Node = typename Tree::Node;
    if (!node->IsSplit())
    {
        EXPECT_EQ(node->GetNumChildren(), 0) << "children only below a split node";
    }
    mBox below;
    // Starts from the empty box, so the first Extend takes over that object's box. If the subtree
    // holds no objects it stays empty, and the containment check below is skipped.
    below.SetEmpty();
    const typename Tree::Record* r = node->GetFirstObject();
    // Counts the records and also bounds the loop: a damaged ring that never returns to its first
    // record ends after about 100000 steps with a wrong count instead of hanging the test.
    int ring = 0;
    if (r)
    {
        // The ring is circular and has no null end, so the body must run once before the first
        // record can serve as the stop.
        do
        {
            EXPECT_EQ(r->m_pNode, node) << "a record names the node whose ring holds it";
            EXPECT_EQ(r->m_pNext->m_pPrev, r);
            mBox b;
            r->GetAABB(&b);
            below.Extend(b);
            ++ring;
            r = r->m_pNext;
        } while (r != node->GetFirstObject() && ring <= 100000);
    }
    EXPECT_EQ(ring, node->GetNumObjects()) << "the count is the ring's length";
    // Summed over the whole recursion, so CheckTree can compare the total with the map's count.
    records += ring;
    // Slots can be empty in the middle, so all of them are looked at rather than the first
    // GetNumChildren.
    for (int slot = 0; slot < Node::kNumChildren; ++slot)
    {
        if (const Node* child = node->GetChild(slot))
        {
            EXPECT_EQ(child->GetParent(), node);
            below.Extend(CheckNode<Tree>(child, records));
        }
    }
    // A node's box may be out of date until it is next asked for, so only a box marked valid is
    // held to this. It may be larger than its contents but not smaller, or a query would skip
    // objects.
    if (node->AreExtentsValid() && !below.IsEmpty())
    {
        EXPECT_TRUE(Inside(node->GetBox(), below)) << "a valid box holds everything below it";
    }
    return below;
}

// Compares the rings with the map from both ends: the records met in the nodes must add up to the
// map's count, and each map entry must name a node.
template <class Tree>
void CheckTree(const Tree& tree)
{
    int records = 0;
    if (const typename Tree::Node* root = tree.GetRoot())
    {
        EXPECT_EQ(root->GetParent(), nullptr);
        CheckNode<Tree>(root, records);
    }
    EXPECT_EQ(records, tree.GetCount()) << "every map record lies in exactly one ring";
    for (auto* e = tree.GetMap().GetFirst(); e; e = Tree::Map::GetNext(e))
        EXPECT_NE(e->GetValue().m_pNode, nullptr);
}

// The ids of the objects whose boxes overlap the query, found by walking
// from BalancedRoot (or Root) as the program's queries do.
template <class Tree>
std::set<int> Query(const Tree& tree, const mBox& query, bool balanced)
{
    std::set<int> found;
    // An empty tree has no valid iterator to start from, so no box may be asked of it.
    if (tree.IsEmpty())
        return found;
    // Walking from BalancedRoot can split nodes on the way, while walking from Root leaves the
    // shape alone. Both must find the same ids.
    std::vector<typename Tree::eNodeIterator> stack{balanced ? tree.BalancedRoot() : tree.Root()};
    while (!stack.empty())
    {
        const auto it = stack.back();
        stack.pop_back();
        mBox box;
        it.GetAABB(&box);
        // Skips the whole subtree. This relies on a node's box holding everything below it; a box
        // that is too small shows up as ids missing from the result.
        if (!Overlaps(box, query))
            continue;
        for (auto o = it.FirstObject(); o.IsValid(); ++o)
        {
            mBox b;
            o->GetAABB(&b);
            // The node's box is usually larger than each object's, so passing the node test is not
            // enough and the object's own box is tested too.
            if (Overlaps(b, query))
                found.insert(o->m_object.id);
        }
        for (int slot = 0; slot < it.GetNumChildren(); ++slot)
            if (auto child = it.GetChild(slot); child.IsValid())
                stack.push_back(child);
    }
    return found;
}

struct TreeCase
{
    const char* what;
    std::function<void()> run;
};

// Sets the boxes for ids 0..n-1.
void SetBoxes(std::vector<mBox> boxes)
{
    // The boxes are shared by all test objects and looked up by id, so they must be set before an
    // object is added. Changing one later tells the tree nothing until that object is added or
    // updated again.
    TestTreeObject::s_boxes = std::move(boxes);
}

// The point is the minimum corner, not the centre: Cube(10, 0, 0) spans 10 to 11 and has its
// centre at 10.5.
mBox Cube(float x, float y, float z, float size = 1.0f)
{
    return MakeBox(x, y, z, x + size, y + size, z + size);
}

void AddAll(Tree4& tree, int n)
{
    // A failed ASSERT leaves only this helper, so the calling case goes on and reports its own
    // failures as well.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(tree.AddObject(TestTreeObject{i}, true));
}

const TreeCase kTreeCases[] = {
    {"an empty tree reports IsEmpty and its walk visits nothing",
     [] {
         Tree4 tree;
         EXPECT_TRUE(tree.IsEmpty());
         EXPECT_EQ(tree.GetFirstObject(), nullptr);
         EXPECT_FALSE(tree.BalancedRoot().IsValid());
         EXPECT_TRUE(Query(tree, Cube(0, 0, 0, 1e6f), true).empty());
     }},
    {"adding an object already in the tree updates it and adds no record",
     [] {
         SetBoxes({Cube(0, 0, 0)});
         Tree4 tree;
         ASSERT_TRUE(tree.AddObject(TestTreeObject{0}, true));
         // The box changes behind the tree's back, and the second add must notice. The small query
         // at 5.5 lies within the new box and outside the old one, so it finds the object only if
         // the node's box followed.
         TestTreeObject::s_boxes[0] = Cube(5, 5, 5);
         ASSERT_TRUE(tree.AddObject(TestTreeObject{0}, true));
         EXPECT_EQ(tree.GetCount(), 1);
         EXPECT_EQ(tree.GetRoot()->GetNumObjects(), 1);
         CheckTree(tree);
         EXPECT_EQ(Query(tree, Cube(5.5f, 5.5f, 5.5f, 0.1f), true), std::set<int>{0});
     }},
    {"five objects stay in a root never split until the first balancing walk (N = 4)",
     [] {
         // The centres are 0.5, 10.5, 20.5, 30.5 and 40.5, with a mean of 20.5, and x spans 41
         // against 1 for y and z. The middle cube covers 20 to 21 across that mean; two cubes lie
         // on each side of it.
         SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0), Cube(40, 0, 0)});
         Tree4 tree;
         AddAll(tree, 5);
         EXPECT_FALSE(tree.GetRoot()->IsSplit());
         EXPECT_EQ(tree.GetRoot()->GetNumObjects(), 5);
         mBox box;
         // Asking for the box brings the node's extents up to date, which must not split it even
         // though it holds more than four objects.
         tree.Root().GetAABB(&box);
         EXPECT_FALSE(tree.GetRoot()->IsSplit()) << "Root never splits";
         tree.BalancedRoot();
         EXPECT_TRUE(tree.GetRoot()->IsSplit());
         EXPECT_EQ(tree.GetRoot()->GetSplitAxis(), 0);
         EXPECT_FLOAT_EQ(tree.GetRoot()->GetSplitPoint().x, 20.5f);
         EXPECT_EQ(tree.GetRoot()->GetNumObjects(), 0);
         EXPECT_EQ(tree.GetRoot()->GetChild(0)->GetNumObjects(), 1) << "the one straddling the mean";
         EXPECT_EQ(tree.GetRoot()->GetChild(1)->GetNumObjects(), 2);
         EXPECT_EQ(tree.GetRoot()->GetChild(2)->GetNumObjects(), 2);
         CheckTree(tree);
     }},
    {"four objects are never split (N = 4)",
     [] {
         // Exactly N objects still fit in a node; only a fifth one makes it eligible for a split.
         SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0)});
         Tree4 tree;
         AddAll(tree, 4);
         tree.BalancedRoot();
         EXPECT_FALSE(tree.GetRoot()->IsSplit());
     }},
    {"five boxes that all straddle the mean stay in the root, which is split without a child",
     [] {
         // All centres lie at x = 0, and x is the longest axis with 12 against 9 for y. The
         // largest box has a volume of 12 out of 108, under an eighth, so size alone is not what
         // keeps these boxes in the root.
         SetBoxes({MakeBox(-5, 0, 0, 5, 1, 1), MakeBox(-4, 2, 0, 4, 3, 1), MakeBox(-3, 4, 0, 3, 5, 1),
                   MakeBox(-6, 6, 0, 6, 7, 1), MakeBox(-2, 8, 0, 2, 9, 1)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot();
         const Node4* root = tree.GetRoot();
         EXPECT_TRUE(root->IsSplit());
         EXPECT_EQ(root->GetNumChildren(), 0);
         EXPECT_EQ(root->GetNumObjects(), 5);
         CheckTree(tree);
     }},
    {"objects that would all land in one child stay in the node",
     [] {
         // The centres average (4 * 0.05 + 6.5) / 5 = 1.34 on x. The four small boxes end at 0.1,
         // below that, and the big one spans 0 to 13, which is the node's whole volume.
         SetBoxes({Cube(0, 0, 0, 0.1f), Cube(0, 1, 0, 0.1f), Cube(0, 2, 0, 0.1f), Cube(0, 3, 0, 0.1f),
                   MakeBox(0, 0, 0, 13, 3.1f, 0.1f)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot();
         // The big box straddles the mean (> 1/8 of the volume); the four
         // small ones go below: one non-empty child list, kept in the node.
         EXPECT_TRUE(tree.GetRoot()->IsSplit());
         EXPECT_EQ(tree.GetRoot()->GetNumChildren(), 0);
         EXPECT_EQ(tree.GetRoot()->GetNumObjects(), 5);
     }},
    {"a box over an eighth of a split node's volume stays in it; one touching the plane goes to child 0",
     [] {
         // The root spans 41 by 1 by 1, so an eighth of its volume is 5.125. Box 5 has a volume of
         // 16 and stays. Boxes 6 and 7 end and begin exactly at 20.5, which counts as neither
         // wholly below nor wholly above.
         SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0), Cube(40, 0, 0),
                   MakeBox(25, 0, 0, 41, 1, 1), MakeBox(19.5f, 0, 0, 20.5f, 1, 1), MakeBox(20.5f, 0, 0, 21.5f, 1, 1)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot(); // split at x = 20.5
         Node4* root = tree.GetRoot();
         EXPECT_EQ(root->WhichChild(TestTreeObject::s_boxes[5]), -1) << "16/41 of the volume, wholly above";
         EXPECT_EQ(root->WhichChild(TestTreeObject::s_boxes[6]), 0) << "max on the plane";
         EXPECT_EQ(root->WhichChild(TestTreeObject::s_boxes[7]), 0) << "min on the plane";
         // These adds come after the split, so each object must descend to its place by the same
         // rule that WhichChild has just shown.
         for (int i = 5; i < 8; ++i)
             ASSERT_TRUE(tree.AddObject(TestTreeObject{i}, true));
         EXPECT_EQ(tree.FindRecord(TestTreeObject{5})->m_pNode, root);
         EXPECT_EQ(tree.FindRecord(TestTreeObject{6})->m_pNode, root->GetChild(0));
         CheckTree(tree);
     }},
    {"ties for the largest extent split on z",
     [] {
         // x and y both span 11 and z only 1, yet z is taken: neither x nor y is strictly the
         // largest, and z is what remains.
         SetBoxes({Cube(0, 0, 0), Cube(10, 10, 0), Cube(5, 5, 0), Cube(0, 10, 0), Cube(10, 0, 0)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot();
         EXPECT_EQ(tree.GetRoot()->GetSplitAxis(), 2) << "x and y extents equal and largest";
     }},
    {"updating an object whose box equals its node's box exactly moves nothing",
     [] {
         // The centres average 9.7 on x, so the cube at 40 is the only one above and gets child 2
         // to itself.
         SetBoxes({Cube(0, 0, 0), Cube(1, 0, 0), Cube(2, 0, 0), Cube(3, 0, 0), Cube(40, 0, 0)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot(); // object 4 alone above the mean
         Record4* r = tree.FindRecord(TestTreeObject{4});
         Node4* before = r->m_pNode;
         ASSERT_EQ(before, tree.GetRoot()->GetChild(2));
         // Brings the node's box up to date so that it equals its only object's box exactly, the
         // borderline case of an object still fitting its node.
         before->Refresh();
         ASSERT_TRUE(before->GetBox() == TestTreeObject::s_boxes[4]);
         const int nodes = TestTreeAllocator::s_live;
         // While the guard lives, the tree is in its traversing state. The update below moves no
         // record and makes no node, yet it must still mark the tree as modified.
         Tree4::eTraverse guard(tree);
         tree.UpdateObject(TestTreeObject{4});
         EXPECT_EQ(r->m_pNode, before);
         EXPECT_EQ(TestTreeAllocator::s_live, nodes);
         EXPECT_EQ(tree.GetTraversalState(), Tree4::kModifiedWhileTraversing);
     }},
    {"removing objects frees emptied leaves and ancestors, splices single-child nodes, keeps the root",
     [] {
         // A below, B above on x; B splits again on y into three children.
         std::vector<mBox> boxes;
         // The two groups lie 100 apart on x, so the root splits there first, at 50.5, with
         // nothing across the plane. The upper group then spans 41 on y and splits at 20.5: ids 5
         // and 6 below, 7 across, 8 and 9 above.
         for (int i = 0; i < 5; ++i)
             boxes.push_back(Cube(0, static_cast<float>(i), 0));
         for (int i = 0; i < 5; ++i)
             boxes.push_back(Cube(100, 10.0f * static_cast<float>(i), 0));
         SetBoxes(boxes);
         Tree4 tree;
         AddAll(tree, 10);
         std::set<int> everything;
         for (int i = 0; i < 10; ++i)
             everything.insert(i);
         // The first walk splits nodes as it goes down; the second runs over the settled shape and
         // must find the same ids.
         EXPECT_EQ(Query(tree, Cube(-1, -1, -1, 1000), true), everything);
         EXPECT_EQ(Query(tree, Cube(-1, -1, -1, 1000), true), everything);
         Node4* root = tree.GetRoot();
         Node4* above = root->GetChild(2);
         ASSERT_NE(above, nullptr);
         ASSERT_TRUE(above->IsSplit());
         ASSERT_EQ(above->GetNumChildren(), 3);
         tree.RemoveObject(TestTreeObject{7}, true); // the straddling one
         EXPECT_EQ(above->GetChild(0), nullptr);
         EXPECT_EQ(above->GetNumChildren(), 2);
         // Removing 8 and 9 empties the upper child, which leaves the node with one child and no
         // objects of its own. The pointer above must not be used after this, so the test reads
         // the root's slot again.
         tree.RemoveObject(TestTreeObject{8}, true);
         tree.RemoveObject(TestTreeObject{9}, true);
         // The node above had one child left: it was spliced out.
         Node4* low = root->GetChild(2);
         ASSERT_NE(low, nullptr);
         EXPECT_EQ(low->GetParent(), root);
         EXPECT_EQ(low->GetNumObjects(), 2);
         CheckTree(tree);
         // These are the last two objects in that slot, so it empties. The root then has a single
         // child but is not spliced out as an inner node would be.
         tree.RemoveObject(TestTreeObject{5}, true);
         tree.RemoveObject(TestTreeObject{6}, true);
         EXPECT_EQ(root->GetChild(2), nullptr);
         EXPECT_TRUE(root->IsSplit());
         for (int i = 0; i < 5; ++i)
             tree.RemoveObject(TestTreeObject{i}, true);
         EXPECT_EQ(tree.GetRoot(), root) << "the root is never freed";
         EXPECT_FALSE(root->IsSplit()) << "a root left with no child is unsplit";
         EXPECT_TRUE(tree.IsEmpty());
         // The allocator counts nodes and map entries together, so one live block means that all
         // ten entries have been returned too.
         EXPECT_EQ(TestTreeAllocator::s_live, 1) << "only the root is left";
     }},
    {"OnModified leaves state 0 alone and turns 1 into 2",
     [] {
         SetBoxes({Cube(0, 0, 0)});
         Tree4 tree;
         // This add happens outside any traversal, so the state must still be kNoTraversal
         // afterwards.
         tree.AddObject(TestTreeObject{0}, true);
         EXPECT_EQ(tree.GetTraversalState(), Tree4::kNoTraversal);
         {
             // The inner scope ends the guard before the last check: leaving it resets the state
             // even when the tree was modified meanwhile.
             Tree4::eTraverse guard(tree);
             EXPECT_EQ(tree.GetTraversalState(), Tree4::kTraversing);
             tree.RemoveObject(TestTreeObject{0}, true);
             EXPECT_EQ(tree.GetTraversalState(), Tree4::kModifiedWhileTraversing);
         }
         EXPECT_EQ(tree.GetTraversalState(), Tree4::kNoTraversal);
     }},
    {"RemoveAll leaves an empty map and no root",
     [] {
         SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0), Cube(40, 0, 0)});
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot();
         // Unlike removing objects one by one, which keeps the root, this frees the root as well,
         // so the live count drops to zero.
         tree.RemoveAll();
         EXPECT_TRUE(tree.IsEmpty());
         EXPECT_EQ(tree.GetRoot(), nullptr);
         EXPECT_EQ(TestTreeAllocator::s_live, 0);
         EXPECT_EQ(TestTreeObject::s_boxes.size(), 5u) << "the objects are untouched";
     }},
    {"allocation failures: no root or no map entry refuse the add; a child that cannot be made keeps the "
     "object where the descent began",
     [] {
         SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0), Cube(40, 0, 0), Cube(0, 5, 0)});
         {
             Tree4 tree;
             // The value is how many more allocations succeed before they fail; -1 turns failures
             // off. With 0 the root itself can't be made.
             TestTreeAllocator::s_failAfter = 0;
             EXPECT_FALSE(tree.AddObject(TestTreeObject{0}, true));
             TestTreeAllocator::s_failAfter = 1; // the root, then no entry
             EXPECT_FALSE(tree.AddObject(TestTreeObject{0}, true));
             TestTreeAllocator::s_failAfter = -1;
             EXPECT_TRUE(tree.IsEmpty());
         }
         Tree4 tree;
         AddAll(tree, 5);
         tree.BalancedRoot();
         // Ids 0 and 1 are the only ones below the split, so removing both frees child 1. Object 5
         // belongs on that side and will need the child made anew.
         tree.RemoveObject(TestTreeObject{0}, true); // child 1 keeps 1
         tree.RemoveObject(TestTreeObject{1}, true); // child 1 freed
         ASSERT_EQ(tree.GetRoot()->GetChild(1), nullptr);
         // The root exists already, so the one allowed allocation goes to the map entry and the
         // new child fails. The add still succeeds, with the object kept in the root.
         TestTreeAllocator::s_failAfter = 1; // the map entry only
         ASSERT_TRUE(tree.AddObject(TestTreeObject{5}, true));
         TestTreeAllocator::s_failAfter = -1;
         EXPECT_EQ(tree.FindRecord(TestTreeObject{5})->m_pNode, tree.GetRoot());
         CheckTree(tree);
     }},
};

class TreeEdges : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(TreeEdges, Hold)
{
    // The printed test names are only numbers, so the trace is what tells a reader which case
    // failed.
    SCOPED_TRACE(GetParam().what);
    GetParam().run();
    // The setting is static and a failed ASSERT can leave a case before it is reset; without this
    // line the next case would start with failing allocations. The tree was local to run(), so the
    // live count must be zero by now.
    TestTreeAllocator::s_failAfter = -1;
    EXPECT_EQ(TestTreeAllocator::s_live, 0) << "every node and entry went back";
}

INSTANTIATE_TEST_SUITE_P(DynamicAABBTree, TreeEdges, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             // The test library allows only letters, digits and underscores in
                             // these names, so the sentences in the table can't be used.
                             return "case" + std::to_string(info.index);
                         });

// Kinds 0 to 5 give a size of 2, 6 and 7 give 40, 8 gives 300 and 9 gives a single point. Height
// and depth are a half and a quarter of the size, so kind 8 makes a box of 300 by 150 by 75.
mBox RandomBox(std::mt19937& rng)
{
    std::uniform_real_distribution<float> pos(-500.0f, 500.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(rng);
    // Mostly small boxes, some large, some flat, some repeated exactly.
    const float size = k < 6 ? 2.0f : (k < 8 ? 40.0f : (k == 8 ? 300.0f : 0.0f));
    // The last axis is squeezed to a tenth, -50 to 50, which leaves the boxes spread mainly over x
    // and y.
    const float x = pos(rng), y = pos(rng), z = pos(rng) * 0.1f;
    return MakeBox(x, y, z, x + size, y + size * 0.5f, z + (k == 9 ? 0.0f : size * 0.25f));
}

// Of every ten steps, on average four add, three move, two remove and one queries. The live flags
// and the box table form a plain model that the tree is compared with.
TEST(DynamicAABBTree, SeededRunKeepsItsInvariantsAndMatchesABruteForceQuery)
{
    constexpr int kObjects = 400;
    constexpr int kSteps = 20000;
    // A fixed seed repeats the same run, so a reported step number can be reached again.
    std::mt19937 rng(20240601);
    TestTreeObject::s_boxes.assign(kObjects, mBox());
    std::vector<bool> live(kObjects, false);
    {
        Tree4 tree;
        for (int step = 0; step < kSteps; ++step)
        {
            const int id = static_cast<int>(rng() % kObjects);
            const unsigned op = rng() % 10;
            if (op < 4)
            {
                // About one time in five the box of the id before is copied, which gives objects
                // with exactly equal boxes. The box is stored before the add because the tree
                // reads it through the id, and an id already in the tree is filed again.
                TestTreeObject::s_boxes[id] = rng() % 5 == 0 && id > 0 ? TestTreeObject::s_boxes[id - 1] : RandomBox(rng);
                ASSERT_TRUE(tree.AddObject(TestTreeObject{id}, true));
                live[id] = true;
            }
            else if (op < 7)
            {
                // The box moves only for an object in the tree, but the update is sent either way,
                // so updating an absent object must neither add it nor disturb anything.
                if (live[id])
                {
                    mBox& b = TestTreeObject::s_boxes[id];
                    const mVec3 move(static_cast<float>(rng() % 21) - 10.0f, static_cast<float>(rng() % 21) - 10.0f, 0);
                    b.min.Add(move);
                    b.max.Add(move);
                }
                tree.UpdateObject(TestTreeObject{id});
            }
            else if (op < 9)
            {
                // The id may not be in the tree, so this also covers removing an absent object.
                tree.RemoveObject(TestTreeObject{id}, true);
                live[id] = false;
            }
            else
            {
                const mBox query = RandomBox(rng);
                mBox wide = query;
                // Widens the query so that even a point or a 2-unit box usually meets some
                // objects; otherwise many comparisons would be between two empty sets.
                wide.Grow(mVec3(60, 60, 60));
                std::set<int> expected;
                for (int i = 0; i < kObjects; ++i)
                    if (live[i] && Overlaps(TestTreeObject::s_boxes[i], wide))
                        expected.insert(i);
                // Odd steps walk with balancing and even steps without, so plain walks also run
                // over trees that earlier balanced walks have split.
                ASSERT_EQ(Query(tree, wide, (step & 1) != 0), expected) << "step " << step;
            }
            CheckTree(tree);
            // The checks in CheckTree only record failures and carry on. Stopping here names the
            // first bad step instead of flooding the output from a tree that is already broken.
            if (::testing::Test::HasFailure())
                FAIL() << "at step " << step;
        }
        int count = 0;
        for (bool l : live)
            count += l ? 1 : 0;
        EXPECT_EQ(tree.GetCount(), count);
    }
    // The tree was destroyed at the end of the inner scope, so a node or entry still live here was
    // leaked during the run.
    EXPECT_EQ(TestTreeAllocator::s_live, 0);
}

TEST(DynamicAABBTree, ACopyOwnsItsNodesAndRecords)
{
    SetBoxes({Cube(0, 0, 0), Cube(10, 0, 0), Cube(20, 0, 0), Cube(30, 0, 0), Cube(40, 0, 0), Cube(50, 0, 0)});
    {
        Tree4 source;
        AddAll(source, 5);
        source.BalancedRoot();
        Tree4 copy;
        // The target holds an object that the source lacks, so the assignment must drop its old
        // contents rather than merge the two.
        copy.AddObject(TestTreeObject{5}, true);
        copy = source;
        EXPECT_EQ(copy.GetCount(), 5);
        EXPECT_FALSE(copy.Contains(TestTreeObject{5}));
        EXPECT_NE(copy.GetRoot(), source.GetRoot());
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(copy.FindRecord(TestTreeObject{i}), source.FindRecord(TestTreeObject{i}));
        // Empties the source before the copy is checked: had the two shared a node or record, the
        // walk over the copy would run into freed ones.
        source.RemoveAll();
        CheckTree(copy);
        EXPECT_EQ(Query(copy, Cube(-1, -1, -1, 100), true), (std::set<int>{0, 1, 2, 3, 4}));
    }
    EXPECT_EQ(TestTreeAllocator::s_live, 0);
}
} // namespace
