// Entities: reading their block, building themselves from their template
// (and again, reusing what is unchanged), lookups by enumeration value,
// controller selection, rumble, and damaged template, config and entity
// blocks (refused with nothing changed).
#include "engine/audio/eSound.h"
#include "engine/geom/eMesh.h"
#include "engine/material/eSkin.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcRegionBase.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcViewport.h"
#include "tests/game/entity/EntityFixture.h"

#include <functional>

namespace
{
// A region whose baked-lighting object is set by hand.
class LitRegion : public gcRegionBase
{
public:
    // The region needs nothing from its base but the lighting member, so the base gets a null
    // argument.
    LitRegion() : gcRegionBase(nullptr) {}
    void AssignCopy(const cBase*) override {}
    // Sets the base's member directly. The lighting test resets its entity once before this call
    // and once after it, to see both outcomes.
    void SetLighting(const eMeshInstanceDataManager* lighting) { m_instanceData = lighting; }
};

// Deleted out of line, as a map deletes its regions: seen inline beside its
// pool new, the compiler takes the object's destroying delete for a mismatch.
[[gnu::noinline]] void DeleteRegion(LitRegion* region)
{
    delete region;
}

using EntityFiles::GeomConfig;
using EntityFiles::RumbleConfig;
using EntityFiles::SoundConfig;

// Supplies enumerations, a model template and a target object, and builds from them one template
// that exercises most parts of an entity. Tests ask ReadFull for the template and then build an
// entity from it, changing the template first where they need to.
class EntityTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // Four kinds name controllers and size the relationship rows; three values key the
        // variables, timers, stamps and categories. Keeping the two apart gives the lookup tests a
        // foreign enumeration to try.
        kinds = MakeEnumeration("Kinds", 4);
        values = MakeEnumeration("Values", 3);
        model = Make<TestEntityModelTemplate>("Model");
        other = Make<cTestThing>("Other");
    }

    // A template with variables, timers, time-since stamps and categories
    // keyed by the value enumeration, two sub-geometries (the second with a
    // controller), two sound channels, two controllers and three partial
    // controllers.
    gcEntityTemplate* ReadFull(uint8_t flags = 0, int32_t networkMode = 0)
    {
        EntityFiles::Template t;
        t.flags = flags;
        t.geomTemplate = RefTo(model);
        GeomConfig plain;
        plain.geomTemplate = RefTo(model);
        // Starts as a copy of the plain config, so the two differ in the type id and the
        // controller flag alone.
        GeomConfig controlled = plain;
        controlled.typeId = kTestControlledGeomConfigId;
        controlled.hasController = true;
        t.subGeomConfigs = ElementsOf(std::vector<GeomConfig>{plain, controlled}, EntityFiles::GeomConfigObject);
        // The vector's values are used as entry indices here: controller 0 is named by kinds entry
        // 0, controller 1 by entry 1.
        t.controllerTemplates = ElementsOf(std::vector<int>{0, 1}, [this](ObjectFileWriter& w, int i) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(i)));
        });
        t.partialControllerTemplates = ElementsOf(std::vector<int>{0, 1, 2}, [this](ObjectFileWriter& w, int i) {
            // Traced through: 0 gives the usual type named by entry 0, 1 gives the other type also
            // named by entry 0, and 2 gives the usual type named by entry 1. So there are two
            // controllers with one name and two with one type, as the search test needs.
            ControllerElement(w, i == 1 ? kTestOtherPartialTemplateId : kTestPartialTemplateId,
                              ValueOf(kinds->Get(i == 2 ? 1 : 0)));
        });
        // The floats are the entry index plus one, so entry 1 reads back as 2.
        t.variableSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {1, 2, 3})}, UIFiles::FloatSetObject);
        t.timerSets.refs = {RefTo(values)};
        t.timeSinceSets.refs = {RefTo(values)};
        t.soundConfigs = ElementsOf(std::vector<SoundConfig>{SoundConfig{}, SoundConfig{}}, EntityFiles::SoundConfigObject);
        t.relationshipSets.refs = {RefTo(kinds)};
        // One default handle for four kinds: slot 0 has a default and the other three have none.
        // Without the default-relationships flag the whole table is dropped after the read.
        t.defaultRelationships = {EntityFiles::Refs{{RefTo(other)}, {}}};
        // Entry 2 is left out, so belonging to the right enumeration is not by itself enough to
        // count as a category.
        t.categories = {ValueOf(values->Get(0)), ValueOf(values->Get(1))};
        t.networkMode = networkMode;
        gcEntityTemplate* entityTemplate = Make<gcEntityTemplate>("Full");
        // An ASSERT returns from the function without a value, which does not compile in one that
        // returns a pointer, so a failed read is recorded with EXPECT.
        EXPECT_TRUE(ReadTemplate(entityTemplate, t));
        return entityTemplate;
    }

    cEnumeration* kinds = nullptr;
    cEnumeration* values = nullptr;
    TestEntityModelTemplate* model = nullptr;
    cTestThing* other = nullptr;
};

