// The entity animation, attack and controller target actions on an entity
// with a skeletal model of four animation layers, two look-at and two IK
// definitions, and partial controllers of the three kinds named by one
// enumeration: what each forwards to the model and the controllers, and
// what it answers when something is missing.
#include "engine/anim/eModelAnimationState.h"
#include "engine/world/ePoint.h"
#include "game/action/gcDoEntityAttack.h"
#include "game/action/gcDoEntityPartialBodyAttack.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/action/gcDoEntitySetAnimationBlendWeight.h"
#include "game/action/gcDoEntitySetAttractor.h"
#include "game/action/gcDoEntitySetGeomCurveTarget.h"
#include "game/action/gcDoEntitySetIkTarget.h"
#include "game/action/gcDoEntitySetLookAtTarget.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/game/entity/PartialKindsFixture.h"
#include "tests/support/TestReferences.h"

#include <cmath>
#include <vector>

namespace
{
using namespace PartialKindsTesting;

// Fixture that adds an enumeration of three controller names, two stored animations and two stored
// attacks to the partial-kinds scene. A test calls EntityWith to fill the shared entityTemplate
// and create an entity from it, builds actions with Action, fills their operands with Set and
// Name, and evaluates them with Run inside an event frame. What is built on the way is recorded in
// actions, points and entity, and TearDown takes it apart before the base fixture goes. There is
// one entity pointer and one fixed id for it, so a test calls EntityWith at most once.
class EntityAnimationActionsTest : public PartialKindsFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: game, which creates the objects below, is set up there and not in
        // this class.
        PartialKindsFixture::SetUp();
        names = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), cGUID(0x5F, 1), false, 0, false));
        ASSERT_NE(names, nullptr);
        names->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 3; ++i)
        {
            cEnumerationValue value;
            // The call fills value with the reference to the new entry, so entries[i] names the
            // entry made in pass i. Kind::name and the Name calls in the tests use these indices.
            names->CreateSubObject(cEnumerationEntry::Type(), &value);
            entries.push_back(value);
        }
        // The second number of the id must differ between stored objects: 1 is the enumeration, 10
        // to 13 are taken here, and the tests use 20, 30 and 31.
        animation = MakeStored<eAnimation>(10);
        second = MakeStored<eAnimation>(11);
        attack = MakeStored<gcEntityAttack>(12);
        otherAttack = MakeStored<gcEntityAttack>(13);
    }
    void TearDown() override
    {
        // The actions go first, while the entity, points and animations that their operands refer
        // to are still there.
        for (gcAction* action : actions)
            delete action;
        // Null in tests that work on the base fixture's self and do not call EntityWith.
        if (entity)
        {
            entity->GetModel()->ResetControllers();
            // The template belongs to the base fixture and outlives this block, so its list is
            // emptied here. Slots are set to null before RemoveAll, which then has no controller
            // template pointers left to deal with.
            for (int i = entityTemplate->GetPartialControllerTemplates().GetSize() - 1; i >= 0; --i)
                entityTemplate->GetPartialControllerTemplates().Store(i, nullptr);
            entityTemplate->GetPartialControllerTemplates().RemoveAll();
            // Taken out of the manager before the delete, so that no lookup by id can reach freed
            // memory.
            cManager::Remove(entity);
            delete entity;
        }
        for (ePoint* point : points)
        {
            // The IK test removes one of its points itself to make a stale handle, so this call
            // also runs for a point that is no longer registered. The delete below is still needed
            // for it, as Remove does not free the point.
            cManager::Remove(point);
            delete point;
        }
        // self and other come from the base fixture, and tests play animations on self directly,
        // so their models are reset before the base takes them down.
        for (gcEntity* e : {self, other})
            e->GetModel()->ResetControllers();
        PartialKindsFixture::TearDown();
    }
    template <class T>
    T* MakeStored(uint32_t guid)
    {
        auto* object = static_cast<T*>(game->CreateObject(T::Type(), cGUID(0x5F, guid), false, 0, false));
        EXPECT_NE(object, nullptr);
        // Nothing is read from a file here, so the loaded bit is added by hand; the other flags
        // stay as they were.
        object->SetFlags(object->GetFlags() | cObject::kFlagLoaded);
        return object;
    }
    // The action keeps the defaults of a new object until a test fills it. Several tests depend on
    // that, such as a play action with no source, which stops the animation. The vector owns the
    // action from here on.
    template <class T>
    T* Action()
    {
        auto* action = static_cast<T*>(T::New(&game.pool, nullptr));
        actions.push_back(action);
        return action;
    }
    // Gives the operand a new constant. It may be called again on the same operand, as when the
    // blend time goes from 0.25 to 0. An operand that was not set is a case of its own and differs
    // from one set to 0.
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(&game.pool, value)); }
    // Two steps are needed: the source must say explicit for the value beside it to be the one
    // that is used.
    void Name(gcDesiredEnumerationEntry& entry, const cEnumerationValue& value)
    {
        entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        entry.GetSelector().m_value = value;
    }

    // Controller templates in order, each with its name and slot or layer;
    // then the entity that has them.
    struct Kind
    {
        char kind; // 'L' look-at, 'I' IK, 'B' partial body
        int name;  // entry index
        int slot;  // look-at or IK slot, body layer
    };
    // The controller templates must be in the list before MakeEntity runs, since the entity gets
    // its controllers from them. The attacks flag concerns the entity's own attack state; the body
    // controllers have theirs either way.
    gcEntity* EntityWith(const std::vector<Kind>& kinds, bool attacks = false)
    {
        // Replaces the whole flag word: with attacks false, no template flag is left set.
        entityTemplate->SetTemplateFlags(attacks ? gcEntityTemplate::kFlagAttackState : 0);
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            gcPartialEntityControllerTemplate* t = nullptr;
            switch (kinds[i].kind)
            {
            case 'L':
            {
                auto* l = NewTemplate<gcLookAtControllerTemplate>();
                l->SetLookAtIndex(kinds[i].slot);
                t = l;
                break;
            }
            case 'I':
            {
                auto* k = NewTemplate<gcIkControllerTemplate>();
                k->SetIkIndex(kinds[i].slot);
                t = k;
                break;
            }
            default:
            {
                auto* b = NewTemplate<gcPartialBodyControllerTemplate>();
                b->SetLayer(kinds[i].slot);
                // Gives the body controller an attack state of its own, apart from the entity's.
                // The attack test compares the two.
                b->SetAttacks(true);
                t = b;
                break;
            }
            }
            t->SetControllerName(entries[kinds[i].name]);
            // The position in the list is the position in kinds, and ControllerAt counts in the
            // same order across all three kinds.
            entityTemplate->GetPartialControllerTemplates().InsertAt(static_cast<int>(i), t);
        }
        entity = MakeEntity(0x5D10, mVec3(0, 0, 0));
        // One controller for each template. If one were not created, the indices given to
        // ControllerAt would shift and its cast would yield the wrong type.
        EXPECT_EQ(entity->GetNumPartialControllers(), static_cast<int>(kinds.size()));
        return entity;
    }
    // Steps through the entity's controllers from the start. Index 2 takes three calls: null gives
    // the first, and each result is the starting point for the next. The cast is unchecked, so T
    // must be the kind that EntityWith put at that index. Inactive controllers are found too,
    // which the partial body test needs before its action has run.
    template <class T>
    T* ControllerAt(int index)
    {
        // A value that names the enumeration but no entry matches controllers of whatever name.
        cEnumerationValue any(names, cSubHandleT<cEnumerationEntry>());
        gcPartialEntityController* at = nullptr;
        for (int i = 0; i <= index; ++i)
            at = entity->GetPartialController(any, at, nullptr, true);
        return static_cast<T*>(at);
    }

    // Evaluates the action in a frame whose self object is on.
    float Run(const gcAction& action, gcEntity* on, mOCS* transform = nullptr, gcEntity* object1 = nullptr)
    {
        // Passing null for on gives a frame without a self object, which is how the tests reach
        // the "no entity" answers.
        gcEventParams params(on, object1, transform);
        gcEventStackData data;
        const gcEvent event;
        // Evaluate takes no arguments and finds the entity, the second object and the transform
        // through the current frame. The frame must therefore exist during the call, and it is
        // declared last so that it is destroyed before the params, data and event it refers to.
        gcEvent::gcStack frame(&event, params, data);
        return action.Evaluate();
    }
    // The state playing on a layer, or null when the layer plays nothing. Layer 0 is the primary
    // one and body layer n is animation controller n + 1, so a controller template with layer 1 is
    // looked up here as 2.
    const eModelAnimationState* Current(gcEntity* e, int layer)
    {
        return e->GetModel()->GetAnimationControllers()[layer].m_pCurrent;
    }
    ePoint* PointAt(uint32_t guid)
    {
        auto* point = cPoolNew<ePoint>(&game.pool);
        // The id is set before Add, which registers the point under it; a handle made from the
        // point resolves through that registration.
        point->SetGUID(cGUID(0x5E, guid));
        EXPECT_TRUE(cManager::Add(point));
        point->SetFlags(point->GetFlags() | cObject::kFlagLoaded);
        points.push_back(point);
        return point;
    }

    cEnumeration* names = nullptr;
    // Index i holds the reference to the entry created in pass i of SetUp.
    std::vector<cEnumerationValue> entries;
    eAnimation* animation = nullptr;
    eAnimation* second = nullptr;
    gcEntityAttack* attack = nullptr;
    gcEntityAttack* otherAttack = nullptr;
    // Set by EntityWith and deleted in TearDown.
    gcEntity* entity = nullptr;
    std::vector<gcAction*> actions;
    // Owned here, including a point that a test has already removed from the manager.
    std::vector<ePoint*> points;
};

