// Relationship references: an entity's slot (its own object over the
// template's default), a template's slot, the index expression, the wanted
// type, the replication rule of Set, the lookups over counts, and their
// stored blocks.
#include "core/cEnumerationEntry.h"
#include "engine/material/eSkin.h"
#include "game/script/gcExpression.h"
#include "game/script/gcMessageHandler.h"
#include "game/entity/gcEntityRelationship.h"
#include "game/entity/gcEntityTemplateRelationship.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace
{
// Gives each test one entity made from a template with a single relationship set, kinds, whose
// default objects are first, second, first. Own is in no default, so a result of own can only come
// from an object set on the entity. Slots 0 and 2 share the same default, so a test that must tell
// them apart puts own in one of them.
class EntityRelationshipTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 3);
        // Never listed among the template's relationship sets, so its entries and lookups must
        // find no slot.
        foreign = MakeEnumeration("Foreign", 3);
        first = Make<cTestThing>("First");
        second = Make<cTestThing>("Second");
        own = Make<cTestThing>("Own");
        EntityFiles::Template t;
        t.flags = gcEntityTemplate::kFlagDefaultRelationships;
        // Sets and their default lists run in parallel: kinds is set 0 and its defaults are list
        // 0, which is why the tests index the tables as [0][entry].
        t.relationshipSets.refs = {RefTo(kinds)};
        t.defaultRelationships = {EntityFiles::Refs{{RefTo(first), RefTo(second), RefTo(first)}, {}}};
        entityTemplate = Make<gcEntityTemplate>("Related");
        // The template is filled before the entity is made from it. EXPECT lets the setup run on
        // after a failed read, so look at this failure first when a whole run of tests fails.
        EXPECT_TRUE(ReadTemplate(entityTemplate, t));
        entity = EntityOf(entityTemplate);
    }

    // Builds the stored form of an entry. Leaving offset out stores no index expression at all,
    // which differs from passing 0: the test is on whether the optional holds a value, so 0 would
    // still store a constant expression.
    static EntityFiles::RelationshipEntry Entry(const cEnumerationValue& value, std::optional<float> offset = {})
    {
        EntityFiles::RelationshipEntry entry;
        entry.value = ValueOf(value);
        // The number is copied into the lambda because the writer calls it later, after this
        // function's parameter is gone.
        if (offset)
            entry.offset = [v = *offset](ObjectFileWriter& w) { RefWriter::Constant(w, v); };
        return entry;
    }
    // Makes a reference by reading a stored block, so the tests exercise the same path as loading.
    // It selects the fixture's entity through the explicit handle. The fixture keeps ownership and
    // the caller must not delete the result.
    gcEntityRelationship* EntityReference(const EntityFiles::RelationshipEntry& entry)
    {
        EntityFiles::EntityRelationship r;
        r.entry = entry;
        r.primary = 9;
        r.entity = RefTo(entity);
        auto* reference = New<gcEntityRelationship>();
        EXPECT_TRUE(ReadInto(reference, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, r); }));
        m_owned.push_back(reference);
        return reference;
    }
    // The template counterpart of EntityReference, with the same ownership. Its explicit object is
    // the template itself, so what it reads are the defaults, whatever the entity has in its own
    // slots.
    gcEntityTemplateRelationship* TemplateReference(const EntityFiles::RelationshipEntry& entry)
    {
        EntityFiles::EntityTemplateRelationship r;
        r.entry = entry;
        r.primary = 7;
        r.object = RefTo(entityTemplate);
        auto* reference = New<gcEntityTemplateRelationship>();
        EXPECT_TRUE(
            ReadInto(reference, [&](ObjectFileWriter& w) { EntityFiles::EntityTemplateRelationshipBlock(w, r); }));
        m_owned.push_back(reference);
        return reference;
    }
    void TearDown() override
    {
        // References go first, while the objects they name have not yet been torn down by the base
        // fixture.
        for (cBase* reference : m_owned)
            delete reference;
        EntityFixture::TearDown();
    }

    cEnumeration* kinds = nullptr;
    cEnumeration* foreign = nullptr;
    cTestThing* first = nullptr;
    cTestThing* second = nullptr;
    cTestThing* own = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* entity = nullptr;

