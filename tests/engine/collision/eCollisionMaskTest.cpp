// Collision masks and mask sets: the stored blocks by version, the bits of
// a surface index and the reference visit.
#include "engine/collision/eCollisionMask.h"

#include "engine/collision/eCollisionMaskSet.h"
#include "engine/world/eSurfacePropertySet.h"
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
using namespace CollisionTest;
using CollisionFiles::Mask;

using CollisionMasks = CollisionFixture;

// Both objects come straight from New and have no stored data, so the values checked are the ones
// the constructors set. The failed reads in the next test expect the same two mask values.
TEST_F(CollisionMasks, ANewMaskHasBitZeroAndTheDefaultSecondWord)
{
    auto* mask = static_cast<eCollisionMask*>(eCollisionMask::New(&game.pool, nullptr));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetBits(), 1u);
    EXPECT_EQ(mask->m_secondWord, 0xFFA0A0A0u);
    delete mask;
    auto* set = static_cast<eCollisionMaskSet*>(eCollisionMaskSet::New(&game.pool, nullptr));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSize(), 0);
    delete set;
}

// Every layout: the bits and the second word are read as big-endian words;
// the old layouts pass over their trailing blocks (1, 2, 4, 5, 8 and 7 for
// versions 2 to 7) and need every one of them.
TEST_F(CollisionMasks, VersionsReadTheirLayouts)
{
    // The two flags are separate because a read can fail after the name has been taken: version 2
    // with no trailing block expects false from Read and still the name "wall".
    struct Case
    {
        Mask stored;
        bool read;
        bool named; // the cObject part is read
    };
    auto mask = [](uint32_t version, uint32_t nested = 7, int passed = -1) {
        Mask m;
        m.version = version;
        m.name = "wall";
        // No two bytes within either word are equal, so a wrong byte order shows: 0x01020304 would
        // come back as 0x04030201.
        m.bits = 0x80000102u;
        m.secondWord = 0x01020304u;
        m.nestedVersion = nested;
        m.passed = passed;
        return m;
    };
    // Version 4 is tried at both ends of its nested range: 6 and 14 are accepted, 5 and 15
    // refused. The last four cases each store one trailing block too few, such as 7 where version
    // 6 needs 8.
    const Case cases[] = {
        {mask(1), false, false},
        {mask(2), true, true},
        {mask(3), true, true},
        {mask(4, 6), true, true},
        {mask(4, 14), true, true},
        {mask(5), true, true},
        {mask(6), true, true},
        {mask(7), true, true},
        {mask(8), true, false},
        {mask(9), true, true},
        {mask(10), true, true},
        {mask(11), true, true},
        {mask(4, 5), false, false},
        {mask(4, 15), false, false},
        {mask(2, 7, 0), false, true},
        {mask(4, 7, 3), false, true},
        {mask(6, 7, 7), false, true},
        {mask(7, 7, 6), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.stored.version << ", nested " << c.stored.nestedVersion
                                        << ", passed " << c.stored.passed);
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MaskBlock(w, c.stored); });
        auto* m = Make<eCollisionMask>(cGUID(1, c.stored.version));
        EXPECT_EQ(m->Read(*file, &game.pool), c.read);
        // The marker must be next in the file after a refused block too, or whatever follows it
        // would be read from the wrong place.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        // A refused block must leave the constructor's values in both words, never a half-loaded
        // mask.
        EXPECT_EQ(m->GetBits(), c.read ? 0x80000102u : 1u);
        EXPECT_EQ(m->m_secondWord, c.read ? 0x01020304u : 0xFFA0A0A0u);
        EXPECT_STREQ(m->GetName(), c.named ? "wall" : "");
        // Versions repeat among the cases and make up part of the GUID, so each mask has to go
        // before the next one takes the same GUID.
        delete m;
    }
}