TEST_F(EntityAnimationActionsTest, PlayAnimationPhasesStopsAndMissingAnimations)
{
    struct Case
    {
        // False leaves the phase operand empty; phase is then unused.
        bool hasPhase;
        float phase;
        float startsAt;
    };
    // Both loop: a negative phase (or none) lets the transition choose, and
    // without rules a loop follows the loop it replaces (0.4 here); a phase
    // of 0 or more is taken, the model clamping 1.7 to the end.
    animation->m_flags |= eAnimation::kFlagLoops;
    second->m_flags |= eAnimation::kFlagLoops;
    const Case cases[] = {
        {true, 0.5f, 0.5f}, {true, 1.7f, 1.0f}, {true, 0.0f, 0.0f}, {true, -0.3f, 0.4f}, {false, 0.0f, 0.4f}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.phase);
        // Each row starts again with second at phase 0.4, so a start phase taken from the operand
        // can be told from one carried over from the running loop.
        ASSERT_TRUE(self->GetModel()->PlayAnimation(0, cHandleT<eAnimation>(second), 0.4f));
        auto* play = Action<gcDoEntityPlayAnimation>();
        // The handle counts with the explicit source set. Without a source the action would stop
        // the layer, as checked further down.
        play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        play->m_animation.GetHelper().m_explicit = cHandle(animation);
        // An empty operand is not the same as 0: the row with 0.0 starts at 0.0, while the row
        // without a phase starts at 0.4.
        if (row.hasPhase)
            Set(play->m_startPhase, row.phase);
        EXPECT_EQ(Run(*play, self), 1.0f);
        ASSERT_NE(Current(self, 0), nullptr);
        EXPECT_EQ(Current(self, 0)->m_animation.Get(), animation);
        EXPECT_FLOAT_EQ(Current(self, 0)->m_phase, row.startsAt);
        EXPECT_EQ(Current(self, 1), nullptr) << "the primary layer only";
        self->GetModel()->ResetControllers();
    }

    auto* play = Action<gcDoEntityPlayAnimation>();
    play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    play->m_animation.GetHelper().m_explicit = cHandle(second);
    ASSERT_EQ(Run(*play, self), 1.0f);
    // No source at all stops the primary animation.
    auto* stop = Action<gcDoEntityPlayAnimation>();
    // Stopping counts as success, so the answer is 1 although nothing is played.
    EXPECT_EQ(Run(*stop, self), 1.0f);
    EXPECT_EQ(Current(self, 0), nullptr);
    EXPECT_EQ(Run(*stop, nullptr), 0.0f) << "no entity";

    // An explicit handle whose animation is gone: 0, the playing one goes on.
    ASSERT_EQ(Run(*play, self), 1.0f);
    auto* gone = Action<gcDoEntityPlayAnimation>();
    eAnimation* deleted = MakeStored<eAnimation>(20);
    gone->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    gone->m_animation.GetHelper().m_explicit = cHandle(deleted);
    // The handle was made before this and keeps its id, but now resolves to nothing. Unlike the
    // stop action above, this one has a source that fails, and the two must not be treated alike.
    cManager::Remove(deleted);
    EXPECT_EQ(Run(*gone, self), 0.0f);
    ASSERT_NE(Current(self, 0), nullptr);
    EXPECT_EQ(Current(self, 0)->m_animation.Get(), second);
}