private:
    // Holds only what the two helpers above made. A test that calls New itself must delete the
    // result itself, and must not add it here as well.
    std::vector<cBase*> m_owned;
};

// Follows slot 1 through its three states: empty on the entity, so the default second shows;
// filled with own, which hides the default; then cleared, so the default shows again.
TEST_F(EntityRelationshipTest, AnEntitysOwnObjectStandsOverTheDefaultUntilSetToNull)
{
    gcEntityRelationship* reference = EntityReference(Entry(kinds->Get(1)));
    // A null wanted type accepts an object of whatever type.
    EXPECT_EQ(reference->Get(false, nullptr), second);
    reference->Set(own);
    // Set writes to the entity's own table, which is checked directly here, so the change stays
    // with this entity and not with its template.
    EXPECT_EQ(entity->GetRelationshipTable()[0][1].Get(), own);
    EXPECT_EQ(reference->Get(false, cTestThing::Type()), own);
    // A wanted type the object does not derive from gives nothing.
    EXPECT_EQ(reference->Get(false, gcEntity::Type()), nullptr);
    // Null clears the entity's slot; it does not make the relationship read as null, since the
    // lookup falls back to the default.
    reference->Set(nullptr);
    EXPECT_EQ(reference->Get(true, nullptr), second);
}

TEST_F(EntityRelationshipTest, TheIndexExpressionMovesTheNameTruncatingTowardZero)
{
    // Makes slot 2 differ from slot 0 on the entity, where both would otherwise give first.
    entity->GetRelationshipTable()[0][2] = cHandle(own);
    struct Row
    {
        float offset;
        cObject* expected;
    };
    // All rows start at entry 1. An offset of 1.9 counts as 1 and gives slot 2, where rounding
    // would give slot 3 and null. An offset of -1.2 counts as -1 and gives slot 0, where rounding
    // down would give slot -1 and null. The offsets 5 and -3 lead to slots 6 and -2, outside the
    // three. 1e30 fits no 32-bit integer, so it must be caught rather than converted and wrapped
    // into a valid slot.
    const Row rows[] = {{1.9f, own}, {-1.2f, first}, {0.9f, second}, {5.0f, nullptr}, {-3.0f, nullptr}, {1e30f, nullptr}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(EntityReference(Entry(kinds->Get(1), row.offset))->Get(false, nullptr), row.expected);
        // The template does not see the entity's own, so slot 2 gives its default first; the other
        // rows agree for both kinds of reference.
        EXPECT_EQ(TemplateReference(Entry(kinds->Get(1), row.offset))->Get(false, nullptr),
                  row.expected == own ? first : row.expected);
    }
    // An entry of an enumeration that is no relationship set, or none.
    EXPECT_EQ(EntityReference(Entry(foreign->Get(1)))->Get(false, nullptr), nullptr);
    EntityFiles::RelationshipEntry none;
    none.source = 0;
    EXPECT_EQ(EntityReference(none)->Get(false, nullptr), nullptr);
}

// Entry 0 is replicated and entry 1 is not, on the same entity and under the same network state,
// so the differing results can only come from the entry's flag.
TEST_F(EntityRelationshipTest, AReplicatedEntryIsNotSetOnAnEntityAnotherPeerControls)
{
    kinds->GetSubObject(0)->SetEntryFlags(cEnumerationEntry::kFlagReplicated);
    gcEntityRelationship* replicated = EntityReference(Entry(kinds->Get(0)));
    gcEntityRelationship* plain = EntityReference(Entry(kinds->Get(1)));
    // The rule concerns a replicated entity, so the refusal expected below would mean nothing
    // without this.
    ASSERT_TRUE(entity->IsNetReplicated());
    // Client 2 controls the entity, while the local peer poses as client 1 below.
    entity->SetNetClientId(2, 0);
    // These are statics shared by the whole process. They are put back before the results are
    // checked, and nothing in between can leave the test early, so later tests do not inherit a
    // network game.
    const uint32_t flags = gcNetGame::s_nFlags;
    const int32_t client = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    replicated->Set(own);
    plain->Set(own);
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_nClientId = client;
    // The refused Set reports nothing; it only leaves the slot as it was, so the default is still
    // read.
    EXPECT_EQ(replicated->Get(false, nullptr), first);
    EXPECT_EQ(plain->Get(false, nullptr), own);
    // Controlled here, it is set.
    replicated->Set(own);
    EXPECT_EQ(replicated->Get(false, nullptr), own);
}

