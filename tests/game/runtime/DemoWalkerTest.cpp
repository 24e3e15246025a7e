// The demo disc's walker: its files read back through the runtime's own
// readers.
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipConfig.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eSkin.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoPlayerAssignController.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoSetValue.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcSimpleController.h"
#include "game/script/gcEvent.h"
#include "game/script/gcState.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValEntityControllerVariable.h"
#include "game/value/gcValTrinaryOp.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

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
    const auto* model = static_cast<const eDynamicModelTemplate*>(walker->GetGeomTemplate().Get());
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsA(eDynamicModelTemplate::Type()));
    const eDynamicMesh* mesh = model->GetDynamicMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_nodes.GetSize(), 2);
    // Drawn through the disc's skin, as the figure is: without one the
    // walker never shows in a view.
    ASSERT_EQ(model->m_skins.GetSize(), 1);
    ASSERT_NE(model->m_skins[0].Get(), nullptr);
    EXPECT_EQ(model->m_skins[0].Get()->GetGUID(), kDemoSkin);
    // One simple controller, the one selected from the start.
    ASSERT_EQ(walker->GetControllerTemplates().GetSize(), 1);
    const gcEntityControllerTemplate* simple = walker->GetControllerTemplates()[0];
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->IsA(gcSimpleControllerTemplate::Type()));
    EXPECT_EQ(simple->GetControllerId(), walker->GetDefaultPrimaryController());
    EXPECT_EQ(static_cast<uint32_t>(simple->GetControllerId().GetSubHandle()), kDemoWalkerControllerId);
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
        const auto* target = static_cast<const gcValEntityControllerVariable*>(set->GetTarget());
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->IsA(gcValEntityControllerVariable::Type()));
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

} // namespace DemoWalkerTestNs