TEST_F(EntityAnimationActionsTest, PartialBodyAnimationActivatesItsControllerAndPlaysOnItsLayer)
{
    // The look-at and IK controllers share entry 0 and the body controller alone has entry 1. Its
    // body layer 1 is layer 2 of the model, which is why the checks below read Current(entity, 2).
    EntityWith({{'L', 0, 0}, {'I', 0, 0}, {'B', 1, 1}});
    auto* body = ControllerAt<gcPartialBodyController>(2);
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->IsActive());

    auto* play = Action<gcDoEntityPlayPartialBodyAnimation>();
    play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    play->m_animation.GetHelper().m_explicit = cHandle(animation);
    Set(play->m_startPhase, 0.25f);
    // An entry naming only the look-at and IK controllers.
    Name(play->m_controller, entries[0]);
    // Two controllers do have this name, but neither is of the partial body kind, so the action
    // finds nothing to play on and answers 0.
    EXPECT_EQ(Run(*play, entity), 0.0f);
    EXPECT_EQ(Current(entity, 2), nullptr);

    Name(play->m_controller, entries[1]);
    EXPECT_EQ(Run(*play, entity), 1.0f);
    EXPECT_TRUE(body->IsActive());
    // With 150 ticks for 0.25 s, as in the blend weight test, a second has 600 ticks. A rate of
    // 1/120 a tick is thus a fade of 0.2 s.
    EXPECT_FLOAT_EQ(entity->GetModel()->GetAnimationControllers()[2].m_weightRate, 1.0f / 120.0f)
        << "the layer fades in over its default time";
    ASSERT_NE(Current(entity, 2), nullptr);
    EXPECT_EQ(Current(entity, 2)->m_animation.Get(), animation);
    EXPECT_FLOAT_EQ(Current(entity, 2)->m_phase, 0.25f);
    EXPECT_EQ(Current(entity, 0), nullptr);

    // An animation that does not resolve never stops the layer.
    auto* none = Action<gcDoEntityPlayPartialBodyAnimation>();
    Name(none->m_controller, entries[1]);
    // The whole-body action answers 1 and stops its layer when it has no source; here the same
    // omission answers 0 and the animation started above goes on.
    EXPECT_EQ(Run(*none, entity), 0.0f);
    EXPECT_NE(Current(entity, 2), nullptr);
}

