// Bool and string sets beside the float set: the same stored form sized to
// the enumeration, the storage kept by a resize to the same count, a read
// whose storage cannot be had, and the names a set reports.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "game/ref/gcStringTable.h"
#include "game/save/gcBoolSet.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcStringSet.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kAfterSet = 0x5E7AF7E2;

class NamedSetTest : public ReferenceFixture
{
protected:
    UIFiles::Ref RefOf(const cObject* object) const
    {
        return {object->GetType()->GetTypeId(), object->GetGUID()};
    }
    // Reads the block that write puts into set; answers the result, checking
    // the file stopped at the block's end.
    template <class Write>
    bool ReadInto(gcNamedSet* set, Write write, cMemPool* pool)
    {
        ObjectFileWriter w;
        write(w);
        w.U32(kAfterSet);
        auto file = Open(w);
        const bool ok = set->Read(*file, pool);
        EXPECT_EQ(ReadMarker(*file), kAfterSet);
        return ok;
    }
    static std::vector<bool> Flags(const gcBoolSet& set)
    {
        std::vector<bool> out;
        for (int i = 0; i < set.GetSize(); ++i)
            out.push_back(set.Get(i));
        return out;
    }
    static std::vector<uint32_t> Ids(const gcStringSet& set)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < set.GetSize(); ++i)
            out.push_back(static_cast<uint32_t>(set.Get(i).GetSubHandle()));
        return out;
    }
};

// A stored count above, at and below the entry count, and none stored: the
// set ends as long as its enumeration, with the first stored values and
// defaults after them. Without an enumeration the stored count stays.
TEST_F(NamedSetTest, BoolAndStringSetsAreSizedToTheirEnumeration)
{
    cEnumeration* three = MakeEnumeration("Three", {"a", "b", "c"});
    gcStringTable* table = Make<gcStringTable>("Texts");
    table->SetSize(1);
    table->Set(0, u"text");
    const uint32_t id = table->GetSubObject(0)->GetSubHandleValue();
    struct Case
    {
        const char* what;
        bool withEnumeration;
        std::vector<bool> stored;
        std::vector<bool> read;
    };
    const Case cases[] = {
        {"above the entry count", true, {true, false, true, true, true}, {true, false, true}},
        {"at it", true, {false, true, true}, {false, true, true}},
        {"below it", true, {true}, {true, false, false}},
        {"none stored", true, {}, {false, false, false}},
        {"no enumeration keeps the stored count", false, {true, true}, {true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const UIFiles::Ref enumeration = c.withEnumeration ? RefOf(three) : UIFiles::Ref{};

        auto* flags = static_cast<gcBoolSet*>(gcBoolSet::New(Pool(), nullptr));
        GameFiles::BoolSet b;
        b.enumeration = enumeration;
        b.values = c.stored;
        ASSERT_TRUE(ReadInto(flags, [&](ObjectFileWriter& w) { GameFiles::BoolSetBlock(w, b); }, Pool()));
        EXPECT_EQ(flags->GetEnumeration().Get(), c.withEnumeration ? three : nullptr);
        EXPECT_EQ(Flags(*flags), c.read);
        delete flags;

        // The string set stores the table's string where the bool set has
        // true, none where it has false.
        auto* strings = static_cast<gcStringSet*>(gcStringSet::New(Pool(), nullptr));
        GameFiles::StringSet s;
        s.enumeration = enumeration;
        std::vector<uint32_t> expected;
        for (bool v : c.stored)
            s.values.push_back(v ? GameFiles::StringRef{RefOf(table), id} : GameFiles::StringRef{});
        for (bool v : c.read)
            expected.push_back(v ? id : 0u);
        ASSERT_TRUE(ReadInto(strings, [&](ObjectFileWriter& w) { GameFiles::StringSetBlock(w, s); }, Pool()));
        EXPECT_EQ(Ids(*strings), expected);
        if (!c.read.empty() && c.read[0])
        {
            EXPECT_EQ(strings->Get(0).Get(), table);
        }
        delete strings;
    }
}

// Every kind rejects the same damage and keeps what it held: another block
// version, another named-set version, a count past the end.
TEST_F(NamedSetTest, RefusedBlocksLeaveEveryKindAsItWas)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t namedVersion;
        std::optional<uint32_t> count;
    };
    const Case cases[] = {
        {"set version 2", 2, 1, {}},
        {"set version 0", 0, 1, {}},
        {"named-set version 0", 1, 0, {}},
        {"named-set version 2", 1, 2, {}},
        {"a count past the end", 1, 1, 40u},
        {"a huge count", 1, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* flags = static_cast<gcBoolSet*>(gcBoolSet::New(Pool(), nullptr));
        flags->SetSize(2);
        flags->Set(1, true);
        GameFiles::BoolSet b{c.version, c.namedVersion, {}, {false}, c.count};
        EXPECT_FALSE(ReadInto(flags, [&](ObjectFileWriter& w) { GameFiles::BoolSetBlock(w, b); }, Pool()));
        EXPECT_EQ(Flags(*flags), (std::vector<bool>{false, true}));
        delete flags;

        auto* strings = static_cast<gcStringSet*>(gcStringSet::New(Pool(), nullptr));
        strings->SetSize(1);
        GameFiles::StringSet s{c.version, c.namedVersion, {}, {GameFiles::StringRef{}}, c.count};
        EXPECT_FALSE(ReadInto(strings, [&](ObjectFileWriter& w) { GameFiles::StringSetBlock(w, s); }, Pool()));
        EXPECT_EQ(strings->GetSize(), 1);
        delete strings;
    }
}

// A stored count the set's pool cannot give storage for: the read fails,
// the block is passed over and the old values stay (they are not read into
// the old, shorter array).
TEST_F(NamedSetTest, StorageThatCannotBeHadFailsTheReadAndKeepsTheValues)
{
    cDynamicMemPool small("small set", 4096, 0);
    cEnumeration* two = MakeEnumeration("Two", {"a", "b"});
    auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(&small, nullptr));
    ASSERT_NE(set, nullptr);
    set->SetEnumeration(two);
    set->Reset(&small, false);
    set->Set(0, 7.0f);
    UIFiles::FloatSet stored{1, 1, RefOf(two), std::vector<float>(4000, 3.0f), {}};
    EXPECT_FALSE(ReadInto(set, [&](ObjectFileWriter& w) { UIFiles::FloatSetBlock(w, stored); }, &small));
    ASSERT_EQ(set->GetSize(), 2);
    EXPECT_EQ(set->Get(0), 7.0f);
    EXPECT_EQ(set->Get(1), 0.0f);
    delete set;
}

