// Entity-template references (an owned entity reference first, then an owned
// relationship, then the primary source) and camera references (viewport
// cameras, the current camera, an entity's camera).
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <vector>

namespace
{

using Primary = gcDesiredObjectHelper::gcPrimary;

// Supplies entities with a chosen template and entity references that find a chosen entity, the
// two links of the chain from a template reference through an entity to its template.
class DesiredTemplateTest : public ReferenceFixture
{
protected:
    // A null template is allowed and gives an entity without one, which the tests use to show that
    // the search ends there.
    gcEntity* EntityOf(gcEntityTemplate* entityTemplate)
    {
        gcEntity* entity = Make<gcEntity>();
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        return entity;
    }
    // Sets both the source and the handle, so the reference answers with exactly this entity. The
    // caller passes it on with SetEntity, and from then on it belongs to the template reference.
    gcDesiredEntity* Finding(gcEntity* entity)
    {
        gcDesiredEntity* reference = New<gcDesiredEntity>();
        reference->GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference->GetHelper().m_explicit = cHandle(entity);
        return reference;
    }
};

// An owned entity reference decides (its entity's template, or null), then
// an owned relationship, then the primary source; only templates are
// answered.
TEST_F(DesiredTemplateTest, TemplateSources)
{
    // Three different templates, one per source, so each answer shows which source gave it.
    gcEntityTemplate* soldier = Make<gcEntityTemplate>("Soldier");
    gcEntityTemplate* explicitTemplate = Make<gcEntityTemplate>("Tank");
    gcEntityTemplate* related = Make<gcEntityTemplate>("Truck");
    gcEntity* entity = EntityOf(soldier);
    gcEntity* bare = EntityOf(nullptr);

    gcDesiredEntityTemplate* reference = New<gcDesiredEntityTemplate>();
    EXPECT_EQ(reference->GetHelper().m_primary, Primary::kExplicit);
    EXPECT_EQ(reference->GetDesiredType(), gcEntityTemplate::Type());
    reference->GetHelper().m_explicit = cHandle(explicitTemplate);
    EXPECT_EQ(reference->Get(false), explicitTemplate);
    // The explicit handle accepts an object of another type. The type is checked when the
    // reference is asked, which then answers null.
    reference->GetHelper().m_explicit = cHandle(entity);
    EXPECT_EQ(reference->Get(false), nullptr) << "an entity is no template";
    reference->GetHelper().m_explicit = cHandle(explicitTemplate);

    cTestRelationship* relationship = RefBuild::Relationship(Pool(), related);
    // The explicit handle still names a valid template here, so getting related proves that the
    // relationship goes first.
    reference->SetRelationship(relationship);
    EXPECT_EQ(reference->GetObject(true), related);
    EXPECT_EQ(relationship->lastType, gcEntityTemplate::Type());
    // The flag given to GetObject arrives unchanged at the relationship, along with the wanted
    // type.
    EXPECT_TRUE(relationship->lastFlag);

    reference->SetEntity(Finding(entity));
    EXPECT_EQ(reference->GetEntity()->GetOwner(), reference);
    // The GetObject call above has already raised the counter, so it is cleared to count only what
    // happens once an entity reference is set.
    relationship->gets = 0;
    EXPECT_EQ(reference->Get(false), soldier);
    EXPECT_EQ(relationship->gets, 0) << "the entity reference decides alone";
    // The relationship and the explicit template could both still answer. Null shows that a failed
    // entity lookup does not fall back to them.
    reference->GetEntity()->GetHelper().m_explicit = cHandle(bare);
    EXPECT_EQ(reference->Get(false), nullptr) << "an entity without a template";
    reference->GetEntity()->GetHelper().m_explicit.Empty();
    EXPECT_EQ(reference->Get(false), nullptr) << "no entity";
    // Frees the relationship and the entity reference as well, since the reference owns them. The
    // test must not delete either one itself.
    delete reference;
}

// Queries about the template's relationships and categories.
TEST_F(DesiredTemplateTest, TemplateQueries)
{
    cEnumeration* links = MakeEnumeration("Links", {"Leader", "Follower", "Rival"});
    cEnumeration* ranks = MakeEnumeration("Ranks", {"Private", "General"});
    gcEntityTemplate* soldier = Make<gcEntityTemplate>("Soldier");
    gcEntity* leader = Make<gcEntity>();
    soldier->GetRelationshipSets().SetSize(1, cHandleT<cEnumeration>(links));
    // Runs parallel to the relationship sets: element 0 here holds the defaults for set 0, so both
    // arrays need the same size.
    soldier->GetDefaultRelationships().SetSize(1);
    soldier->GetDefaultRelationships()[0].SetSize(2, cHandle(leader)); // shorter than the enumeration
    soldier->GetCategories().SetSize(1, Value(ranks, 0));

    gcDesiredEntityTemplate* reference = New<gcDesiredEntityTemplate>();
    reference->GetHelper().m_explicit = cHandle(soldier);
    // With false it is enough that the template lists the enumeration. With true the value must
    // also have a default: index 2 lies past the table of 2 and fails, while index 1 holds the
    // leader and passes.
    EXPECT_TRUE(reference->HasRelationship(Value(links, 2), false));
    EXPECT_FALSE(reference->HasRelationship(Value(links, 2), true)) << "past the default table";
    EXPECT_TRUE(reference->HasRelationship(Value(links, 1), true));
    EXPECT_FALSE(reference->HasRelationship(Value(ranks, 0), false));
    EXPECT_TRUE(reference->HasCategory(Value(ranks, 0)));
    EXPECT_FALSE(reference->HasCategory(Value(ranks, 1)));
    cObject* related[4] = {};
    // The answer is 2, the length of the default table, not the 3 values of the enumeration or the
    // 4 places offered.
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, related), 2);
    EXPECT_EQ(related[1], leader);
    // With no template to ask, the queries below answer false and 0 instead of failing.
    reference->GetHelper().m_explicit.Empty();
    EXPECT_FALSE(reference->HasRelationship(Value(links, 1), false));
    EXPECT_EQ(reference->GetRelationships(cHandleT<cEnumeration>(links), 4, related), 0);
    delete reference;
}