TEST_F(EntityAnimationActionsTest, BlendWeightNeedsAValidParameter)
{
    // Records before version 4 name no parameter.
    auto* weight = Action<gcDoEntitySetAnimationBlendWeight>();
    // Kept as a pointer because its evaluation count shows the order of the checks: the entity
    // first, then the weight, then the blend node. The first Run raises the count to 1 and the one
    // without an entity leaves it there.
    auto* value = RefBuild::Constant(&game.pool, 0.5f);
    weight->m_weight.SetValue(value);
    EXPECT_EQ(Run(*weight, self), 0.0f);
    EXPECT_EQ(value->evaluations, 1) << "the weight is evaluated first";
    EXPECT_EQ(Run(*weight, nullptr), 0.0f);
    EXPECT_EQ(value->evaluations, 1) << "not without an entity";

    // A configuration of the model's template with one entry.
    auto* config = MakeStored<eAnimationBlendNodeConfig>(30);
    auto* entry = static_cast<eAnimationBlendNodeEntry*>(eAnimationBlendNodeEntry::New(&game.pool, config));
    // The sub-handle is what the reference is matched by: below, 0x00020000 finds no entry in this
    // configuration and 0x00010000 finds this one.
    entry->m_subHandle = 0x00010000;
    ASSERT_TRUE(config->m_entries.InsertAt(0, entry));
    // The configuration must be in the model template before EntityWith runs, since the new
    // entity's model builds its blend states from that list. self was created earlier, so a new
    // entity is needed.
    modelTemplate->m_blendNodeConfigs.SetSize(1);
    modelTemplate->m_blendNodeConfigs[0] = cHandleT<eAnimationBlendNodeConfig>(config);
    modelTemplate->Reset(&game.pool, true);
    EntityWith({});
    ASSERT_EQ(entity->GetModel()->GetBlendNodeStates().GetSize(), 1);
    // A reference to the live state: configuration 0, entry 0. The checks after each Run read what
    // that action has just written.
    const eModelBlendNodeState& state = entity->GetModel()->GetBlendNodeStates()[0][0];

    // A pair whose sub-handle the entry does not store.
    weight->m_blendNode = eAnimationBlendNodeRef(config, cSubHandleT<eAnimationBlendNodeEntry>(0x00020000));
    EXPECT_EQ(Run(*weight, entity), 0.0f);
    weight->m_blendNode = eAnimationBlendNodeRef(config, cSubHandleT<eAnimationBlendNodeEntry>(0x00010000));

    // 0.25 s: 150 ticks over the entry's whole range; 0 and empty at once.
    Set(weight->m_time, 0.25f);
    // The rate comes from the time alone and not from the distance to go: at 1/150 a tick, the way
    // from 0 to 0.5 takes 75 ticks. The model is not updated in between, so the weight itself is
    // still 0.
    EXPECT_EQ(Run(*weight, entity), 1.0f);
    EXPECT_FLOAT_EQ(state.m_targetWeight, 0.5f);
    EXPECT_FLOAT_EQ(state.m_weightRate, 1.0f / 150.0f);
    EXPECT_FLOAT_EQ(state.m_weight, 0.0f);
    Set(weight->m_time, 0.0f);
    EXPECT_EQ(Run(*weight, entity), 1.0f);
    // With time 0 the weight is written at once and the rate cleared, so nothing is left to fade.
    EXPECT_FLOAT_EQ(state.m_weight, 0.5f);
    EXPECT_EQ(state.m_weightRate, 0.0f);
    // A weight other than the 0.5 already reached, so that the run with an empty time has a
    // visible effect.
    Set(weight->m_weight, 0.25f);
    weight->m_time.SetValue(nullptr);
    EXPECT_EQ(Run(*weight, entity), 1.0f);
    EXPECT_FLOAT_EQ(state.m_weight, 0.25f);
}