// Reads one entity per supported block version against a shared template, checks what Reset did
// afterwards, and then assigns each entity to a new one to see that the values survive a copy.
TEST_F(EntityTest, ReadsEachVersionOfItsBlock)
{
    // The flag keeps the template's default relationships, without which the test of the emptied
    // slot would have nothing to compare with.
    gcEntityTemplate* t = ReadFull(gcEntityTemplate::kFlagDefaultRelationships);
    gcStateMachine* machine = Make<gcStateMachine>("Machine");
    // Holds the raw skin bytes, the four parameters they must turn into, and whether the version
    // stores an initial state.
    struct Row
    {
        uint32_t version;
        std::vector<uint8_t> skinBytes;
        int params[4];
        bool initialState;
    };
    // Versions 13-16 store three skin bytes (b1, b2, b3 give 1, 2, 0, 3);
    // 13-15 also carry bytes that are passed over and no initial state.
    const Row rows[] = {{13, {1, 2, 3}, {1, 2, 0, 3}, false},
                        {14, {1, 2, 3}, {1, 2, 0, 3}, false},
                        {15, {1, 2, 3}, {1, 2, 0, 3}, false},
                        {16, {1, 2, 3}, {1, 2, 0, 3}, true},
                        {17, {4, 5, 6, 7}, {4, 5, 6, 7}, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.version);
        EntityFiles::Entity e;
        e.version = row.version;
        e.entityTemplate = RefTo(t);
        // The number of bytes depends on the version, three up to 16 and four in 17, and the rows
        // supply exactly that many.
        e.skinBytes = row.skinBytes;
        e.storedWord = 0xC0FFEE;
        // The first number of the pose comes back as the position's x.
        e.pose[0] = 5.0f;
        e.initialMachine = RefTo(machine);
        e.initialState = 0x10002;
        // Both slots name the same object. Slot 0 equals the template's default and is emptied by
        // Reset; slot 1 has no default, so its handle must stay.
        e.relationships = {EntityFiles::Refs{{RefTo(other), RefTo(other)}, {}}};
        gcEntity* entity = Make<gcEntity>();
        uint32_t marker = 0;
        ASSERT_TRUE(ReadEntity(entity, e, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(entity->GetTemplate().Get(), t);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(entity->GetSkinParameter(i), row.params[i]) << i;
        EXPECT_EQ(entity->GetStoredWord(), 0xC0FFEEu);
        EXPECT_EQ(entity->GetPosition().x, 5.0f);
        // The machine is handed to the writer in every row, so null for versions 13 to 15 comes
        // from the reader.
        EXPECT_EQ(entity->GetInitialState().Get(), row.initialState ? machine : nullptr);
        // Reset ran: the skin parameters went to the model (whose template
        // has no skins, so it has none), and the slot naming the default was
        // emptied.
        EXPECT_EQ(entity->GetModel()->GetSkinIndex(), -1);
        EXPECT_EQ(entity->GetModel()->GetCollisionMaskSetIndex(), -1);
        // Two handles were stored, but the row is widened to one slot for each of the four kinds.
        ASSERT_EQ(entity->GetRelationshipTable()[0].GetSize(), 4);
        EXPECT_TRUE(entity->GetRelationshipTable()[0][0].IsEmpty());
        // The slot itself is empty now, and the lookup still finds the object by falling back to
        // the template's default.
        EXPECT_EQ(entity->GetRelationship(0, 0), other);
        EXPECT_EQ(entity->GetRelationshipTable()[0][1].Get(), other);
        // The object was stored in two slots but is listed once among the related objects.
        ASSERT_EQ(entity->GetRelatedObjects().GetSize(), 1);
        EXPECT_EQ(entity->GetRelatedObjects()[0].Get(), other);

        // A copy keeps all four parameters and the stored word.
        gcEntity* copy = Make<gcEntity>();
        *copy = *entity;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(copy->GetSkinParameter(i), row.params[i]) << i;
        EXPECT_EQ(copy->GetStoredWord(), 0xC0FFEEu);
        EXPECT_EQ(copy->GetPosition().x, 5.0f);
        // Being in the active table belongs to one particular entity, so the copy must not carry
        // the flag.
        EXPECT_EQ(copy->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u);
    }
}

// Builds an entity, resets it again with nothing changed, then with a shorter template, then with
// none. Sub-objects must keep their identity as long as their config stays and go away when it
// does.
TEST_F(EntityTest, ResetBuildsEveryPartAndReusesWhatIsUnchanged)
{
    gcEntityTemplate* t = ReadFull(gcEntityTemplate::kFlagAttackState | gcEntityTemplate::kFlagPlanning |
                                   gcEntityTemplate::kFlagQueriesTriggers);
    gcEntity* entity = EntityOf(t);
    ASSERT_EQ(entity->GetNumSubGeoms(), 2);
    ASSERT_NE(entity->GetSubGeom(0), nullptr);
    EXPECT_TRUE(entity->GetSubGeom(0)->IsA(TestEntityModel::Type()));
    EXPECT_EQ(entity->GetSubGeom(0)->GetOwner(), entity);
    // The first config has no controller. Its slot stays as null, so controller 1 still lines up
    // with sub-geometry 1.
    EXPECT_EQ(entity->GetSubGeomController(0), nullptr);
    ASSERT_NE(entity->GetSubGeomController(1), nullptr);
    EXPECT_EQ(entity->GetSubGeomController(1)->GetGeom(), entity->GetSubGeom(1));
    // An index past the list answers null.
    EXPECT_EQ(entity->GetSubGeomController(2), nullptr);
    ASSERT_EQ(entity->GetNumSoundChannels(), 2);
    for (int i = 0; i < 2; ++i)
    {
        eSound* sound = entity->GetSoundChannel(i);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetOwner(), entity);
        // The slot is the channel's position in the entity, which is how two channels with equal
        // configs can be told apart.
        EXPECT_EQ(sound->GetSlot(), i);
        EXPECT_EQ(sound->GetSubIndex(), -1);
        // A channel starts muted and silent; building the entity must not make a sound.
        EXPECT_NE(sound->m_nFlags & eSound::kMuted, 0);
        EXPECT_FALSE(sound->IsPlaying());
    }
    EXPECT_EQ(entity->GetNumPrimaryControllers(), 2);
    EXPECT_NE(entity->GetCommonControllerState(), nullptr);
    EXPECT_EQ(entity->GetNumPartialControllers(), 3);
    EXPECT_NE(entity->GetAttackState(), nullptr);
    EXPECT_NE(entity->GetPlanningState(), nullptr);
    // All sixteen update bits are set, so the first update after a reset treats every part as
    // changed.
    EXPECT_EQ(entity->GetUpdateFlags(), 0xFFFFu);
    EXPECT_EQ(entity->GetModel()->GetTemplate(), model);
    EXPECT_NE(entity->GetModel()->GetDynamicGeomFlags() & eDynamicGeom::kDynamicIndependent, 0u);
    // The entity's static function is installed on its model, so the model can report a finished
    // animation.
    EXPECT_EQ(entity->GetModel()->GetAnimationCompletedCallback(), &gcEntity::StaticOnAnimationCompleted);

    // Again: the same sub-objects, reset once more; the time scale stays,
    // only entity flag 0x8 survives.
    const eDynamicGeom* geom = entity->GetSubGeom(1);
    const gcSubGeomController* geomController = entity->GetSubGeomController(1);
    const eSound* sound = entity->GetSoundChannel(0);
    // A controller is selected so that the reset has something to deselect, and so that its reset
    // counter can be reached.
    entity->SetPrimaryController(1);
    auto* controller = static_cast<TestEntityController*>(entity->GetPrimaryController());
    ASSERT_NE(controller, nullptr);
    const int resets = controller->resets;
    entity->SetTimeScale(0.5f);
    // Sets all the bits, so whatever is missing afterwards was cleared by Reset.
    entity->SetEntityFlags(0xFFFFFFFF);
    entity->Reset(&factory.Pool(), false);
    EXPECT_EQ(entity->GetSubGeom(1), geom);
    EXPECT_EQ(entity->GetSubGeomController(1), geomController);
    EXPECT_EQ(entity->GetSoundChannel(0), sound);
    EXPECT_EQ(entity->GetPrimaryController(), nullptr);
    // The counter goes up by one: the controller object was kept and reset once, not created anew.
    EXPECT_EQ(controller->resets, resets + 1);
    EXPECT_EQ(entity->GetTimeScale(), 0.5f);
    // Besides the surviving bit, the others are worked out again from the template: the triggers
    // bit from its flags, the two network bits from network mode 0.
    EXPECT_EQ(entity->GetEntityFlags(), gcEntity::kFlagInActiveTable | gcEntity::kFlagQueriesTriggers |
                                            gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated);

    // Fewer configs: the surplus goes; no template: everything goes.
    t->GetSubGeomConfigs().SetSize(1);
    t->GetSoundConfigs().SetSize(1);
    t->GetControllerTemplates().RemoveAll();
    entity->Reset(&factory.Pool(), false);
    EXPECT_EQ(entity->GetNumSubGeoms(), 1);
    EXPECT_EQ(entity->GetNumSoundChannels(), 1);
    EXPECT_EQ(entity->GetNumPrimaryControllers(), 0);
    // The common state serves the primary controllers, so it goes when the last of them does.
    EXPECT_EQ(entity->GetCommonControllerState(), nullptr);
    entity->SetTemplate(cHandleT<gcEntityTemplate>());
    entity->Reset(&factory.Pool(), false);
    EXPECT_EQ(entity->GetNumSubGeoms(), 0);
    EXPECT_EQ(entity->GetNumSoundChannels(), 0);
    EXPECT_EQ(entity->GetNumPartialControllers(), 0);
    EXPECT_EQ(entity->GetAttackState(), nullptr);
    EXPECT_EQ(entity->GetPlanningState(), nullptr);
    // With no template there are no sets to search, and the lookup must answer 0 rather than
    // follow an empty handle.
    EXPECT_EQ(entity->GetVariable(values->Get(0)), 0.0f);
}

// The template of each row has no flags of its own, so the entity's flags come from the network
// mode alone and can be compared whole.
TEST_F(EntityTest, NetworkModesGiveTheirFlags)
{
    struct Row
    {
        int32_t mode;
        uint32_t flags;
    };
    // Modes 2 and 4 give no flags, and neither does 7, a mode with no flags assigned to it: an
    // unknown mode ends up with none rather than with those of mode 0.
    const Row rows[] = {{0, gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated},
                        {1, gcEntity::kFlagControlledOnEveryPeer},
                        {2, 0},
                        {3, gcEntity::kFlagNetReliable | gcEntity::kFlagControlledOnEveryPeer},
                        {4, 0},
                        {7, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        gcEntityTemplate* t = Make<gcEntityTemplate>();
        t->SetNetworkMode(row.mode);
        gcEntity* entity = EntityOf(t);
        EXPECT_EQ(entity->GetEntityFlags(), row.flags);
    }
}

// The template asks for an attack state, but without a model template the entity must not create
// one. Giving the same template a model and resetting again brings both the attack state and a
// skin.
TEST_F(EntityTest, WithoutAModelTemplateThereIsNoAttackStateAndNoSkin)
{
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    t->SetTemplateFlags(gcEntityTemplate::kFlagAttackState);
    gcEntity* entity = Make<gcEntity>();
    entity->SetTemplate(t);
    // Puts other numbers into the model first, so the -1 below can only come from the reset.
    entity->GetModel()->SetSkin(7, 7, 7, 7);
    entity->Reset(&factory.Pool(), false);
    EXPECT_EQ(entity->GetAttackState(), nullptr);
    EXPECT_EQ(entity->GetModel()->GetSkinIndex(), -1) << "a model without template has no skin";
    // Exactly one skin, so the one valid index is 0.
    model->m_skins.SetSize(1);
    model->m_skins[0] = cHandleT<eSkin>(Make<eSkin>("Skin"));
    t->SetGeomTemplate(model);
    entity->Reset(&factory.Pool(), false);
    EXPECT_NE(entity->GetAttackState(), nullptr);
    // No skin parameters were set on the entity, and the model settles on its first skin.
    EXPECT_EQ(entity->GetModel()->GetSkinIndex(), 0);
}

// Entries of the lighting object are found by the entity's GUID together with the mesh id.
// Resetting the entity claims its entry, and the clean-up may then drop the others but must leave
// this one where it is.
TEST_F(EntityTest, ABakedLightingEntryClaimedByAnEntitySurvivesTheCleanUp)
{
    // The region has a pool of its own, which is destroyed at the end of the test, after the
    // region has been deleted from it.
    cDynamicMemPool regionPool("lit region", 1u << 20, 0);
    LitRegion* region = cPoolNew<LitRegion>(&regionPool);
    ASSERT_NE(region, nullptr);
    eMesh* mesh = Make<eMesh>("Mesh");
    // Has to equal the id given to both lighting entries below, or neither would match this mesh.
    mesh->SetMeshId(0x4D455348);
    // Marks the mesh as lit per instance, which is what makes an entity look for an entry of its
    // own.
    mesh->SetBakeMode(eMesh::kBakedPerInstance);
    model->SetMesh(mesh);
    gcEntityTemplate* t = Make<gcEntityTemplate>();
    t->SetGeomTemplate(model);
    // The region is passed in at creation, because the entity reaches the lighting object through
    // it.
    gcEntity* entity = static_cast<gcEntity*>(gcEntity::New(&factory.Pool(), region));
    // Set before the resets, since the GUID is the half of the key that tells two entities with
    // the same mesh apart.
    entity->SetGUID(cGUID(0x11, 0x22));

    // No lighting object: the empty reference.
    entity->SetTemplate(t);
    entity->Reset(&factory.Pool(), false);
    EXPECT_TRUE(entity->GetModel()->GetInstanceLighting().GetOwnerHandle().IsEmpty());

    eMeshInstanceDataManager* lighting = Make<eMeshInstanceDataManager>("Lighting");
    // Same mesh id but another GUID, and added first: a search that went by the mesh alone would
    // stop at this entry.
    eMeshInstanceData* unclaimed = lighting->AddInstanceData(cGUID(0x33, 0x44), 0x4D455348);
    eMeshInstanceData* claimed = lighting->AddInstanceData(cGUID(0x11, 0x22), 0x4D455348);
    ASSERT_NE(claimed, nullptr);
    ASSERT_NE(unclaimed, nullptr);
    region->SetLighting(lighting);
    // Looks for the lighting again, now that the region has one; this is the step that claims the
    // entry.
    entity->Reset(&factory.Pool(), false);
    EXPECT_EQ(lighting->GetSubObject(entity->GetModel()->GetInstanceLighting().GetSubHandle(), 0), claimed);
    // Drops entries that no entity has claimed, here the first of the two.
    lighting->CleanUnused();
    // The surviving entry keeps index 1 although entry 0 is gone. The model refers to it by
    // sub-handle, so moving it down would break that reference.
    EXPECT_EQ(lighting->GetEntry(1), claimed);
    EXPECT_EQ(lighting->GetEntry(0), nullptr);
    EXPECT_EQ(lighting->GetSubObject(entity->GetModel()->GetInstanceLighting().GetSubHandle(), 0), claimed);

    // The entity was created in the region, so it goes first; the region follows, and its pool
    // last.
    delete entity;
    DeleteRegion(region);
}

// Runs five values through the lookups for variables, timers, stamps and categories. One value is
// good and each of the others fails for its own reason; a failing one must read as 0 or -1 and
// must not write anywhere.
TEST_F(EntityTest, LookupsByValueAnswerOnlyEntriesInsideTheEntitysArrays)
{
    gcEntityTemplate* t = ReadFull();
    // A second set of each kind keyed by an enumeration that goes away.
    cEnumeration* gone = MakeEnumeration("Gone", 3);
    // Taken while the enumeration still exists, so it is a once valid value that turns stale
    // later.
    const cEnumerationValue stale = gone->Get(1);
    // Created with the template as owner and then put into its list, which holds it from there on.
    gcFloatSet* goneSet = New<gcFloatSet>(t);
    goneSet->SetEnumeration(gone);
    goneSet->SetSize(3);
    goneSet->Set(1, 9.0f);
    // Placed after the existing set, so the set keyed by values stays at index 0, as the rows
    // expect.
    ASSERT_TRUE(t->GetVariableSets().InsertAt(1, goneSet));
    for (cArray<cHandleT<cEnumeration>>* sets : {&t->GetTimerSets(), &t->GetTimeSinceSets()})
    {
        sets->SetSize(2);
        (*sets)[1] = cHandleT<cEnumeration>(gone);
    }
    // Comes after the template's lists are complete, because the entity sizes its own arrays from
    // them when it is reset.
    gcEntity* entity = EntityOf(t);
    // Shows that the lookup works while the enumeration lives, so the later failure of the stale
    // row is due to the removal and not to a set that was never found.
    EXPECT_EQ(entity->GetVariable(stale), 9.0f);
    Remove(gone);
    // Grown after the reset: valid for the enumeration, past the arrays.
    const cEnumerationValue past = AddEntry(values);

    struct Row
    {
        const char* name;
        cEnumerationValue value;
        bool found;
    };
    const Row rows[] = {
        {"valid entry", values->Get(1), true},
        {"sub-handle 0", cEnumerationValue(values, 0), false},
        {"foreign enumeration", kinds->Get(1), false},
        {"entry past the array", past, false},
        {"stale enumeration", stale, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Entry 1 of the floats 1, 2, 3 is 2.
        EXPECT_EQ(entity->GetVariable(row.value), row.found ? 2.0f : 0.0f);
        // Starts with a number that is no expected result, so both a hit (0 and 1) and a miss (-1
        // and -1) must really be written.
        int set = 7, entry = 7;
        entity->FindVariable(row.value, false, &set, &entry);
        EXPECT_EQ(set, row.found ? 0 : -1);
        EXPECT_EQ(entry, row.found ? 1 : -1);
        // For the bad rows the set must be ignored; reading back 0 shows that the value was not
        // stored under some other entry.
        entity->SetTimer(row.value, 600);
        EXPECT_EQ(static_cast<int>(entity->GetTimer(row.value)), row.found ? 600 : 0);
        entity->SetTimeSince(row.value, 300);
        // The clock does not move between the two calls, so the time comes back as it was set.
        EXPECT_EQ(static_cast<int>(entity->GetTimeSince(row.value)), row.found ? 300 : 0);
        // Entry 1 is among the template's categories, and the other four values are not, so this
        // answer follows the same column.
        EXPECT_EQ(entity->HasCategory(row.value), row.found);
    }
    EXPECT_TRUE(entity->HasVariables(values));
    EXPECT_TRUE(entity->HasTimerSet(values));
    EXPECT_TRUE(entity->HasTimeSinceSet(values));
    EXPECT_FALSE(entity->HasVariables(kinds));
}

// A time-since entry is kept against the entity clock: it grows as the clock moves without being
// updated itself. The test sets the clock by hand and checks that a reset clears both kinds.
TEST_F(EntityTest, TimersAndTimeSinceStampsFollowTheEntityClock)
{
    gcEntity* entity = EntityOf(ReadFull());
    const cEnumerationValue value = values->Get(2);
    gcEntity::s_updateTime = 6000;
    // Says that 3000 ticks have passed at clock 6000, which puts the event at 3000. At clock 7200
    // the answer must therefore be 4200, or 7 times 600.
    entity->SetTimeSince(value, 5 * 600);
    gcEntity::s_updateTime = 6000 + 2 * 600;
    EXPECT_EQ(static_cast<int>(entity->GetTimeSince(value)), 7 * 600);
    entity->SetTimer(value, 1234);
    EXPECT_NE(entity->GetUpdateFlags() & gcEntity::kUpdateTimers, 0u);
    entity->Reset(&factory.Pool(), false);
    gcEntity::s_updateTime = 6000 + 2 * 600;
    // Every entry is looked at, not just the one that was set, because the reset has to clear the
    // whole arrays.
    for (int i = 0; i < values->GetSize(); ++i)
    {
        EXPECT_EQ(static_cast<int>(entity->GetTimer(values->Get(i))), 0) << i;
        EXPECT_EQ(static_cast<int>(entity->GetTimeSince(values->Get(i))), 0) << i;
    }
}

// The answer comes from counting the template's categories that occur among the asked ones, not
// from ticking off each asked one. The rows pin down what that means for duplicates and for an
// empty question.
TEST_F(EntityTest, AllCategoriesCountsTheTemplatesCategories)
{
    const cEnumerationValue a = values->Get(0);
    const cEnumerationValue b = values->Get(1);
    struct Row
    {
        std::vector<cEnumerationValue> listed;
        std::vector<cEnumerationValue> asked;
        bool all;
    };
    // Listed a, b and asked a, a counts one match for two asked, so false. Listed a, a and asked
    // a, b counts two, so true, even though b is not listed. An empty question is false, although
    // zero matches would equal zero asked.
    const Row rows[] = {{{a, b}, {a, a}, false}, {{a, a}, {a, b}, true}, {{a, b}, {b, a}, true},
                        {{a}, {a, b}, false},   {{a, b}, {}, false}};
    for (const Row& row : rows)
    {
        gcEntityTemplate* t = Make<gcEntityTemplate>();
        // The list is filled before the entity is built from the template.
        t->GetCategories().SetSize(static_cast<int>(row.listed.size()));
        for (size_t i = 0; i < row.listed.size(); ++i)
            t->GetCategories()[static_cast<int>(i)] = row.listed[i];
        gcEntity* entity = EntityOf(t);
        EXPECT_EQ(entity->HasAllCategories(static_cast<int>(row.asked.size()), row.asked.data()), row.all);
    }
}

// Follows the selection through the log the test controllers keep: S when one is selected, D when
// one is deselected. The length of the log shows that a call without effect calls no hook.
TEST_F(EntityTest, PrimaryControllersAreSelectedByIndexOrValue)
{
    gcEntity* entity = EntityOf(ReadFull());
    entity->SetPrimaryController(0);
    const auto* first = static_cast<const TestEntityController*>(entity->GetPrimaryController());
    ASSERT_NE(first, nullptr);
    using Hooks = std::vector<std::pair<const TestEntityController*, char>>;
    EXPECT_EQ(TestEntityController::s_hooks, (Hooks{{first, 'S'}}));
    // The same index calls neither hook; an index past the list does nothing.
    entity->SetPrimaryController(0);
    // The entity has controllers 0 and 1, so 2 is the first index past the list.
    entity->SetPrimaryController(2);
    EXPECT_EQ(TestEntityController::s_hooks.size(), 1u);
    // A value names the first template with that id.
    entity->SetPrimaryController(kinds->Get(1));
    const auto* second = static_cast<const TestEntityController*>(entity->GetPrimaryController());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The old controller is told to let go before the new one takes over.
    EXPECT_EQ(TestEntityController::s_hooks, (Hooks{{first, 'S'}, {first, 'D'}, {second, 'S'}}));
    // -1 deselects; a value no template names deselects too.
    entity->SetPrimaryController(-1);
    EXPECT_EQ(entity->GetPrimaryController(), nullptr);
    EXPECT_EQ(TestEntityController::s_hooks.back(), std::make_pair(second, 'D'));
    entity->SetPrimaryController(kinds->Get(3));
    // Nothing was selected, so a value that no template names adds no entry to the four already
    // there: S and D for each controller.
    EXPECT_EQ(TestEntityController::s_hooks.size(), 4u);
    entity->SetPrimaryController(kinds->Get(0));
    // The same object as at the start: selecting picks among existing controllers and does not
    // create them.
    EXPECT_EQ(entity->GetPrimaryController(), first);
    entity->SetPrimaryController(kinds->Get(3));
    // Here a controller was selected, so the unmatched value does have an effect and adds a D.
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), -1);
    entity->SetPrimaryController(kinds->Get(0));
    entity->SetPrimaryController(cEnumerationValue());
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), -1);
    // The last four calls that changed something were S, D, S, D, which takes the log from 4 to 8.
    EXPECT_EQ(TestEntityController::s_hooks.size(), 8u);
}

