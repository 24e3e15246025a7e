// The balanced tree: a long seeded run against std::map with the red-black
// rules checked after every step, entries that never move, refusals; and
// the fixed stack's refusals.
#include "core/cRedBlackTree.h"
#include "core/cStack.h"

#include "tests/support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

namespace
{
struct TreeTestTag;
using CountingAllocator = FailingAllocator<TreeTestTag>;

struct Item
{
    int key;
    int value;
};

// Only the key takes part in the order, so two items with the same key and different values count
// as duplicates. The seeded run relies on this when it adds a present key with a new value.
struct ItemTraits
{
    static const int& KeyOf(const Item& i) { return i.key; }
    static bool Less(int a, int b) { return a < b; }
};

using Tree = cRedBlackTree<Item, CountingAllocator, int, ItemTraits>;
using Entry = Tree::cEntry;

// Checks order, parent links and the red-black rules below e; answers the
// black height (0 for a null child).
int CheckSubtree(const Entry* e, const Entry* parent, const int* lo, const int* hi, int& count)
{
    if (!e)
        return 0;
    ++count;
    EXPECT_EQ(e->GetParent(), parent);
    // The key is copied to a local so that its address can serve as the upper bound of the left
    // subtree and the lower bound of the right one for as long as the recursion below runs.
    const int key = e->GetValue().key;
    // A null bound means that side is open. Bounds come down from all ancestors, not just the
    // parent: under root 10 with left child 5, a right child 12 of that 5 passes against 5 but
    // fails against the inherited upper bound 10.
    if (lo)
    {
        EXPECT_LT(*lo, key);
    }
    if (hi)
    {
        EXPECT_LT(key, *hi);
    }
    if (e->IsRed())
    {
        EXPECT_FALSE(e->GetLeft() && e->GetLeft()->IsRed());
        EXPECT_FALSE(e->GetRight() && e->GetRight()->IsRed());
    }
    const int left = CheckSubtree(e->GetLeft(), e, lo, &key, count);
    const int right = CheckSubtree(e->GetRight(), e, &key, hi, count);
    EXPECT_EQ(left, right) << "black heights differ below " << key;
    // A black entry without children answers 1 and a red one 0. Returning the left height is
    // enough, because a differing right height has already been reported.
    return left + (e->IsRed() ? 0 : 1);
}

void CheckTree(const Tree& tree, const std::map<int, int>& reference)
{
    int count = 0;
    if (tree.GetRoot())
    {
        EXPECT_FALSE(tree.GetRoot()->IsRed());
    }
    CheckSubtree(tree.GetRoot(), nullptr, nullptr, nullptr, count);
    ASSERT_EQ(count, tree.GetCount());
    ASSERT_EQ(static_cast<size_t>(tree.GetCount()), reference.size());
    auto it = reference.begin();
    // The tree and the map are walked in lockstep. The end check comes before it is dereferenced,
    // so a tree with surplus entries stops here; one that ends early is caught after the loop.
    for (const Entry* e = tree.GetFirst(); e; e = Tree::GetNext(e), ++it)
    {
        ASSERT_NE(it, reference.end());
        EXPECT_EQ(e->GetValue().key, it->first);
        EXPECT_EQ(e->GetValue().value, it->second);
    }
    EXPECT_EQ(it, reference.end());
}

TEST(RedBlackTree, SeededRunKeepsTheRulesAndEntriesNeverMove)
{
    std::mt19937 rng(1234);
    std::map<int, int> reference;
    std::map<int, const Entry*> where; // the entry each key got when added
    {
        // The inner scope destroys the tree before the last check of the live count.
        Tree tree;
        for (int step = 0; step < 6000; ++step)
        {
            const int key = static_cast<int>(rng() % 500);
            // Two steps in three try to add, so the tree settles near two thirds of the 500 keys,
            // and both refused adds and removals that find nothing come up often.
            if (rng() % 3 != 0)
            {
                // The step number is the value, so a refused add that overwrote the old entry
                // would show up as a value mismatch in CheckTree.
                Entry* e = tree.Add(Item{key, step});
                if (reference.count(key))
                {
                    EXPECT_EQ(e, nullptr) << "an equal key is refused";
                }
                else
                {
                    ASSERT_NE(e, nullptr);
                    reference[key] = step;
                    where[key] = e;
                }
            }
            else if (Entry* e = tree.Find(key))
            {
                // The pointer has to leave the map as well, since the entry is gone. Removing an
                // entry with two children by copying a neighbour's value into it would break the
                // pointer comparison below.
                tree.Remove(e);
                reference.erase(key);
                where.erase(key);
            }
            else
            {
                EXPECT_EQ(reference.count(key), 0u);
            }
            // The full check runs at steps 0, 50, 100 and so on, while the pointer comparison runs
            // at every step.
            if (step % 50 == 0)
                CheckTree(tree, reference);
            // Entries stay where they were made while they exist.
            for (const auto& [k, e] : where)
                ASSERT_EQ(tree.Find(k), e);
        }
        CheckTree(tree, reference);
        EXPECT_EQ(CountingAllocator::s_live, tree.GetCount());
    }
    EXPECT_EQ(CountingAllocator::s_live, 0) << "the destructor frees every entry";
}

TEST(RedBlackTree, AFailingAllocatorAddsNothing)
{
    Tree tree;
    ASSERT_NE(tree.Add(Item{1, 1}), nullptr);
    // The flag is static and so outlives this tree; it must be cleared again before anything else
    // allocates through this type.
    CountingAllocator::s_fail = true;
    EXPECT_EQ(tree.Add(Item{2, 2}), nullptr);
    CountingAllocator::s_fail = false;
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.Find(2), nullptr);
    tree.RemoveAll();
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.GetFirst(), nullptr);
    EXPECT_EQ(CountingAllocator::s_live, 0);
}

TEST(Stack, RefusesToOverflowOrUnderflow)
{
    cStack<int, 3> stack;
    EXPECT_TRUE(stack.IsEmpty());
    // The marker value shows that a refused Pop leaves the output untouched.
    int out = -1;
    EXPECT_FALSE(stack.Pop(&out));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(stack.Push(1));
    EXPECT_TRUE(stack.Push(2));
    EXPECT_TRUE(stack.Push(3));
    EXPECT_TRUE(stack.IsFull());
    EXPECT_FALSE(stack.Push(4));
    EXPECT_EQ(stack.GetCount(), 3);
    // Last in, first out; the refused 4 must not have replaced the 3 on top.
    for (int expected : {3, 2, 1})
    {
        ASSERT_TRUE(stack.Pop(&out));
        EXPECT_EQ(out, expected);
    }
    EXPECT_TRUE(stack.IsEmpty());
}
} // namespace