TEST_F(EntityAnimationActionsTest, AttacksBeginReplaceAndEnd)
{
    // Both body controllers have entry 0, which lets the test show which of two matches is used.
    // The last argument gives the entity its own attack state.
    EntityWith({{'B', 0, 0}, {'B', 0, 1}, {'L', 1, 0}}, true);
    ASSERT_NE(entity->GetAttackState(), nullptr);
    // One helper each: the hand (1, 0, 1) and the head (0, 0, 2).
    const char* nodes[] = {"Hand", "Head"};
    gcEntityAttack* attacks[] = {attack, otherAttack};
    for (int i = 0; i < 2; ++i)
    {
        auto* helper = static_cast<gcEntityAttackHelper*>(gcEntityAttackHelper::New(&game.pool, attacks[i]));
        helper->SetNodeName(cName(nodes[i]));
        ASSERT_TRUE(attacks[i]->GetHelpers().InsertAt(0, helper));
    }
    // Beginning an attack stores the present place of each helper's node as its previous position,
    // so reading helper 0 shows whose helper list is in use. The y value is 0 for both nodes and
    // is not compared.
    const auto helperAt = [&](float x, float z) {
        const float* p = entity->GetAttackState()->GetPreviousPosition(0);
        EXPECT_NEAR(p[0], x, 1e-5f);
        EXPECT_NEAR(p[2], z, 1e-5f);
    };

    auto* begin = Action<gcDoEntityAttack>();
    // The handle alone is enough here, and the operation is left at its default, which begins an
    // attack.
    begin->m_attack.GetHelper().m_explicit = cHandle(attack);
    EXPECT_EQ(Run(*begin, entity), 1.0f);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), attack);
    helperAt(1.0f, 1.0f);
    auto* again = Action<gcDoEntityAttack>();
    again->m_attack.GetHelper().m_explicit = cHandle(otherAttack);
    // No end action comes first. The new attack takes over and the stored position moves from (1,
    // 0, 1) to (0, 0, 2), so the state was set up again for the new helper.
    EXPECT_EQ(Run(*again, entity), 1.0f);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), otherAttack) << "the second replaces the first";
    helperAt(0.0f, 2.0f);

    // A stale handle and operation 2 change nothing and answer 1.
    auto* stale = Action<gcDoEntityAttack>();
    gcEntityAttack* gone = MakeStored<gcEntityAttack>(31);
    stale->m_attack.GetHelper().m_explicit = cHandle(gone);
    cManager::Remove(gone);
    // This differs from the animation actions, where a stale handle answers 0. Here the answer
    // depends on there being an entity with an attack state, not on the attack being found.
    EXPECT_EQ(Run(*stale, entity), 1.0f);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), otherAttack);
    auto* two = Action<gcDoEntityAttack>();
    two->m_nOperation = 2;
    EXPECT_EQ(Run(*two, entity), 1.0f);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), otherAttack);

    auto* end = Action<gcDoEntityAttack>();
    end->m_nOperation = gcDoEntityAttack::kEnd;
    EXPECT_EQ(Run(*end, entity), 1.0f);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), nullptr);
    EXPECT_EQ(Run(*end, entity), 1.0f) << "nothing running";
    EXPECT_EQ(Run(*end, nullptr), 0.0f);

    // The partial body kind: only the first of the two named controllers.
    auto* first = ControllerAt<gcPartialBodyController>(0);
    auto* secondBody = ControllerAt<gcPartialBodyController>(1);
    auto* partial = Action<gcDoEntityPartialBodyAttack>();
    partial->m_attack.GetHelper().m_explicit = cHandle(attack);
    Name(partial->m_controller, entries[0]);
    EXPECT_EQ(Run(*partial, entity), 1.0f);
    EXPECT_EQ(first->GetAttackState()->GetAttack(), attack);
    EXPECT_EQ(secondBody->GetAttackState()->GetAttack(), nullptr);
    EXPECT_EQ(entity->GetAttackState()->GetAttack(), nullptr) << "not the entity's own";
    // The same action is used again with its operation changed; it finds the same first controller
    // and ends the attack there.
    partial->m_nOperation = gcDoEntityAttack::kEnd;
    EXPECT_EQ(Run(*partial, entity), 1.0f);
    EXPECT_EQ(first->GetAttackState()->GetAttack(), nullptr);
    // An entry naming only a look-at controller, and none.
    Name(partial->m_controller, entries[1]);
    EXPECT_EQ(Run(*partial, entity), 0.0f);
    auto* unnamed = Action<gcDoEntityPartialBodyAttack>();
    EXPECT_EQ(Run(*unnamed, entity), 0.0f);
}