// The stored form (version 2 only) and copies: the owned entity reference
// is read typed and copied deep.
TEST_F(DesiredTemplateTest, TemplateStoredFormsAndCopies)
{
    gcEntityTemplate* stored = Make<gcEntityTemplate>("Stored");
    gcEntity* entity = EntityOf(stored);
    // One stored form and what reading it should do. When entityOfOtherType is set, a constant is
    // stored in the place of the entity reference.
    struct Case
    {
        uint32_t version;
        uint32_t baseVersion;
        bool withEntity;
        bool entityOfOtherType;
        bool reads;
    };
    // The third row still reads: an object of the wrong type is dropped and the rest is kept. The
    // last three rows are refused for a version of 1 or 3 or a base version of 2.
    const Case cases[] = {
        {2, 1, true, false, true}, {2, 1, false, false, true}, {2, 1, true, true, true},
        {1, 1, true, false, false}, {3, 1, true, false, false}, {2, 2, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " base " << c.baseVersion << " entity "
                                        << c.withEntity << c.entityOfOtherType);
        RefWriter::EntityTemplate t;
        t.version = c.version;
        t.baseVersion = c.baseVersion;
        t.primary = 6;
        t.object = Stored(stored);
        const RefWriter::Explicit named = Stored(entity);
        // Tested first, because the row with the wrong type has withEntity set as well.
        if (c.entityOfOtherType)
            t.entity = [](ObjectFileWriter& w) { RefWriter::Constant(w, 3.0f); };
        else if (c.withEntity)
            t.entity = [named](ObjectFileWriter& w) {
                RefWriter::Entity e;
                e.primary = 9;
                e.entity = named;
                // The owned reference is stored as a typed object. This id is what lets the reader
                // create it, and reject the constant of the other branch.
                w.TypeId(0x12D);
                RefWriter::EntityBlock(w, e);
            };
        ObjectFileWriter w;
        RefWriter::EntityTemplateBlock(w, t);
        // A marker right behind the block. Reading it back shows that the position ends up at the
        // block's end even when the form is refused.
        w.U32(0x600DF00D);
        gcDesiredEntityTemplate* reference = New<gcDesiredEntityTemplate>();
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), c.reads);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        // The stored 6 reads as kObject0. After a refused read the source is still kExplicit and
        // the handle empty, as in a new reference, so nothing is half applied.
        EXPECT_EQ(reference->GetHelper().m_primary, c.reads ? Primary::kObject0 : Primary::kExplicit);
        EXPECT_EQ(reference->GetHelper().m_explicit.Get(), c.reads ? stored : nullptr);
        const bool holdsEntity = c.reads && c.withEntity && !c.entityOfOtherType;
        ASSERT_EQ(reference->GetEntity() != nullptr, holdsEntity);
        if (holdsEntity)
        {
            EXPECT_EQ(reference->GetEntity()->GetOwner(), reference);
            EXPECT_EQ(reference->Get(true), stored);

            // A second pool makes it visible where the copy's parts are allocated. It is declared
            // before the copy and the copy is deleted within this scope, so the pool outlives what
            // it holds.
            cDynamicMemPool elsewhere("elsewhere", 16 * 1024, 0);
            auto* copy = static_cast<gcDesiredEntityTemplate*>(gcDesiredEntityTemplate::New(&elsewhere, nullptr));
            copy->AssignCopy(reference);
            ASSERT_NE(copy->GetEntity(), nullptr);
            // The copy must have an entity reference of its own, in its own pool and with itself
            // as owner. Sharing the pointer would leave two owners deleting one object.
            EXPECT_NE(copy->GetEntity(), reference->GetEntity());
            EXPECT_EQ(copy->GetEntity()->GetOwner(), copy);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetEntity()), &elsewhere);
            EXPECT_EQ(copy->Get(true), stored);
            // Holds the object whose references are wanted and the list of those found. The
            // callback captures nothing, so it gets both through the user pointer.
            std::pair<cBase*, std::vector<cBase*>> fromCopy{copy, {}};
            copy->VisitReferences(
                0x40000, nullptr,
                [](cBase* from, cBase* to, void* user) {
                    auto* out = static_cast<std::pair<cBase*, std::vector<cBase*>>*>(user);
                    // Keeps only what the copy itself refers to and leaves out anything reported
                    // from the entity reference it owns.
                    if (from == out->first)
                        out->second.push_back(to);
                },
                &fromCopy, 0);
            // The order counts as well: the explicit handle is reported before the owned entity
            // reference.
            EXPECT_EQ(fromCopy.second, (std::vector<cBase*>{stored, copy->GetEntity()}));
            delete copy;
        }
        delete reference;
    }
}