// Set on a template reference is a call without effect. The defaults serve entities whose own slot
// is empty, so a write here would change what those entities read as well.
TEST_F(EntityRelationshipTest, ATemplateReferenceNeverChangesTheTemplate)
{
    gcEntityTemplateRelationship* reference = TemplateReference(Entry(kinds->Get(0)));
    EXPECT_EQ(reference->GetPrimary(), 7);
    EXPECT_EQ(reference->Get(false, nullptr), first);
    reference->Set(own);
    EXPECT_EQ(reference->Get(false, nullptr), first);
    EXPECT_EQ(entityTemplate->GetDefaultRelationships()[0][0].Get(), first);
}

// The number returned is bounded both by the slots of the set and by the room the caller gives:
// three slots with room for 8 give 3, and with room for 2 give 2.
TEST_F(EntityRelationshipTest, RelationshipListsStopAtTheSlotCount)
{
    // One own object among defaults shows that the list resolves each slot as a single lookup
    // would: own, then the defaults second and first.
    entity->GetRelationshipTable()[0][0] = cHandle(own);
    cObject* out[8] = {};
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(kinds), 8, out), 3);
    EXPECT_EQ(out[0], own);
    EXPECT_EQ(out[1], second);
    EXPECT_EQ(out[2], first);
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(kinds), 2, out), 2);
    // Filled beforehand, so a write to the first place for a set the entity does not have would
    // show.
    cObject* untouched[2] = {own, own};
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(foreign), 2, untouched), 0);
    EXPECT_EQ(untouched[0], own);
    // The template lists its defaults alone, so the first place is first again and not own.
    EXPECT_EQ(entityTemplate->GetRelationships(cHandleT<cEnumeration>(kinds), 8, out), 3);
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(entityTemplate->GetRelationships(cHandleT<cEnumeration>(foreign), 8, out), 0);
}

TEST_F(EntityRelationshipTest, BlocksOfAnotherVersionAreRefused)
{
    struct Row
    {
        const char* name;
        uint32_t version;
        uint32_t partVersion;
    };
    // The readable pair is block version 1 with part version 2. Each row changes just one of the
    // two, so each check is tested by itself.
    for (const Row& row : {Row{"block version 2", 2, 2}, Row{"relationship part version 1", 1, 1}})
    {
        SCOPED_TRACE(row.name);
        EntityFiles::EntityRelationship e;
        e.version = row.version;
        e.partVersion = row.partVersion;
        e.primary = 9;
        e.entity = RefTo(entity);
        auto* reference = New<gcEntityRelationship>();
        uint32_t marker = 0;
        EXPECT_FALSE(
            ReadInto(reference, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, e); }, &marker));
        // The marker has to read correctly even though the block was refused, so a refusal must
        // not leave the reader in the middle of the block.
        EXPECT_EQ(marker, kMarker);
        delete reference;
        EntityFiles::EntityTemplateRelationship t;
        t.version = row.version;
        t.partVersion = row.partVersion;
        auto* templateReference = New<gcEntityTemplateRelationship>();
        EXPECT_FALSE(ReadInto(
            templateReference, [&](ObjectFileWriter& w) { EntityFiles::EntityTemplateRelationshipBlock(w, t); },
            &marker));
        EXPECT_EQ(marker, kMarker);
        // A refused block leaves the object with the value New gave it.
        EXPECT_EQ(templateReference->GetPrimary(), gcEntityTemplateRelationship::kDefaultPrimary);
        delete templateReference;
    }
}

