// The demo disc's joining players: the game's player-joining event, the
// guest's template and the join point read back through the runtime's own
// readers, and the event run on the demo's map in its world.
#include "engine/geom/eGeomTemplate.h"
#include "engine/world/ePoint.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntitySpawn.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoSetValue.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"
#include "game/script/gcState.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"
#include "game/script/gcStateMessages.h"
#include "game/value/gcValEntityIsValid.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValUnaryOp.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tests/support/DemoScene.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoJoining.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DemoJoiningTestNs
{
class DemoJoiningReadBack : public DemoReadBackFixture
{
};

// The condition, spawn and binding of the joining event, or nulls.
struct JoiningScript
{
    const gcValUnaryOp* condition = nullptr;
    gcDoEntitySpawn* spawn = nullptr;
    gcDoPlayerSetEntity* bind = nullptr;
};

JoiningScript ReadJoiningScript(const gcGame& game)
{
    JoiningScript script;
    const gcExpressionList& actions = game.GetEvent(gcGame::kOnPlayerJoining).GetActions();
    if (actions.GetSize() != 1 || !actions[0] || !actions[0]->IsA(gcDoEvaluation::Type()))
        return script;
    auto* evaluation = static_cast<gcDoEvaluation*>(actions[0]);
    if (evaluation->GetCondition() && evaluation->GetCondition()->IsA(gcValUnaryOp::Type()))
        script.condition = static_cast<const gcValUnaryOp*>(evaluation->GetCondition());
    const gcExpressionList& then = evaluation->GetThen();
    if (evaluation->GetElse().GetSize() != 0 || then.GetSize() != 2)
        return script;
    if (then[0] && then[0]->IsA(gcDoEntitySpawn::Type()))
        script.spawn = static_cast<gcDoEntitySpawn*>(then[0]);
    if (then[1] && then[1]->IsA(gcDoPlayerSetEntity::Type()))
        script.bind = static_cast<gcDoPlayerSetEntity*>(then[1]);
    return script;
}

TEST_F(DemoJoiningReadBack, AJoiningPlayerWithoutAnEntityGetsAGuestAtTheJoinPoint)
{
    // The game names the join point before any region holding it has
    // loaded: the reference holds a stand-in until then.
    const JoiningScript script = ReadJoiningScript(*m_game);
    ASSERT_NE(script.spawn, nullptr);
    const cHandle named = script.spawn->m_point.GetHelper().m_explicit;
    ASSERT_NE(named.Get(), nullptr);
    EXPECT_FALSE(named.Get()->IsLoaded()) << "nothing has read the point yet";

    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    // The map fills none of the players' events.
    for (gcMap::eMapEvent e : {gcMap::kPlayerAssigned, gcMap::kPlayerJoining, gcMap::kPlayerJoined, gcMap::kPlayerLeft})
        EXPECT_TRUE(map->GetEvent(e).IsEmpty()) << e;

    // Only when the slot's entity (the event's first object) is not valid.
    ASSERT_NE(script.condition, nullptr);
    EXPECT_EQ(script.condition->GetOp(), gcValUnaryOp::kNot);
    ASSERT_NE(script.condition->GetX(), nullptr);
    ASSERT_TRUE(script.condition->GetX()->IsA(gcValEntityIsValid::Type()));
    auto* valid = static_cast<gcValEntityIsValid*>(script.condition->GetX());
    EXPECT_EQ(valid->GetEntity().GetHelper().m_primary, gcDesiredEntityHelper::kParam0);
    EXPECT_FALSE(valid->GetCheckTemplate());

    // The guest, at the join point, activated and kept in object slot 0.
    ASSERT_NE(script.spawn, nullptr);
    const gcEntityTemplate* guest = script.spawn->m_template.Get(true);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->GetGUID(), kDemoGuestTemplate);
    EXPECT_EQ(script.spawn->m_nPlacement, gcDoEntitySpawn::kAtPoint);
    const ePoint* point = script.spawn->m_point.Get(true);
    ASSERT_NE(point, nullptr) << "region 0's point, which the game named before it loaded";
    EXPECT_EQ(named.Get(), point) << "the handle taken before the region loaded names it";
    EXPECT_EQ(point->GetType(), ePoint::Type());
    EXPECT_EQ(point->GetGUID(), kDemoJoinPoint);
    EXPECT_TRUE(point->IsLoaded());
    EXPECT_FALSE(point->DidLoadFail());
    EXPECT_FLOAT_EQ(point->m_frame.position.x, kDemoJoinPosition[0]);
    EXPECT_FLOAT_EQ(point->m_frame.position.y, kDemoJoinPosition[1]);
    EXPECT_FLOAT_EQ(point->m_frame.position.z, kDemoJoinPosition[2]);
    EXPECT_EQ(script.spawn->m_sourceEntity.GetHelper().m_primary, gcDesiredEntityHelper::kNone);
    EXPECT_TRUE(script.spawn->m_bActivate);
    EXPECT_TRUE(script.spawn->m_bStoreInSlot);
    EXPECT_EQ(script.spawn->m_nSlot, kDemoGuestSlot);

    // Bound to the joining slot (the event's first argument).
    ASSERT_NE(script.bind, nullptr);
    ASSERT_NE(script.bind->GetPlayer().GetValue(), nullptr);
    ASSERT_TRUE(script.bind->GetPlayer().GetValue()->IsA(gcValEventVar::Type()));
    const auto* slot = static_cast<const gcValEventVar*>(script.bind->GetPlayer().GetValue());
    EXPECT_EQ(slot->GetKind(), gcValEventVar::kArgument);
    EXPECT_EQ(slot->GetIndex(), 0);
    EXPECT_EQ(script.bind->GetEntity().GetHelper().m_primary, gcDesiredEntityHelper::kObject0);
    delete map;
}

