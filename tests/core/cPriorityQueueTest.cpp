/*
 * Fills an eight-entry queue, drains it by rising distance, and checks the refusals at both bounds
 * and the tie rule.
 */
#include "core/cPriorityQueue.h"

#include <gtest/gtest.h>

namespace
{
struct QueueEntry
{
    float distance = 0.0f;
    int id = 0;
    float GetDistance() const { return distance; }
};
using Queue = cPriorityQueue<QueueEntry, 8, cPriorityQueueCompare>;

TEST(PriorityQueue, PopsNearestFirstAndRefusesBeyondItsBounds)
{
    Queue q;
    EXPECT_TRUE(q.IsEmpty());
    QueueEntry out;
    EXPECT_FALSE(q.Pop(&out));
    const float distances[] = {5, 1, 4, 1, 9, 2, 6, 3};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(q.Push({distances[i], i}));
    EXPECT_TRUE(q.IsFull());
    // Distance 0 is nearer than all eight stored entries, so id 99 would pop first had the full
    // queue taken it.
    EXPECT_FALSE(q.Push({0, 99}));
    float previous = -1.0f;
    int popped = 0;
    while (q.Pop(&out))
    {
        // Equality must pass because distance 1 is pushed twice: 1, 1, 2, 3 and so on.
        EXPECT_GE(out.distance, previous);
        EXPECT_NE(out.id, 99);
        previous = out.distance;
        ++popped;
    }
    EXPECT_EQ(popped, 8);
    EXPECT_TRUE(q.IsEmpty());
}

// Equal distances never move past each other: the first pushed of two
// equal entries at the top stays there.
TEST(PriorityQueue, EqualDistancesKeepTheEarlierOnTop)
{
    Queue q;
    q.Push({1, 0});
    q.Push({1, 1});
    q.Push({1, 2});
    QueueEntry out;
    // Only the first pop is checked; the order of ids 1 and 2 stays open.
    ASSERT_TRUE(q.Pop(&out));
    EXPECT_EQ(out.id, 0);
}
} // namespace
