// The partial body controller: its animation layer above the entity's, the
// attack state kept across resets, the layer blended in and out with the
// transition time, completions of its layer reaching its machine, and its
// attack and animation groups.
#include "engine/anim/eModelAnimationState.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcPartialBodyController.h"
#include "tests/game/entity/PartialKindsFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace PartialKindsTesting;

// Checks body controllers through the places where their work shows: the model's animation layers,
// the controller's own attack state and the messages its state machine receives. SetUp has the
// game create one animation and one attack, and Body joins a new template to an entity. A
// controller with layer number n plays on model layer n + 1, while model layer 0 is the entity's
// own. The template's attack setting is applied when the controller is reset, not when the setting
// changes.
class PartialBodyControllerTest : public PartialKindsFixture
{
protected:
    void SetUp() override
    {
        PartialKindsFixture::SetUp();
        // The base SetUp has to come first, as it provides the game that creates these objects. A
        // failed ASSERT in SetUp keeps the test body from running.
        animation = static_cast<eAnimation*>(
            game->CreateObject(eAnimation::Type(), cGUID(0x5C, 10), false, 0, false));
        ASSERT_NE(animation, nullptr);
        animation->SetFlags(animation->GetFlags() | cObject::kFlagLoaded);
        attack = static_cast<gcEntityAttack*>(
            game->CreateObject(gcEntityAttack::Type(), cGUID(0x5C, 11), false, 0, false));
        ASSERT_NE(attack, nullptr);
        attack->SetFlags(attack->GetFlags() | cObject::kFlagLoaded);
    }
    void TearDown() override
    {
        // Tests leave animations playing on these models, so the layers are cleared while the base
        // fixture's objects still exist.
        for (gcEntity* entity : {self, other})
            entity->GetModel()->ResetControllers();
        PartialKindsFixture::TearDown();
    }
    // Returned separately from Body for tests that change the template later or give it a state
    // machine.
    gcPartialBodyControllerTemplate* BodyTemplate(int layer, bool attacks = false)
    {
        auto* t = NewTemplate<gcPartialBodyControllerTemplate>();
        t->SetLayer(layer);
        t->SetAttacks(attacks);
        return t;
    }
    gcPartialBodyController* Body(gcEntity* entity, int layer, bool attacks = false)
    {
        return ControllerOf<gcPartialBodyController>(BodyTemplate(layer, attacks), entity);
    }
    // Here i is the model's layer number, one more than the number given to Body.
    const eModelAnimationController& Layer(gcEntity* entity, int i) const
    {
        return entity->GetModel()->GetAnimationControllers()[i];
    }

    // Both objects are created through the game and are not deleted by this fixture.
    eAnimation* animation = nullptr;
    gcEntityAttack* attack = nullptr;
};

TEST_F(PartialBodyControllerTest, PlaysOnTheLayerAboveItsOwnNumber)
{
    ASSERT_EQ(self->GetModel()->GetNumAnimationControllers(), 4);
    // Controller layers 0 and 2 land on model layers 1 and 3, the first and last above the
    // entity's own.
    for (int layer : {0, 2})
    {
        SCOPED_TRACE(layer);
        gcPartialBodyController* c = Body(self, layer);
        EXPECT_EQ(c->GetModelLayer(), layer + 1);
        c->PlayAnimation(cHandleT<eAnimation>(animation), 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            const eModelAnimationState* current = Layer(self, i).m_pCurrent;
            // Compares two truth values, so the animation must be on the expected layer and on no
            // other. A layer with nothing playing has a null m_pCurrent.
            EXPECT_EQ(current && current->m_animation.Get() == animation, i == layer + 1) << i;
        }
        EXPECT_FALSE(c->IsActive()) << "playing does not switch the controller on";
        // Without this the animation on model layer 1 would still be there when the second pass
        // expects it on layer 3 alone.
        self->GetModel()->ResetControllers();
    }
}

TEST_F(PartialBodyControllerTest, TheLayerBlendsWithTheTransitionTime)
{
    gcPartialBodyController* c = Body(self, 1);
    c->Activate(true, 60);
    // The rate is the weight change per tick: 60 ticks from 0 to 1 give 1/60, and switching off
    // over 300 gives -1/300, the sign showing the direction.
    EXPECT_FLOAT_EQ(Layer(self, 2).m_weightRate, 1.0f / 60.0f);
    c->Activate(false, 300);
    EXPECT_FLOAT_EQ(Layer(self, 2).m_weightRate, -1.0f / 300.0f) << "300 ticks reach the layer";
    // Model layer 1 has the controller's own number, so it would have moved if the step up by one
    // were missed.
    EXPECT_EQ(Layer(self, 1).m_weightRate, 0.0f);
}

