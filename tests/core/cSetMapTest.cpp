// Sets and maps over the red-black tree: key order (whole addresses,
// unsigned integers, handle values), refusals, removal while walking, a map
// whose values are sets, and allocator failure.
#include "core/cHandle.h"
#include "core/cMap.h"
#include "core/cSet.h"

#include "tests/support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace
{
struct SetMapTestTag;
using SetMapTestAllocator = FailingAllocator<SetMapTestTag>;

// Copies the values out in walking order, so one vector comparison checks both content and order.
template <class T>
std::vector<T> Values(const cSet<T, SetMapTestAllocator>& set)
{
    std::vector<T> out;
    for (const T& v : set)
        out.push_back(v);
    return out;
}

// Pointer values that are only compared, never followed.
int* FakePointer(uintptr_t address)
{
    return reinterpret_cast<int*>(address);
}
} // namespace

TEST(cSetMapTest, KeysOrderAsWholeAddressesAndUnsignedNumbers)
{
    {
        // Addresses that agree in their low 32 bits, or would order the other
        // way when cut to 32 bits, stay distinct and order by the whole value.
        cSet<int*, SetMapTestAllocator> set;
        // With 64-bit addresses, high is 0x200000000, whose low half is zero. Cut to 32 bits, the
        // five addresses would collapse to 0, 8 and 0x10, and the count would be 3 instead of 5.
        const uintptr_t high = uintptr_t(1) << 33;
        for (uintptr_t a : {high + 8, uintptr_t(0x10), high, uintptr_t(8), uintptr_t(0x100000010)})
            ASSERT_TRUE(set.Add(FakePointer(a)).IsValid());
        EXPECT_EQ(set.GetCount(), 5);
        EXPECT_EQ(Values(set), (std::vector<int*>{FakePointer(8), FakePointer(0x10), FakePointer(0x100000010),
                                                  FakePointer(high), FakePointer(high + 8)}));
    }
    {
        cSet<int, SetMapTestAllocator> set;
        for (int v : {5, -1, 0, 0x7FFFFFFF})
            set.Add(v);
        // Int keys are ordered by their unsigned value: -1 counts as 0xFFFFFFFF and therefore
        // comes after 0x7FFFFFFF.
        EXPECT_EQ(Values(set), (std::vector<int>{0, 5, 0x7FFFFFFF, -1}));
    }
    {
        cMap<cHandle, int, SetMapTestAllocator> map;
        for (uint32_t v : {0x80000001u, 5u, 0xFFFF0003u, 0x7FFF0001u})
            map.Add(cHandle::FromValue(v), static_cast<int>(v & 0xFF));
        EXPECT_FALSE(map.Add(cHandle::FromValue(5u), 9).IsValid()) << "a key is there once";
        // The refused add must leave the old value 5 in place, not the 9 it carried.
        EXPECT_EQ(map.Find(cHandle::FromValue(5u))->value, 5);
        std::vector<uint32_t> keys;
        for (const auto& kv : map)
            keys.push_back(kv.key.GetValue());
        EXPECT_EQ(keys, (std::vector<uint32_t>{5u, 0x7FFF0001u, 0x80000001u, 0xFFFF0003u}));
    }
    EXPECT_EQ(SetMapTestAllocator::s_live, 0);
}