TEST_F(EntityAnimationActionsTest, LookAtTargetsWalkUntilASlotTheModelLacks)
{
    // Slots 0, 1, then 2 (past the two definitions), then 0 again.
    EntityWith({{'L', 0, 0}, {'L', 0, 1}, {'L', 0, 2}, {'L', 0, 0}, {'L', 1, 1}});
    auto* look = Action<gcDoEntitySetLookAtTarget>();
    Name(look->m_controller, entries[0]);
    look->m_nTargetMode = gcDoEntitySetLookAtTarget::kPoint;
    ePoint* point = PointAt(1);
    look->m_hTargetPoint = cHandleT<ePoint>(point);
    // The answer is 1 although the walk stopped before the last match.
    EXPECT_EQ(Run(*look, entity), 1.0f);
    const int expected[] = {gcLookAtController::kTargetPoint, gcLookAtController::kTargetPoint,
                            gcLookAtController::kTargetNone, gcLookAtController::kTargetNone,
                            gcLookAtController::kTargetNone};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ControllerAt<gcLookAtController>(i)->GetTargetKind(), expected[i]) << i;

    // Entry 0 of the enumeration without an index names all of it; with an
    // index operand, nothing.
    auto* all = Action<gcDoEntitySetLookAtTarget>();
    Name(all->m_controller, cEnumerationValue(names, cSubHandleT<cEnumerationEntry>()));
    all->m_nTargetMode = gcDoEntitySetLookAtTarget::kAlignToNode;
    all->m_targetNode = cName("head");
    auto* indexed = Action<gcDoEntitySetLookAtTarget>();
    Name(indexed->m_controller, cEnumerationValue(names, cSubHandleT<cEnumerationEntry>()));
    Set(indexed->m_controller.GetOffset(), 1.0f);
    // A mode other than the point mode used before, so an unwanted match would show as a changed
    // target kind on controller 0.
    indexed->m_nTargetMode = gcDoEntitySetLookAtTarget::kEntityNode;
    EXPECT_EQ(Run(*indexed, entity), 1.0f);
    EXPECT_EQ(ControllerAt<gcLookAtController>(0)->GetTargetKind(), gcLookAtController::kTargetPoint);
    // Every controller matches now, including the fifth, but slot 2 of the third still ends the
    // walk before it.
    EXPECT_EQ(Run(*all, entity), 1.0f);
    EXPECT_EQ(ControllerAt<gcLookAtController>(0)->GetTargetKind(), gcLookAtController::kTargetAlign);
    EXPECT_EQ(ControllerAt<gcLookAtController>(1)->GetTargetKind(), gcLookAtController::kTargetAlign);
    EXPECT_EQ(ControllerAt<gcLookAtController>(4)->GetTargetKind(), gcLookAtController::kTargetNone)
        << "the walk stopped at slot 2";
    EXPECT_EQ(Run(*all, nullptr), 0.0f);

    // A node of another entity (the frame's second object).
    auto* node = Action<gcDoEntitySetLookAtTarget>();
    // Entry 1 matches the fifth controller alone. The walk does not meet the slot the model lacks,
    // so its target is set this time.
    Name(node->m_controller, entries[1]);
    node->m_targetEntity.GetHelper().m_primary = static_cast<gcDesiredEntityHelper::gcPrimary>(2);
    node->m_targetNode = cName("head");
    EXPECT_EQ(Run(*node, entity, nullptr, other), 1.0f);
    EXPECT_EQ(ControllerAt<gcLookAtController>(4)->GetTargetKind(), gcLookAtController::kTargetEntityNode);
}

