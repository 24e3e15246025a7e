// Entity references: the primary sources (frame slots, players, temporary
// players, the map, the explicit entity), hops, relationship entries, owned
// relationships, entities other machines control, stored forms and copies.
#include "game/ref/gcDesiredEntity.h"
#include "game/runtime/gcTrigger.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Helper = gcDesiredEntityHelper;
using tSub = cEnumeration::tSubHandle;

// Checks which entity a gcDesiredEntity resolves to, and what it answers when nothing can be
// found. SetUp builds a soldier and its template; SetDefault and SetOwn fill the two relationship
// tables that later lookups read, and Naming builds a reference that starts at a given entity and
// goes on through a relationship name. The tests then set a primary source, hops, entry or owned
// relationship and call Get, inside a frame opened with InFrame where the source needs one.
// Results are compared by pointer, with nullptr for a source that names no entity. The remaining
// tests cover network control, the stored form, copying and visiting.
class DesiredEntityTest : public ReferenceFixture
{
protected:
    // An entity of a template whose relationship set "Links" has the
    // entries Leader, Follower and Rival.
    void SetUp() override
    {
        // Make, MakeEnumeration and the pool come from the base fixture, so its set-up has to run
        // before they are used.
        ReferenceFixture::SetUp();
        links = MakeEnumeration("Links", {"Leader", "Follower", "Rival"});
        entityTemplate = Make<gcEntityTemplate>("Soldier");
        entityTemplate->GetRelationshipSets().SetSize(1, cHandleT<cEnumeration>(links));
        entityTemplate->GetDefaultRelationships().SetSize(1);
        // The first index is the relationship set and the second the entry within it. Links is set
        // 0 and has three entries, so the template needs one row of three slots. SetDefault
        // indexes straight into this row and relies on the sizes set here.
        entityTemplate->GetDefaultRelationships()[0].SetSize(3);
        soldier = Make<gcEntity>("Soldier");
        soldier->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        soldier->GetRelationshipTable().SetSize(1);
        // The soldier's own table has the same shape as the template's, so one slot number means
        // the same entry in both. A slot left unset here lets the template's default show through.
        soldier->GetRelationshipTable()[0].SetSize(3);
    }
    // Takes a cObject rather than a gcEntity so that a test can relate something that is not an
    // entity, such as a trigger. The slot must be 0 to 2.
    void SetDefault(int slot, const cObject* object) { entityTemplate->GetDefaultRelationships()[0][slot] = object; }
    void SetOwn(int slot, const cObject* object) { soldier->GetRelationshipTable()[0][slot] = object; }
    // Builds a reference that begins at the given entity and then follows the relationship in
    // name. An empty name leaves the result at the entity itself, which several tests use to reach
    // the soldier directly. The caller deletes the reference.
    gcDesiredEntity* Naming(const cEnumerationValue& name, gcEntity* from)
    {
        gcDesiredEntity* reference = New<gcDesiredEntity>();
        reference->GetHelper().m_primary = Helper::kExplicit;
        reference->GetHelper().m_explicit = cHandle(from);
        // The value counts only while the source is explicit; with kNone the entry is skipped, as
        // the end of the RelationshipEntries test shows.
        reference->GetRelationshipEntry().GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        reference->GetRelationshipEntry().GetSelector().m_value = name;
        return reference;
    }

    cEnumeration* links = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* soldier = nullptr;
};

