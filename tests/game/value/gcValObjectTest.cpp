// The object tests: whether a reference finds an object, whether the object
// has a relationship or a category (the entry found through its selector and
// index expression), whether two references find the same object; their
// stored forms, copies and walks.
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/value/gcValObjectCompare.h"
#include "game/value/gcValObjectHasCategory.h"
#include "game/value/gcValObjectHasRelation.h"
#include "game/value/gcValObjectIsValid.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/TestActionDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// EntityRef writes this type id ahead of its entity block, and the polymorphic read uses it to
// choose the class to build.
constexpr uint32_t kDesiredEntityId = 0x12D;

// Sets up an entity whose template holds one category and a second entity without a template, and
// keeps a list of the values made by hand. The nodes live in the reference fixture's pool, so
// TearDown deletes the listed ones before the base class is torn down.
class ValObjectTest : public ValueFixtureT<ReferenceFixture>
{
protected:
    // Gives the value side of the fixture the same pool the references are built in, so a value
    // and the references in its slots share one allocator.
    cMemPool* NodePool() override { return Pool(); }

    void SetUp() override
    {
        ValueFixtureT<ReferenceFixture>::SetUp();
        entityTemplate = Make<gcEntityTemplate>("Soldier");
        ranks = MakeEnumeration("Ranks", {"Private", "Corporal", "Sergeant", "General"});
        // One category, index 2 of the enumeration counted from zero, so the soldier is a
        // Sergeant. The category tests rely on 2 matching and 3 not matching.
        entityTemplate->GetCategories().SetSize(1, Value(ranks, 2));
        soldier = Make<gcEntity>("Soldier");
        soldier->SetTemplate(entityTemplate);
        // Left without a template on purpose: it is the case where a category question has nothing
        // to answer from.
        other = Make<gcEntity>("Other");
    }
    void TearDown() override
    {
        // The nodes go before the base TearDown because they were allocated from its pool.
        for (cBase* node : nodes)
            delete node;
        nodes.clear();
        ValueFixtureT<ReferenceFixture>::TearDown();
    }

    // Makes an empty V in the pool and lists it for TearDown. A value that a test deletes itself
    // must not come from here, or it would be deleted twice.
    template <class V>
    V* Node()
    {
        V* v = static_cast<V*>(V::New(Pool(), nullptr));
        nodes.push_back(v);
        return v;
    }
    // A reference that answers object and records what it was asked.
    cTestDesiredObject* Fixed(cBase* object, bool answer = false)
    {
        // The reference is not added to nodes. Callers put it straight into a value's slot, and it
        // is reached from there afterwards.
        cTestDesiredObject* reference = RefBuild::FixedObject(Pool(), object);
        reference->answer = answer;
        return reference;
    }
    // An entity reference naming the entity explicitly, as a polymorphic
    // entry.
    Body EntityRef(const cObject* entity) const
    {
        // Stored(entity) is worked out here and captured by value, so the returned writer can run
        // later and more than once, as when one body fills both slots of a comparison or is
        // written again for another version.
        return [stored = Stored(entity)](W& w) {
            RefWriter::Entity e;
            e.primary = 9;
            e.entity = stored;
            w.TypeId(kDesiredEntityId);
            RefWriter::EntityBlock(w, e);
        };
    }

    gcEntityTemplate* entityTemplate = nullptr;
    cEnumeration* ranks = nullptr;
    gcEntity* soldier = nullptr;
    gcEntity* other = nullptr;
    // Raw pointers that TearDown deletes. Copies made in a test are pushed here by hand, since
    // Copy does not go through Node.
    std::vector<cBase*> nodes;
};