// A copy replaces the destination's own index expression by a copy of the
// source's (owned by the destination), or by none; the copy works on after
// its source is gone.
TEST_F(EntityRelationshipTest, CopiesReplaceTheIndexExpressionAndOutliveTheirSource)
{
    // Has no index expression, and serves further down as the source that must clear the copy's.
    gcEntityRelationship* plain = EntityReference(Entry(kinds->Get(2)));
    auto* copy = New<gcEntityRelationship>();
    auto* templateCopy = New<gcEntityTemplateRelationship>();
    {
        // The sources live only in this scope and are deleted at its end, so the lookups after it
        // run on the copies alone.
        EntityFiles::EntityRelationship e;
        e.entry = Entry(kinds->Get(0), 1.0f);
        e.primary = 9;
        e.entity = RefTo(entity);
        auto* source = New<gcEntityRelationship>();
        ASSERT_TRUE(ReadInto(source, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, e); }));
        EntityFiles::EntityTemplateRelationship t;
        t.entry = Entry(kinds->Get(0), 2.0f);
        t.primary = 7;
        t.object = RefTo(entityTemplate);
        auto* templateSource = New<gcEntityTemplateRelationship>();
        ASSERT_TRUE(
            ReadInto(templateSource, [&](ObjectFileWriter& w) { EntityFiles::EntityTemplateRelationshipBlock(w, t); }));
        copy->AssignCopy(source);
        templateCopy->AssignCopy(templateSource);
        const gcExpression* offset = copy->GetEntry().GetOffset().GetValue();
        ASSERT_NE(offset, nullptr);
        // The copy needs an expression of its own: with a shared pointer, deleting the source
        // would leave it dangling. It also has to come from the copy's pool and name the copy as
        // its owner.
        EXPECT_NE(offset, source->GetEntry().GetOffset().GetValue());
        EXPECT_EQ(cMemPool::GetPoolFromPtr(offset), cMemPool::GetPoolFromPtr(copy));
        EXPECT_EQ(offset->GetOwner(), copy);
        EXPECT_EQ(templateCopy->GetPrimary(), 7);
        EXPECT_EQ(templateCopy->GetObject().Get(), entityTemplate);
        delete source;
        delete templateSource;
    }
    EXPECT_EQ(copy->GetEntitySelector().m_primary, 9);
    EXPECT_EQ(copy->Get(false, nullptr), second) << "entry 0 moved by 1";
    EXPECT_EQ(templateCopy->Get(false, nullptr), first) << "entry 0 moved by 2";
    // A source without an index expression leaves the copy without one.
    copy->AssignCopy(plain);
    EXPECT_EQ(copy->GetEntry().GetOffset().GetValue(), nullptr);
    // Entry 2 gives first. Had the old offset of 1 stayed, the lookup would go to slot 3 and give
    // null.
    EXPECT_EQ(copy->Get(false, nullptr), first);
    auto* plainTemplate = TemplateReference(Entry(kinds->Get(1)));
    templateCopy->AssignCopy(plainTemplate);
    EXPECT_EQ(templateCopy->GetEntry().GetOffset().GetValue(), nullptr);
    // Entry 1 gives second, where the earlier offset of 2 would again have led to slot 3 and null.
    EXPECT_EQ(templateCopy->Get(false, nullptr), second);
    delete copy;
    delete templateCopy;
    // Defaults of New: the entity selector's source 1, the template's 7.
    auto* fresh = New<gcEntityRelationship>();
    EXPECT_EQ(fresh->GetEntitySelector().m_primary, 1);
    // Source 0 is an entry that names nothing, so a fresh relationship reads as null until an
    // entry is given.
    EXPECT_EQ(fresh->GetEntry().GetSelector().m_source, 0);
    EXPECT_EQ(fresh->GetEntry().GetOffset().GetValue(), nullptr);
    delete fresh;
    auto* freshTemplate = New<gcEntityTemplateRelationship>();
    EXPECT_EQ(freshTemplate->GetPrimary(), 7);
    EXPECT_EQ(freshTemplate->GetObject().Get(), nullptr);
    delete freshTemplate;
}

