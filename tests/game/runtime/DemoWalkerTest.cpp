// The demo disc's walker: its files read back through the runtime's own
// readers.
#include "core/dcast.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipConfig.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoPlayerAssignController.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoSetValue.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcBipedController.h"
#include "game/script/gcEvent.h"
#include "game/script/gcState.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValEntityControllerVariable.h"
#include "game/value/gcValTrinaryOp.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/game/value/EntityValueFixture.h"
#include "tests/support/ScriptedInput.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace DemoWalkerTestNs
{
class DemoWalkerReadBack : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (const DemoFile& file : DemoDiscFiles())
            m_disc.Write(file.path, file.bytes);
    }
    template <class T>
    const T* Load(const cGUID& guid)
    {
        if (!m_game)
        {
            m_game = MakeGame();
            EXPECT_TRUE(m_game->Load());
        }
        const cObject* object = m_game->LoadObject(T::Type(), guid, 0, nullptr, false);
        if (!object || object->DidLoadFail() || !object->IsA(T::Type()))
            return nullptr;
        return static_cast<const T*>(object);
    }
    gcGame* m_game = nullptr;
};

// The class of each action of a handler, in order.
std::vector<const cType*> ActionTypes(const gcStateHandler& handler)
{
    std::vector<const cType*> types;
    if (const gcEvent* event = handler.GetActions())
        for (int i = 0; i < event->GetActions().GetSize(); ++i)
            types.push_back(event->GetActions()[i] ? event->GetActions()[i]->GetType() : nullptr);
    return types;
}

// The handler of system message n (an entry of the built-in enumeration).
const gcStateHandler* HandlerFor(const gcState& state, gcStateMessages::gcSystemMessage message)
{
    for (int i = 0; i < state.GetHandlers().GetSize(); ++i)
        if (state.GetHandlers()[i] &&
            static_cast<uint32_t>(state.GetHandlers()[i]->GetMessage().GetSubHandle()) ==
                (0x10000u | static_cast<uint32_t>(message)))
            return state.GetHandlers()[i];
    return nullptr;
}

TEST_F(DemoWalkerReadBack, TheTemplateBringsInTheModelTheWalkAndTheMachine)
{
    const auto* walker = Load<gcEntityTemplate>(kDemoWalkerTemplate);
    ASSERT_NE(walker, nullptr);
    // A skeletal model: the root the walk moves and the body on it.
    const auto* model = dcast<const eDynamicModelTemplate*>(walker->GetGeomTemplate().Get());
    ASSERT_NE(model, nullptr);
    const eDynamicMesh* mesh = model->GetDynamicMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_nodes.GetSize(), 2);
    // It draws: drawing data, and the demo's skin with its material set.
    EXPECT_NE(mesh->GetDrawData(), nullptr);
    ASSERT_EQ(model->m_skins.GetSize(), 1);
    const eSkin* skin = model->m_skins[0].Get();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetGUID(), kDemoSkin);
    ASSERT_EQ(skin->m_materialSets.GetSize(), 1);
    ASSERT_NE(skin->m_materialSets[0].Get(), nullptr);
    EXPECT_EQ(skin->m_materialSets[0].Get()->GetGUID(), kDemoMaterialSet);
    // One character controller, the one selected from the start.
    ASSERT_EQ(walker->GetControllerTemplates().GetSize(), 1);
    const gcEntityControllerTemplate* character = walker->GetControllerTemplates()[0];
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->IsA(gcBipedControllerTemplate::Type()));
    EXPECT_EQ(character->GetControllerId(), walker->GetDefaultPrimaryController());
    EXPECT_EQ(static_cast<uint32_t>(character->GetControllerId().GetSubHandle()), kDemoWalkerControllerId);
    ASSERT_NE(walker->GetStateMachine().Get(), nullptr);
    EXPECT_EQ(walker->GetStateMachine().Get()->GetGUID(), kDemoWalkerMachine);

    // The walk: one looping clip of a second whose root steps forward.
    const auto* walk = Load<eAnimation>(kDemoWalkAnimation);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->GetClipConfigs().GetSize(), 1);
    const eAnimationClip* clip = walk->GetClipConfigs()[0] ? walk->GetClipConfigs()[0]->GetClip() : nullptr;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetGUID(), kDemoWalkClip);
    EXPECT_TRUE(clip->Loops());
    EXPECT_EQ(clip->GetNumFrames(), static_cast<int>(kDemoWalkSeconds * 30) + 1);
    EXPECT_EQ(static_cast<int>(clip->GetDuration()), static_cast<int>(kDemoWalkSeconds * 600));
}