TEST(cSetMapTest, SetFollowsAReferenceThroughAddsAndRemovals)
{
    std::mt19937 rng(5);
    cSet<uint32_t, SetMapTestAllocator> set;
    std::set<uint32_t> reference;
    for (int step = 0; step < 4000; ++step)
    {
        // Values fall in 0 to 699 or in the same range with the top bit set, so a signed
        // comparison would put the upper half first and disagree with the reference.
        const uint32_t v = rng() % 700 + (rng() % 2 ? 0x80000000u : 0u);
        if (rng() % 3)
        {
            // The insert tells whether the value was new, which is exactly when Add has to hand
            // back a valid position.
            const bool fresh = reference.insert(v).second;
            ASSERT_EQ(set.Add(v).IsValid(), fresh) << v;
        }
        else
        {
            ASSERT_EQ(set.Remove(v), reference.erase(v) == 1) << v;
        }
        ASSERT_EQ(set.GetCount(), static_cast<int>(reference.size()));
    }
    EXPECT_EQ(Values(set), std::vector<uint32_t>(reference.begin(), reference.end()));
    for (uint32_t v : reference)
        EXPECT_EQ(*set.Find(v), v);
    // This value lies between the two ranges, so it was never added and the search has to miss
    // inside the tree's span.
    EXPECT_FALSE(set.Find(0x40000000u).IsValid());

    // Removing at the walk's position hands back the next one: every other
    // value goes.
    int i = 0;
    // Even turns remove and take the position Remove returns; odd turns step forward. With values
    // a, b, c, d, the walk removes a, keeps b, removes c and keeps d. Advancing after a removal as
    // well would skip a value.
    for (auto it = set.First(); it.IsValid(); ++i)
        it = i % 2 ? ++it : set.Remove(it);
    std::vector<uint32_t> kept;
    i = 0;
    // The reference was not touched by the walk, so its odd positions are the values that should
    // remain.
    for (uint32_t v : reference)
        if (i++ % 2)
            kept.push_back(v);
    EXPECT_EQ(Values(set), kept);

    // Built by ascending adds alone, this set has another history than the first one, yet must
    // compare equal because the values are the same.
    cSet<uint32_t, SetMapTestAllocator> same;
    for (uint32_t v : kept)
        same.Add(v);
    EXPECT_TRUE(same == set);
    same.Remove(kept.front());
    EXPECT_FALSE(same == set);
    // The counts match again, so only the values can tell the sets apart: adding 0x1000 lands
    // outside both ranges used above.
    same.Add(kept.front() + 0x1000);
    EXPECT_FALSE(same == set);
}

TEST(cSetMapTest, MapOfSetsKeepsEntriesInPlace)
{
    {
        cMap<uint8_t, cSet<int*, SetMapTestAllocator>, SetMapTestAllocator> map;
        auto first = map.FindOrAdd(200);
        ASSERT_TRUE(first.IsValid());
        EXPECT_TRUE(first->value.IsEmpty());
        first->value.Add(FakePointer(0x20));
        // The address of the entry itself is kept, to show that a hundred later adds and a removal
        // do not move it.
        const auto* where = &*first;
        for (uint8_t id = 0; id < 100; ++id)
            map.FindOrAdd(id)->value.Add(FakePointer(0x100 + id));
        auto again = map.FindOrAdd(200);
        EXPECT_EQ(&*again, where);
        EXPECT_EQ(again->value.GetCount(), 1);
        // Keys 0 to 99 plus 200; the second FindOrAdd(200) found the old entry and added none.
        EXPECT_EQ(map.GetCount(), 101);
        EXPECT_EQ(map.First()->key, 0);
        EXPECT_TRUE(map.Remove(50));
        EXPECT_FALSE(map.Remove(50));
        EXPECT_FALSE(map.Find(50).IsValid());
        EXPECT_EQ(&*map.Find(200), where);
        // The map's entries and every set's entries go with the map.
    }
    // Reaching zero needs the inner sets destroyed too, since their entries are counted by the
    // same allocator.
    EXPECT_EQ(SetMapTestAllocator::s_live, 0);
}

TEST(cSetMapTest, FailedAllocationsChangeNothing)
{
    {
        cSet<int, SetMapTestAllocator> set;
        cMap<int, cSet<int, SetMapTestAllocator>, SetMapTestAllocator> map;
        set.Add(1);
        map.FindOrAdd(1)->value.Add(1);
        // The set, the map and the sets inside the map share this allocator type, so one flag
        // makes them all fail.
        SetMapTestAllocator::s_fail = true;
        EXPECT_FALSE(set.Add(2).IsValid());
        EXPECT_FALSE(map.FindOrAdd(2).IsValid());
        // Key 1 is present, so the map's part succeeds and it is the inner set's Add that fails.
        EXPECT_FALSE(map.FindOrAdd(1)->value.Add(2).IsValid());
        EXPECT_TRUE(map.FindOrAdd(1).IsValid()) << "a key that is there needs no memory";
        // Cleared before the scope ends because the flag is static and would otherwise stay on for
        // later users of this allocator.
        SetMapTestAllocator::s_fail = false;
        EXPECT_EQ(set.GetCount(), 1);
        EXPECT_EQ(map.GetCount(), 1);
        EXPECT_EQ(map.Find(1)->value.GetCount(), 1);
    }
    EXPECT_EQ(SetMapTestAllocator::s_live, 0);
}
