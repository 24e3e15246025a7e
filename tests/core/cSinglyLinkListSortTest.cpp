// The in-place list sort: every record comes out once, in order, with the
// list ended, for every length around the run boundaries and for a long
// shuffled list with repeated keys; equal records come out in the order the
// four-queue dealing gives them, whatever the comparison.
#include "core/cSinglyLinkListSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The four-queue merge as first written: records dealt alternately onto two
// queues (each pushed at the front), then runs of A and B merged pairwise
// into C and D by turns, run length doubling. The order it gives equal
// records is the order the draw lists rely on.
template <class Before>
Node* DealtSort(Node* head, Before before)
{
    std::vector<Node*> a, b;
    bool toA = true;
    for (Node* r = head; r; r = r->m_pNext, toA = !toA)
        (toA ? a : b).insert((toA ? a : b).begin(), r);
    for (size_t run = 1; !b.empty(); run *= 2)
    {
        std::vector<Node*> c, d;
        std::vector<Node*>* out = &c;
        size_t ia = 0, ib = 0;
        while (ia < a.size() || ib < b.size())
        {
            size_t fromA = 0, fromB = 0;
            for (;;)
            {
                const bool aLeft = fromA < run && ia < a.size();
                const bool bLeft = fromB < run && ib < b.size();
                if (!aLeft && !bLeft)
                    break;
                if (!aLeft || (bLeft && before(*b[ib], *a[ia])))
                    out->push_back(b[ib++]), ++fromB;
                else
                    out->push_back(a[ia++]), ++fromA;
            }
            out = out == &c ? &d : &c;
        }
        a = c;
        b = d;
    }
    for (size_t i = 0; i < a.size(); ++i)
        a[i]->m_pNext = i + 1 < a.size() ? a[i + 1] : nullptr;
    return a.empty() ? nullptr : a[0];
}

std::vector<Node*> Walk(Node* head)
{
    std::vector<Node*> order;
    for (Node* r = head; r; r = r->m_pNext)
        order.push_back(r);
    return order;
}

// Keys that are not a strict order: NaN compares false both ways but is
// not equal to the numbers around it.
struct ByFloatKey
{
    bool operator()(const Node& a, const Node& b) const
    {
        const float x = a.key < 0 ? std::nanf("") : float(a.key);
        const float y = b.key < 0 ? std::nanf("") : float(b.key);
        return x < y;
    }
};

TEST(SinglyLinkListSort, EqualRecordsComeOutAsTheFourQueueDealingLeavesThem)
{
    std::mt19937 rng(11);
    struct Keys
    {
        const char* what;
        int distinct; // keys 0 .. distinct - 1
        bool nans;    // some keys are NaN
    };
    const Keys kinds[] = {{"all equal", 1, false}, {"few keys", 3, false}, {"many keys", 1000, false},
                          {"with NaN", 5, true}};
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 80; ++n)
        lengths.push_back(n);
    for (size_t n : {127u, 128u, 129u, 255u, 1000u, 1023u, 1025u, 5000u, 5001u})
        lengths.push_back(n);
    for (const Keys& kind : kinds)
        for (size_t length : lengths)
        {
            SCOPED_TRACE(testing::Message() << kind.what << ", " << length << " records");
            std::vector<Node> nodes(length);
            for (Node& node : nodes)
                node.key = kind.nans && rng() % 4 == 0 ? -1 : static_cast<int>(rng() % uint32_t(kind.distinct));
            std::vector<Node*> want, got;
            if (kind.nans)
            {
                want = Walk(DealtSort(Link(nodes), ByFloatKey{}));
                Node* head = Link(nodes);
                cSinglyLinkListSort<Node, ByFloatKey>::Sort(head);
                got = Walk(head);
            }
            else
            {
                want = Walk(DealtSort(Link(nodes), ByKey{}));
                Node* head = Link(nodes);
                cSinglyLinkListSort<Node, ByKey>::Sort(head);
                got = Walk(head);
            }
            ASSERT_EQ(got.size(), length);
            EXPECT_TRUE(got == want);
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