TEST_F(NamedSetTest, ResizingToTheSameCountKeepsTheStorage)
{
    auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(Pool(), nullptr));
    set->SetSize(3);
    set->Set(2, 4.0f);
    const float* before = set->GetValues().GetData();
    set->SetSize(3);
    EXPECT_EQ(set->GetValues().GetData(), before);
    EXPECT_EQ(set->Get(2), 4.0f);
    set->SetSize(0);
    EXPECT_EQ(set->GetSize(), 0);
    delete set;
}

TEST_F(NamedSetTest, TheNameIsTheEnumerations)
{
    cEnumeration* named = MakeEnumeration("Scores", {"a"});
    cEnumeration* unnamed = MakeEnumeration("", {"a"});
    cEnumeration* gone = MakeEnumeration("Gone", {"a"});
    auto* set = static_cast<gcStringSet*>(gcStringSet::New(Pool(), nullptr));
    char name[cHandle::kNameCapacity];
    set->GetName(name);
    EXPECT_STREQ(name, "<none>");
    set->SetEnumeration(named);
    set->GetName(name);
    EXPECT_STREQ(name, "Scores");
    set->SetEnumeration(unnamed);
    set->GetName(name);
    EXPECT_STREQ(name, "( Unnamed )");
    set->SetEnumeration(gone);
    factory.objects.erase(std::find(factory.objects.begin(), factory.objects.end(), gone));
    delete gone;
    set->GetName(name);
    EXPECT_STREQ(name, "[???]");
    delete set;
}

// A copy takes the enumeration and the values; the string set visits the
// tables of its values after the enumeration.
TEST_F(NamedSetTest, StringSetsCopyAndVisitTheirTables)
{
    cEnumeration* two = MakeEnumeration("Two", {"a", "b"});
    gcStringTable* table = Make<gcStringTable>("Texts");
    table->SetSize(1);
    table->Set(0, u"text");
    auto* set = static_cast<gcStringSet*>(gcStringSet::New(Pool(), nullptr));
    set->SetEnumeration(two);
    set->Reset(Pool(), false);
    set->Set(1, gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(0)->GetSubHandleValue())));
    auto* copy = static_cast<gcStringSet*>(set->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEnumeration().Get(), two);
    EXPECT_EQ(Ids(*copy), Ids(*set));

    std::vector<const cBase*> reached;
    copy->VisitReferences(0, nullptr, [](cBase*, cBase* to, void* user) {
        static_cast<std::vector<const cBase*>*>(user)->push_back(to);
    }, &reached, 0);
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(reached[0], copy);
    EXPECT_EQ(reached[1], two);
    EXPECT_NE(std::find(reached.begin(), reached.end(), table), reached.end());
    delete copy;
    delete set;
}

} // namespace