TEST_F(DemoWalkerReadBack, TheMachineStartsTheWalkAndSteersItFromTheStick)
{
    const auto* machine = Load<gcStateMachine>(kDemoWalkerMachine);
    ASSERT_NE(machine, nullptr);
    ASSERT_EQ(machine->GetStates().GetSize(), 1);
    const gcState* state = machine->GetStates()[0];
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(machine->GetDefaultState().GetSubObject(0), state);

    const gcStateHandler* enter = HandlerFor(*state, gcStateMessages::kStateEnter);
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(ActionTypes(*enter),
              (std::vector<const cType*>{gcDoEntityActivate::Type(), gcDoPlayerAssignController::Type(),
                                         gcDoPlayerSetEntity::Type(), gcDoEntityPlayAnimation::Type(),
                                         gcDoSetValue::Type()}));
    const gcStateHandler* update = HandlerFor(*state, gcStateMessages::kStateUpdate);
    ASSERT_NE(update, nullptr);
    const std::vector<const cType*> sets(3, gcDoSetValue::Type());
    ASSERT_EQ(ActionTypes(*update), sets);

    // Each assignment: the controller variable it sets and what it reads.
    struct Expected
    {
        int variable;
        const cType* source;
    };
    const Expected expected[] = {
        {kDemoScaleTarget, gcValControllerState::Type()},
        {kDemoMoveHeading, gcValTrinaryOp::Type()},
        {kDemoDesiredHeading, gcValTrinaryOp::Type()},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto* set = static_cast<const gcDoSetValue*>(update->GetActions()->GetActions()[i]);
        EXPECT_EQ(set->GetOperation(), gcDoSetValue::kAssign);
        const auto* target = dcast<const gcValEntityControllerVariable*>(set->GetTarget());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetVariable(), expected[i].variable);
        ASSERT_NE(set->GetSource(), nullptr);
        EXPECT_EQ(set->GetSource()->GetType(), expected[i].source);
    }
    const auto* select = static_cast<const gcValTrinaryOp*>(update->GetActions()->GetActions()[1] ?
        static_cast<const gcDoSetValue*>(update->GetActions()->GetActions()[1])->GetSource() : nullptr);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetOp(), gcValTrinaryOp::kSelect);
    ASSERT_NE(select->GetB(), nullptr);
    EXPECT_TRUE(select->GetB()->IsA(gcValControllerState::Type()));
    ASSERT_NE(select->GetC(), nullptr);
    EXPECT_TRUE(select->GetC()->IsA(gcValEntityControllerVariable::Type()));
}

// The walker's machine as demodisc writes it, read back and run on an entity
// of the test world, with a scripted remote and Nunchuk as the stick: the
// enter handler gives player 0 controller 0 and the walker, the update
// handler steers it from the stick.
class DemoWalkerMachineRun : public EntityValueFixture
{
protected:
    void SetUp() override
    {
        EntityValueFixture::SetUp();
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        m_savedController = gcPlayer::Get(0)->GetController();
        // The scene lets go of the player slots when it goes.
        world.scene.SetPlayerEntity(0, nullptr);

        machine = world.factory.Make<gcStateMachine>(kDemoWalkerMachine, "Walker");
        ASSERT_NE(machine, nullptr);
        ObjectFileWriter w;
        StateMachineFiles::MachineBlock(w, kDemoWalkerMachine, DemoWalkerMachine());
        auto file = Open(w);
        ASSERT_TRUE(machine->Read(*file, &world.factory.Pool()));
        ASSERT_EQ(machine->GetStates().GetSize(), 1);
        ASSERT_NE(machine->GetStates()[0], nullptr);
    }
    void TearDown() override
    {
        input.Stop();
        gcPlayer::Get(0)->SetController(m_savedController);
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            s.Reset();
        EntityValueFixture::TearDown();
    }
    // Runs the actions of the handler of the system message for the walker.
    void Run(gcStateMessages::gcSystemMessage message, gcEntity& walker)
    {
        const gcStateHandler* handler = HandlerFor(*machine->GetStates()[0], message);
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->GetActions(), nullptr);
        const gcEventStackData data;
        handler->GetActions()->Apply(gcEventParams(&walker), data);
    }

    ScriptedInput input;
    gcStateMachine* machine = nullptr;

private:
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
    int m_savedController = -1;
};

TEST_F(DemoWalkerMachineRun, TheStickSteersTheWalkerOnEachUpdate)
{
    // The stick, 200 ms apart: up, left, a little to the left (past the
    // input's own dead zone it reads about 0.14, under the walker's), let
    // go.
    ASSERT_TRUE(input.Start("0 0 connect nunchuk\n"
                            "100 0 stick left 0 1\n"
                            "300 0 stick left -1 0\n"
                            "500 0 stick left -0.3 0\n"
                            "700 0 stick left 0 0\n"));
    gcEntity& walker = world.Walker();
    const gcEntityControllerCommonState& state = *walker.GetCommonControllerState();

    Run(gcStateMessages::kStateEnter, walker);
    EXPECT_EQ(gcPlayer::Get(0)->GetController(), 0);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[0], 0);
    EXPECT_EQ(gcPlayer::Get(0)->GetEntityObject(), &walker);
    EXPECT_EQ(walker.GetPlayer(), gcPlayer::Get(0));
    EXPECT_FLOAT_EQ(state.m_speedScaleTarget, 0.0f) << "nothing moves before the first update";

    // Each row: the time the stick has reached, then the scale target and
    // the move and desired headings one update sets. Below the dead zone
    // the headings stay where they were.
    const struct
    {
        int ms;
        float scale;
        float heading;
    } rows[] = {
        {200, 1.0f, 0.0f},
        {400, 1.0f, 90.0f},
        {600, 0.14f, 90.0f},
        {800, 0.0f, 90.0f},
    };
    int frames = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.ms);
        for (; frames * 1000 < row.ms * 30; ++frames)
            ScriptedInput::Frame();
        Run(gcStateMessages::kStateUpdate, walker);
        EXPECT_NEAR(state.m_speedScaleTarget, row.scale, 0.02f);
        EXPECT_NEAR(state.m_desiredMoveHeading, row.heading, 0.5f);
        EXPECT_NEAR(state.m_desiredWorldHPR.x, row.heading, 0.5f);
    }
}

} // namespace DemoWalkerTestNs
