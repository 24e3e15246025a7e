// What every reference shares: the primary sources in and outside a frame,
// their texts, the base block, owned relationships (reading, copying,
// visiting, the type check) and number operands.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredTimer.h"
#include "game/ref/gcDesiredTrigger.h"
#include "game/ref/gcDesiredValue.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using Primary = gcDesiredObjectHelper::gcPrimary;
using RefBuild::Constant;
using RefBuild::Relationship;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class DesiredObjectTest : public ReferenceFixture
{
};

// Every source, in a frame and outside, with the right class in every slot,
// the wrong class, or nothing (empty slots and a stale explicit handle); and
// each source's text with and without slot labels on the owning event.
TEST_F(DesiredObjectTest, PrimarySourcesInAndOutsideAFrame)
{
    constexpr int kSlots = 11; // params 0-3, iterator, object slots 0-4, explicit
    struct Row
    {
        int source;
        int slot; // -1: selects nothing
        const char* labelled;
    };
    // The explicit source 7 sits between object slot 0, which is source 6, and object slots 1 to
    // 4, which are sources 8 to 11. The sources 12, 255 and -1 lie outside the range and must
    // select nothing instead of reading past the slots.
    const Row rows[] = {
        {0, -1, "<none>"},    {1, 0, "Attacker"}, {2, 1, "???"},    {3, 2, "???"},   {4, 3, "???"},
        {5, 4, "<Iterator>"}, {6, 5, "Target"},   {7, 10, "???"},   {8, 6, "???"},   {9, 7, "???"},
        {10, 8, "Spare"},     {11, 9, "???"},     {12, -1, "???"}, {255, -1, "???"}, {-1, -1, "???"},
    };
    // kStale leaves every frame slot empty and gives the explicit handle a target that no longer
    // resolves.
    enum Fill
    {
        kRight,
        kWrong,
        kStale
    };
    std::vector<cObject*> right, wrong;
    // Each slot gets its own object, so reading a neighbouring slot gives a wrong pointer and
    // fails. Triggers have the class the reference wants, timers do not.
    for (int i = 0; i < kSlots; ++i)
    {
        right.push_back(Make<gcTrigger>());
        wrong.push_back(Make<gcTimer>());
    }
    const cHandle stale = Stale<gcTrigger>();

    gcEvent labelled;
    labelled.SetSlotLabel(gcEvent::kLabelParams + 0, "Attacker");
    labelled.SetSlotLabel(gcEvent::kLabelParams + 2, "");
    labelled.SetSlotLabel(gcEvent::kLabelObjects + 0, "Target");
    labelled.SetSlotLabel(gcEvent::kLabelObjects + 3, "Spare");
    // No source selects an argument, so this text must not turn up in any row.
    labelled.SetSlotLabel(gcEvent::kLabelArguments + 1, "Speed");
    // The event is passed as the reference's owner, and that is how GetPrimaryText gets to the
    // labels.
    gcDesiredTrigger* reference = New<gcDesiredTrigger>(&labelled);
    gcEvent plainEvent;
    gcDesiredTrigger* unlabelled = New<gcDesiredTrigger>(&plainEvent);

    for (Fill fill : {kRight, kWrong, kStale})
    {
        const std::vector<cObject*>* objects = fill == kRight ? &right : fill == kWrong ? &wrong : nullptr;
        // Returns null for each slot when the fill is kStale, so the code below needs no separate
        // case for it.
        auto at = [&](int i) -> cObject* { return objects ? (*objects)[i] : nullptr; };
        // The constructor takes parameters 0 and 1; the other two are assigned. The index passed
        // to at matches the slot column of the rows.
        gcEventParams params(at(0), at(1));
        params.m_pObjects[2] = at(2);
        params.m_pObjects[3] = at(3);
        gcEventStackData data;
        data.m_pIterator = at(4);
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i)
            data.m_pObjects[i] = at(5 + i);
        // For the stale fill the handle is set but leads nowhere, which is a different case from
        // an empty handle.
        reference->GetHelper().m_explicit = objects ? cHandle(at(10)) : stale;

        for (const Row& row : rows)
        {
            SCOPED_TRACE(testing::Message() << "source " << row.source << " fill " << fill);
            reference->GetHelper().m_primary = static_cast<Primary>(row.source);
            // An object is expected in one situation: the slots hold triggers and the source
            // selects a slot. In the other two fills every source must give null.
            cObject* const expected = fill == kRight && row.slot >= 0 ? right[row.slot] : nullptr;
            InFrame(params, data, [&] {
                EXPECT_EQ(reference->GetObject(false), expected);
                EXPECT_EQ(reference->Get(true), expected) << "the flag changes nothing";
            });
            // Outside a frame only the explicit object is found.
            EXPECT_EQ(reference->GetObject(false), row.source == 7 ? expected : nullptr);
            // The text depends on the source and the labels, not on the objects, so the same
            // answer is expected for all three fills.
            EXPECT_STREQ(gcDesiredObjectHelper::GetPrimaryText(static_cast<Primary>(row.source), reference),
                         row.labelled);
            // Without labels two sources keep a fixed text, 0 and 5; the others have nothing to
            // show.
            const char* plain = row.source == 0 ? "<none>" : row.source == 5 ? "<Iterator>" : "???";
            EXPECT_STREQ(gcDesiredObjectHelper::GetPrimaryText(static_cast<Primary>(row.source), unlabelled), plain);
        }
    }
    // With no reference there is no owner to ask for labels, and the call must cope with that.
    EXPECT_STREQ(gcDesiredObjectHelper::GetPrimaryText(Primary::kParam0, nullptr), "???");
    // Both references go before the events that own them leave the scope.
    delete reference;
    delete unlabelled;
}