// The class of each action of the handler of system message n in the
// state, in order; empty when the state has no such handler.
std::vector<const cType*> HandlerActionTypes(const gcState& state, gcStateMessages::gcSystemMessage message)
{
    std::vector<const cType*> types;
    for (int i = 0; i < state.GetHandlers().GetSize(); ++i)
    {
        const gcStateHandler* handler = state.GetHandlers()[i];
        if (!handler ||
            static_cast<uint32_t>(handler->GetMessage().GetSubHandle()) != (0x10000u | static_cast<uint32_t>(message)))
            continue;
        if (const gcEvent* event = handler->GetActions())
            for (int a = 0; a < event->GetActions().GetSize(); ++a)
                types.push_back(event->GetActions()[a] ? event->GetActions()[a]->GetType() : nullptr);
    }
    return types;
}

TEST_F(DemoJoiningReadBack, TheGuestIsTheWalkersModelDrivenByItsOwnPlayersStickFromItsOwner)
{
    const gcEntityTemplate* guest = Load<gcEntityTemplate>(kDemoGuestTemplate);
    const gcEntityTemplate* walker = Load<gcEntityTemplate>(kDemoWalkerTemplate);
    ASSERT_NE(guest, nullptr);
    ASSERT_NE(walker, nullptr);
    EXPECT_STREQ(guest->GetName(), "Guest");
    // As the walker: replicated reliably by the peer that controls it, not
    // run on every peer.
    EXPECT_EQ(guest->GetNetworkMode(), 0);
    EXPECT_EQ(guest->GetNetworkMode(), walker->GetNetworkMode());
    ASSERT_NE(guest->GetGeomTemplate().Get(), nullptr);
    EXPECT_EQ(guest->GetGeomTemplate().Get(), walker->GetGeomTemplate().Get());
    // It walks with the walker's character controller, so the walls stop it
    // on every peer.
    ASSERT_EQ(guest->GetControllerTemplates().GetSize(), 1);
    const gcEntityControllerTemplate* character = guest->GetControllerTemplates()[0];
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->IsA(gcBipedControllerTemplate::Type()));
    EXPECT_EQ(character->GetControllerId(), guest->GetDefaultPrimaryController());

    // Its machine walks by the stick as the walker's does, but never takes
    // player slot 0 or its controller: the joining event binds it.
    const gcStateMachine* machine = guest->GetStateMachine().Get();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetGUID(), kDemoGuestMachine);
    ASSERT_EQ(machine->GetStates().GetSize(), 1);
    const gcState* state = machine->GetStates()[0];
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(HandlerActionTypes(*state, gcStateMessages::kStateEnter),
              (std::vector<const cType*>{gcDoEntityActivate::Type(), gcDoEntityPlayAnimation::Type(),
                                         gcDoSetValue::Type()}));
    EXPECT_EQ(HandlerActionTypes(*state, gcStateMessages::kStateUpdate),
              std::vector<const cType*>(3, gcDoSetValue::Type()));
}

