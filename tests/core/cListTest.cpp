// The linked list: front insertion, unlinking anywhere, allocator failure
// and the nodes freed with the list.
#include "core/cList.h"

#include "tests/support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Declared but never defined, as it serves only as a template argument that gives this test its
// own FailingAllocator type.
struct ListTestTag;
using ListTestAllocator = FailingAllocator<ListTestTag>;

using IntList = cList<int, ListTestAllocator>;

// The values head to tail, checked against the walk tail to head.
std::vector<int> Walk(const IntList& list)
{
    std::vector<int> forward, backward;
    for (auto* n = list.GetHead(); n; n = n->pNext)
        forward.push_back(n->value);
    // Inserting at the front reverses the backward walk, so the two vectors match only if the
    // pNext and pPrev links agree.
    for (auto* n = list.GetTail(); n; n = n->pPrev)
        backward.insert(backward.begin(), n->value);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), list.GetCount());
    return forward;
}
} // namespace

TEST(cListTest, AddsAtTheFrontAndUnlinksAnywhere)
{
    {
        // The list lives in an inner block so that its destructor has run before s_live is
        // checked.
        IntList list;
        EXPECT_TRUE(list.IsEmpty());
        IntList::cNode* nodes[5];
        // nodes[i] holds value i, but each one goes in front, so nodes[4] ends up as the head and
        // nodes[0] as the tail.
        for (int i = 0; i < 5; ++i)
            nodes[i] = list.AddToFront(i);
        EXPECT_EQ(Walk(list), (std::vector<int>{4, 3, 2, 1, 0}));
        list.Remove(nodes[2]); // middle
        list.Remove(nodes[4]); // head
        list.Remove(nodes[0]); // tail
        EXPECT_EQ(Walk(list), (std::vector<int>{3, 1}));
        ListTestAllocator::s_fail = true;
        EXPECT_EQ(list.AddToFront(9), nullptr);
        // Must be switched off again, or the additions further down would fail too.
        ListTestAllocator::s_fail = false;
        EXPECT_EQ(Walk(list), (std::vector<int>{3, 1}));
        list.Remove(nodes[1]);
        list.Remove(nodes[3]);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetHead(), nullptr);
        EXPECT_EQ(list.GetTail(), nullptr);
        // These two nodes are left in place for the destructor to free.
        list.AddToFront(7);
        list.AddToFront(8);
    }
    EXPECT_EQ(ListTestAllocator::s_live, 0) << "the list frees its nodes when it goes";
}