TEST_F(EntityAnimationActionsTest, IkTargetsNeedTheirTargetFirst)
{
    EntityWith({{'I', 0, 0}, {'I', 0, 1}, {'L', 1, 0}});
    auto* a = ControllerAt<gcIkController>(0);
    auto* b = ControllerAt<gcIkController>(1);
    auto* ik = Action<gcDoEntitySetIkTarget>();
    Name(ik->m_controller, entries[0]);
    Set(ik->m_blendTime, 0.5f);

    // Kind 4: a point, mode 2; a stale point touches nothing.
    ik->m_nTargetMode = 4;
    ePoint* gone = PointAt(2);
    ik->m_hTargetPoint = cHandleT<ePoint>(gone);
    // The handle was made while the point was registered and is stale from here on. The point
    // itself is deleted in TearDown.
    cManager::Remove(gone);
    EXPECT_EQ(Run(*ik, entity), 0.0f);
    EXPECT_EQ(a->GetTarget().m_kind, gcIkTarget::kKindNone);
    // The blend time would be 0.5 if the controllers had been touched, so the point is resolved
    // before the first of them is written.
    EXPECT_FLOAT_EQ(a->m_targetBlendTime, 0.0f);
    ePoint* point = PointAt(3);
    ik->m_hTargetPoint = cHandleT<ePoint>(point);
    EXPECT_EQ(Run(*ik, entity), 1.0f);
    // Both controllers with the name get the target and the blend time, unlike the partial body
    // attack, which takes the first match.
    for (gcIkController* c : {a, b})
    {
        EXPECT_EQ(c->GetTarget().m_kind, gcIkTarget::kKindPoint);
        EXPECT_EQ(c->GetTarget().m_mode, gcIkTarget::kModePositionOrientation);
        EXPECT_EQ(c->GetTarget().m_point.Get(), point);
        EXPECT_FLOAT_EQ(c->m_targetBlendTime, 0.5f);
    }

    // Kind 2 needs the frame's transform.
    ik->m_nTargetMode = 2;
    // Run passes no transform here. The action answers 0 and the point target from before stays in
    // place.
    EXPECT_EQ(Run(*ik, entity), 0.0f);
    EXPECT_EQ(a->GetTarget().m_kind, gcIkTarget::kKindPoint);
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(1, 2, 3);
    EXPECT_EQ(Run(*ik, entity, &frame), 1.0f);
    EXPECT_EQ(a->GetTarget().m_kind, gcIkTarget::kKindTransform);
    // A transform target asks for position alone, where the point target above asked for position
    // and orientation.
    EXPECT_EQ(a->GetTarget().m_mode, gcIkTarget::kModePosition);

    // Kind 9: 0 at the first named controller, unchanged; 1 when none is.
    ik->m_nTargetMode = 9;
    // Different from the 0.5 already stored, so a write made before the mode is rejected would
    // show.
    Set(ik->m_blendTime, 2.0f);
    EXPECT_EQ(Run(*ik, entity), 0.0f);
    EXPECT_EQ(a->GetTarget().m_kind, gcIkTarget::kKindTransform);
    EXPECT_FLOAT_EQ(a->m_targetBlendTime, 0.5f);
    // No controller has entry 2, so the walk ends without looking at the unknown mode and the
    // answer is 1.
    Name(ik->m_controller, entries[2]);
    EXPECT_EQ(Run(*ik, entity), 1.0f);
}

TEST_F(EntityAnimationActionsTest, CurveAndAttractorActionsWithoutTheirParts)
{
    // The entity has no sub-geometries and no shared controller state.
    auto* curve = Action<gcDoEntitySetGeomCurveTarget>();
    // Both an index past the end and a negative one must answer 0 without reaching for a curve.
    curve->m_nSubGeom = 2;
    EXPECT_EQ(Run(*curve, self), 0.0f);
    curve->m_nSubGeom = -1;
    EXPECT_EQ(Run(*curve, self), 0.0f);

    auto* attract = Action<gcDoEntitySetAttractor>();
    attract->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
    // Makes sure that the two zeros below come from the missing state; setting and clearing both
    // need it.
    ASSERT_EQ(self->GetCommonControllerState(), nullptr);
    EXPECT_EQ(Run(*attract, self), 0.0f);
    attract->m_nAttractorMode = gcDoEntitySetAttractor::kClear;
    EXPECT_EQ(Run(*attract, self), 0.0f);
    auto* nobody = Action<gcDoEntitySetAttractor>();
    EXPECT_EQ(Run(*nobody, self), 0.0f) << "no entity by default";
}
} // namespace