// Every primary source in a frame and outside one. Only entities are
// answered, whatever names them.
TEST_F(DesiredEntityTest, PrimarySources)
{
    std::vector<gcEntity*> e;
    // Each source gets an entity of its own, so reading the wrong slot shows up as the wrong
    // pointer. Indexes 0 to 8 go to the frame, 9 is the explicit entity, those from 10 belong to
    // players and 20 belongs to the map.
    for (int i = 0; i < 24; ++i)
        e.push_back(Make<gcEntity>());
    gcTrigger* trigger = Make<gcTrigger>();
    // Player i owns e[10 + i], so a row that expects player 2 names e[12].
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>(e[10 + i]));
    // The map is found without being passed to the reference: primary 21 answers its entity while
    // it exists, and null once it is deleted below.
    gcMap* map = new (Pool()) gcMap;
    map->SetEntity(cHandleT<gcEntity>(e[20]));

    gcEventParams params(e[0], e[1]);
    // A trigger fills a slot that could hold an entity. Primary 3 reads it and must give null,
    // although the slot is not empty.
    params.m_pObjects[2] = trigger;
    params.m_pObjects[3] = e[3];
    gcEventStackData data;
    data.m_pIterator = e[4];
    data.m_pObjects[0] = e[5];
    data.m_pObjects[1] = trigger;
    data.m_pObjects[2] = e[6];
    data.m_pObjects[3] = e[7];
    data.m_pObjects[4] = e[8];
    // These locals serve as player numbers for primaries 13, 14, 15, 19 and 20 in that order. 2.9
    // truncates to player 2, 7.0 is the last valid player, 8.0 and -1.0 name nobody, and 0.5
    // truncates to player 0.
    data.m_fLocals[0] = 2.9f;
    data.m_fLocals[1] = 7.0f;
    data.m_fLocals[2] = 8.0f;
    data.m_fLocals[3] = -1.0f;
    data.m_fLocals[4] = 0.5f;

    struct Row
    {
        int primary;
        gcEntity* inFrame;
        // The answer when no frame is active. Frame slots then give null, while temporary players
        // fall back to player 0, the same result as a local of 0.
        gcEntity* outside;
    };
    const Row rows[] = {
        {0, nullptr, nullptr},  {1, e[0], nullptr},     {2, e[1], nullptr},     {3, nullptr, nullptr},
        {4, e[3], nullptr},     {5, e[10], e[10]},      {6, e[11], e[11]},      {7, e[12], e[12]},
        {8, e[13], e[13]},      {9, e[9], e[9]},        {10, e[4], nullptr},    {11, e[5], nullptr},
        {12, nullptr, nullptr}, {13, e[12], e[10]},     {14, e[17], e[10]},     {15, nullptr, e[10]},
        {16, e[6], nullptr},    {17, e[7], nullptr},    {18, e[8], nullptr},    {19, nullptr, e[10]},
        {20, e[10], e[10]},     {21, e[20], e[20]},     {22, nullptr, nullptr}, {-1, nullptr, nullptr},
    };
    gcDesiredEntity* reference = New<gcDesiredEntity>();
    // Set once for the whole table; only the row for primary 9 may answer with it, so a source
    // that wrongly fell back to the explicit entity would return e[9].
    reference->GetHelper().m_explicit = cHandle(e[9]);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "primary " << row.primary);
        // The helper keeps the source in a signed byte, so -1 survives the cast. It and 22 lie
        // outside the known sources and must give null.
        reference->GetHelper().m_primary = static_cast<int8_t>(row.primary);
        InFrame(params, data, [&] {
            EXPECT_EQ(reference->Get(true), row.inFrame);
            // GetObject has to agree with Get for each source, and the differing flag makes no
            // difference here.
            EXPECT_EQ(reference->GetObject(false), row.inFrame);
        });
        EXPECT_EQ(reference->Get(false), row.outside);
    }

    // The explicit object, a player's entity and the map's entity must be
    // entities too.
    reference->GetHelper().m_explicit = cHandle(trigger);
    // Going through an untyped cHandle puts a trigger inside a handle typed for entities. The
    // handle's type therefore proves nothing about the object, and the reference has to check it
    // while resolving.
    gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(cHandle(trigger)));
    map->SetEntity(cHandleT<gcEntity>(cHandle(trigger)));
    // No frame is active, so 13 falls back to player 0 and meets the same trigger as 5. Source 9
    // reads the explicit handle and 21 the map.
    for (int primary : {5, 9, 13, 21})
    {
        reference->GetHelper().m_primary = static_cast<int8_t>(primary);
        EXPECT_EQ(reference->Get(true), nullptr) << "primary " << primary;
    }
    delete map;
    reference->GetHelper().m_primary = Helper::kMap;
    EXPECT_EQ(reference->Get(true), nullptr) << "no running map";
    delete reference;
}

