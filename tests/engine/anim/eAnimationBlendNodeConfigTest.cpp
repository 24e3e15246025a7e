// Blend-node configurations: reading with their entries, the replicated
// bit worked out from the entries, and entries addressed by sub-handle.
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "tests/engine/anim/AnimationFixture.h"

namespace
{
using namespace AnimationFiles;
using namespace AnimationTest;

// Stored configurations are built in memory, written as a block and read back into engine objects,
// which the tests then query. A sub-handle joins a slot index in its low 16 bits with a serial
// above it, and most of the checks turn on when such a value, with or without an offset, leads to
// an entry. The others cover what a copy owns, how the configuration's flags are derived, and what
// a pair gives after its configuration is deleted.
BlendNodeEntry Entry(const char* name, uint32_t subHandle, uint8_t flags = 0)
{
    BlendNodeEntry entry;
    entry.name = name;
    entry.subHandle = subHandle;
    entry.flags = flags;
    return entry;
}

class BlendNodeConfigs : public AnimationFixture
{
protected:
    // A configuration in its group, read from the block of stored.
    eAnimationBlendNodeConfig* Load(const BlendNodeConfig& stored, uint32_t low)
    {
        // The caller picks the low word; tests that load more than one configuration use a
        // different one for each.
        auto* config = Make<eAnimationBlendNodeConfig>(cGUID(0xABC, low));
        // A function that returns a value cannot use ASSERT, so a failure is recorded here and the
        // callers assert on the null they get back.
        EXPECT_NE(config, nullptr);
        if (config)
            ReadBlock(config, [&](ObjectFileWriter& w) { BlendNodeConfigBlock(w, stored); }, nullptr);
        return config;
    }

    // Entries 0, 1 and 3 with their own sub-handles; slot 2 is empty.
    BlendNodeConfig FourSlots()
    {
        BlendNodeConfig stored;
        stored.name = "aim";
        BlendNodeEntry empty;
        empty.null = true;
        // Each low word repeats the slot: 0x12340003 is slot 3 with serial 0x1234. Moving an entry
        // without changing its sub-handle would break the lookups.
        stored.entries = {Entry("up", 0x00A30000), Entry("side", 0x00B70001), empty, Entry("lean", 0x12340003)};
        return stored;
    }
};

TEST_F(BlendNodeConfigs, ReadEntriesInFileOrder)
{
    BlendNodeConfig stored = FourSlots();
    stored.entries[1].defaultWeight = 0.25f;
    stored.entries[1].minWeight = -1.0f;
    stored.entries[1].maxWeight = 2.0f;
    // Bit 0 of this entry is what turns the file's 0x06 into the 0x07 expected below.
    stored.entries[1].flags = 0x81;
    stored.flags = 0x06;
    eAnimationBlendNodeConfig* config = Load(stored, 1);
    ASSERT_NE(config, nullptr);
    EXPECT_STREQ(config->GetName(), "aim");
    ASSERT_EQ(config->GetSize(), 4);
    EXPECT_EQ(config->GetEntries()[2], nullptr);
    const eAnimationBlendNodeEntry* side = config->GetEntries()[1];
    ASSERT_NE(side, nullptr);
    EXPECT_STREQ(side->GetName(), "side");
    EXPECT_EQ(side->GetSubHandleValue(), 0x00B70001u);
    EXPECT_EQ(side->GetFlags(), 0x81);
    EXPECT_EQ(side->GetDefaultWeight(), 0.25f);
    EXPECT_EQ(side->GetMinWeight(), -1.0f);
    EXPECT_EQ(side->GetMaxWeight(), 2.0f);
    EXPECT_EQ(side->GetOwner(), config);
    // The other bits are carried; bit 0 comes from the entries.
    EXPECT_EQ(config->GetFlags(), 0x07);

    // A copy holds every field and its own entries.
    auto* copy = Make<eAnimationBlendNodeConfig>(cGUID(0xABC, 2));
    copy->AssignCopy(config);
    EXPECT_STREQ(copy->GetName(), "aim");
    EXPECT_EQ(copy->GetFlags(), 0x07);
    ASSERT_EQ(copy->GetSize(), 4);
    ASSERT_NE(copy->GetEntries()[1], nullptr);
    // The copy must own separate entries that point back to it; sharing them would tie its entries
    // to the source's lifetime.
    EXPECT_NE(copy->GetEntries()[1], side);
    EXPECT_EQ(copy->GetEntries()[1]->GetOwner(), copy);
    EXPECT_EQ(copy->GetEntries()[1]->GetSubHandleValue(), 0x00B70001u);
    EXPECT_EQ(copy->GetEntries()[1]->GetMaxWeight(), 2.0f);
}

TEST_F(BlendNodeConfigs, TheReplicatedBitFollowsTheEntriesWhateverTheFileHeld)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> entryFlags;
        uint8_t fileFlags;
        uint8_t expected;
    };
    // Bit 0 of the result is set when some entry has bit 0, and the file's other bits pass
    // through: 0x05 with entries 0x00 and 0x02 gives 0x04, and 0x80 with 0x01 and 0x03 gives 0x81.
    const Case cases[] = {
        {"no entries, file sets it", {}, 0x01, 0x00},
        {"one replicated entry, file clears it", {0x00, 0x01}, 0x00, 0x01},
        {"no replicated entry, file sets it", {0x00, 0x02}, 0x05, 0x04},
        {"several replicated", {0x01, 0x03}, 0x80, 0x81},
    };
    uint32_t low = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlendNodeConfig stored;
        for (size_t i = 0; i < c.entryFlags.size(); ++i)
            stored.entries.push_back(Entry("e", 0x00010000u | static_cast<uint32_t>(i), c.entryFlags[i]));
        stored.flags = c.fileFlags;
        eAnimationBlendNodeConfig* config = Load(stored, low++);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->GetFlags(), c.expected);
    }
}