// The search starts behind the controller passed as the third argument's neighbour, the second
// one, or at the front when that is null, so calling it again with the last result walks through
// all matches.
TEST_F(EntityTest, PartialControllersAreFoundByNameFromAfter)
{
    gcEntity* entity = EntityOf(ReadFull());
    // Partial controllers: 0 named K0, 1 (the other kind) named K0, 2 named K1.
    gcPartialEntityController* first = entity->GetPartialController(kinds->Get(0), nullptr, nullptr, false);
    ASSERT_NE(first, nullptr);
    // Passing the first hit back in continues behind it and finds the second controller with the
    // same name.
    gcPartialEntityController* next = entity->GetPartialController(kinds->Get(0), first, nullptr, false);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsA(TestOtherPartialController::Type()));
    // Behind controller 1 there is only controller 2, which has another name, so the walk ends
    // with null.
    EXPECT_EQ(entity->GetPartialController(kinds->Get(0), next, nullptr, false), nullptr);
    // By type: the walk goes past controllers of another kind.
    EXPECT_EQ(entity->GetPartialController(kinds->Get(0), nullptr, TestOtherPartialController::Type(), false), next);
    // Sub-handle 0 names any entry of the enumeration.
    const cEnumerationValue anyKind(kinds, 0);
    // Starting behind controller 1, the next one of any name is controller 2.
    gcPartialEntityController* third = entity->GetPartialController(anyKind, next, nullptr, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetTemplate()->GetControllerName(), kinds->Get(1));
    // No name, or an after that is not the entity's: none.
    EXPECT_EQ(entity->GetPartialController(cEnumerationValue(), nullptr, nullptr, false), nullptr);
    // A controller on the stack that was never part of the entity. The search cannot place it in
    // the list and must not fall back to starting at the front.
    TestPartialController stranger;
    EXPECT_EQ(entity->GetPartialController(kinds->Get(0), &stranger, nullptr, false), nullptr);
}

