// The in-place list sort: every record comes out once, in order, with the
// list ended, for every length around the run boundaries and for a long
// shuffled list with repeated keys.
#include "core/cSinglyLinkListSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace cSinglyLinkListSortTestNs
{
struct Node
{
    int key;
    Node* m_pNext;
};

struct ByKey
{
    bool operator()(const Node& a, const Node& b) const { return a.key < b.key; }
};

// A record linked through a field of another name.
struct OtherNode
{
    int key;
    OtherNode* link;
};

Node* Link(std::vector<Node>& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].m_pNext = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    return nodes.empty() ? nullptr : &nodes[0];
}

void ExpectSortedPermutation(Node* head, std::vector<Node>& nodes)
{
    std::vector<int> seen(nodes.size(), 0);
    size_t n = 0;
    int last = INT32_MIN;
    for (Node* r = head; r && n <= nodes.size(); r = r->m_pNext, ++n)
    {
        EXPECT_LE(last, r->key);
        last = r->key;
        ++seen[static_cast<size_t>(r - nodes.data())];
    }
    ASSERT_EQ(n, nodes.size()) << "every record once, and the list ends";
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
}

TEST(SinglyLinkListSort, EveryLengthComesOutSortedWithEachRecordOnce)
{
    std::mt19937 rng(7);
    for (size_t length = 0; length <= 70; ++length)
    {
        SCOPED_TRACE(length);
        std::vector<Node> nodes(length);
        for (Node& node : nodes)
            node.key = static_cast<int>(rng() % 8); // many equal keys
        Node* head = Link(nodes);
        cSinglyLinkListSort<Node, ByKey>::Sort(head);
        ExpectSortedPermutation(head, nodes);
    }

    std::vector<Node> many(10000);
    for (Node& node : many)
        node.key = static_cast<int>(rng() % 1000);
    Node* head = Link(many);
    cSinglyLinkListSort<Node, ByKey>::Sort(head);
    ExpectSortedPermutation(head, many);

    // Already sorted and reversed input.
    for (const bool reversed : {false, true})
    {
        for (size_t i = 0; i < many.size(); ++i)
            many[i].key = static_cast<int>(reversed ? many.size() - i : i);
        head = Link(many);
        cSinglyLinkListSort<Node, ByKey>::Sort(head);
        ExpectSortedPermutation(head, many);
    }
}

TEST(SinglyLinkListSort, AnyNextFieldCanLinkTheList)
{
    OtherNode c{3, nullptr}, b{1, &c}, a{2, &b};
    OtherNode* head = &a;
    struct Less
    {
        bool operator()(const OtherNode& x, const OtherNode& y) const { return x.key < y.key; }
    };
    cSinglyLinkListSort<OtherNode, Less, &OtherNode::link>::Sort(head);
    ASSERT_EQ(head, &b);
    EXPECT_EQ(b.link, &a);
    EXPECT_EQ(a.link, &c);
    EXPECT_EQ(c.link, nullptr);
}
} // namespace cSinglyLinkListSortTestNs