// GetName appends the desired type's name and "(  )", never past its
// documented room.
TEST_F(DesiredObjectTest, NamesShowTheDesiredType)
{
    gcDesiredEntity* entity = New<gcDesiredEntity>();
    gcDesiredTimer* timer = New<gcDesiredTimer>();
    // The extra 8 bytes lie beyond the permitted room, so a write past it hits the test's own
    // array and can be checked.
    char text[gcDesiredObject::kNameCapacity + 8];
    std::strcpy(text, "Kill ");
    entity->GetName(text);
    EXPECT_STREQ(text, "Kill Entity(  )");
    // The name is appended, so the buffer must hold a terminated string before the call; an empty
    // one gives the name alone.
    text[0] = '\0';
    timer->GetName(text);
    EXPECT_STREQ(text, "Timer(  )");

    // The whole buffer gets x first, then all but the last four bytes of the room get a, with a
    // terminator after them. That leaves space for three letters and a new terminator, so "Timer(
    // )" is cut to "Tim".
    std::memset(text, 'x', sizeof text);
    std::memset(text, 'a', gcDesiredObject::kNameCapacity - 4);
    text[gcDesiredObject::kNameCapacity - 4] = '\0';
    timer->GetName(text);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(gcDesiredObject::kNameCapacity - 1));
    EXPECT_STREQ(text + gcDesiredObject::kNameCapacity - 4, "Tim");
    EXPECT_EQ(text[gcDesiredObject::kNameCapacity], 'x') << "nothing written past the room";
    delete entity;
    delete timer;
}

// The base block: version 1 only, its relationship read (or none, or one of
// a type that is no relationship); a rejected base block skips the reference
// block and keeps the reference as it was.
TEST_F(DesiredObjectTest, BaseBlockRules)
{
    // One trigger is set up in the reference beforehand and the other is stored in the block, so
    // the result tells which side it came from.
    gcTrigger* trigger = Make<gcTrigger>();
    gcTrigger* other = Make<gcTrigger>();
    struct Case
    {
        const char* what;
        uint32_t baseVersion;
        RefWriter::Body relationship;
        bool reads;
        bool related;
    };
    // In the third case the slot holds a constant, which is no relationship. That is not an error:
    // the read succeeds and the slot ends up empty. A wrong base version, in contrast, fails the
    // whole read.
    const Case cases[] = {
        {"no relationship", 1, nullptr, true, false},
        {"a relationship", 1, [](ObjectFileWriter& w) { RefWriter::Relationship(w, 42); }, true, true},
        {"not a relationship", 1, [](ObjectFileWriter& w) { RefWriter::Constant(w, 1.0f); }, true, false},
        {"base version 2", 2, [](ObjectFileWriter& w) { RefWriter::Relationship(w, 42); }, false, false},
        {"base version 0", 0, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        RefWriter::Common stored;
        // Version 2 is the one a trigger reference accepts, so a failure below is due to the base
        // version.
        stored.version = 2;
        stored.baseVersion = c.baseVersion;
        // Source 7 is the explicit object, checked below as kExplicit.
        stored.primary = 7;
        stored.object = Stored(other);
        stored.relationship = c.relationship;
        RefWriter::CommonBlock(w, stored);
        w.U32(0x600DF00D);

        gcDesiredTrigger* reference = New<gcDesiredTrigger>();
        // The reference starts with a relationship, a source and a handle that all differ from the
        // stored ones. A successful read must replace or clear each of them, and a rejected one
        // must leave all three.
        reference->SetRelationship(Relationship(Pool(), trigger));
        reference->GetHelper().m_primary = Primary::kObject3;
        reference->GetHelper().m_explicit = cHandle(trigger);
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), c.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << "reading resumes after the reference block";
        if (c.reads)
        {
            EXPECT_EQ(reference->GetHelper().m_primary, Primary::kExplicit);
            EXPECT_EQ(reference->GetHelper().m_explicit.Get(), other);
            // The earlier relationship has to go when the block has none to offer; leaving it
            // would make it decide over the object just read.
            ASSERT_EQ(reference->GetRelationship() != nullptr, c.related);
            if (c.related)
            {
                auto* relationship = static_cast<cTestRelationship*>(reference->GetRelationship());
                // The tag comes from the block, while the target remains the one set before the
                // read.
                EXPECT_EQ(relationship->tag, 42);
                EXPECT_EQ(relationship->GetOwner(), reference);
            }
            // A relationship read in place keeps what it held besides its blocks.
            EXPECT_EQ(reference->GetObject(false), c.related ? trigger : other);
        }
        else
        {
            EXPECT_EQ(reference->GetHelper().m_primary, Primary::kObject3);
            EXPECT_EQ(reference->GetHelper().m_explicit.Get(), trigger);
            ASSERT_NE(reference->GetRelationship(), nullptr);
            // The kept relationship still works after the failed read, so the reference resolves
            // as it did before.
            EXPECT_EQ(reference->GetObject(false), trigger);
        }
        delete reference;
    }
}