// The strength is scaled by the time left and by the nearness to the player's camera, then added
// to the joystick's rumble and the camera's shake. The test works on global state (config,
// viewports, player 0, joystick 0) and puts config and viewport back at the end.
TEST_F(EntityTest, RumbleFadesOverItsDurationAndRadius)
{
    // Remembered before a config is made for this test, so that it can be put back at the end.
    eConfigBase* savedConfig = eConfigBase::s_pInstance;
    auto config = std::make_unique<eConfigBase>();
    gcViewport::Initialize();
    gcPlayer& player = gcPlayer::s_players[0];
    const int savedViewport = player.GetViewport();
    // Viewport 0 and controller 0 lead to the camera moved below and to the joystick state that is
    // read.
    player.SetViewport(0);
    player.SetController(0);
    gcCamera& camera = gcViewport::Get(0)->GetCamera();
    gcEntity* entity = EntityOf(Make<gcEntityTemplate>());

    struct Row
    {
        const char* name;
        int start, duration, age;
        float radius, distance, shakeBefore;
        float rumble, shake;
    };
    // Started at 100 with a duration of 200, at age 200 the effect is 100 ticks in, so half
    // remains: 0.8 gives 0.4 and 0.4 gives 0.2. Distance 5 in radius 10 halves in the same way. A
    // shake of 0.9 plus 0.4 would be 1.3 and is held at 1. Zero and negative radii must not lead
    // to a division that spoils the result.
    const Row rows[] = {
        {"duration 0 keeps full strength", 0, 0, 5000, 10.0f, 0.0f, 0.0f, 0.8f, 0.4f},
        {"half-way through halves it", 100, 200, 200, 10.0f, 0.0f, 0.0f, 0.4f, 0.2f},
        {"half the radius halves it", 0, 0, 0, 10.0f, 5.0f, 0.0f, 0.4f, 0.2f},
        {"radius 0 at distance 0", 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.8f, 0.4f},
        {"radius 0 at distance 1", 0, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"negative radius at distance 0", 0, 0, 0, -2.0f, 0.0f, 0.0f, 0.8f, 0.4f},
        {"the shake stays at most 1", 0, 0, 0, 10.0f, 0.0f, 0.9f, 0.8f, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        gcEntityRumbleConfig rumble;
        rumble.Set(row.start, row.duration, row.radius, 0.8f, 0.4f);
        entity->SetAge(row.age);
        mVec3 at = camera.GetPosition();
        // Moves the entity along one axis, so the distance to the camera is the row's number
        // itself.
        at.x += row.distance;
        entity->SetPosition(at);
        // The result is added to what is there, so each row has to start from a known value.
        eInputJoystick::s_state[0].rumbleStrength = 0.0f;
        camera.SetShake(row.shakeBefore);
        entity->CalcRumble(&rumble, &player);
        EXPECT_NEAR(eInputJoystick::s_state[0].rumbleStrength, row.rumble, 1e-6f);
        EXPECT_NEAR(camera.GetShake(), row.shake, 1e-6f);
    }
    // Without a controller nothing is added.
    player.SetController(-1);
    eInputJoystick::s_state[0].rumbleStrength = 0.0f;
    gcEntityRumbleConfig rumble;
    // Full strength with no duration, and the entity still stands at the camera from the last row,
    // so the missing controller is the one reason for 0.
    rumble.Set(0, 0, 1.0f, 1.0f, 1.0f);
    entity->CalcRumble(&rumble, &player);
    EXPECT_EQ(eInputJoystick::s_state[0].rumbleStrength, 0.0f);

    camera.SetShake(0.0f);
    player.SetViewport(savedViewport);
    // The test's config is destroyed before the saved pointer goes back, so its destructor cannot
    // disturb the restored one.
    config.reset();
    eConfigBase::s_pInstance = savedConfig;
    // Runs again because the viewports were set up while the test's config was in place.
    gcViewport::Initialize();
}

// Each row spoils one thing in an otherwise readable block and reads it into an object that
// already holds good contents. The read must fail and the object must stay as it was, so a reader
// has to check everything before it replaces anything.
TEST_F(EntityTest, DamagedBlocksAreRefusedWithNothingChanged)
{
    // This template belongs to the entity and takes no damaged reads; those go into the second
    // template below, so the entity's part of the test does not depend on them.
    gcEntityTemplate* good = ReadFull();
    gcEntity* entity = Make<gcEntity>();
    EntityFiles::Entity goodEntity;
    goodEntity.name = "Kept";
    goodEntity.entityTemplate = RefTo(good);
    goodEntity.skinBytes = {1, 2, 3, 4};
    goodEntity.relationships = {EntityFiles::Refs{{RefTo(other)}, {}}};
    ASSERT_TRUE(ReadEntity(entity, goodEntity));
    gcEntityTemplate* t = ReadFull(gcEntityTemplate::kFlagDefaultRelationships);
    // Remembered so that the old contents can be recognised after each refused read, the first
    // config by its address.
    const int subGeoms = t->GetSubGeomConfigs().GetSize();
    const gcEntityGeomConfig* firstGeom = t->GetSubGeomConfigs()[0];
    const std::string templateName = t->GetName();

    // These three write well-formed elements of a class that the receiving list must not accept.
    // What is wrong is the type in that place, not the bytes.
    auto floatSetIn = [this](ObjectFileWriter& w, int) { UIFiles::FloatSetObject(w, FloatSet(values, {1})); };
    auto rumbleIn = [](ObjectFileWriter& w, int) { EntityFiles::RumbleConfigObject(w, RumbleConfig{}); };
    auto controllerIn = [this](ObjectFileWriter& w, int) {
        ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(0)));
    };
    struct TemplateRow
    {
        const char* name;
        std::function<void(EntityFiles::Template&)> damage;
    };
    // Versions 15 and 23 are the neighbours of the accepted range 16 to 22. The large counts
    // promise more elements than the block can hold, so they have to be refused before memory is
    // set aside for them; -1 is the same test for a count read as unsigned.
    const TemplateRow templateRows[] = {
        {"version 15", [](EntityFiles::Template& d) { d.version = 15; }},
        {"version 23", [](EntityFiles::Template& d) { d.version = 23; }},
        {"sub-geometry count past the block", [](EntityFiles::Template& d) { d.subGeomConfigs.count = 0x7FFFFFFF; }},
        {"sub-geometry count 2^32 - 1", [](EntityFiles::Template& d) { d.subGeomConfigs.count = -1; }},
        {"a float set among the sub-geometries",
         [&](EntityFiles::Template& d) { d.subGeomConfigs = ElementsOf(std::vector<int>{0}, floatSetIn); }},
        {"a rumble config among the controllers",
         [&](EntityFiles::Template& d) { d.controllerTemplates = ElementsOf(std::vector<int>{0}, rumbleIn); }},
        {"a controller template among the partials",
         [&](EntityFiles::Template& d) { d.partialControllerTemplates = ElementsOf(std::vector<int>{0}, controllerIn); }},
        {"a rumble config among the variable sets",
         [&](EntityFiles::Template& d) { d.variableSets = ElementsOf(std::vector<int>{0}, rumbleIn); }},
        {"a float set among the sounds",
         [&](EntityFiles::Template& d) { d.soundConfigs = ElementsOf(std::vector<int>{0}, floatSetIn); }},
        {"a float set among the rumbles",
         [&](EntityFiles::Template& d) { d.rumbleConfigs = ElementsOf(std::vector<int>{0}, floatSetIn); }},
        {"time-since count past the block", [](EntityFiles::Template& d) { d.timeSinceSets.count = 100000; }},
        {"category count past the block", [](EntityFiles::Template& d) { d.categoryCount = 0x40000000; }},
        {"default-relationship sets past the block",
         [](EntityFiles::Template& d) { d.defaultRelationshipCount = 0x10000000; }},
        {"default-relationship slots past the block",
         [](EntityFiles::Template& d) { d.defaultRelationships = {EntityFiles::Refs{{}, 0x3FFFFFFF}}; }},
    };
    for (const TemplateRow& row : templateRows)
    {
        SCOPED_TRACE(row.name);
        EntityFiles::Template damaged;
        damaged.name = "Damaged";
        // Flags and name are stored early in the block and differ from the good ones, so a reader
        // that kept them before finding the damage would be caught below.
        damaged.flags = 0x7F;
        row.damage(damaged);
        uint32_t marker = 0;
        EXPECT_FALSE(ReadTemplate(t, damaged, &marker));
        // Even after a refusal the stream must stand behind the block, so that the next object in
        // the file can still be read.
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(t->GetName(), templateName);
        EXPECT_EQ(t->GetTemplateFlags(), gcEntityTemplate::kFlagDefaultRelationships);
        ASSERT_EQ(t->GetSubGeomConfigs().GetSize(), subGeoms);
        // The same address as before: the old config was not deleted and replaced by an equal one.
        EXPECT_EQ(t->GetSubGeomConfigs()[0], firstGeom);
        EXPECT_EQ(t->GetControllerTemplates().GetSize(), 2);
        EXPECT_EQ(t->GetVariableSets().GetSize(), 1);
        EXPECT_EQ(t->GetCategories().GetSize(), 2);
        EXPECT_EQ(t->GetDefaultRelationships().GetSize(), 1);
    }
    // Cut short: the block ends after the flags.
    {
        // Written by hand, since the helper for whole templates always goes on to the later
        // fields.
        auto file = Written([](ObjectFileWriter& w) {
            w.BeginBlock(22);
            w.ObjectPart("Cut");
            w.U8(0x7F);
            w.EndBlock();
        });
        EXPECT_FALSE(t->Read(*file, Pool()));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(t->GetName(), templateName);
        EXPECT_EQ(t->GetSubGeomConfigs().GetSize(), subGeoms);
    }

    // Configs of versions they do not read, and cut short.
    struct ConfigRow
    {
        const char* name;
        cBase* config;
        std::function<void(ObjectFileWriter&)> write;
    };
    // One object of each class serves all its rows, so anything a refused read left behind would
    // still be there for the checks after the loop.
    gcEntityGeomConfig* geom = New<gcEntityGeomConfig>();
    gcEntitySoundConfig* sound = New<gcEntitySoundConfig>();
    gcEntityRumbleConfig* rumble = New<gcEntityRumbleConfig>();
    GeomConfig geom4;
    geom4.version = 4;
    GeomConfig geom1;
    geom1.version = 1;
    SoundConfig sound5;
    sound5.version = 5;
    RumbleConfig rumble2{2, 1, 1, 1, 1, 1};
    // The versions are again those just outside the accepted ranges: 2 and 3 for geometry, 2 to 4
    // for sounds, 1 for rumble. The blocks that are cut short hold their first values in full and
    // then end.
    const ConfigRow configRows[] = {
        {"geometry version 1", geom, [&](ObjectFileWriter& w) { EntityFiles::GeomConfigBlock(w, geom1); }},
        {"geometry version 4", geom, [&](ObjectFileWriter& w) { EntityFiles::GeomConfigBlock(w, geom4); }},
        {"geometry cut short", geom, [](ObjectFileWriter& w) { w.BeginBlock(3).U32(0xFFFFFFFF).EndBlock(); }},
        {"sound version 1", sound, [](ObjectFileWriter& w) { w.BeginBlock(1).EndBlock(); }},
        {"sound version 5", sound, [&](ObjectFileWriter& w) { EntityFiles::SoundConfigBlock(w, sound5); }},
        {"sound cut short", sound, [](ObjectFileWriter& w) { w.BeginBlock(4).U32(0xFFFFFFFF).EndBlock(); }},
        {"rumble version 2", rumble, [&](ObjectFileWriter& w) { EntityFiles::RumbleConfigBlock(w, rumble2); }},
        {"rumble cut short", rumble, [](ObjectFileWriter& w) { w.BeginBlock(1).U32(5).U32(6).EndBlock(); }},
    };
    for (const ConfigRow& row : configRows)
    {
        SCOPED_TRACE(row.name);
        uint32_t marker = 0;
        EXPECT_FALSE(ReadInto(row.config, row.write, &marker));
        EXPECT_EQ(marker, kMarker);
    }
    // After all the refused reads the configs still show their defaults. The rumble block held
    // whole numbers before it ended, and the start time of 0 shows that they were not kept.
    EXPECT_TRUE(geom->GetNodeName().IsEmpty());
    EXPECT_EQ(geom->GetScale().x, 1.0f);
    EXPECT_EQ(static_cast<int>(sound->GetStartTime()), 0);
    EXPECT_EQ(static_cast<int>(rumble->GetStartTime()), 0);
    delete geom;
    delete sound;
    delete rumble;

    // Entity blocks.
    struct EntityRow
    {
        const char* name;
        std::function<void(EntityFiles::Entity&)> damage;
    };
    // The accepted versions are 13 to 17. The last row leaves out the nested model block, which an
    // entity cannot do without.
    const EntityRow entityRows[] = {
        {"version 12", [](EntityFiles::Entity& d) { d.version = 12; }},
        {"version 18", [](EntityFiles::Entity& d) { d.version = 18; }},
        {"a rumble config among the message handlers",
         [&](EntityFiles::Entity& d) { d.messageHandlers = ElementsOf(std::vector<int>{0}, rumbleIn); }},
        {"handler count past the block", [](EntityFiles::Entity& d) { d.messageHandlers.count = 0x7FFFFFFF; }},
        {"relationship sets past the block", [](EntityFiles::Entity& d) { d.relationshipCount = 0xFFFFFFFF; }},
        {"relationship slots past the block",
         [](EntityFiles::Entity& d) { d.relationships = {EntityFiles::Refs{{}, 0x20000000}}; }},
        {"no model block", [](EntityFiles::Entity& d) { d.withModel = false; }},
    };
    for (const EntityRow& row : entityRows)
    {
        SCOPED_TRACE(row.name);
        // A new description per row, so the damage of one row does not carry over to the next.
        EntityFiles::Entity damaged;
        damaged.name = "Damaged";
        damaged.skinBytes = {9, 9, 9, 9};
        damaged.storedWord = 99;
        row.damage(damaged);
        // The same entity takes all the damaged blocks in turn, so the checks below also cover
        // what earlier rows might have left.
        EXPECT_FALSE(ReadEntity(entity, damaged));
        EXPECT_STREQ(entity->GetName(), "Kept");
        EXPECT_EQ(entity->GetTemplate().Get(), good);
        EXPECT_EQ(entity->GetSkinParameter(0), 1);
        // The good block left the stored word at 0, and the damaged ones carry 99.
        EXPECT_EQ(entity->GetStoredWord(), 0u);
        EXPECT_EQ(entity->GetRelationshipTable().GetSize(), 1);
        // The model lives inside the entity and has a block of its own, so it is checked
        // separately: it must still use the template it got from the good read.
        EXPECT_EQ(entity->GetModel()->GetTemplate(), model);
    }
}
} // namespace