// The number of a temporary player is its local truncated toward zero;
// anything outside 0-7 (NaN and huge values included) names no player.
TEST_F(DesiredEntityTest, TemporaryPlayerNumbers)
{
    std::vector<gcEntity*> players;
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
    {
        players.push_back(Make<gcEntity>());
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>(players.back()));
    }
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float local;
        int player; // -1: none
    };
    // -0.5 must give player 0, which rounding down would miss, and 7.99 must give player 7, which
    // rounding to nearest would miss. Huge values and NaN do not fit an int, so the range has to
    // be checked before the conversion.
    const Case cases[] = {{2.9f, 2}, {0.0f, 0},  {-0.5f, 0},  {7.99f, 7},  {8.0f, -1},
                          {-1.0f, -1}, {kNaN, -1}, {1e10f, -1}, {-1e10f, -1}};
    gcDesiredEntity* reference = New<gcDesiredEntity>();
    for (int primary : {13, 14, 15, 19, 20})
    {
        // The temporary players are not numbered in one run: 13 to 15 use locals 0 to 2, while 19
        // and 20 use locals 3 and 4. For example, 19 - 16 = 3.
        const int local = primary < 19 ? primary - 13 : primary - 16;
        reference->GetHelper().m_primary = static_cast<int8_t>(primary);
        for (const Case& c : cases)
        {
            gcEventStackData data;
            data.m_fLocals[local] = c.local;
            InFrame(gcEventParams(), data, [&] {
                EXPECT_EQ(reference->Get(true), c.player >= 0 ? players[c.player] : nullptr)
                    << "primary " << primary << " local " << c.local;
            });
        }
    }
    delete reference;
}

// Hops go to the parent or the originator; hop 2 follows only a non-zero
// hop 1; other hop values keep the entity.
TEST_F(DesiredEntityTest, Hops)
{
    gcEntity* grandparent = Make<gcEntity>();
    gcEntity* parent = Make<gcEntity>();
    gcEntity* child = Make<gcEntity>();
    gcEntity* spawner = Make<gcEntity>();
    parent->AttachToParent(grandparent, -1, mOCS::Identity(), false);
    child->AttachToParent(parent, -1, mOCS::Identity(), false);
    child->SetOriginator(cHandleT<gcEntity>(spawner));
    // The spawner shares the child's grandparent, so hops 2 then 1 end at the grandparent by way
    // of the originator instead of the parent.
    spawner->AttachToParent(grandparent, -1, mOCS::Identity(), false);
    // The parent's originator is a handle whose object is gone. Following it must give null, both
    // as a first hop from the parent and as a second hop from the child.
    parent->SetOriginator(cHandleT<gcEntity>(Stale<gcEntity>()));
    struct Case
    {
        gcEntity* from;
        int hop1;
        int hop2;
        gcEntity* to;
    };
    // Hop value 1 means the parent and 2 the originator. With 3 then 1 the first hop stays on the
    // child and the second moves to its parent; with 0 then 1 the second hop is ignored. The
    // grandparent has no parent, so its first hop gives null and the second must cope with that.
    const Case cases[] = {
        {child, 1, 1, grandparent}, {child, 1, 0, parent},   {child, 2, 0, spawner}, {child, 2, 1, grandparent},
        {child, 3, 0, child},       {child, 3, 1, parent},   {child, 0, 1, child},   {grandparent, 1, 2, nullptr},
        {parent, 2, 0, nullptr},    {child, 1, 2, nullptr},  {child, -1, 1, parent},
    };
    gcDesiredEntity* reference = New<gcDesiredEntity>();
    // The explicit source needs no frame, so the hops can be tested on their own.
    reference->GetHelper().m_primary = Helper::kExplicit;
    for (const Case& c : cases)
    {
        reference->GetHelper().m_explicit = cHandle(c.from);
        reference->GetHelper().m_hop1 = static_cast<int8_t>(c.hop1);
        reference->GetHelper().m_hop2 = static_cast<int8_t>(c.hop2);
        EXPECT_EQ(reference->Get(true), c.to) << "hops " << c.hop1 << ", " << c.hop2;
    }
    delete reference;
}

