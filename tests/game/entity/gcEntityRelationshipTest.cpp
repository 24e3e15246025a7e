// Relationship references: an entity's slot (its own object over the
// template's default), a template's slot, the index expression, the wanted
// type, the replication rule of Set, the lookups over counts, and their
// stored blocks.
#include "core/cEnumerationEntry.h"
#include "game/entity/gcEntityRelationship.h"
#include "game/entity/gcEntityTemplateRelationship.h"
#include "network/gcNetGame.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"

#include <optional>

namespace
{
class EntityRelationshipTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 3);
        foreign = MakeEnumeration("Foreign", 3);
        first = Make<cTestThing>("First");
        second = Make<cTestThing>("Second");
        own = Make<cTestThing>("Own");
        EntityFiles::Template t;
        t.flags = gcEntityTemplate::kFlagDefaultRelationships;
        t.relationshipSets.refs = {RefTo(kinds)};
        t.defaultRelationships = {EntityFiles::Refs{{RefTo(first), RefTo(second), RefTo(first)}, {}}};
        entityTemplate = Make<gcEntityTemplate>("Related");
        EXPECT_TRUE(ReadTemplate(entityTemplate, t));
        entity = EntityOf(entityTemplate);
    }

    static EntityFiles::RelationshipEntry Entry(const cEnumerationValue& value, std::optional<float> offset = {})
    {
        EntityFiles::RelationshipEntry entry;
        entry.value = ValueOf(value);
        if (offset)
            entry.offset = [v = *offset](ObjectFileWriter& w) { RefWriter::Constant(w, v); };
        return entry;
    }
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
    std::vector<cBase*> m_owned;
};

TEST_F(EntityRelationshipTest, AnEntitysOwnObjectStandsOverTheDefaultUntilSetToNull)
{
    gcEntityRelationship* reference = EntityReference(Entry(kinds->Get(1)));
    EXPECT_EQ(reference->Get(false, nullptr), second);
    reference->Set(own);
    EXPECT_EQ(entity->GetRelationshipTable()[0][1].Get(), own);
    EXPECT_EQ(reference->Get(false, cTestThing::Type()), own);
    // A wanted type the object does not derive from gives nothing.
    EXPECT_EQ(reference->Get(false, gcEntity::Type()), nullptr);
    reference->Set(nullptr);
    EXPECT_EQ(reference->Get(true, nullptr), second);
}

TEST_F(EntityRelationshipTest, TheIndexExpressionMovesTheNameTruncatingTowardZero)
{
    entity->GetRelationshipTable()[0][2] = cHandle(own);
    struct Row
    {
        float offset;
        cObject* expected;
    };
    const Row rows[] = {{1.9f, own}, {-1.2f, first}, {0.9f, second}, {5.0f, nullptr}, {-3.0f, nullptr}, {1e30f, nullptr}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(EntityReference(Entry(kinds->Get(1), row.offset))->Get(false, nullptr), row.expected);
        EXPECT_EQ(TemplateReference(Entry(kinds->Get(1), row.offset))->Get(false, nullptr),
                  row.expected == own ? first : row.expected);
    }
    // An entry of an enumeration that is no relationship set, or none.
    EXPECT_EQ(EntityReference(Entry(foreign->Get(1)))->Get(false, nullptr), nullptr);
    EntityFiles::RelationshipEntry none;
    none.source = 0;
    EXPECT_EQ(EntityReference(none)->Get(false, nullptr), nullptr);
}

TEST_F(EntityRelationshipTest, AReplicatedEntryIsNotSetOnAnEntityAnotherPeerControls)
{
    kinds->GetSubObject(0)->SetEntryFlags(cEnumerationEntry::kFlagReplicated);
    gcEntityRelationship* replicated = EntityReference(Entry(kinds->Get(0)));
    gcEntityRelationship* plain = EntityReference(Entry(kinds->Get(1)));
    ASSERT_TRUE(entity->IsNetReplicated());
    entity->SetNetClientId(2, 0);
    const uint32_t flags = gcNetGame::s_nFlags;
    const int32_t client = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    replicated->Set(own);
    plain->Set(own);
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_nClientId = client;
    EXPECT_EQ(replicated->Get(false, nullptr), first);
    EXPECT_EQ(plain->Get(false, nullptr), own);
    // Controlled here, it is set.
    replicated->Set(own);
    EXPECT_EQ(replicated->Get(false, nullptr), own);
}

TEST_F(EntityRelationshipTest, ATemplateReferenceNeverChangesTheTemplate)
{
    gcEntityTemplateRelationship* reference = TemplateReference(Entry(kinds->Get(0)));
    EXPECT_EQ(reference->GetPrimary(), 7);
    EXPECT_EQ(reference->Get(false, nullptr), first);
    reference->Set(own);
    EXPECT_EQ(reference->Get(false, nullptr), first);
    EXPECT_EQ(entityTemplate->GetDefaultRelationships()[0][0].Get(), first);
}

TEST_F(EntityRelationshipTest, RelationshipListsStopAtTheSlotCount)
{
    entity->GetRelationshipTable()[0][0] = cHandle(own);
    cObject* out[8] = {};
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(kinds), 8, out), 3);
    EXPECT_EQ(out[0], own);
    EXPECT_EQ(out[1], second);
    EXPECT_EQ(out[2], first);
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(kinds), 2, out), 2);
    cObject* untouched[2] = {own, own};
    EXPECT_EQ(entity->GetRelationships(cHandleT<cEnumeration>(foreign), 2, untouched), 0);
    EXPECT_EQ(untouched[0], own);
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
        EXPECT_EQ(templateReference->GetPrimary(), 0);
        delete templateReference;
    }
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
    CheckOrWriteSeed(dir / "entity_relationship",
                     SelectorSeed(8, [&](ObjectFileWriter& w) { EntityFiles::EntityRelationshipBlock(w, e); }));
    EntityFiles::EntityTemplateRelationship t;
    t.entry = Entry(kinds->Get(0), -1.0f);
    t.primary = 7;
    t.object = RefTo(entityTemplate);
    CheckOrWriteSeed(dir / "template_relationship",
                     SelectorSeed(9, [&](ObjectFileWriter& w) { EntityFiles::EntityTemplateRelationshipBlock(w, t); }));
}
} // namespace
