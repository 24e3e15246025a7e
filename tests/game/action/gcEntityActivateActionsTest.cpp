// The entity activation action on a running map with regions in both slots:
// group numbers as masks, the walk over the map, the slots and the entities
// of prefabs, the operations on one entity (with the physics woken and put
// to sleep through a recording simulated controller); and the stored forms
// of the activation and controller actions.
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityActivatePartialController.h"
#include "game/action/gcDoEntitySetPrimaryController.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcNetGame.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestSimulatedController.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gcEntityActivateActionsTestNs
{
namespace
{
using Entity = EntityActionScene::Entity;
// Stands for "no operand" in the helpers and case tables below. NaN never compares equal to
// itself, so it has to be recognised with std::isnan.
const float kEmpty = std::nanf("");

// Half a second more on each evaluation: 0.5, 1.0, 1.5 ... (300, 600, 900
// ticks), counted in a shared counter that outlives the node.
class Counting : public gcExpression
{
public:
    explicit Counting(std::shared_ptr<int> count) : gcExpression(nullptr), m_count(std::move(count)) {}
    // The count rises before it is used, so the first evaluation gives 0.5. Since each reading
    // differs, a test can tell from an entity's fade length which evaluation it received.
    float Evaluate() const override { return 0.5f * static_cast<float>(++*m_count); }
    void AssignCopy(const cBase*) override {}

private:
    std::shared_ptr<int> m_count;
};

class EntityActivateTest : public EntityActionSceneTest
{
protected:
    // ControlElsewhere writes to statics of gcNetGame, which outlive a single test. Without the
    // restore, later tests would still run as a client in a network game.
    void TearDown() override
    {
        EntityActionSceneTest::TearDown();
        RestoreNetGame();
    }

    // Mask, group number and entity reference stay at their defaults for the caller to fill in.
    // Leaving out the seconds gives an empty time operand, with which a deactivation takes effect
    // at once.
    gcDoEntityActivate* Activate(int32_t scope, int32_t operation, float seconds = kEmpty)
    {
        auto* a = Make<gcDoEntityActivate>();
        a->m_nScope = scope;
        a->m_nOperation = operation;
        Set(a->m_fadeTime, seconds);
        return a;
    }
    // NaN leaves the operand empty.
    static void Set(gcDesiredValue& operand, float value)
    {
        operand.SetValue(std::isnan(value) ? nullptr : new gcValNumber(nullptr, value));
    }
    // Another peer drives the entity in a network game.
    void ControlElsewhere(gcEntity& entity)
    {
        // The entity's client id 5 differs from this peer's id 1, and the replicated flag makes
        // that difference count. The session flags are overwritten, not added to, and apply to the
        // whole process, so other entities in the scene are affected too if they carry the
        // replicated flag.
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_nClientId = 1;
        entity.SetEntityFlags(entity.GetEntityFlags() | gcEntity::kFlagNetReplicated);
        entity.SetNetClientId(5, 0);
    }
    static bool FadingOut(const gcEntity& e) { return (e.GetEntityFlags() & gcEntity::kFlagFadingOut) != 0; }
};
} // namespace

// Group n is bit n - 1 of the mask for 1 to 32 (after truncation); any other
// number, an empty operand and NaN select nothing.
TEST_F(EntityActivateTest, GroupNumbersSelectOneBit)
{
    // One entity holds the lowest group bit and the other the highest, so both ends of the 32-bit
    // mask are watched in every case.
    ASSERT_TRUE(scene.RegionsOk());
    Entity& first = scene.GroupEntity(0, 0x1);
    Entity& last = scene.GroupEntity(1, 0x80000000u);
    ASSERT_TRUE(scene.Ok());
    struct Case
    {
        float number;
        uint32_t mask;
        bool nanOperand;
    };
    // Truncation comes first: 1.9 becomes group 1, and -0.5 becomes 0, which is no group. 33 would
    // need bit 32, which a 32-bit mask does not have, and 4e9 does not even fit an int. The first
    // kEmpty row leaves the operand empty, while the last one stores a real NaN value.
    const Case cases[] = {{1.0f, 0x1, false},    {32.0f, 0x80000000u, false}, {1.9f, 0x1, false},
                          {0.0f, 0, false},      {kEmpty, 0, false},          {33.0f, 0, false},
                          {-1.0f, 0, false},     {-0.5f, 0, false},           {4e9f, 0, false},
                          {kEmpty, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.number << (c.nanOperand ? " (NaN operand)" : ""));
        EXPECT_EQ(gcDoEntityActivate::GroupBit(c.number), c.mask);
        // An earlier case may have switched either entity off, so both are switched on again
        // before each run.
        first.Activate(true);
        last.Activate(true);
        gcDoEntityActivate* a = Activate(gcDoEntityActivate::kScopeGroupNumber, gcDoEntityActivate::kDeactivate);
        // Set would turn NaN into an empty operand, so this case has to install the NaN value
        // itself.
        if (c.nanOperand)
            a->m_groupNumber.SetValue(new gcValNumber(nullptr, c.number));
        else
            Set(a->m_groupNumber, c.number);
        EXPECT_EQ(Run(a), 1.0f) << "a group scope answers 1 also when nothing matched";
        // An entity stays active exactly when its bit is missing from the expected mask. For 32
        // the mask is 0x80000000: the first entity stays on and the last goes off.
        EXPECT_EQ(first.IsActive(), (c.mask & 0x1) == 0);
        EXPECT_EQ(last.IsActive(), (c.mask & 0x80000000u) == 0);
    }
}

// The walk: the map, slot 0, slot 1; in each the entities of matching
// groups, then the entities of matching prefabs (their own masks untested).
// Entities driven elsewhere are passed over. The time is evaluated once for
// each entity acted on, so each gets its own.
TEST_F(EntityActivateTest, TheWalkCoversTheMapBothSlotsAndPrefabsInOrder)
{
    ASSERT_TRUE(scene.RegionsOk());
    // The first argument picks the place: 0 is the map, 1 is slot 0 and 2 is slot 1. Against the
    // action's mask 0x6, this entity matches by 0x2, the 0x8 one does not, and 0x4 | 0x100 matches
    // by 0x4 alone.
    Entity& inMap = scene.GroupEntity(0, 0x2);
    Entity& otherGroup = scene.GroupEntity(0, 0x8);
    Entity& inSlot0 = scene.GroupEntity(1, 0x4 | 0x100);
    Entity& remote = scene.GroupEntity(2, 0x2);
    gcPrefab* matching = scene.EntityPrefab(2, 0x4, 2);
    gcPrefab* unmatched = scene.EntityPrefab(1, 0x8, 1);
    ASSERT_TRUE(scene.Ok());
    ASSERT_NE(matching, nullptr);
    ASSERT_NE(unmatched, nullptr);
    gcEntity* made0 = EntityActionScene::PrefabEntity(*matching, 0);
    gcEntity* made1 = EntityActionScene::PrefabEntity(*matching, 1);
    ASSERT_NE(made0, nullptr);
    ASSERT_NE(made1, nullptr);
    // Neither 0 nor 0x8 shares a bit with 0x6, so these two can be reached only through their
    // prefab's mask 0x4. If the walk tested the entities' own masks, both would be missed.
    made0->SetGroupMask(0);
    made1->SetGroupMask(0x8);
    ControlElsewhere(remote);
    ASSERT_FALSE(remote.IsLocallyControlled());
    // ControlElsewhere has just made the session a network game for everyone. Clearing the
    // replicated flag on the others keeps them under local control, so only the remote entity is
    // passed over. All start active, so a deactivation has something to fade.
    for (gcEntity* e : {static_cast<gcEntity*>(&inMap), static_cast<gcEntity*>(&otherGroup),
                        static_cast<gcEntity*>(&inSlot0), static_cast<gcEntity*>(&remote), made0, made1,
                        EntityActionScene::PrefabEntity(*unmatched, 0)})
    {
        // The others are this peer's own.
        if (e != &remote)
            e->SetEntityFlags(e->GetEntityFlags() & ~gcEntity::kFlagNetReplicated);
        e->Activate(true);
    }

    auto count = std::make_shared<int>(0);
    gcDoEntityActivate* a = Activate(gcDoEntityActivate::kScopeGroupMask, gcDoEntityActivate::kDeactivate);
    a->m_nGroupMask = 0x6;
    a->m_fadeTime.SetValue(new Counting(count));
    EXPECT_EQ(Run(a), 1.0f);
    // The remote entity matches the mask by 0x2, so a count of 5 would mean that the time was
    // evaluated before the control check.
    EXPECT_EQ(*count, 4) << "once per entity acted on";
    struct Expected
    {
        const gcEntity* entity;
        int duration;
    };
    // The durations prove the order. At 600 ticks a second the evaluations 0.5, 1.0, 1.5 and 2.0
    // give 300, 600, 900 and 1200, so 900 on the first prefab entity means it was reached third,
    // after the map and slot 0.
    for (const Expected& e : {Expected{&inMap, 300}, Expected{&inSlot0, 600}, Expected{made0, 900},
                              Expected{made1, 1200}})
    {
        EXPECT_TRUE(FadingOut(*e.entity));
        EXPECT_EQ(static_cast<int>(e.entity->GetFadeDuration()), e.duration);
    }
    for (const gcEntity* e : {static_cast<const gcEntity*>(&otherGroup), static_cast<const gcEntity*>(&remote),
                              static_cast<const gcEntity*>(EntityActionScene::PrefabEntity(*unmatched, 0))})
        EXPECT_FALSE(FadingOut(*e));

    // Without a running map a group scope does nothing and answers 0.
    gcMap* running = gcMap::s_pMap;
    // The pointer is a static and is put back at the end of the test. Only EXPECT checks may stand
    // in between, because a failing ASSERT would return early and leave it null.
    gcMap::s_pMap = nullptr;
    *count = 0;
    EXPECT_EQ(Run(a), 0.0f);
    // The time operand is not even evaluated when there is no map to walk.
    EXPECT_EQ(*count, 0);
    gcMap::s_pMap = running;
}

// An entity in a selected group that a selected prefab also made is acted
// on twice; destroying it twice leaves one destroyed entity fading over the
// second time, or, with no fade, destroyed and inactive.
TEST_F(EntityActivateTest, ADoubleMatchIsActedOnTwice)
{
    ASSERT_TRUE(scene.RegionsOk());
    // The entity stands in slot 0 and the prefab that shares it in slot 1, so the walk meets it
    // first by its own group and then again through the prefab.
    Entity& twice = scene.GroupEntity(1, 0x1);
    ASSERT_NE(scene.SharedPrefab(2, 0x1, twice), nullptr);
    ASSERT_TRUE(scene.Ok());
    auto count = std::make_shared<int>(0);
    gcDoEntityActivate* a = Activate(gcDoEntityActivate::kScopeGroupMask, gcDoEntityActivate::kDestroy);
    a->m_nGroupMask = 0x1;
    a->m_fadeTime.SetValue(new Counting(count));
    EXPECT_EQ(Run(a), 1.0f);
    EXPECT_EQ(*count, 2);
    EXPECT_TRUE(twice.IsMarkedForDestroy());
    EXPECT_TRUE(FadingOut(twice));
    // The first match starts a fade of 0.5 seconds, 300 ticks, and the second replaces it with 1.0
    // seconds, 600 ticks. A result of 300 would mean that the second destroy was ignored.
    EXPECT_EQ(static_cast<int>(twice.GetFadeDuration()), 600);

    // Here both matches lie in the map itself. Group bit 0x2 keeps this part apart from the entity
    // above, which is in 0x1 and already fading.
    Entity& again = scene.GroupEntity(0, 0x2);
    ASSERT_NE(scene.SharedPrefab(0, 0x2, again), nullptr);
    // With zero seconds the first match already leaves the entity inactive, so the second destroy
    // meets one that is marked and switched off, and must not start a fade on it.
    gcDoEntityActivate* now = Activate(gcDoEntityActivate::kScopeGroupMask, gcDoEntityActivate::kDestroy, 0.0f);
    now->m_nGroupMask = 0x2;
    EXPECT_EQ(Run(now), 1.0f);
    EXPECT_TRUE(again.IsMarkedForDestroy());
    EXPECT_FALSE(again.IsActive());
    EXPECT_FALSE(FadingOut(again));
}

// Every operation on one entity; what it leaves and what it answers.
TEST_F(EntityActivateTest, OperationsOnOneEntity)
{
    struct Case
    {
        const char* name;
        int32_t operation;
        float seconds;
        bool startActive;
        bool active;
        bool fadingOut;
        int duration;
        bool destroyed;
    };
    // 0.001 seconds is 0.6 of a tick, which truncates to 0 and so acts at once. While fading out,
    // an entity still counts as active, and a destroy marks it right away instead of waiting for
    // the fade to end. In the last three rows the activity is the same before and after, and no
    // fade starts although a second was given.
    const Case cases[] = {
        {"activate over no time", 0, 0.0f, false, true, false, 0, false},
        {"activate over a second", 0, 1.0f, false, true, false, 600, false},
        {"deactivate under a tick", 1, 0.001f, true, false, false, 0, false},
        {"deactivate with no time", 1, kEmpty, true, false, false, 0, false},
        {"deactivate over half a second", 1, 0.5f, true, true, true, 300, false},
        {"destroy at once", 2, 0.0f, true, false, false, 0, true},
        {"destroy over half a second", 2, 0.5f, true, true, true, 300, true},
        {"operation 3", 3, 1.0f, true, true, false, 0, false},
        {"operation 6", 6, 1.0f, true, true, false, 0, false},
        {"operation -1", -1, 1.0f, false, false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh entity, so no fade or destroy mark carries over from the row
        // before.
        Entity& e = scene.Placed(mVec3::Zero());
        e.Activate(c.startActive);
        gcDoEntityActivate* a = Activate(gcDoEntityActivate::kScopeEntity, c.operation, c.seconds);
        Explicit(a->m_entity, &e);
        // The answer is 1 in every row, also for the operations that change nothing: it tells that
        // an entity was found, not that its state changed.
        EXPECT_EQ(Run(a), 1.0f);
        EXPECT_EQ(e.IsActive(), c.active);
        EXPECT_EQ(FadingOut(e), c.fadingOut);
        EXPECT_EQ(static_cast<int>(e.GetFadeDuration()), c.duration);
        EXPECT_EQ(e.IsMarkedForDestroy(), c.destroyed);
    }

    // Activating with no time in the middle of a fade-out shows it at once.
    Entity& fading = scene.Placed(mVec3::Zero());
    // An entity in a fade-out is still active, so activating it cannot stop at setting that state.
    // The fading flag and the remaining duration have to be cleared as well, or the fade would run
    // on.
    gcDoEntityActivate* out = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kDeactivate, 0.5f);
    Explicit(out->m_entity, &fading);
    Run(out);
    // The checks below mean nothing unless a fade is really under way, so the test stops here if
    // it is not.
    ASSERT_TRUE(FadingOut(fading));
    gcDoEntityActivate* in = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kActivate, 0.0f);
    Explicit(in->m_entity, &fading);
    EXPECT_EQ(Run(in), 1.0f);
    EXPECT_TRUE(fading.IsActive());
    EXPECT_FALSE(FadingOut(fading));
    EXPECT_EQ(static_cast<int>(fading.GetFadeDuration()), 0);
}