// A relationship entry names the entity related under it (the entity's own
// or the template's default); a set the template lacks gives null; no entry
// or no enumeration gives the entity itself.
TEST_F(DesiredEntityTest, RelationshipEntries)
{
    gcEntity* leader = Make<gcEntity>();
    gcEntity* own = Make<gcEntity>();
    gcTrigger* trigger = Make<gcTrigger>();
    cEnumeration* other = MakeEnumeration("Other", {"A"});
    SetDefault(0, leader);
    SetDefault(1, leader);
    // Entry 1 now has both a default and an entity of the soldier's own; the latter must win.
    // Entry 0 keeps only its default.
    SetOwn(1, own);
    SetDefault(2, trigger);
    struct Case
    {
        const char* what;
        cEnumerationValue name;
        float offset; // NaN: no offset
        gcEntity* expected;
    };
    const float kNone = std::numeric_limits<float>::quiet_NaN();
    // The offset 1.5 truncates to 1 and moves Leader to Follower, so the answer is own. An offset
    // of 3 moves entry 0 to index 3, past the last index 2, and gives null. A missing entry gives
    // null too, but a missing enumeration means no relationship was asked for, so the soldier is
    // returned.
    const Case cases[] = {
        {"the default", Value(links, 0), kNone, leader},
        {"the entity's own", Value(links, 1), kNone, own},
        {"not an entity", Value(links, 2), kNone, nullptr},
        {"moved by the offset", Value(links, 0), 1.5f, own},
        {"moved out", Value(links, 0), 3.0f, nullptr},
        {"a set the template lacks", Value(other, 0), kNone, nullptr},
        {"no entry", cEnumerationValue(links, tSub()), kNone, nullptr},
        {"no enumeration", cEnumerationValue(), kNone, soldier},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcDesiredEntity* reference = Naming(c.name, soldier);
        // NaN marks a case without an offset, and since it never compares equal to itself it has
        // to be tested with isnan.
        if (!std::isnan(c.offset))
            reference->GetRelationshipEntry().GetOffset().SetValue(RefBuild::Constant(Pool(), c.offset));
        EXPECT_EQ(reference->Get(true), c.expected);
        delete reference;
    }
    // This name gave null above because the template lacks its set. With the source switched off
    // the soldier comes back, which proves the value is not looked at.
    gcDesiredEntity* reference = Naming(Value(other, 0), soldier);
    reference->GetRelationshipEntry().GetSelector().m_source = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(reference->Get(true), soldier) << "entry source 0";
    delete reference;
}

// Queries about the resolved entity's relationships and categories.
TEST_F(DesiredEntityTest, RelationshipAndCategoryQueries)
{
    gcEntity* leader = Make<gcEntity>();
    SetDefault(0, leader);
    cEnumeration* ranks = MakeEnumeration("Ranks", {"Private", "General"});
    entityTemplate->GetCategories().SetSize(1, Value(ranks, 1));
    gcDesiredEntity* reference = Naming(cEnumerationValue(), soldier);
    // With false the question is whether the template knows the entry at all; with true an object
    // must also be related under it. Rival exists but relates nothing, so the answers differ.
    EXPECT_TRUE(reference->HasRelationship(Value(links, 2), false));
    EXPECT_FALSE(reference->HasRelationship(Value(links, 2), true));
    EXPECT_TRUE(reference->HasRelationship(Value(links, 0), true));
    // Ranks is used for categories and is not among the relationship sets, so asking for it as a
    // relationship fails.
    EXPECT_FALSE(reference->HasRelationship(Value(ranks, 0), false));
    EXPECT_TRUE(reference->HasCategory(Value(ranks, 1)));
    EXPECT_FALSE(reference->HasCategory(Value(ranks, 0)));
    cObject* related[4] = {};
    // The result counts entries, not related objects: Links has three, and entries without an
    // object are written as null. The capacity caps the count, so a capacity of 1 gives 1.
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, related), 3);
    EXPECT_EQ(related[0], leader);
    EXPECT_EQ(related[1], nullptr);
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 1, related), 1);
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(ranks), 4, related), 0);

    // Without an explicit entity the reference resolves to nothing, and the queries must answer
    // false or 0 instead of using a null entity.
    reference->GetHelper().m_explicit.Empty();
    EXPECT_FALSE(reference->HasRelationship(Value(links, 0), false));
    EXPECT_FALSE(reference->HasCategory(Value(ranks, 1)));
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, related), 0);
    delete reference;
}