// Get, IsValid and the pair's GetSubObject over the four slots: a
// sub-handle names an entry only when the entry at its index stores exactly
// that value; IsValid takes a negative offset that stays inside the
// entries, GetSubObject never does.
TEST_F(BlendNodeConfigs, EntriesAreAddressedBySubHandle)
{
    eAnimationBlendNodeConfig* config = Load(FourSlots(), 1);
    ASSERT_NE(config, nullptr);
    const cHandle own(config);
    ASSERT_FALSE(own.IsEmpty());

    // A sub of 0 marks an index that names no entry, either the empty slot or one out of range.
    const struct
    {
        int index;
        uint32_t sub;
    } gets[] = {{-1, 0}, {0, 0x00A30000}, {1, 0x00B70001}, {2, 0}, {3, 0x12340003}, {4, 0}, {1000, 0}};
    for (const auto& g : gets)
    {
        SCOPED_TRACE(g.index);
        const eAnimationBlendNodeRef ref = config->Get(g.index);
        // The pair names its configuration even when the index gives no entry, so a filled owner
        // does not mean that the pair resolves.
        EXPECT_EQ(ref.GetOwnerHandle().GetValue(), own.GetValue());
        EXPECT_EQ(static_cast<uint32_t>(ref.GetSubHandle()), g.sub);
        if (g.sub != 0)
        {
            EXPECT_EQ(ref.GetSubObject(0), config->GetEntries()[g.index]);
        }
    }

    // The sub-handle itself must match before the offset counts: 0x00A30005 with -5 would land on
    // slot 0, but slot 5 does not exist. From 0x00B70001, -1 lands on slot 0, which IsValid
    // accepts while GetSubObject returns null.
    const struct
    {
        const char* what;
        uint32_t sub;
        int offset;
        bool valid;
        int resolved; // entry GetSubObject gives, -1 for none
    } cases[] = {
        {"sub-handle 0", 0, 0, false, -1},
        {"the entry itself", 0x00A30000, 0, true, 0},
        {"the next entry", 0x00A30000, 1, true, 1},
        {"an empty slot after it", 0x00A30000, 2, false, -1},
        {"the last entry", 0x00A30000, 3, true, 3},
        {"past the end", 0x00A30000, 4, false, -1},
        {"a negative offset inside", 0x00B70001, -1, true, -1},
        {"a negative offset outside", 0x00B70001, -2, false, -1},
        {"another serial", 0x00B80001, 0, false, -1},
        {"an empty slot named", 0x00000002, 0, false, -1},
        {"an index past the end", 0x00A30005, -5, false, -1},
        {"an index past the end, no offset", 0x00A30009, 0, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(config->IsValid(c.sub, c.offset), c.valid);
        const eAnimationBlendNodeRef ref(config, c.sub);
        const eAnimationBlendNodeEntry* expected = c.resolved < 0 ? nullptr : config->GetEntries()[c.resolved];
        EXPECT_EQ(ref.GetSubObject(c.offset), expected);
    }
}

TEST_F(BlendNodeConfigs, AConfigurationWithoutEntriesNamesNothing)
{
    BlendNodeConfig stored;
    // The file sets bit 0, yet with no entries to support it the flags read back as 0.
    stored.flags = 0x01;
    eAnimationBlendNodeConfig* config = Load(stored, 1);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetSize(), 0);
    EXPECT_EQ(config->GetFlags(), 0);
    for (int i : {-1, 0, 1})
    {
        EXPECT_EQ(static_cast<uint32_t>(config->Get(i).GetSubHandle()), 0u);
        EXPECT_EQ(config->Get(i).GetOwnerHandle().GetValue(), config->GetHandleValue());
    }
    for (uint32_t sub : {0u, 0x00010000u, 0x00010001u})
        for (int offset : {-1, 0, 1})
        {
            EXPECT_FALSE(config->IsValid(sub, offset));
            EXPECT_EQ(eAnimationBlendNodeRef(config, sub).GetSubObject(offset), nullptr);
        }
}

// A pair whose configuration is gone resolves to nothing, even once a new
// configuration has taken its slot in the instance table.
TEST_F(BlendNodeConfigs, APairOfAConfigurationThatWentResolvesToNothing)
{
    eAnimationBlendNodeConfig* config = Load(FourSlots(), 1);
    ASSERT_NE(config, nullptr);
    const eAnimationBlendNodeRef ref = config->Get(0);
    // Shows that the pair did resolve, so the nulls below come from the deletion.
    ASSERT_NE(ref.GetSubObject(0), nullptr);
    delete config;
    EXPECT_EQ(ref.GetSubObject(0), nullptr);
    EXPECT_EQ(ref.Get(), nullptr);
    // The new configuration has the same entries and sub-handles, so only the pair's owner handle
    // can tell it from the deleted one.
    eAnimationBlendNodeConfig* next = Load(FourSlots(), 2);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ref.GetSubObject(0), nullptr);
    EXPECT_EQ(ref.Get(), nullptr);
}
} // namespace