// The joining event run on the demo's map in its world, as the players run
// it: objects (the slot's entity), arguments (slot, join parameter).
class DemoJoiningRun : public GamePhaseFixture
{
protected:
    // Before the scene goes: the slots let go of their entities and the
    // guests are freed (they live in the game's pool of spawned entities).
    struct Unbind
    {
        ~Unbind()
        {
            for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
                gcPlayer::Get(slot)->SetEntity(cHandleT<gcEntity>());
            for (gcEntity* guest : Guests())
                gcEntity::AddToDestroyList(guest);
            gcEntity::FreeAllDestroyed();
        }
    };
    static void Join(const gcGame& game, int slot)
    {
        const gcEventParams params(gcPlayer::Get(slot)->GetEntityObject(), nullptr);
        game.GetEvent(gcGame::kOnPlayerJoining)
            .Apply(params, gcEventStackData(static_cast<float>(slot), 0.0f, 0.0f, 0.0f));
    }
    static std::vector<gcEntity*> Guests()
    {
        std::vector<gcEntity*> guests;
        for (gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
        {
            const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
            if (entityTemplate && entityTemplate->GetGUID() == kDemoGuestTemplate)
                guests.push_back(entity);
            entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
        }
        return guests;
    }
};

TEST_F(DemoJoiningRun, AnEmptySlotGetsOneGuestAtTheJoinPointAndABoundSlotKeepsItsEntity)
{
    DemoScene scene;
    const Unbind unbind;
    ASSERT_EQ(scene.GetError(), "");
    ASSERT_NE(scene.GetMap(), nullptr);
    const gcGame& game = *scene.GetGame();
    ASSERT_TRUE(Guests().empty());

    // Slot 2 has no entity: a guest comes, at the join point, bound to it.
    Join(game, 2);
    std::vector<gcEntity*> guests = Guests();
    ASSERT_EQ(guests.size(), 1u);
    gcEntity* guest = guests[0];
    EXPECT_EQ(gcPlayer::Get(2)->GetEntityObject(), guest);
    EXPECT_EQ(guest->GetPlayer(), gcPlayer::Get(2));
    EXPECT_TRUE(guest->IsDynamic());
    EXPECT_TRUE(guest->IsActive());
    EXPECT_EQ(guest->GetEntityFlags() &
                  (gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated | gcEntity::kFlagControlledOnEveryPeer),
              gcEntity::kFlagNetReliable | gcEntity::kFlagNetReplicated);
    EXPECT_EQ(guest->GetWorld(), scene.GetMap()->GetWorld());
    const mVec3& at = guest->GetPosition();
    EXPECT_NEAR(at.x, kDemoJoinPosition[0], 1e-4f);
    EXPECT_NEAR(at.y, kDemoJoinPosition[1], 1e-4f);
    EXPECT_NEAR(at.z, kDemoJoinPosition[2], 1e-4f);

    // The same slot joining again with its guest, or player 0 joining with
    // the entity it holds, gets nothing more; the bindings stay.
    gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(guest));
    for (int slot : {2, 0})
    {
        SCOPED_TRACE(slot);
        Join(game, slot);
        EXPECT_EQ(Guests().size(), 1u);
        EXPECT_EQ(gcPlayer::Get(slot)->GetEntityObject(), guest);
    }
}

} // namespace DemoJoiningTestNs