// An owned relationship decides alone: the selection and the relationship
// entry are not consulted.
TEST_F(DesiredEntityTest, OwnedRelationshipOverridesEverything)
{
    gcEntity* related = Make<gcEntity>();
    // The entry's default is a different entity from the relationship's target, so the result
    // shows which of the two decided.
    SetDefault(0, Make<gcEntity>());
    gcDesiredEntity* reference = Naming(Value(links, 0), soldier);
    // The constant counts its evaluations. A count of zero proves the entry was never resolved,
    // which the returned pointer alone could not show.
    cTestConstantValue* offset = RefBuild::Constant(Pool(), 0.0f);
    reference->GetRelationshipEntry().GetOffset().SetValue(offset);
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), related);
    reference->SetRelationship(relationship);
    EXPECT_EQ(reference->Get(false), related);
    // The test relationship records what it was asked for: the gcEntity type, and the false that
    // was given to Get.
    EXPECT_EQ(relationship->lastType, gcEntity::Type());
    EXPECT_FALSE(relationship->lastFlag);
    EXPECT_EQ(offset->evaluations, 0) << "the relationship entry is not resolved";
    relationship->target = cHandle(Make<gcTrigger>());
    // With its type check off, the relationship hands back the trigger as it is. The reference
    // must therefore check the result itself and answer null.
    relationship->checksType = false;
    EXPECT_EQ(reference->Get(true), nullptr);
    delete reference;
}

// An entity that another machine controls: Get finds it, GetLocalOnly does
// not; camera-like callers go by the same rule.
TEST_F(DesiredEntityTest, EntitiesOtherMachinesControl)
{
    gcDesiredEntity* reference = Naming(cEnumerationValue(), soldier);
    struct Case
    {
        uint32_t netFlags;
        int32_t clientId;
        uint32_t entityFlags;
        bool local;
    };
    // The soldier counts as remote only in the second case: a client in a network game, with an
    // entity that is replicated and not controlled on every peer. Each other row changes part of
    // that and makes the soldier local again.
    const Case cases[] = {
        {0, 0, gcEntity::kFlagNetReplicated, true},
        {gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient, 1, gcEntity::kFlagNetReplicated, false},
        {gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient, 1, 0, true},
        {gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient, 1,
         gcEntity::kFlagNetReplicated | gcEntity::kFlagControlledOnEveryPeer, true},
        {gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer, 0, gcEntity::kFlagNetReplicated, true},
    };
    for (const Case& c : cases)
    {
        // The network state is static and shared, so each case writes both the flags and the
        // client id instead of relying on what the previous case left.
        gcNetGame::s_nFlags = c.netFlags;
        gcNetGame::s_nClientId = c.clientId;
        soldier->SetEntityFlags(c.entityFlags);
        EXPECT_EQ(reference->Get(true), soldier);
        EXPECT_EQ(reference->GetLocalOnly(true), c.local ? soldier : nullptr);
    }
    delete reference;
}