// Waking and sleeping go to the current physics controller when it is a
// simulated one, with a restart; a model without one is left alone.
TEST_F(EntityActivateTest, WakeAndSleepReachTheSimulatedController)
{
    Entity& e = scene.Placed(mVec3::Zero());
    // The controller records the calls made to it. The assertion after it makes sure that the
    // model really reports it as its current one, which is where the action looks.
    TestSimulatedController& controller = scene.Simulated(e);
    ASSERT_EQ(e.GetModel()->GetCurrentPhysicsController(), &controller);
    gcDoEntityActivate* sleep = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kSleep);
    Explicit(sleep->m_entity, &e);
    EXPECT_EQ(Run(sleep), 1.0f);
    EXPECT_EQ(controller.m_sleepCalls, 1);
    EXPECT_EQ(controller.m_wakeCalls, 0);
    EXPECT_TRUE(controller.m_lastWakeNeighbours);
    EXPECT_TRUE(controller.IsSleeping());
    // Sleep has already left this at true. Resetting it makes sure that the true expected below
    // comes from the wake call.
    controller.m_lastWakeNeighbours = false;
    gcDoEntityActivate* wake = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kWake);
    Explicit(wake->m_entity, &e);
    EXPECT_EQ(Run(wake), 1.0f);
    // The counters add up over the whole test, so 1 here is the first and only wake.
    EXPECT_EQ(controller.m_wakeCalls, 1);
    EXPECT_TRUE(controller.m_lastWakeNeighbours);
    EXPECT_FALSE(controller.IsSleeping());

    Entity& plain = scene.Placed(mVec3::Zero());
    ASSERT_EQ(plain.GetModel()->GetCurrentPhysicsController(), nullptr);
    // The same two actions are pointed at an entity without a controller. They still answer 1,
    // because the entity was found even though there was nothing to wake or put to sleep.
    for (gcDoEntityActivate* a : {sleep, wake})
    {
        Explicit(a->m_entity, &plain);
        EXPECT_EQ(Run(a), 1.0f);
    }
    EXPECT_TRUE(plain.IsActive());
}

