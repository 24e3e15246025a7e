#include "core/cStableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace cStableSortTest
{
// A key and the position it started at: the position tells whether equal
// keys kept their order.
struct StableItem
{
    int key;
    int origin;
    bool operator==(const StableItem&) const = default;
};

TEST(cStableSortTest, EqualsTheLibraryStableSort)
{
    std::mt19937 random(1234);
    const auto byKey = [](const StableItem& a, const StableItem& b) { return a.key < b.key; };
    for (int round = 0; round < 400; ++round)
    {
        const int n = static_cast<int>(random() % 301);
        const int distinct = 1 + static_cast<int>(random() % 6);
        std::vector<StableItem> items(n);
        for (int i = 0; i < n; ++i)
            items[i] = {static_cast<int>(random() % distinct), i};
        std::vector<StableItem> expected = items;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        cStableSort(items.data(), n, byKey);
        ASSERT_EQ(items, expected) << "round " << round << ", " << n << " elements";
    }
}

// Larger arrays in the shapes that take the merge's short cuts (halves
// already in order, halves wholly reversed, runs trimmed at equal keys), each
// with repeated keys so that a wrong short cut shows as a broken order.
TEST(cStableSortTest, ShapesWithRepeatedKeysEqualTheLibrary)
{
    const auto byKey = [](const StableItem& a, const StableItem& b) { return a.key < b.key; };
    std::mt19937 random(99);
    const std::vector<std::function<int(int, int)>> shapes = {
        [&](int, int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }, // random
        [](int i, int) { return i / 3; },                                                 // sorted, repeats
        [](int i, int n) { return (n - i) / 3; },                                         // reversed, repeats
        [&](int, int) { return static_cast<int>(random() % 4); },                         // four keys
        [](int i, int) { return i % 97; },                                                // sawtooth
        [](int i, int n) { return i < n / 2 ? 1 : 0; },                                   // two reversed blocks
    };
    for (size_t shape = 0; shape < shapes.size(); ++shape)
        for (int n : {1000, 4097})
        {
            std::vector<StableItem> items(n);
            for (int i = 0; i < n; ++i)
                items[i] = {shapes[shape](i, n), i};
            std::vector<StableItem> expected = items;
            std::stable_sort(expected.begin(), expected.end(), byKey);
            cStableSort(items.data(), n, byKey);
            ASSERT_EQ(items, expected) << "shape " << shape << ", " << n << " elements";
        }
}

// An element that is not copied as bytes (it is merged in place), and one
// too large for the merge's scratch area: both must come out as the small
// records do, in counts that take every kind of merge (runs that fit the
// scratch area, runs that are cut and rotated until they fit, in-place runs).
struct CopiedItem
{
    int key = 0;
    int origin = 0;
    CopiedItem() = default;
    CopiedItem(int k, int o) : key(k), origin(o) {}
    CopiedItem(const CopiedItem& other) : key(other.key), origin(other.origin) {}
    CopiedItem& operator=(const CopiedItem& other)
    {
        key = other.key;
        origin = other.origin;
        return *this;
    }
    bool operator==(const CopiedItem&) const = default;
};

struct WideItem
{
    int key;
    int origin;
    char payload[240];
    bool operator==(const WideItem& o) const { return key == o.key && origin == o.origin; }
};

template <class Item>
void ExpectLibraryOrder(int n, int distinct, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Item> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        items[static_cast<size_t>(i)].key = static_cast<int>(random() % static_cast<unsigned>(distinct));
        items[static_cast<size_t>(i)].origin = i;
    }
    const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(), byKey);
    cStableSort(items.data(), n, byKey);
    ASSERT_TRUE(items == expected) << n << " elements, " << distinct << " keys";
}

TEST(cStableSortTest, ElementsCopiedOrNotAsBytesEqualTheLibrary)
{
    const struct
    {
        int count;
        int distinct;
    } cases[] = {{300, 7}, {5000, 5000}, {5000, 4}, {20011, 20011}, {20011, 50}};
    for (const auto& c : cases)
    {
        ExpectLibraryOrder<StableItem>(c.count, c.distinct, 5);
        ExpectLibraryOrder<CopiedItem>(c.count, c.distinct, 6);
        ExpectLibraryOrder<WideItem>(c.count, c.distinct, 7);
    }
}

TEST(cStableSortTest, SortsOrderedReversedAndBoundarySizes)
{
    const auto less = [](int a, int b) { return a < b; };
    for (int n : {0, 1, 2, 11, 12, 13, 64, 1000})
    {
        std::vector<int> reversed(n);
        std::iota(reversed.rbegin(), reversed.rend(), 0);
        std::vector<int> sorted(n);
        std::iota(sorted.begin(), sorted.end(), 0);
        std::vector<int> copy = sorted;
        cStableSort(reversed.data(), n, less);
        cStableSort(copy.data(), n, less);
        EXPECT_EQ(reversed, sorted) << n;
        EXPECT_EQ(copy, sorted) << n;
    }
}

TEST(cStableSortTest, RotateAndBoundsEqualTheLibrary)
{
    const auto less = [](int a, int b) { return a < b; };
    for (int last = 0; last <= 20; ++last)
        for (int first = 0; first <= last; ++first)
            for (int middle = first; middle <= last; ++middle)
            {
                std::vector<int> mine(last);
                std::iota(mine.begin(), mine.end(), 0);
                std::vector<int> theirs = mine;
                cStableSortRotate(mine.data(), first, middle, last);
                std::rotate(theirs.begin() + first, theirs.begin() + middle, theirs.begin() + last);
                ASSERT_EQ(mine, theirs) << first << " " << middle << " " << last;

                // Few distinct sorted values in [first, last); the probe
                // lies anywhere in the array.
                std::vector<int> values(last);
                for (int i = 0; i < last; ++i)
                    values[i] = i / 3;
                for (int position = 0; position < last; ++position)
                {
                    const int value = values[position];
                    const auto begin = values.begin() + first;
                    const auto end = values.begin() + last;
                    ASSERT_EQ(cStableSortLower(values.data(), first, last, position, less),
                              std::lower_bound(begin, end, value) - values.begin());
                    ASSERT_EQ(cStableSortUpper(values.data(), first, last, position, less),
                              std::upper_bound(begin, end, value) - values.begin());
                }
            }
}
} // namespace cStableSortTest
