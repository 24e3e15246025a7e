// Float sets: the stored form (set block, named-set block, count, values),
// sizing to the enumeration, refused and damaged blocks, and copies.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "game/save/gcFloatSet.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

class FloatSetTest : public ObjectFileFixture
{
protected:
    // Written right after the block, so reading it back shows that the reader consumed the block
    // exactly, neither less nor more.
    static constexpr uint32_t kMarker = 0x600DF00D;

    cEnumeration* MakeEnumeration(int count)
    {
        // The second half of the GUID counts up, so several enumerations made in one test never
        // share an identity.
        auto* e = static_cast<cEnumeration*>(
            factory.CreateObject(cEnumeration::Type(), cGUID(0x5E7, ++m_guids), false, 0, false));
        e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < count; ++i)
        {
            cEnumerationValue value;
            e->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        return e;
    }
    gcFloatSet* NewSet() { return static_cast<gcFloatSet*>(gcFloatSet::New(&factory.Pool(), nullptr)); }
    // Reads s into set; answers the result, checking the file stopped at the
    // block's end.
    bool Read(gcFloatSet* set, const UIFiles::FloatSet& s)
    {
        // The marker is checked whether the read succeeds or not, so a refused block must also be
        // passed over to its end. The check is non-fatal, which lets the result still reach the
        // caller.
        ObjectFileWriter w;
        UIFiles::FloatSetBlock(w, s);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = set->Read(*file, &factory.Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }
    static std::vector<float> Values(const gcFloatSet& set)
    {
        std::vector<float> out;
        for (int i = 0; i < set.GetSize(); ++i)
            out.push_back(set.Get(i));
        return out;
    }

    cTestFactory factory;

private:
    uint32_t m_guids = 0;
};

// With three entries, five stored values are cut to 1, 2, 3 and a lone 7 is padded to 7, 0, 0.
// Without an enumeration that can be found, the stored count alone decides the size.
TEST_F(FloatSetTest, ASetIsSizedToItsEnumeration)
{
    cEnumeration* three = MakeEnumeration(3);
    const UIFiles::Ref ref{cEnumeration::Type()->GetTypeId(), three->GetGUID()};
    // Its first half differs from the 0x5E7 used by MakeEnumeration, so the reference cannot match
    // an enumeration made here.
    const UIFiles::Ref missing{cEnumeration::Type()->GetTypeId(), cGUID(0xDEAD, 1)};
    struct Case
    {
        const char* what;
        UIFiles::Ref enumeration;
        std::vector<float> stored;
        std::vector<float> read;
    };
    const Case cases[] = {
        {"more values than entries", ref, {1, 2, 3, 4, 5}, {1, 2, 3}},
        {"none stored", ref, {}, {0, 0, 0}},
        {"fewer", ref, {7}, {7, 0, 0}},
        {"no enumeration keeps the stored count", {}, {1, 2}, {1, 2}},
        {"a missing enumeration too", missing, {4, 5, 6, 7}, {4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcFloatSet* set = NewSet();
        // The fields are set version, named-set version, enumeration, values and an optional
        // count. An empty count lets the number of values stand, while a given one overrides it.
        ASSERT_TRUE(Read(set, {1, 1, c.enumeration, c.stored, {}}));
        EXPECT_EQ(Values(*set), c.read);
        delete set;
    }
    // A failed enumeration leaves the set as it is on a reset.
    gcFloatSet* set = NewSet();
    // Assigning the enumeration does not size the set; that waits for the reset. So the size is
    // still 0 after the reset with the failed flag, and the same reset gives 3 once the flag is
    // cleared.
    set->SetEnumeration(three);
    three->AddFlags(cObject::kFlagLoadFailed);
    set->Reset(&factory.Pool(), false);
    EXPECT_EQ(set->GetSize(), 0);
    three->ClearFlags(cObject::kFlagLoadFailed);
    set->Reset(&factory.Pool(), false);
    EXPECT_EQ(set->GetSize(), 3);
    // An explicit size wins over the enumeration's three entries, and a negative one counts as
    // zero.
    set->SetSize(0);
    EXPECT_EQ(set->GetSize(), 0);
    set->SetSize(-4);
    EXPECT_EQ(set->GetSize(), 0);
    delete set;
}

TEST_F(FloatSetTest, RefusedAndDamagedBlocksLeaveTheValues)
{
    struct Case
    {
        const char* what;
        UIFiles::FloatSet stored;
    };
    // One value is stored in each case. A count of 3 would need 12 bytes of floats where 4 are
    // present. The huge count is -1 as a signed number and its byte size overflows 32 bits, so it
    // must be refused before any resizing.
    const Case cases[] = {
        {"set version 2", {2, 1, {}, {9}, {}}},
        {"set version 0", {0, 1, {}, {9}, {}}},
        {"named-set version 0", {1, 0, {}, {9}, {}}},
        {"named-set version 2", {1, 2, {}, {9}, {}}},
        {"a count the block cannot hold", {1, 1, {}, {9}, 3u}},
        {"a huge count", {1, 1, {}, {9}, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcFloatSet* set = NewSet();
        // The values 0 and 5 differ from the stored 9 and from an empty set, so either overwriting
        // or clearing before the refusal would show.
        set->SetSize(2);
        set->Set(1, 5.0f);
        EXPECT_FALSE(Read(set, c.stored));
        EXPECT_EQ(Values(*set), (std::vector<float>{0, 5}));
        delete set;
    }
}

TEST_F(FloatSetTest, ACopyTakesTheEnumerationAndTheValues)
{
    cEnumeration* three = MakeEnumeration(3);
    gcFloatSet* source = NewSet();
    source->SetEnumeration(three);
    // The reset makes the three slots; without it index 2 would not exist for the next line.
    source->Reset(&factory.Pool(), false);
    source->Set(2, 4.5f);
    gcFloatSet* copy = static_cast<gcFloatSet*>(source->Copy(&factory.Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEnumeration().Get(), three);
    EXPECT_EQ(Values(*copy), (std::vector<float>{0, 0, 4.5f}));
    // Copying a set onto itself must not clear the values it is about to read. A source of another
    // type is ignored, so the size stays 3 both times.
    copy->AssignCopy(copy);
    EXPECT_EQ(copy->GetSize(), 3);
    copy->AssignCopy(three);
    EXPECT_EQ(copy->GetSize(), 3) << "nothing from an enumeration";
    std::vector<std::pair<const cBase*, const cBase*>> edges;
    // The lambda captures nothing, so the vector travels through the user pointer and is cast back
    // inside.
    copy->VisitReferences(0, nullptr, [](cBase* from, cBase* to, void* user) {
        static_cast<std::vector<std::pair<const cBase*, const cBase*>>*>(user)->emplace_back(from, to);
    }, &edges, 0);
    ASSERT_GE(edges.size(), 2u);
    // The visit reports the set itself first, with the null parent passed in, and then its
    // enumeration with the set as the parent.
    EXPECT_EQ(edges[0], std::make_pair(static_cast<const cBase*>(nullptr), static_cast<const cBase*>(copy)));
    EXPECT_EQ(edges[1], std::make_pair(static_cast<const cBase*>(copy), static_cast<const cBase*>(three)));
    delete copy;
    delete source;
}

} // namespace