// Scopes other than 1 and 2 act on the entity reference, which must find a
// locally controlled entity.
TEST_F(EntityActivateTest, OtherScopesActOnTheReference)
{
    // The values lie below, between the extremes of and far above the two group scopes, 1 and 2,
    // so the entity reference is the fallback for any unknown scope and not a case for 0 alone.
    for (int32_t scope : {0, 3, -1, 1000})
    {
        SCOPED_TRACE(scope);
        Entity& e = scene.Placed(mVec3::Zero());
        gcDoEntityActivate* a = Activate(scope, gcDoEntityActivate::kDeactivate);
        Explicit(a->m_entity, &e);
        EXPECT_EQ(Run(a), 1.0f);
        EXPECT_FALSE(e.IsActive());
    }
    gcDoEntityActivate* none = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kDeactivate);
    // A missing entity answers 0, unlike the group scopes, which answer 1 even when nothing
    // matched.
    EXPECT_EQ(Run(none), 0.0f) << "the default reference names no entity";

    Entity& remote = scene.Placed(mVec3::Zero());
    // The reference does name this entity, so the 0 below comes from the control check and not
    // from a failed lookup.
    ControlElsewhere(remote);
    gcDoEntityActivate* a = Activate(gcDoEntityActivate::kScopeEntity, gcDoEntityActivate::kDeactivate);
    Explicit(a->m_entity, &remote);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_TRUE(remote.IsActive());
}

