// The in-place quicksort orders like std::sort by key, whatever the shape
// of the input, and leaves every element of the input in the result.
#include "core/cSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// The id is the element's starting position. It takes no part in the order, and tells elements
// with equal keys apart.
struct SortItem
{
    int key;
    int id;
};

enum Shape
{
    kRandom,
    kSorted,
    kReversed,
    kEqual,
    kFewValues,
    kOrganPipe,
};

std::vector<SortItem> MakeItems(int n, Shape shape, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<SortItem> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        int key = 0;
        switch (shape)
        {
        case kRandom: key = static_cast<int>(random() % 1000) - 500; break;
        case kSorted: key = i; break;
        case kReversed: key = n - i; break;
        case kEqual: key = 7; break;
        case kFewValues: key = static_cast<int>(random() % 3); break;
        // Rises, then falls: for n = 6 the keys are 0, 1, 2, 3, 2, 1.
        case kOrganPipe: key = i < n / 2 ? i : n - i; break;
        }
        items[static_cast<size_t>(i)] = SortItem{key, i};
    }
    return items;
}

const auto kByKey = [](const SortItem& a, const SortItem& b) { return a.key < b.key; };

// Takes the items by value, so the sort works on a private copy and the expected order is made
// from the same input.
void ExpectSortedLikeStd(std::vector<SortItem> items, const char* what)
{
    std::vector<SortItem> expected = items;
    std::sort(expected.begin(), expected.end(), kByKey);
    cSort(items.data(), static_cast<unsigned>(items.size()), kByKey);
    ASSERT_EQ(items.size(), expected.size()) << what;
    // Only keys are compared, since std::sort does not keep equal elements in order either and the
    // ids may differ.
    for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i].key, expected[i].key) << what << " at " << i << " of " << items.size();
    // The same elements, each once (equal keys may come in any order).
    std::vector<int> ids;
    for (const SortItem& item : items)
        ids.push_back(item.id);
    // Once sorted, the ids must read 0, 1, 2 and so on; a lost or doubled element breaks that
    // sequence even where its key would go unnoticed.
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], static_cast<int>(i)) << what;
}
} // namespace

TEST(cSort, OrdersEveryShapeAndCountLikeTheLibrarySort)
{
    const struct
    {
        Shape shape;
        const char* name;
    } shapes[] = {{kRandom, "random"},  {kSorted, "sorted"},         {kReversed, "reversed"},
                  {kEqual, "equal"},    {kFewValues, "few values"}, {kOrganPipe, "organ pipe"}};
    for (const auto& s : shapes)
    {
        // Runs through each small count, beginning with an empty vector, whose data pointer may be
        // null.
        for (int n = 0; n <= 40; ++n)
            ExpectSortedLikeStd(MakeItems(n, s.shape, 11u + static_cast<unsigned>(n)), s.name);
        ExpectSortedLikeStd(MakeItems(10000, s.shape, 5), s.name);
    }
}

TEST(cSort, LeavesCountsBelowTwoAndTheRestOfTheBufferAlone)
{
    int values[] = {5, 4, 3, 2, 1};
    cSort(values, 0u);
    cSort(values, 1u);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 4);
    // A null array is expected to be left alone even with a count above one. The type is spelled
    // out because it can't be deduced from nullptr.
    cSort<int>(nullptr, 3u);
    // Only the first three are sorted; the default order is "<".
    cSort(values, 3u);
    // 5, 4, 3 becomes 3, 4, 5, while 2 and 1 stay behind them although they are smaller, so
    // nothing past the count was moved.
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[2], 5);
    EXPECT_EQ(values[3], 2);
    EXPECT_EQ(values[4], 1);
}