// An owned relationship decides alone, asked for the reference's object
// type with the caller's flag; what it answers must be of that type. Copies
// take a deep copy of it into the destination's pool, owned by the
// destination; the explicit object is visited whatever decides.
TEST_F(DesiredObjectTest, OwnedRelationships)
{
    // The relationship and the explicit handle lead to different triggers, so each result shows
    // which of them decided.
    gcTrigger* related = Make<gcTrigger>();
    gcTrigger* named = Make<gcTrigger>();
    gcTimer* timer = Make<gcTimer>();
    gcDesiredTrigger* reference = New<gcDesiredTrigger>();
    reference->GetHelper().m_primary = Primary::kExplicit;
    reference->GetHelper().m_explicit = cHandle(named);
    cTestRelationship* relationship = Relationship(Pool(), related);
    reference->SetRelationship(relationship);
    EXPECT_EQ(relationship->GetOwner(), reference);

    // The flag passed in has to reach the relationship unchanged, so it is tried with both values.
    EXPECT_EQ(reference->GetObject(true), related);
    EXPECT_TRUE(relationship->lastFlag);
    EXPECT_EQ(relationship->lastType, gcTrigger::Type());
    EXPECT_EQ(reference->GetObject(false), related);
    EXPECT_FALSE(relationship->lastFlag);
    // The relationship now leads to a timer and its own type check refuses it.
    relationship->target = cHandle(timer);
    EXPECT_EQ(reference->GetObject(false), nullptr);
    // With its check off, the relationship does hand back the timer. The null must then come from
    // the reference's own check of the answer.
    relationship->checksType = false;
    EXPECT_EQ(reference->GetObject(false), nullptr) << "a relationship's wrong answer is refused";
    relationship->checksType = true;
    relationship->target = cHandle(related);

    std::vector<std::pair<cBase*, cBase*>> edges;
    // The callback has no captures, so the list of edges travels through the user pointer. Each
    // edge is a pair of the visiting object and the visited one.
    reference->VisitReferences(
        0x40000, nullptr,
        [](cBase* from, cBase* to, void* user) {
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
        },
        &edges, 0);
    // The checks below index the first two edges and search from the third, so a shorter list must
    // end the test here.
    ASSERT_GE(edges.size(), 3u);
    // The reference reports itself first, with no origin, and then its relationship. The place of
    // the explicit object after these two is left open.
    EXPECT_EQ(edges[0], std::make_pair(static_cast<cBase*>(nullptr), static_cast<cBase*>(reference)));
    EXPECT_EQ(edges[1], std::make_pair(static_cast<cBase*>(reference), static_cast<cBase*>(relationship)));
    EXPECT_NE(std::find(edges.begin() + 2, edges.end(),
                        std::make_pair(static_cast<cBase*>(reference), static_cast<cBase*>(named))),
              edges.end())
        << "the explicit object is visited although the relationship decides";

    // A copy in another pool holds its own relationship there.
    cDynamicMemPool elsewhere("elsewhere", 64 * 1024, 0);
    gcDesiredTrigger* copy = static_cast<gcDesiredTrigger*>(gcDesiredTrigger::New(&elsewhere, nullptr));
    copy->AssignCopy(reference);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_NE(copy->GetRelationship(), relationship);
    EXPECT_EQ(copy->GetRelationship()->GetOwner(), copy);
    // The destination's pool counts, not the source's; otherwise the copy would depend on memory
    // of a pool it does not live in.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetRelationship()), &elsewhere);
    EXPECT_EQ(copy->GetObject(false), related);
    EXPECT_EQ(copy->GetHelper().m_explicit.Get(), named);

    // A copy that first cleared its own relationship and then cloned the source's would end up
    // with none here.
    copy->AssignCopy(copy);
    EXPECT_NE(copy->GetRelationship(), nullptr) << "copying onto itself changes nothing";
    gcDesiredTrigger* plain = New<gcDesiredTrigger>();
    plain->GetHelper().m_primary = Primary::kObject2;
    copy->AssignCopy(plain);
    EXPECT_EQ(copy->GetRelationship(), nullptr) << "a source without a relationship empties the slot";
    gcDesiredTimer* timerReference = New<gcDesiredTimer>();
    // A value that differs from the copy's present kObject2, so an assignment that ignored the
    // class would show.
    timerReference->GetHelper().m_primary = Primary::kObject4;
    copy->AssignCopy(timerReference);
    EXPECT_EQ(copy->GetHelper().m_primary, Primary::kObject2) << "a source of another class is ignored";
    delete timerReference;
    delete copy;
    delete plain;
    delete reference;
}