// The defaults: scope 1 with mask 0 matches nothing and answers 1.
TEST_F(EntityActivateTest, TheDefaultsMatchNothing)
{
    ASSERT_TRUE(scene.RegionsOk());
    // This entity is in all 32 groups, so only the empty mask can keep it from matching.
    Entity& e = scene.GroupEntity(0, 0xFFFFFFFFu);
    auto* a = Make<gcDoEntityActivate>();
    // The operation is the one field changed from its default, so that a wrong match would show as
    // an inactive entity.
    a->m_nOperation = gcDoEntityActivate::kDeactivate;
    EXPECT_EQ(a->m_nScope, 1);
    EXPECT_EQ(a->m_nGroupMask, 0u);
    EXPECT_EQ(a->m_entity.GetHelper().m_primary, gcDesiredEntityHelper::kNone);
    EXPECT_EQ(Run(a), 1.0f);
    EXPECT_TRUE(e.IsActive());
}

// The primary controller: the template's initial choice, an entry that
// names it, an entry that names none (deselects), and a record without a
// controller (deselects).
TEST_F(EntityActivateTest, SetPrimaryControllerByEntryOrTemplate)
{
    Entity& e = scene.Placed(mVec3::Zero());
    const gcEntityTemplate* entityTemplate = e.GetTemplate().Get();
    ASSERT_NE(entityTemplate, nullptr);
    ASSERT_EQ(e.GetNumPrimaryControllers(), 1);
    const cEnumerationValue initial = entityTemplate->GetDefaultPrimaryController();
    // This entry stands for a controller that the entity does not have. It serves both as the
    // entry to be ignored and as the one that deselects.
    const std::vector<cEnumerationValue> others = scene.Enumeration(1);
    ASSERT_EQ(others.size(), 1u);
    // Without an entry the selector is left alone and keeps its default of no source, which is the
    // same state a version-4 record loads into.
    auto make = [&](bool useDefault, const cEnumerationValue* entry) {
        auto* a = Make<gcDoEntitySetPrimaryController>();
        Explicit(a->m_entity, &e);
        a->m_bUseTemplateDefault = useDefault;
        if (entry)
        {
            a->m_controller.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
            a->m_controller.GetSelector().m_value = *entry;
        }
        return a;
    };
    // Index -1 means that no controller is selected. The order of the steps matters: the index
    // goes -1, 0, -1, 0, -1, so each run has to change it and none can pass by doing nothing.
    e.SetPrimaryController(-1);
    EXPECT_EQ(Run(make(true, &others[0])), 1.0f);
    EXPECT_EQ(e.GetPrimaryControllerIndex(), 0) << "the template's choice, whatever the entry";
    EXPECT_EQ(Run(make(false, &others[0])), 1.0f);
    EXPECT_EQ(e.GetPrimaryControllerIndex(), -1) << "an entry no controller carries";
    EXPECT_EQ(Run(make(false, &initial)), 1.0f);
    EXPECT_EQ(e.GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(Run(make(false, nullptr)), 1.0f);
    EXPECT_EQ(e.GetPrimaryControllerIndex(), -1) << "no source names nothing";

    Entity& remote = scene.Placed(mVec3::Zero());
    // Selected before control moves away. The action below would deselect it, so an index still at
    // 0 shows that the refusal came before any change.
    remote.SetPrimaryController(0);
    ControlElsewhere(remote);
    gcDoEntitySetPrimaryController* a = make(false, nullptr);
    // Replaces the entity that the helper has filled in with the remote one.
    Explicit(a->m_entity, &remote);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(remote.GetPrimaryControllerIndex(), 0);
}

namespace
{
using W = ObjectFileWriter;

using ActionRecordParts::EntityRef;
using ActionRecordParts::Held;
using ActionRecordParts::Number;
// The returned function runs only when the record is written, after this call has ended, so it
// holds the source by value.
ActionWriter::Body EntryOf(uint8_t source)
{
    return [source](W& w) {
        RefWriter::Entry e;
        e.source = source;
        RefWriter::EntryBlock(w, e);
    };
}

class EntityActivateReadTest : public ActionReadFixture
{
};

// Adds each visited object in the order reported. The user pointer must be the address of a
// std::vector of cBase pointers, since the cast cannot check it.
void CollectVisit(cBase*, cBase* to, void* user)
{
    static_cast<std::vector<cBase*>*>(user)->push_back(to);
}
} // namespace

TEST_F(EntityActivateReadTest, ActivateVersions)
{
    // The range takes in one version on each side of the accepted 3 and 4. A refused record yields
    // no object at all, not a partly filled one.
    for (uint32_t version = 2; version <= 5; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntityActivate a;
        a.version = version;
        a.entity = EntityRef(3);
        a.groupMask = 0x12345678;
        a.operation = 2;
        a.time = Number(0.5f);
        a.scope = 2;
        a.groupNumber = Number(7.0f);
        auto* action = Read<gcDoEntityActivate>([&](W& w) { ActionWriter::EntityActivateNode(w, a); });
        if (version < 3 || version > 4)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 3);
        EXPECT_EQ(action->m_nGroupMask, 0x12345678u);
        EXPECT_EQ(action->m_nOperation, 2);
        EXPECT_EQ(Held(action->m_fadeTime), 0.5f);
        EXPECT_EQ(action->m_nScope, 2);
        // The group number is stored from version 4 on. A version-3 record can still carry scope
        // 2, but its number stays empty, and an empty number selects no group.
        if (version == 3)
            EXPECT_EQ(action->m_groupNumber.GetValue(), nullptr);
        else
            EXPECT_EQ(Held(action->m_groupNumber), 7.0f);
    }
}