// Sets up viewports and their cameras, which are global and not owned by a test, so a setting made
// here lasts beyond the call that made it.
class DesiredCameraTest : public ReferenceFixture
{
protected:
    static gcCamera* CameraOf(int viewport) { return &gcViewport::Get(viewport)->GetCamera(); }
    // Writes the mode and the followed entity straight into the camera's current state. The
    // viewport is switched on unless told otherwise, which allows a follower that is set up but
    // disabled.
    static void Follow(int viewport, gcEntity* entity, gcCamera::gcMode mode, bool enabled = true)
    {
        gcViewport::Get(viewport)->SetEnabled(enabled);
        gcCamera::gcState* state = CameraOf(viewport)->GetCurrentState();
        state->m_eMode = mode;
        state->m_followState.m_hEntity = cHandleT<gcEntity>(entity);
    }
};

// Kinds 1-7 name viewport cameras (enabled or not) and the current camera;
// other kinds name none.
TEST_F(DesiredCameraTest, Kinds)
{
    gcDesiredCamera* reference = New<gcDesiredCamera>();
    // A new reference is of kind 0, the entity's camera, and its built-in entity reference looks
    // at parameter 0.
    EXPECT_EQ(reference->GetKind(), 0);
    EXPECT_EQ(reference->GetEntity().GetHelper().m_primary, gcDesiredEntityHelper::kParam0);
    gcCamera current;
    struct Row
    {
        int kind;
        gcCamera* expected;
    };
    // Kinds 1 and 2 both give viewport 0, and 3, 4 and 5 give viewports 1, 2 and 3. Kind 6 is the
    // current camera, so viewport 4 comes only at 7; 8 and -1 lie just outside the range.
    const Row rows[] = {
        {1, CameraOf(0)}, {2, CameraOf(0)}, {3, CameraOf(1)}, {4, CameraOf(2)}, {5, CameraOf(3)},
        {6, &current},    {7, CameraOf(4)}, {8, nullptr},     {-1, nullptr},
    };
    gcViewport::Get(2)->SetEnabled(true);
    for (const Row& row : rows)
    {
        reference->SetKind(row.kind);
        // Set for the first question and cleared for the second, so that only kind 6 changes its
        // answer. The last pass leaves null behind, so the global does not keep the address of
        // this local camera.
        gcCamera::s_pCurCamera = &current;
        EXPECT_EQ(reference->Get(false), row.expected) << "kind " << row.kind;
        gcCamera::s_pCurCamera = nullptr;
        EXPECT_EQ(reference->Get(true), row.kind == 6 ? nullptr : row.expected) << "kind " << row.kind;
    }
    delete reference;
}