// The walk: the relationship, its entry (and what the entry names), then
// the explicit object; an explicit handle that does not resolve adds
// nothing.
TEST_F(EntityRelationshipTest, WalksReportTheEntryThenTheExplicitObject)
{
    gcEntityRelationship* reference = EntityReference(Entry(kinds->Get(1)));
    gcEntityTemplateRelationship* templateReference = TemplateReference(Entry(kinds->Get(1)));
    struct Row
    {
        gcObjectRelationship* relationship;
        const cObject* target;
    };
    // The same order must hold for both kinds of relationship, so both go through the common base
    // type with the object each one selects.
    for (const Row& row : {Row{reference, entity}, Row{templateReference, entityTemplate}})
    {
        auto seen = WalkOf(row.relationship);
        // A lower bound only, because the walk also goes into the objects it meets and what it
        // finds there adds to the list. ASSERT stops the test before the indexing below could run
        // past the end.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen[0], row.relationship);
        EXPECT_EQ(seen[1], &row.relationship->GetEntry());
        const auto at = [&](const cBase* b) { return std::find(seen.begin(), seen.end(), b) - seen.begin(); };
        // An object that is not found gets the position after the last, so this would also hold
        // with the target absent; the next check makes sure it was visited.
        EXPECT_LT(at(kinds), at(row.target));
        EXPECT_TRUE(Walked(seen, row.target));
    }
    // Only the explicit objects are emptied. The entries stay, so the walk must still begin with
    // the relationship and its entry.
    reference->GetEntitySelector().m_explicit = cHandle();
    templateReference->SetSelection(7, cHandle());
    for (gcObjectRelationship* relationship : {static_cast<gcObjectRelationship*>(reference),
                                               static_cast<gcObjectRelationship*>(templateReference)})
    {
        const auto seen = WalkOf(relationship);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0], relationship);
        EXPECT_EQ(seen[1], &relationship->GetEntry());
        EXPECT_FALSE(Walked(seen, entity));
        EXPECT_FALSE(Walked(seen, entityTemplate));
    }
    // Stored objects already marked are only reported: the whole walk, in
    // order.
    reference->GetEntitySelector().m_explicit = cHandle(entity);
    // With the bit set beforehand, the walk reports these objects but does not go into them, so
    // the result can be compared as an exact list instead of by position.
    kinds->SetFlags(kinds->GetFlags() | 0x80000000u);
    entity->SetFlags(entity->GetFlags() | 0x80000000u);
    const auto marked = WalkOf(reference, 0x80000000u);
    // The bits are cleared before the comparison, so a failure does not leave the objects marked.
    kinds->SetFlags(kinds->GetFlags() & ~0x80000000u);
    entity->SetFlags(entity->GetFlags() & ~0x80000000u);
    const std::vector<const cBase*> expected = {reference, &reference->GetEntry(), kinds, entity};
    EXPECT_EQ(marked, expected);
}