// The walk follows the declaration order: the group number before the time.
TEST_F(EntityActivateReadTest, ActivateWalksInDeclarationOrder)
{
    // The time is filled in before the group number here, but that has no bearing on the visit
    // order, which comes from the action's members.
    ActionWriter::EntityActivate a;
    a.entity = EntityRef(1);
    a.time = Number(0.5f);
    a.groupNumber = Number(7.0f);
    auto* action = Read<gcDoEntityActivate>([&](W& w) { ActionWriter::EntityActivateNode(w, a); });
    ASSERT_NE(action, nullptr);
    std::vector<cBase*> visited;
    action->VisitReferences(1u << 20, nullptr, &CollectVisit, &visited, 0);
    std::vector<cBase*> operands;
    // The visit may report other objects too. The filter keeps only the two operands in the order
    // visited, so the comparison below also fails if one is missed or reported twice.
    for (cBase* b : visited)
        if (b == action->m_groupNumber.GetValue() || b == action->m_fadeTime.GetValue())
            operands.push_back(b);
    EXPECT_EQ(operands, (std::vector<cBase*>{action->m_groupNumber.GetValue(), action->m_fadeTime.GetValue()}));

    // A copy takes every member.
    auto* copy = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(cMemPool::GetPoolFromPtr(action), nullptr));
    copy->AssignCopy(action);
    EXPECT_EQ(Held(copy->m_groupNumber), 7.0f);
    EXPECT_EQ(Held(copy->m_fadeTime), 0.5f);
    // The copy has an operand node of its own with the same value, so deleting the copy leaves the
    // original's operand in place.
    EXPECT_NE(copy->m_fadeTime.GetValue(), action->m_fadeTime.GetValue());
    EXPECT_EQ(copy->m_nScope, 1);
    delete copy;
}