// Kind 0: the camera bound to the entity, else its player's (its own or an
// ancestor's), else the camera of the viewport following it; nothing for an
// entity another machine controls.
TEST_F(DesiredCameraTest, EntityCameras)
{
    gcEntity* hero = Make<gcEntity>();
    gcEntity* sidekick = Make<gcEntity>();
    gcEntity* sword = Make<gcEntity>();
    gcEntity* drone = Make<gcEntity>();
    // The sword has no player of its own and can reach a camera only through its parent, the hero.
    sword->AttachToParent(hero, -1, mOCS::Identity(), false);
    gcPlayer::s_players[1].SetEntity(cHandleT<gcEntity>(hero));
    gcPlayer::s_players[1].SetViewport(2);
    gcPlayer::s_players[2].SetEntity(cHandleT<gcEntity>(sidekick)); // no viewport
    // Two viewports follow the drone. Viewport 1 comes earlier but its mode does not count, so the
    // answer is viewport 3.
    Follow(3, drone, gcCamera::kModeFollow);
    Follow(1, drone, gcCamera::kModeLookFromEntityNode);
    Follow(0, sidekick, gcCamera::kModeTrackEntityOnPath, false);

    gcDesiredCamera* reference = New<gcDesiredCamera>();
    // The built-in entity reference starts at parameter 0, so it is switched to the explicit
    // handle that the cases fill in.
    reference->GetEntity().GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    struct Case
    {
        const char* what;
        gcEntity* entity;
        gcCamera* expected;
    };
    const Case cases[] = {
        {"the player's camera", hero, CameraOf(2)},
        {"the ancestor's player", sword, CameraOf(2)},
        {"a player without a viewport, followed by a disabled one", sidekick, nullptr},
        {"followed in a mode of 4 or more", drone, CameraOf(3)},
        {"no entity", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        reference->GetEntity().GetHelper().m_explicit = cHandle(c.entity);
        EXPECT_EQ(reference->Get(true), c.expected) << c.what;
        // The static function gives the same answers as the reference when asked directly. The
        // flags passed differ, true above and false here, which makes no difference to these
        // cases.
        EXPECT_EQ(gcDesiredCamera::GetFromEntity(c.entity, false), c.expected) << c.what;
    }

    // A camera bound to the entity wins, the first viewport in order.
    CameraOf(4)->SetMessageEntity(cHandleT<gcEntity>(hero));
    // Bound after viewport 4 but found first, so viewport order decides and not the order of
    // binding. It also beats viewport 2, the camera of the hero's player.
    CameraOf(1)->SetMessageEntity(cHandleT<gcEntity>(hero));
    reference->GetEntity().GetHelper().m_explicit = cHandle(hero);
    EXPECT_EQ(reference->Get(true), CameraOf(1));

    // Another machine controls the drone: nothing, though a viewport follows
    // it; GetFromEntity alone does not ask.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    // This machine is now client 2 of a network game. It has to come after the cases above, which
    // expect a camera for the drone.
    gcNetGame::s_nClientId = 2;
    drone->SetEntityFlags(gcEntity::kFlagNetReplicated);
    reference->GetEntity().GetHelper().m_explicit = cHandle(drone);
    EXPECT_EQ(reference->Get(true), nullptr);
    // The control check belongs to Get. The drone is still followed by viewport 3, so the direct
    // call finds that camera.
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(drone, true), CameraOf(3));
    delete reference;
}

// The stored form (version 1 only: the kind, then the entity reference) and
// copies.
TEST_F(DesiredCameraTest, StoredFormsAndCopies)
{
    gcEntity* hero = Make<gcEntity>();
    // Version 1 is read and version 2 refused, with the same contents otherwise.
    for (uint32_t version : {1u, 2u})
    {
        RefWriter::Entity e;
        e.primary = 9;
        e.entity = Stored(hero);
        ObjectFileWriter w;
        RefWriter::CameraBlock(w, 5, e, version);
        w.U32(0x600DF00D);
        gcDesiredCamera* reference = New<gcDesiredCamera>();
        auto file = Open(w);
        EXPECT_EQ(reference->Read(*file, Pool()), version == 1);
        // Found in both passes, so a refused version still leaves the file at the end of the
        // block.
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        // A refused read leaves the kind at 0, and the entity reference then finds nothing.
        EXPECT_EQ(reference->GetKind(), version == 1 ? 5 : 0);
        EXPECT_EQ(reference->GetEntity().Get(true), version == 1 ? hero : nullptr);

        gcDesiredCamera* copy = New<gcDesiredCamera>();
        // Runs for the refused form too, so a reference still at its defaults is copied as well as
        // a filled one.
        copy->AssignCopy(reference);
        EXPECT_EQ(copy->GetKind(), reference->GetKind());
        EXPECT_EQ(copy->GetEntity().GetHelper().m_primary, reference->GetEntity().GetHelper().m_primary);
        // The entity reference is part of the camera reference and not a separate object, so after
        // copying its owner has to be the copy and not the source.
        EXPECT_EQ(copy->GetEntity().GetOwner(), copy);
        delete copy;
        delete reference;
    }
}

} // namespace