// A block whose selector is cut after the entry read whole fails and leaves
// the relationship as it was (entry, index expression and selection).
TEST_F(EntityRelationshipTest, ACutBlockLeavesTheRelationshipAsItWas)
{
    gcEntityRelationship* reference = EntityReference(Entry(kinds->Get(1), 1.0f));
    gcEntityTemplateRelationship* templateReference = TemplateReference(Entry(kinds->Get(1), 1.0f));
    // Kept to compare by address later: the very same expression must survive the failed read, not
    // an equal one made anew.
    const gcExpression* offset = reference->GetEntry().GetOffset().GetValue();
    ASSERT_NE(offset, nullptr);
    // Differs from the current entry in both respects, naming entry 0 instead of 1 and having no
    // index expression, so taking any of it would show.
    RefWriter::Entry replacement;
    replacement.source = 1;
    replacement.enumeration = kinds->GetGUID();
    replacement.sub = static_cast<uint32_t>(kinds->Get(0).GetSubHandle());
    // Writes a block that is whole up to its selector, which then holds nothing or a single byte.
    // The blocks themselves are closed properly, so it is the content that runs short.
    const auto cut = [&](uint32_t selectorWords) {
        // The count is captured by value because the returned writer outlives this call; the
        // replacement belongs to the test and may be captured by reference.
        return [&, selectorWords](ObjectFileWriter& w) {
            w.BeginBlock(1);
            w.BeginBlock(2);
            RefWriter::EntryBlock(w, replacement);
            w.EndBlock();
            w.BeginBlock(2);
            if (selectorWords > 0)
                w.U8(9);
            w.EndBlock();
            w.EndBlock();
        };
    };
    for (uint32_t words : {0u, 1u})
    {
        uint32_t marker = 0;
        // The entry has been read whole by the time the selector fails, so it must be held back
        // until the rest is known to be good.
        EXPECT_FALSE(ReadInto(reference, cut(words), &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(reference->GetEntry().GetOffset().GetValue(), offset);
        EXPECT_TRUE(reference->GetEntry().GetSelector().m_value == kinds->Get(1));
        EXPECT_EQ(reference->GetEntitySelector().m_primary, 9);
        // Entry 1 moved by 1 is slot 2, whose default is first.
        EXPECT_EQ(reference->Get(false, nullptr), first);
        EXPECT_FALSE(ReadInto(templateReference, cut(words), &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_TRUE(templateReference->GetEntry().GetSelector().m_value == kinds->Get(1));
        EXPECT_NE(templateReference->GetEntry().GetOffset().GetValue(), nullptr);
        // The longer cut holds a 9, so a 7 here means that nothing of the selector was taken.
        EXPECT_EQ(templateReference->GetPrimary(), 7);
    }
    // Read whole, it takes the new entry and drops the index expression.
    EntityFiles::EntityRelationship e;
    e.entry = Entry(kinds->Get(0));
    e.primary = 9;
    e.entity = RefTo(entity);
    EXPECT_TRUE(ReadInto(reference, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, e); }));
    EXPECT_EQ(reference->GetEntry().GetOffset().GetValue(), nullptr);
    EXPECT_EQ(reference->Get(false, nullptr), first);
}

// An entry that does not read whole (its index expression's block runs past
// everything) is not taken, though its result does not fail the
// relationship: the entry and its index expression stay as they were, and
// the rest of the block (the selector) is taken.
TEST_F(EntityRelationshipTest, AnEntryThatDoesNotReadWholeIsNotTaken)
{
    gcEntityRelationship* reference = EntityReference(Entry(kinds->Get(1), 1.0f));
    ASSERT_NE(reference->GetEntry().GetOffset().GetValue(), nullptr);
    // Written by hand, since the damage lies inside the entry. The entry's selector is whole and
    // names entry 0, and only the index expression after it is broken. The blocks around it are
    // closed as usual, so the reader can still reach the relationship's selector.
    const auto broken = [&](ObjectFileWriter& w) {
        w.BeginBlock(1);
        w.BeginBlock(2);
        w.BeginBlock(5);
        w.BeginBlock(2).U8(1).U8(0);
        RefWriter::Handle(w, {cEnumeration::Type()->GetTypeId(), kinds->GetGUID()});
        w.U32(static_cast<uint32_t>(kinds->Get(0).GetSubHandle()));
        w.EndBlock();
        // The index expression's holder: a block header whose end lies past
        // the file.
        w.U32(0).U32(0xFFFFFFF0u).U32(1);
        w.EndBlock();
        w.EndBlock();
        // The 5 differs from the 9 the reference was made with, so the last check can tell that
        // this selector was taken.
        w.BeginBlock(2).U8(5).U8(0).U8(0);
        RefWriter::Handle(w, {});
        w.EndBlock();
        w.EndBlock();
    };
    uint32_t marker = 0;
    // Unlike the cut selector in the test before, a broken entry does not fail the read. Code that
    // calls it cannot take success to mean that the entry changed.
    EXPECT_TRUE(ReadInto(reference, broken, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_TRUE(reference->GetEntry().GetSelector().m_value == kinds->Get(1)) << "the entry as it was";
    EXPECT_NE(reference->GetEntry().GetOffset().GetValue(), nullptr) << "with its index expression";
    EXPECT_EQ(reference->GetEntitySelector().m_primary, 5) << "the selector read whole is taken";
}

// An entity's walk: its object part, then the template, the skin, the
// related objects and the message handlers (null entries passed over); a template
// handle gone stale leaves the rest visited.
TEST_F(EntityRelationshipTest, AnEntityWalksItsTemplateRelatedObjectsAndHandlers)
{
    entity->GetRelationshipTable()[0][1] = cHandle(own);
    entity->Reset(&factory.Pool(), false);
    // Just own is listed, though the other two slots have defaults: those do not count among the
    // related objects.
    ASSERT_EQ(entity->GetRelatedObjects().GetSize(), 1);
    auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(&factory.Pool(), entity));
    // The null comes before the real handler, so the walk has to pass over it and go on rather
    // than stop.
    ASSERT_TRUE(entity->GetMessageHandlers().InsertAt(0, nullptr));
    ASSERT_TRUE(entity->GetMessageHandlers().InsertAt(1, handler));
    eSkin* skin = Make<eSkin>("Skin");
    entity->SetSkin(cHandleT<eSkin>(skin));
    constexpr unsigned kMark = 0x80000000u;
    // Marked objects are reported but not entered, which keeps the positions below fixed. The
    // handler is not marked and may add entries of its own, but it comes last, so only the minimum
    // size is checked.
    for (cObject* object : std::initializer_list<cObject*>{entityTemplate, own, skin})
        object->SetFlags(object->GetFlags() | kMark);
    auto seen = WalkOf(entity, kMark);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], entity);
    EXPECT_EQ(seen[1], entityTemplate);
    EXPECT_EQ(seen[2], skin);
    EXPECT_EQ(seen[3], own);
    EXPECT_EQ(seen[4], handler);

    gcEntityTemplate* gone = Make<gcEntityTemplate>("Gone");
    // The handle is taken while the object exists and the object is then removed, which leaves a
    // handle that is not null but no longer resolves.
    const cHandleT<gcEntityTemplate> stale(gone);
    Remove(gone);
    const cHandleT<gcEntityTemplate> kept = entity->GetTemplate();
    entity->SetTemplate(stale);
    seen = WalkOf(entity, kMark);
    // The real template is put back before the checks, so a failed ASSERT does not leave the
    // entity with a stale handle for the teardown.
    entity->SetTemplate(kept);
    for (cObject* object : std::initializer_list<cObject*>{entityTemplate, own, skin})
        object->SetFlags(object->GetFlags() & ~kMark);
    // One fewer than before: the template drops out and the others each move up one place.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], entity);
    EXPECT_EQ(seen[1], skin);
    EXPECT_EQ(seen[2], own);
    EXPECT_EQ(seen[3], handler);
    EXPECT_FALSE(Walked(seen, entityTemplate));
}

// The seeds of fuzz_entity_objects' relationship references: an entity's
// (selector 8) and a template's (selector 9), each with an index
// expression.
TEST_F(EntityRelationshipTest, TheRelationshipSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    EntityFiles::EntityRelationship e;
    e.entry = Entry(kinds->Get(1), 1.0f);
    e.primary = 9;
    e.entity = RefTo(entity);
    // The selector number tells the fuzz target which kind of object follows, so 8 and 9 must stay
    // in step with its own numbering.
    CheckOrWriteSeed(dir / "entity_relationship",
                     SelectorSeed(8, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, e); }));
    EntityFiles::EntityTemplateRelationship t;
    // Entry 0 moved by -1 points before the first slot, so this seed starts from an index out of
    // range, while the entity's seed leads to the valid slot 2.
    t.entry = Entry(kinds->Get(0), -1.0f);
    t.primary = 7;
    t.object = RefTo(entityTemplate);
    CheckOrWriteSeed(dir / "template_relationship",
                     SelectorSeed(9, [&](ObjectFileWriter& w) { EntityFiles::EntityTemplateRelationshipBlock(w, t); }));
}
} // namespace