// Is Valid and Compare over empty slots, live objects and an entity that
// has been destroyed.
TEST_F(ValObjectTest, ValidityAndComparison)
{
    auto* valid = Node<gcValObjectIsValid>();
    EXPECT_EQ(valid->Evaluate(), 0.0f) << "empty slot";
    valid->SetObject(Fixed(soldier));
    EXPECT_EQ(valid->Evaluate(), 1.0f);
    valid->SetObject(Fixed(nullptr));
    EXPECT_EQ(valid->Evaluate(), 0.0f) << "a reference that finds nothing";

    // The two flags tell an empty slot from a reference that finds nothing. Both have a null
    // object, so the pointer alone could not say which one a row means.
    struct Row
    {
        const char* what;
        bool firstSet;
        cBase* first;
        bool secondSet;
        cBase* second;
        float expected;
    };
    // The last row fixes the rule: what is compared is the object found, not whether a slot is
    // filled. An empty slot and a reference that finds nothing both give null, and null equals
    // null, so the result is 1.0.
    const Row rows[] = {
        {"both empty", false, nullptr, false, nullptr, 1.0f},
        {"one empty, the other finds an entity", false, nullptr, true, soldier, 0.0f},
        {"one finds an entity, the other is empty", true, soldier, false, nullptr, 0.0f},
        {"the same entity", true, soldier, true, soldier, 1.0f},
        {"two entities", true, soldier, true, other, 0.0f},
        {"empty and a reference that finds nothing", false, nullptr, true, nullptr, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto* compare = Node<gcValObjectCompare>();
        // The setter is skipped for an unset side, so the slot stays as New left it instead of
        // receiving a reference that answers null.
        if (row.firstSet)
            compare->SetFirst(Fixed(row.first));
        if (row.secondSet)
            compare->SetSecond(Fixed(row.second));
        EXPECT_EQ(compare->Evaluate(), row.expected);
    }

    // Through stored entity references: the entity destroyed, its handle no
    // longer resolves.
    gcEntity* doomed = Make<gcEntity>("Doomed");
    // Read from a stored entity reference instead of the test double, because only a real
    // reference looks the entity up again on each evaluation and can notice that it is gone.
    auto* stored = Read<gcValObjectIsValid>([&](W& w) { ValueWriter::ObjectIsValidNode(w, EntityRef(doomed)); });
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->GetObject(), nullptr);
    EXPECT_EQ(stored->Evaluate(), 1.0f);
    auto* same = Read<gcValObjectCompare>(
        [&](W& w) { ValueWriter::ObjectCompareNode(w, EntityRef(doomed), EntityRef(doomed)); });
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->Evaluate(), 1.0f);
    auto* differ = Read<gcValObjectCompare>(
        [&](W& w) { ValueWriter::ObjectCompareNode(w, EntityRef(doomed), EntityRef(soldier)); });
    EXPECT_EQ(differ->Evaluate(), 0.0f);
    // The entity was made through the fixture, so the fixture is told to forget it before it is
    // deleted by hand.
    Forget(doomed);
    delete doomed;
    EXPECT_EQ(stored->Evaluate(), 0.0f);
    // Still 1.0, but for another reason than before: first both slots found the same entity, now
    // both find null, as in the row with two empty slots.
    EXPECT_EQ(same->Evaluate(), 1.0f) << "both give nothing";
}