// A number operand: empty gives 0.0; an expression read from its block is
// owned by the holder's owner and evaluated on demand; copies go into the
// holder's pool.
TEST_F(DesiredObjectTest, NumberOperands)
{
    struct Case
    {
        const char* what;
        RefWriter::Body expression;
        bool reads;
        float value;
    };
    // The third case stores a relationship where an expression belongs. The read still succeeds,
    // and the holder ends up empty and gives 0.0.
    const Case cases[] = {
        {"none", nullptr, true, 0.0f},
        {"a constant", [](ObjectFileWriter& w) { RefWriter::Constant(w, 2.5f); }, true, 2.5f},
        {"not an expression", [](ObjectFileWriter& w) { RefWriter::Relationship(w, 1); }, true, 0.0f},
    };
    gcEvent owner;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        // A holder reads from an open block and not from a file, so the value is wrapped in one
        // here.
        w.BeginBlock(1);
        RefWriter::Value(w, c.expression, 7);
        // The marker lies inside the same block, right behind the value, so it checks that the
        // holder reads exactly its own part.
        w.U32(0x600DF00D);
        w.EndBlock();
        auto file = Open(w);
        // Holders live in their owners: an entry's offset is one.
        auto* holding = New<gcDesiredEnumerationEntry>(&owner);
        gcDesiredValue* holder = &holding->GetOffset();
        // The holder starts with 9.0, so the cases without a usable expression must drop it to
        // reach 0.0.
        holder->SetValue(Constant(Pool(), 9.0f));
        {
            cReadBlock block(*file, 1, true);
            EXPECT_EQ(holder->Read(block), c.reads);
            if (c.reads)
            {
                EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
            }
        }
        EXPECT_EQ(holder->Evaluate(), c.value);
        if (holder->GetValue())
        {
            // The owner is the event and not the entry that contains the holder, because a holder
            // passes on its owner's owner.
            EXPECT_EQ(holder->GetValue()->GetOwner(), &owner);
        }

        cDynamicMemPool elsewhere("elsewhere", 16 * 1024, 0);
        // The entry lives in the second pool, so the holder inside it does too. Assigning to that
        // holder must therefore put the cloned expression there.
        auto* copying = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(&elsewhere, &owner));
        gcDesiredValue* copy = &copying->GetOffset();
        *copy = *holder;
        EXPECT_EQ(copy->Evaluate(), c.value);
        if (copy->GetValue())
        {
            EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetValue()), &elsewhere);
        }
        // Deleted before the pool declared in this pass of the loop goes away.
        delete copying;
        delete holding;
    }

    ObjectFileWriter w;
    w.BeginBlock(1);
    RefWriter::Value(w, [](ObjectFileWriter& out) { RefWriter::Constant(out, 2.5f); });
    w.U32(0x600DF00D);
    w.EndBlock();
    auto file = Open(w);
    cReadBlock block(*file, 1, true);
    // Skipping needs no holder. It has to move past the same bytes that Read would take, including
    // the stored expression, so that the marker comes next.
    EXPECT_TRUE(gcDesiredValue::SkipRead(block));
    EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
}

} // namespace