// The stored form: version 3 only; a rejected block (or base block) leaves
// the reference as it was.
TEST_F(DesiredEntityTest, StoredForms)
{
    gcEntity* stored = Make<gcEntity>();
    struct Case
    {
        uint32_t version;
        uint32_t baseVersion;
        bool reads;
    };
    // Only version 3 with base version 1 is accepted. The other rows change one of the two numbers
    // at a time, so each check is tested separately.
    for (const Case& c : {Case{3, 1, true}, Case{2, 1, false}, Case{4, 1, false}, Case{3, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " base " << c.baseVersion);
        RefWriter::Entity e;
        e.version = c.version;
        e.baseVersion = c.baseVersion;
        // The stored values differ from those of a new reference, which has primary 1 and no hops.
        // A rejected block that was partly applied would therefore be noticed.
        e.primary = 9;
        e.hop1 = 1;
        e.hop2 = 2;
        e.entity = Stored(stored);
        e.name.source = 1;
        e.name.enumeration = links->GetGUID();
        e.name.sub = 0x10001;
        e.name.offset = [](ObjectFileWriter& w) { RefWriter::Constant(w, 1.0f); };
        e.relationship = [](ObjectFileWriter& w) { RefWriter::Relationship(w, 5); };
        ObjectFileWriter w;
        RefWriter::EntityBlock(w, e);
        // A marker follows the block. Reading it back afterwards proves that Read leaves the file
        // at the end of the block even when it rejects the contents.
        w.U32(0x600DF00D);
        gcDesiredEntity* reference = New<gcDesiredEntity>();
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), c.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        const Helper& h = reference->GetHelper();
        EXPECT_EQ(h.m_primary, c.reads ? 9 : 1);
        EXPECT_EQ(h.m_hop1, c.reads ? 1 : 0);
        EXPECT_EQ(h.m_hop2, c.reads ? 2 : 0);
        EXPECT_EQ(h.m_explicit.Get(), c.reads ? stored : nullptr);
        EXPECT_EQ(reference->GetRelationship() != nullptr, c.reads);
        const gcDesiredEnumerationEntry& entry = reference->GetRelationshipEntry();
        EXPECT_EQ(entry.GetSelector().m_value, c.reads ? Value(links, 1) : cEnumerationValue());
        // An assertion rather than an expectation, because the offset is dereferenced next when
        // the block was read.
        ASSERT_EQ(entry.GetOffset().GetValue() != nullptr, c.reads);
        if (c.reads)
        {
            // The owner is the reference itself, not the relationship entry that holds the offset.
            EXPECT_EQ(entry.GetOffset().GetValue()->GetOwner(), reference);
        }
        delete reference;
    }
}

// Copies take the selection, the relationship entry (its offset copied into
// the destination's pool) and the relationship; visits report the
// reference, its relationship, the explicit entity and the entry.
TEST_F(DesiredEntityTest, CopiesAndVisits)
{
    gcDesiredEntity* reference = Naming(Value(links, 0), soldier);
    reference->GetHelper().m_hop1 = 3;
    reference->GetRelationshipEntry().GetOffset().SetValue(RefBuild::Constant(Pool(), 1.0f));
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), soldier);
    reference->SetRelationship(relationship);

    // A second pool shows whether the copy's parts are allocated beside the copy or beside the
    // original. The copy must be deleted before this pool goes out of scope.
    cDynamicMemPool elsewhere("elsewhere", 16 * 1024, 0);
    auto* copy = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(&elsewhere, nullptr));
    copy->AssignCopy(reference);
    EXPECT_EQ(copy->GetHelper().m_hop1, 3);
    EXPECT_EQ(copy->GetHelper().m_explicit.Get(), soldier);
    EXPECT_EQ(copy->GetRelationshipEntry().GetSelector().m_value, Value(links, 0));
    EXPECT_EQ(copy->GetRelationshipEntry().GetOwner(), copy);
    const gcExpression* offset = copy->GetRelationshipEntry().GetOffset().GetValue();
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(offset), &elsewhere);
    EXPECT_EQ(offset->GetOwner(), copy);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetRelationship()), &elsewhere);

    std::vector<std::pair<cBase*, cBase*>> edges;
    // The callback receives both ends of each reference. It captures nothing, so the list travels
    // through the user pointer and is cast back inside.
    copy->VisitReferences(
        0x40000, nullptr,
        [](cBase* from, cBase* to, void* user) {
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
        },
        &edges, 0);
    std::vector<cBase*> fromCopy;
    // Parts inside the copy may report references of their own, so only those that start at the
    // copy are kept. Their order is checked too: relationship, explicit entity, entry.
    for (const auto& [from, to] : edges)
        if (from == copy)
            fromCopy.push_back(to);
    ASSERT_EQ(fromCopy.size(), 3u);
    EXPECT_EQ(fromCopy[0], copy->GetRelationship());
    EXPECT_EQ(fromCopy[1], soldier);
    EXPECT_EQ(fromCopy[2], &copy->GetRelationshipEntry());
    delete copy;
    delete reference;
}

} // namespace