// The set's entries by surface index: entries that are null, name another
// type or are gone give no bits, as do indices outside the set.
TEST_F(CollisionMasks, SetEntriesResolveOnlyToMasks)
{
    std::vector<eCollisionMask*> masks;
    for (uint32_t i = 1; i <= 3; ++i)
    {
        auto* m = Make<eCollisionMask>(cGUID(1, i));
        // Each mask gets a bit of its own (2, 4 and 8 for masks 1 to 3), so the bits returned
        // below tell which mask an entry resolved to.
        m->m_bits = 1u << i;
        masks.push_back(m);
    }
    auto* other = Make<eSurfacePropertySet>(cGUID(2, 1));
    auto file = OpenBlock([&](ObjectFileWriter& w) {
        CollisionFiles::MaskSetBlock(w, {{cGUID(1, 1)}, {}, {cGUID(1, 3)}, {cGUID(2, 1), 0x5245EFE1}, {cGUID(1, 2)}});
    });
    auto* set = Make<eCollisionMaskSet>(cGUID(3, 1));
    ASSERT_TRUE(set->Read(*file, &game.pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_STREQ(set->GetName(), "set");
    ASSERT_EQ(set->GetSize(), 5);
    // Entry 0 names mask 1 (bits 2), entry 2 mask 3 (bits 8) and entry 4 mask 2 (bits 4). Surfaces
    // -1 and 5 lie just outside the five entries.
    const std::pair<int, uint32_t> bits[] = {{-1, 0}, {0, 2}, {1, 0}, {2, 8}, {3, 0}, {4, 4}, {5, 0}};
    for (const auto& [surface, expected] : bits)
        EXPECT_EQ(set->GetBits(surface), expected) << surface;
    EXPECT_EQ(set->Get(1), cHandleT<eCollisionMask>());
    EXPECT_EQ(set->Get(5), cHandleT<eCollisionMask>());

    // A handle to another type placed in the set still gives no mask.
    set->m_masks[1] = cHandleT<eCollisionMask>(cHandle(other));
    // The object behind this handle is alive, so only a type check at lookup can turn it away.
    EXPECT_EQ(set->GetMask(1), nullptr);
    // This is mask 2, the one entry 4 names. Its bits drop from 4 to 0 with the set untouched,
    // because the entry is resolved on each lookup.
    delete masks[1];
    EXPECT_EQ(set->GetBits(4), 0u);

    auto* copy = static_cast<eCollisionMaskSet*>(eCollisionMaskSet::New(&game.pool, nullptr));
    copy->AssignCopy(set);
    EXPECT_EQ(copy->GetSize(), 5);
    EXPECT_EQ(copy->GetBits(2), 8u);
    delete copy;
}

TEST_F(CollisionMasks, SetsReadOnlyVersionOneAndCheckTheirCount)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> write;
    };
    const Case cases[] = {
        {"version 2", [](ObjectFileWriter& w) { CollisionFiles::MaskSetBlock(w, {{cGUID(1, 1)}}, 2); }},
        {"a count the block cannot hold",
         [](ObjectFileWriter& w) {
             w.BeginBlock(1);
             StoredWriter::ObjectPart(w, "set");
             // The block ends right after this count, with no entries behind it, so Read has to
             // refuse the count instead of growing the array to match.
             w.U32(0x10000000u);
             w.EndBlock();
         }},
    };
    for (const Case& c : cases)
    {
        auto file = OpenBlock(c.write);
        auto* set = Make<eCollisionMaskSet>(cGUID(3, 1));
        // Two entries are put in beforehand so that a failed read which cleared or resized the set
        // would show in the size check.
        set->m_masks.SetSize(2);
        EXPECT_FALSE(set->Read(*file, &game.pool)) << c.what;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.what;
        EXPECT_EQ(set->GetSize(), 2) << c.what;
        delete set;
    }
}

// A mask already marked by the visit is only reported; any other walks its
// own references and takes the mark.
TEST_F(CollisionMasks, VisitingASetReportsMarkedMasksOnly)
{
    auto* marked = Make<eCollisionMask>(cGUID(1, 1));
    auto* fresh = Make<eCollisionMask>(cGUID(1, 2));
    auto* set = Make<eCollisionMaskSet>(cGUID(3, 1));
    // Entry 1 stays null and must produce no call.
    set->m_masks.SetSize(3);
    set->m_masks[0] = marked;
    set->m_masks[2] = fresh;
    marked->AddFlags(0x80000);

    std::vector<std::pair<cBase*, cBase*>> calls;
    // The lambda captures nothing; the vector reaches it through the user pointer.
    auto record = [](cBase* from, cBase* to, void* user) {
        static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
    };
    set->VisitReferences(0xC0000, nullptr, record, &calls, 0);
    // The set reports itself first, with no referrer, then its masks in entry order.
    const std::vector<std::pair<cBase*, cBase*>> expected = {{nullptr, set}, {set, marked}, {set, fresh}};
    EXPECT_EQ(calls, expected);
    // Both masks appear in the calls alike, so the flags tell them apart: the marked one keeps
    // 0x80000, while the fresh one takes the full 0xC0000 passed to the visit.
    EXPECT_EQ(marked->GetFlags() & cObject::kMarkMask, 0x80000u) << "only reported";
    EXPECT_EQ(fresh->GetFlags() & cObject::kMarkMask, 0xC0000u) << "visited";
    EXPECT_EQ(set->GetFlags() & cObject::kMarkMask, 0xC0000u);
}
} // namespace