TEST_F(PartialBodyControllerTest, TheAttackStateFollowsTheTemplate)
{
    gcPartialBodyControllerTemplate* t = BodyTemplate(0, true);
    gcPartialBodyController* c = ControllerOf<gcPartialBodyController>(t, self);
    gcEntityAttackState* state = c->GetAttackState();
    ASSERT_NE(state, nullptr);
    // The state must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state) % 16, 0u);
    c->BeginAttack(cHandleT<gcEntityAttack>(attack));
    EXPECT_EQ(state->GetAttack(), attack);
    // Holds whether the entity has no attack state or has one without an attack.
    EXPECT_EQ(self->GetAttackState() ? self->GetAttackState()->GetAttack() : nullptr, nullptr)
        << "the entity's own attack is another";

    c->Reset(&game.pool, true);
    EXPECT_EQ(c->GetAttackState(), state) << "a reset keeps the state";
    EXPECT_EQ(state->GetAttack(), attack) << "and its attack";
    c->EndAttack();
    EXPECT_EQ(state->GetAttack(), nullptr);

    // Changing the template does not touch the controller yet; the reset that follows drops the
    // state.
    t->SetAttacks(false);
    c->Reset(&game.pool, false);
    EXPECT_EQ(c->GetAttackState(), nullptr);
    // Without a state, beginning and ending an attack must simply do nothing.
    c->BeginAttack(cHandleT<gcEntityAttack>(attack));
    c->EndAttack();
    t->SetAttacks(true);
    c->Reset(&game.pool, false);
    ASSERT_NE(c->GetAttackState(), nullptr);
    EXPECT_EQ(c->GetAttackState()->GetAttack(), nullptr) << "a new state has no attack";
}

// Completions of a layer above the entity's own go to the body controllers
// playing on it, where the entity is locally controlled; layer 0 to the
// entity.
TEST_F(PartialBodyControllerTest, ALayersCompletionReachesItsControllers)
{
    const char* names[] = {"A", "B", "C"};
    // A and C share model layer 2 and B is alone on model layer 1, so one completion has to reach
    // two controllers.
    const int layers[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        gcStateMachine* m = NewMachine(names[i]);
        gcStatePair state = AddState(m, "Idle");
        m->SetDefaultState(state);
        m->Reset(&game.pool, false);
        const std::string name = names[i];
        // The name is captured by value, because the string ends with this pass of the loop and
        // the probe runs later.
        AddProbe(state, Message(gcStateMessages::kAnimationFinished), [this, name] { log.push_back(name); });
        gcPartialBodyControllerTemplate* t = BodyTemplate(layers[i]);
        t->SetStateMachine(cHandleT<gcStateMachine>(m));
        entityTemplate->GetPartialControllerTemplates().InsertAt(i, t);
    }
    // Made after the three templates are in place, since the entity builds its partial controllers
    // from them.
    auto* entity = static_cast<MessageLoggingEntity*>(MakeEntity(0x5D03, mVec3(0, 0, 0)));
    ASSERT_EQ(entity->GetNumPartialControllers(), 3);
    eDynamicModel* model = entity->GetModel();
    model->GetAnimationCompletedCallback()(model, 2);
    // Both controllers on the layer are told, in the order of their templates.
    EXPECT_EQ(Joined(), "A C");
    EXPECT_TRUE(entity->messages.empty()) << "not the entity";
    log.clear();
    model->GetAnimationCompletedCallback()(model, 1);
    EXPECT_EQ(Joined(), "B");
    log.clear();
    model->GetAnimationCompletedCallback()(model, 0);
    EXPECT_EQ(Joined(), "");
    // Exactly one message: the two completions before this one added nothing to the entity's list.
    EXPECT_EQ(entity->messages, std::vector<int>{gcStateMessages::kAnimationFinished});
    // Model layer 3 exists, but none of the three controllers plays on it.
    model->GetAnimationCompletedCallback()(model, 3);
    EXPECT_EQ(Joined(), "");

    // The templates belong to the fixture; the entity template lets go.
    for (int i = 2; i >= 0; --i)
        entityTemplate->GetPartialControllerTemplates().Store(i, nullptr);
    entityTemplate->GetPartialControllerTemplates().RemoveAll();
    cManager::Remove(entity);
    delete entity;
}

TEST_F(PartialBodyControllerTest, GroupsCarryTheAttackAndTheLayer)
{
    gcPartialBodyController* source = Body(self, 0, true);
    source->Activate(true, 0);
    source->BeginAttack(cHandleT<gcEntityAttack>(attack));
    // Started on the model directly; layer 1 is where the source, with number 0, plays.
    ASSERT_TRUE(self->GetModel()->PlayAnimation(1, cHandleT<eAnimation>(animation), 0.0f));
    gcPartialBodyController* target = Body(other, 0, true);

    // Without full replication only the animation group: the active bit and
    // the layer's compact record.
    ASSERT_TRUE(ReadInto(*target, Written(*source, gcReplicationVisitor::kMemCardWrite, false),
                         gcReplicationVisitor::kMemCardRead, false));
    EXPECT_TRUE(target->IsActive());
    // The source does have an attack by now, so its absence here shows that a partial pass leaves
    // it out.
    EXPECT_EQ(target->GetAttackState()->GetAttack(), nullptr);
    ASSERT_NE(Layer(other, 1).m_pCurrent, nullptr);
    EXPECT_EQ(Layer(other, 1).m_pCurrent->m_animation.Get(), animation);

    ASSERT_TRUE(ReadInto(*target, Written(*source, gcReplicationVisitor::kMemCardWrite, true),
                         gcReplicationVisitor::kMemCardRead, true));
    EXPECT_EQ(target->GetAttackState()->GetAttack(), attack) << "a full pass carries the attack";

    const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, false);
    for (size_t size = 0; size + 1 < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        // Uses number 2, hence model layer 3, which keeps the failed reads away from the animation
        // already restored to layer 1.
        gcPartialBodyController* c = Body(other, 2);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        // The active bit is in these bytes too, so a cut read must fail before it switches the
        // controller on.
        EXPECT_FALSE(ReadInto(*c, cut, gcReplicationVisitor::kMemCardRead, false));
        EXPECT_FALSE(c->IsActive());
    }
}
} // namespace