// The entry passed to the reference: null without a selector (the reference
// is still asked), the selected one, or the one the index expression moves
// it to (truncated toward zero; null outside the enumeration).
TEST_F(ValObjectTest, TheEntryTheReferenceIsAskedAbout)
{
    struct Row
    {
        const char* what;
        int8_t source;
        int start;
        float offset; // NaN: no index expression
        int expected; // -1: the null entry (also past either end)
    };
    // NaN can mark a missing index expression because no row needs it as an offset. It never
    // equals itself, so the loop has to test for it with isnan and not with ==.
    const float kNone = std::numeric_limits<float>::quiet_NaN();
    // The expected index is start plus the offset with its fraction dropped: 0 + 2 = 2 for 2.7,
    // and 1 + 0 = 1 for -0.9, where rounding down would give 0. The last row reaches 2 + 5 = 7,
    // past the last index 3, so the null entry is asked about. Without a selector there is nothing
    // to move, and an offset of 1.0 still leaves the null entry.
    const Row rows[] = {
        {"no selector", 0, 0, kNone, -1},
        {"no selector, an index expression", 0, 0, 1.0f, -1},
        {"the selected entry", 1, 1, kNone, 1},
        {"2.7 places on", 1, 0, 2.7f, 2},
        {"-0.9 truncates to 0", 1, 1, -0.9f, 1},
        {"moved past the last", 1, 2, 5.0f, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto* relation = Node<gcValObjectHasRelation>();
        auto* category = Node<gcValObjectHasCategory>();
        // One reference for each value, so that the ask counts stay separate. Both answer true,
        // which makes any 0.0 below the value's own doing.
        cTestDesiredObject* asked[2] = {Fixed(soldier, true), Fixed(soldier, true)};
        relation->SetObject(asked[0]);
        category->SetObject(asked[1]);
        relation->SetSetOnly(true);
        // The relationship and the category are the same entry type, so one loop can set the
        // selector and the offset of both.
        for (gcDesiredEnumerationEntry* entry : {&relation->GetRelationship(), &category->GetCategory()})
        {
            entry->GetSelector().m_source = row.source;
            entry->GetSelector().m_value = Value(ranks, row.start);
            if (!std::isnan(row.offset))
                entry->GetOffset().SetValue(RefBuild::Constant(Pool(), row.offset));
        }
        // 1.0 is expected even in rows whose entry is null: the value does not refuse such an
        // entry itself but leaves the answer to the reference.
        EXPECT_EQ(relation->Evaluate(), 1.0f);
        EXPECT_EQ(category->Evaluate(), 1.0f);
        const cEnumerationValue expected = row.expected == -1 ? cEnumerationValue() : Value(ranks, row.expected);
        for (const cTestDesiredObject* reference : asked)
        {
            // Asked exactly once for one evaluation; a second question would go unseen in the
            // result.
            EXPECT_EQ(reference->asks, 1);
            EXPECT_TRUE(reference->lastAsked == expected);
        }
        EXPECT_TRUE(asked[0]->lastFlag) << "the set-only flag goes with the question";
    }
    // The reference's answer is the result; an empty slot asks nothing.
    auto* relation = Node<gcValObjectHasRelation>();
    EXPECT_EQ(relation->Evaluate(), 0.0f);
    relation->SetObject(Fixed(soldier, false));
    EXPECT_EQ(relation->Evaluate(), 0.0f);
    // SetSetOnly was not called on this value, so the flag passed on is the default, false.
    EXPECT_EQ(static_cast<cTestDesiredObject*>(relation->GetObject())->lastFlag, false);
    EXPECT_EQ(Node<gcValObjectHasCategory>()->Evaluate(), 0.0f);
}

// An entity reference answers from the entity's template.
TEST_F(ValObjectTest, AnEntityReferenceAnswersFromItsTemplate)
{
    // Builds the writer of an entry block. The copies in [=] are needed because the writer runs
    // after entryOf has returned. A value without an enumeration is written with a default GUID.
    auto entryOf = [](int source, const cEnumerationValue& value) {
        return [=](W& w) {
            RefWriter::Entry e;
            e.source = static_cast<uint8_t>(source);
            e.enumeration = value.Get() ? value.Get()->GetGUID() : cGUID();
            e.sub = static_cast<uint32_t>(value.GetSubHandle());
            RefWriter::EntryBlock(w, e);
        };
    };
    // The soldier's template holds index 2, so the same index matches here, while index 3 of the
    // same enumeration does not. The third read asks about index 2 again, on the entity without a
    // template, and gets 0.0.
    auto* sergeant = Read<gcValObjectHasCategory>(
        [&](W& w) { ValueWriter::ObjectHasCategoryNode(w, EntityRef(soldier), entryOf(1, Value(ranks, 2))); });
    ASSERT_NE(sergeant, nullptr);
    EXPECT_EQ(sergeant->Evaluate(), 1.0f);
    auto* general = Read<gcValObjectHasCategory>(
        [&](W& w) { ValueWriter::ObjectHasCategoryNode(w, EntityRef(soldier), entryOf(1, Value(ranks, 3))); });
    EXPECT_EQ(general->Evaluate(), 0.0f);
    auto* untemplated = Read<gcValObjectHasCategory>(
        [&](W& w) { ValueWriter::ObjectHasCategoryNode(w, EntityRef(other), entryOf(1, Value(ranks, 2))); });
    EXPECT_EQ(untemplated->Evaluate(), 0.0f);
}

// Each class at its one accepted version, one rejected version (the value
// as it was) and every cut of its block (false, nothing kept); a slot
// stored with a value node's type id stays empty.
TEST_F(ValObjectTest, StoredFormsAtTheirVersionAndCut)
{
    // Carries an index expression so that the block holds a nested value node, which the cuts
    // below can then also split.
    const Body entry = [](W& w) {
        RefWriter::Entry e;
        e.source = 1;
        e.offset = [](W& out) { RefWriter::Constant(out, 1.0f); };
        RefWriter::EntryBlock(w, e);
    };
    const Body ref = EntityRef(soldier);
    // The writer takes the version as a parameter, so one function produces both the accepted form
    // and the rejected ones.
    struct Case
    {
        const char* what;
        uint32_t id;
        uint32_t version;
        std::function<void(W&, uint32_t)> write;
    };
    const Case cases[] = {
        {"is valid", 0x1BC, 1, [&](W& w, uint32_t v) { ValueWriter::ObjectIsValidNode(w, ref, v); }},
        {"has relation", 0x140, 3,
         [&](W& w, uint32_t v) { ValueWriter::ObjectHasRelationNode(w, ref, entry, true, v); }},
        {"has category", 0x133, 3, [&](W& w, uint32_t v) { ValueWriter::ObjectHasCategoryNode(w, ref, entry, v); }},
        {"compare", 0x141, 3, [&](W& w, uint32_t v) { ValueWriter::ObjectCompareNode(w, ref, ref, v); }},
    };
    // Gives the slot that stands for the whole value in the checks below. For a comparison it is
    // the second one, which is also the slot the wrong-node case fills with a number. The last
    // cast is unchecked, so a class added to the cases needs its own branch here.
    auto slotOf = [](cBase* v) -> gcDesiredObject* {
        if (auto* a = dynamic_cast<gcValObjectIsValid*>(v))
            return a->GetObject();
        if (auto* b = dynamic_cast<gcValObjectHasRelation*>(v))
            return b->GetObject();
        if (auto* c = dynamic_cast<gcValObjectHasCategory*>(v))
            return c->GetObject();
        return static_cast<gcValObjectCompare*>(v)->GetSecond();
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const cType* type = cType::GetTypeFromId(k.id);
        ASSERT_NE(type, nullptr);
        auto* v = Read<gcValue>([&](W& w) { k.write(w, k.version); });
        ASSERT_NE(v, nullptr);
        // Confirms that the id written by the value's writer and the id in the table lead to the
        // same class.
        ASSERT_EQ(v->GetType(), type);
        ASSERT_NE(slotOf(v), nullptr);
        if (auto* relation = dynamic_cast<gcValObjectHasRelation*>(v))
        {
            EXPECT_TRUE(relation->IsSetOnly());
            EXPECT_NE(relation->GetRelationship().GetOffset().GetValue(), nullptr);
        }

        // Another version: passed over, the value as it was.
        for (uint32_t rejected : {k.version - 1, k.version + 1})
        {
            const gcDesiredObject* before = slotOf(v);
            EXPECT_FALSE(ReadAgain(*v, [&](W& w) { k.write(w, rejected); }));
            // Compares the pointer, not just null: a rejected block must neither clear the slot
            // nor replace the reference read before.
            EXPECT_EQ(slotOf(v), before);
        }

        // Cut anywhere in its class block: false, and nothing is kept.
        W whole;
        // Taken before the write, so the cuts begin four bytes into what k.write adds. Shorter
        // ones would end ahead of the class block.
        const size_t start = whole.Size() + 4;
        k.write(whole, k.version);
        const std::vector<uint8_t> bytes = whole.Bytes();
        // The baseline includes the value v read above, which is still alive. What counts is that
        // each cut comes back to this figure.
        const size_t empty = Pool()->GetAllocator()->GetUsedSize();
        // The full length is left out, since an uncut block reads successfully.
        for (size_t cut = start; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(cut);
            auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            ReadMarker(*file);
            // Made directly from the type and not through Read, so the test holds the half-read
            // value itself, can look at its slot and can delete it at once.
            cBase* fresh = type->New(Pool(), nullptr);
            EXPECT_FALSE(fresh->Read(*file, Pool()));
            EXPECT_EQ(slotOf(fresh), nullptr);
            delete fresh;
            // Measured after the delete, so parts built before the cut was reached are counted
            // too. An assertion, because one leak would make every later cut miss the same
            // baseline.
            ASSERT_EQ(Pool()->GetAllocator()->GetUsedSize(), empty);
        }

        // A value node where a reference belongs: passed over, the slot
        // stays empty and the rest of the block still reads.
        auto* wrong = Read<gcValue>([&](W& w) {
            if (k.id == 0x1BC)
                ValueWriter::ObjectIsValidNode(w, Num(1));
            else if (k.id == 0x140)
                ValueWriter::ObjectHasRelationNode(w, Num(1), entry, true);
            else if (k.id == 0x133)
                ValueWriter::ObjectHasCategoryNode(w, Num(1), entry);
            else
                ValueWriter::ObjectCompareNode(w, ref, Num(1));
        });
        ASSERT_NE(wrong, nullptr);
        EXPECT_EQ(slotOf(wrong), nullptr);
        EXPECT_EQ(wrong->Evaluate(), 0.0f);
        if (auto* relation = dynamic_cast<gcValObjectHasRelation*>(wrong))
        {
            EXPECT_TRUE(relation->IsSetOnly());
        }
    }
}

// A copy owns copies of the references and of the index expression: the
// source can go first. The walk reports the value, its reference, then its
// entry.
TEST_F(ValObjectTest, CopiesOwnTheirPartsAndWalkInFieldOrder)
{
    // Made with New and not with Node, because the test deletes it before TearDown.
    auto* source = static_cast<gcValObjectHasRelation*>(gcValObjectHasRelation::New(Pool(), nullptr));
    source->SetObject(Fixed(soldier, true));
    source->SetSetOnly(true);
    source->GetRelationship().GetSelector().m_source = 1;
    source->GetRelationship().GetSelector().m_value = Value(ranks, 0);
    source->GetRelationship().GetOffset().SetValue(RefBuild::Constant(Pool(), 2.0f));
    auto* copy = static_cast<gcValObjectHasRelation*>(source->Copy(Pool(), nullptr));
    nodes.push_back(copy);
    ASSERT_NE(copy->GetObject(), nullptr);
    EXPECT_NE(copy->GetObject(), source->GetObject());
    // The copied parts must name the copy as their owner. The index expression does so as well,
    // although it sits inside the entry: its owner is the value, not the entry.
    EXPECT_EQ(copy->GetObject()->GetOwner(), copy);
    ASSERT_NE(copy->GetRelationship().GetOffset().GetValue(), nullptr);
    EXPECT_NE(copy->GetRelationship().GetOffset().GetValue(), source->GetRelationship().GetOffset().GetValue());
    EXPECT_EQ(copy->GetRelationship().GetOffset().GetValue()->GetOwner(), copy);
    // Deleted before the copy is evaluated, so that the checks after it depend on nothing but the
    // copy's own parts.
    delete source;
    EXPECT_EQ(copy->Evaluate(), 1.0f);
    const auto* asked = static_cast<cTestDesiredObject*>(copy->GetObject());
    // The copied selector starts at index 0 and the copied expression moves it by 2, so index 2 is
    // asked about. This shows that both came across.
    EXPECT_TRUE(asked->lastAsked == Value(ranks, 2));
    EXPECT_TRUE(asked->lastFlag);

    std::vector<const cBase*> seen;
    // The callback captures nothing, so the list it fills is passed in through the user pointer.
    copy->VisitReferences(
        0, nullptr, [](cBase*, cBase* to, void* user) { static_cast<std::vector<const cBase*>*>(user)->push_back(to); },
        &seen, 0);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], copy);
    // Gives the position in the walk, or seen.size() when the object was not reported.
    const auto at = [&](const cBase* b) { return std::find(seen.begin(), seen.end(), b) - seen.begin(); };
    EXPECT_LT(at(copy->GetObject()), at(&copy->GetRelationship()));
    // Needed beside the order check: an entry missing from the walk would get the position
    // seen.size() and still count as coming after the reference.
    EXPECT_LT(at(&copy->GetRelationship()), static_cast<long>(seen.size()));

    // Only the first slot is filled, so the copy must keep the empty one empty. The soldier
    // against nothing then gives 0.0.
    auto* compare = Node<gcValObjectCompare>();
    compare->SetFirst(Fixed(soldier));
    auto* compareCopy = static_cast<gcValObjectCompare*>(compare->Copy(Pool(), nullptr));
    nodes.push_back(compareCopy);
    EXPECT_NE(compareCopy->GetFirst(), nullptr);
    EXPECT_EQ(compareCopy->GetSecond(), nullptr);
    EXPECT_EQ(compareCopy->Evaluate(), 0.0f);
}
} // namespace