TEST_F(EntityActivateReadTest, PartialControllerVersions)
{
    // Only 2 and 3 are accepted here, again tried with one version on either side.
    for (uint32_t version = 1; version <= 4; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntityActivatePartialController a;
        a.version = version;
        a.entity = EntityRef(2);
        a.operation = 1;
        a.controller = EntryOf(1);
        a.time = Number(0.25f);
        auto* action =
            Read<gcDoEntityActivatePartialController>([&](W& w) { ActionWriter::EntityActivatePartialControllerNode(w, a); });
        if (version < 2 || version > 3)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(action->m_nOperation, 1);
        EXPECT_EQ(action->m_controller.GetSelector().m_source, 1);
        // The time came with version 3. A version-2 record leaves the operand empty, which is not
        // the same as a stored time of 0.
        if (version == 3)
            EXPECT_EQ(Held(action->m_time), 0.25f);
        else
            EXPECT_EQ(action->m_time.GetValue(), nullptr);
    }
}

// Version 4 holds an operand and two bytes where the controller stands
// later: they are passed over and the controller keeps no source. The
// template-default byte is true for any non-zero value.
TEST_F(EntityActivateReadTest, SetPrimaryControllerVersions)
{
    // Versions 4 to 6 are accepted, and each differs in what it stores: 4 has the old operand and
    // bytes, 5 has the controller in their place, and 6 adds the template-default byte.
    for (uint32_t version = 3; version <= 7; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntitySetPrimaryController a;
        a.version = version;
        a.entity = EntityRef(4);
        a.oldOperand = Number(3.0f);
        a.oldBytes[0] = 0xAB;
        a.oldBytes[1] = 0xCD;
        a.controller = EntryOf(1);
        // A value of 2 instead of 1 shows that the byte is tested for non-zero and not compared
        // with 1.
        a.useTemplateDefault = 2;
        auto* action =
            Read<gcDoEntitySetPrimaryController>([&](W& w) { ActionWriter::EntitySetPrimaryControllerNode(w, a); });
        if (version < 4 || version > 6)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 4);
        // The source written is 1, but a version-4 record has no place for it, so the selector
        // stays at 0.
        EXPECT_EQ(action->m_controller.GetSelector().m_source, version >= 5 ? 1 : 0);
        // Versions 4 and 5 leave the flag false, so for them the controller entry decides and not
        // the template.
        EXPECT_EQ(action->m_bUseTemplateDefault, version == 6);
        if (version == 4)
        {
            // With no source, the lookup has to end at the default entry. The action treats that
            // as naming nothing, as in the earlier run without an entry, which ended at index -1.
            cEnumerationValue named;
            action->m_controller.Get(&named);
            EXPECT_EQ(named, cEnumerationValue()) << "a version-4 record names no controller, so it deselects";
        }
    }
}

} // namespace gcEntityActivateActionsTestNs
