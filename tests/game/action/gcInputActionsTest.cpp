// Scripts reconfiguring input: which remote the input op addresses, the
// remote settings it changes (and leaves alone for a number that names no
// remote), the global switches, and the mouse op's drag box, cursor sprite
// and hide count.
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/material/eMaterial.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoInputOp.h"
#include "game/action/gcDoMouseOp.h"
#include "game/runtime/gcGame.h"
#include "game/value/gcValNumber.h"
#include "sdk/kpad/KPADHost.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
using J = eInputJoystick;

// The input settings under test are statics that outlive a test, so the fixture saves those it
// must give back, starts from a state with no controllers, pointers or cursors, and restores
// everything afterwards. Actions made by Input are collected, and the test that made them frees
// them with TearDownActions as its last step.
class InputActionsTest : public ReferenceFixture
{
protected:
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        // -1 stands for no controller. The fill comes after the copy above, or the saved ids would
        // be lost.
        std::fill(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId), -1);
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_players[i].SetController(-1);
        KPADHostReset();
        for (J::eInputState& s : J::s_state)
        {
            s.pointerEnabled = false;
            s.cursor = cHandleT<eSprite>();
        }
        m_savedSimulated = J::s_bSimulatedPointerEnabled;
        m_savedKeyboard = eInputKeyboard::s_state.supported;
        // Copies the whole mouse state, including the hide count, which the mouse's own Reset
        // leaves as it is.
        m_savedMouse = eInputMouse::s_state;
    }
    void TearDown() override
    {
        for (J::eInputState& s : J::s_state)
        {
            s.pointerEnabled = false;
            // Drops the handles to sprites this test made before the base fixture goes down.
            s.cursor = cHandleT<eSprite>();
        }
        KPADHostReset();
        J::s_bSimulatedPointerEnabled = m_savedSimulated;
        eInputKeyboard::s_state.supported = m_savedKeyboard;
        eInputMouse::s_state = m_savedMouse;
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_players[i].SetController(-1);
        // Runs after the loop over the players, so the saved ids are what remains, whatever that
        // loop does to them.
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
        ReferenceFixture::TearDown();
    }

    gcExpression* Number(float value, cBase* owner)
    {
        return cPoolNew<gcValNumber>(Pool(), owner, value);
    }
    // The source defaults to the number operand, so a test chooses its remote simply by setting
    // GetController.
    gcDoInputOp* Input(int32_t operation, int32_t source = gcDoInputOp::kSourceNumber)
    {
        auto* action = New<gcDoInputOp>();
        m_actions.push_back(action);
        action->SetOperation(operation);
        action->SetControllerSource(source);
        return action;
    }
    // Gives the new number the operand's own owner, so it hangs in the same tree as one that was
    // there from the start.
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(Number(value, operand.GetOwner())); }
    // Every remote setting the input op can change: the stand-in's record
    // of each remote and the pointer fields of each joystick state.
    static std::vector<float> Remotes()
    {
        // Everything is flattened to floats so that one vector comparison covers all remotes; a
        // new setting that the op can change must be added here, or the tests that compare
        // snapshots will miss it.
        std::vector<float> out;
        for (int i = 0; i < J::kMaxControllers; ++i)
        {
            const KPADHostChannel c = KPADHostGetChannel(i);
            const float* params[] = {c.posParam, c.horiParam, c.distParam, c.accParam, c.accReviseParam};
            for (const float* p : params)
                out.insert(out.end(), {p[0], p[1]});
            out.insert(out.end(), {float(c.dpdEnabled), float(c.aimingMode), float(c.mplsMode), c.mplsAngle[0],
                                   c.mplsAngle[1], c.mplsAngle[2], float(c.zeroPlay), c.zeroPlayParam,
                                   float(c.dirRevise), c.dirReviseParam, float(c.accRevise), float(c.dpdRevise),
                                   c.dpdReviseParam, float(c.calibrating)});
            out.push_back(float(J::s_state[i].pointerEnabled.Load()));
            out.push_back(float(J::s_state[i].cursor.Load().GetValue()));
        }
        return out;
    }
    // Not called by TearDown. Clearing the list after the deletes lets a second call do no harm.
    void TearDownActions()
    {
        for (gcDoInputOp* action : m_actions)
            delete action;
        m_actions.clear();
    }

    std::vector<gcDoInputOp*> m_actions;

private:
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
    bool m_savedSimulated = false;
    bool m_savedKeyboard = false;
    eInputMouse::eInputState m_savedMouse;
};

// Source 1 goes from the entity to its player and on to that player's controller: the hero is
// player 2, which has controller 3. Source 3 takes a player slot, so slot 5 gives controller 1,
// and slots 8 and -1 give -1. Other sources, and an entity reference that names nothing, fall back
// to the default.
TEST_F(InputActionsTest, TheControllerComesFromItsSource)
{
    gcEntity* withPlayer = Make<gcEntity>("hero");
    // The link is set on both sides: the player slot gets the entity's handle, and the entity gets
    // the slot's index.
    gcPlayer::s_players[2].SetEntity(cHandleT<gcEntity>(withPlayer));
    withPlayer->SetPlayerIndex(2);
    gcPlayer::SetController(2, 3);
    gcPlayer::SetController(5, 1);
    gcEntity* alone = Make<gcEntity>("alone");

    struct Case
    {
        const char* what;
        int32_t source;
        int8_t primary; // the entity reference's primary source
        gcEntity* entity;
        float operand; // NaN: empty
        int32_t defaultController;
        int32_t want;
    };
    const float kEmpty = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"default, none set", 0, 0, nullptr, kEmpty, -1, -1},
        {"default", 0, 0, nullptr, kEmpty, 2, 2},
        {"unknown source is the default", 7, 0, nullptr, kEmpty, 1, 1},
        {"entity with a player", 1, gcDesiredEntityHelper::kExplicit, withPlayer, kEmpty, 0, 3},
        {"entity without a player", 1, gcDesiredEntityHelper::kExplicit, alone, kEmpty, 0, -1},
        {"no entity: the default", 1, gcDesiredEntityHelper::kNone, nullptr, kEmpty, 0, 0},
        {"number, unchanged", 2, 0, nullptr, 9.7f, 0, 9},
        {"number, negative", 2, 0, nullptr, -2.5f, 0, -2},
        {"player slot 5", 3, 0, nullptr, 5.0f, 0, 1},
        {"player slot 8", 3, 0, nullptr, 8.0f, 0, -1},
        {"player slot -1", 3, 0, nullptr, -1.0f, 0, -1},
    };
    for (const Case& c : cases)
    {
        // Element 0 of the local ids serves as the default controller in every row.
        gcPlayer::s_nLocalControllerId[0] = c.defaultController;
        gcDoInputOp* action = Input(gcDoInputOp::kCapture, c.source);
        action->GetEntity().GetHelper().m_primary = c.primary;
        action->GetEntity().GetHelper().m_explicit = cHandle(c.entity);
        // A NaN row leaves the operand as constructed, which is how the table expresses an empty
        // one.
        if (!std::isnan(c.operand))
            Set(action->GetController(), c.operand);
        // The id is only cut toward zero, not checked against the remotes: 9.7 gives 9 and -2.5
        // gives -2. Keeping such ids away from the remotes is up to the operations, which the next
        // test covers.
        EXPECT_EQ(action->GetControllerId(), c.want) << c.what;
    }
    gcPlayer::s_nLocalControllerId[0] = -1;
    // Unlinks the hero from the static player table, which outlives the entity made for this test.
    gcPlayer::s_players[2].SetEntity(cHandleT<gcEntity>());
    TearDownActions();
}

// No number outside 0-3 reaches a remote: every op that addresses one,
// with controller -1 and 4, leaves every remote record as it was; the same
// ops with a valid controller do change it.
TEST_F(InputActionsTest, AControllerOutsideTheRemotesChangesNoRemote)
{
    eSprite* sprite = Make<eSpriteSimple>("pointer");
    std::vector<gcDoInputOp*> ops;
    for (int32_t op = 0; op <= 21; ++op)
    {
        // These two flip global flags and address no remote.
        if (op == gcDoInputOp::kSimulatedPointer || op == gcDoInputOp::kKeyboardInput)
            continue;
        gcDoInputOp* action = Input(op);
        Set(action->GetOperand1(), 1.0f);
        Set(action->GetOperand2(), 0.25f);
        Set(action->GetOperand3(), 0.5f);
        action->GetPointerSprite().GetHelper().m_explicit = cHandle(sprite);
        ops.push_back(action);
    }
    // Taken once the operands are set but before any op has run, so it is the untouched state that
    // each round below is compared with.
    const std::vector<float> before = Remotes();
    // One below the first remote, one past the last, and a number too large for a 32-bit integer.
    for (float controller : {-1.0f, 4.0f, 1e10f})
    {
        for (gcDoInputOp* action : ops)
        {
            Set(action->GetController(), controller);
            EXPECT_EQ(action->Evaluate(), 0.0f);
        }
        EXPECT_EQ(Remotes(), before) << "controller " << controller;
    }
    for (gcDoInputOp* action : ops)
    {
        Set(action->GetController(), 1.0f);
        action->Evaluate();
    }
    // Without this the equality above would prove little: it shows that the same ops and operands
    // do change a remote once the controller is valid.
    EXPECT_NE(Remotes(), before);
    EXPECT_TRUE(J::s_state[1].pointerEnabled.Load());
    EXPECT_EQ(J::s_state[1].cursor.Load(), cHandleT<eSprite>(sprite));
    // Operands 1 and 2 arrive in this order, 1.0 first and 0.25 second, on remote 1, the one
    // addressed.
    EXPECT_EQ(KPADHostGetChannel(1).accParam[0], 1.0f);
    EXPECT_EQ(KPADHostGetChannel(1).accParam[1], 0.25f);
    TearDownActions();
}

TEST_F(InputActionsTest, TheGlobalSwitchesNeedNoControllerAndTestNotZero)
{
    // Ops 14 and 15 switch whatever the source names, even an entity that
    // does not resolve; a switch is "not 0.0", so NaN is on.
    struct Case
    {
        int32_t op;
        bool* flag;
    };
    const Case cases[] = {
        {gcDoInputOp::kSimulatedPointer, &J::s_bSimulatedPointerEnabled},
        {gcDoInputOp::kKeyboardInput, &eInputKeyboard::s_state.supported},
        {gcDoInputOp::kMouseInput, &eInputMouse::s_state.supported},
    };
    for (const Case& c : cases)
    {
        gcDoInputOp* action = Input(c.op, gcDoInputOp::kSourceEntity);
        action->GetEntity().GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        action->GetEntity().GetHelper().m_explicit = Stale<gcEntity>();
        *c.flag = false;
        // 0.5 tells a test against zero from a cut to an integer, which would give 0 and leave the
        // flag off.
        Set(action->GetOperand1(), 0.5f);
        action->Evaluate();
        EXPECT_TRUE(*c.flag) << c.op;
        // An empty operand counts as 0.0 and turns the switch off, after the step before turned it
        // on.
        action->GetOperand1().SetValue(nullptr);
        action->Evaluate();
        EXPECT_FALSE(*c.flag) << c.op;
        Set(action->GetOperand1(), std::numeric_limits<float>::quiet_NaN());
        action->Evaluate();
        EXPECT_TRUE(*c.flag) << c.op;
        // -0.0 compares equal to 0.0, so it switches off in spite of its sign bit. The NaN above
        // compares unequal to everything and so switches on.
        Set(action->GetOperand1(), -0.0f);
        action->Evaluate();
        EXPECT_FALSE(*c.flag) << c.op;
    }
    // Op 9 on a remote: an empty operand turns the pointer off, 0.5 on.
    gcDoInputOp* pointer = Input(gcDoInputOp::kEnablePointer);
    Set(pointer->GetController(), 2.0f);
    // Switched on first, so that the empty operand has something to turn off.
    J::s_state[2].pointerEnabled = true;
    pointer->Evaluate();
    EXPECT_FALSE(J::s_state[2].pointerEnabled.Load());
    // The pointer's state is held twice, in the joystick state and in the remote's own record, and
    // the op has to keep both in step.
    EXPECT_FALSE(KPADHostGetChannel(2).dpdEnabled);
    Set(pointer->GetOperand1(), 0.5f);
    pointer->Evaluate();
    EXPECT_TRUE(J::s_state[2].pointerEnabled.Load());
    EXPECT_TRUE(KPADHostGetChannel(2).dpdEnabled);
    TearDownActions();
}

// Several numbers are evaluated last to first.
TEST_F(InputActionsTest, OperandsAreEvaluatedLastToFirst)
{
    std::string order;
    // Adds its name to a shared text whenever it is evaluated, so the text ends up as the order of
    // the evaluations.
    class cLogged : public cTestConstantValue
    {
    public:
        using cTestConstantValue::cTestConstantValue;
        float Evaluate() const override
        {
            *log += name;
            return 0.0f;
        }
        std::string* log = nullptr;
        char name = 0;
    };
    auto logged = [&](char name) {
        auto* value = new (Pool()) cLogged(nullptr);
        value->log = &order;
        value->name = name;
        return value;
    };
    for (int32_t op : {gcDoInputOp::kAccelParam, gcDoInputOp::kPointerParam, gcDoInputOp::kMplsZeroPlay,
                       gcDoInputOp::kMplsAttitudeCorrection, gcDoInputOp::kMplsAccelCorrection,
                       gcDoInputOp::kMplsPointerCorrection})
    {
        order.clear();
        gcDoInputOp* action = Input(op);
        // Remote 0 is valid, so the op does not turn away because of its controller.
        Set(action->GetController(), 0.0f);
        action->GetOperand1().SetValue(logged('1'));
        action->GetOperand2().SetValue(logged('2'));
        action->GetOperand3().SetValue(logged('3'));
        action->Evaluate();
        // Only the acceleration correction reads three operands. For the others the third is set
        // as well but must not appear in the text: an operand the op does not use is not
        // evaluated.
        EXPECT_EQ(order, op == gcDoInputOp::kMplsAccelCorrection ? "321" : "21") << op;
    }
    TearDownActions();
}

TEST_F(InputActionsTest, ThePointerSpriteResolvesTypedAndNothingClearsIt)
{
    eSprite* sprite = Make<eSpriteSimple>("pointer");
    // A live object of another type: its handle resolves, but not to a sprite.
    eMaterial* notASprite = Make<eMaterial>("material");
    gcDoInputOp* action = Input(gcDoInputOp::kPointerSprite);
    Set(action->GetController(), 3.0f);
    action->GetPointerSprite().GetHelper().m_explicit = cHandle(sprite);
    action->Evaluate();
    EXPECT_EQ(J::s_state[3].cursor.Load(), cHandleT<eSprite>(sprite));
    action->GetPointerSprite().GetHelper().m_explicit = cHandle(notASprite);
    action->Evaluate();
    // The failed lookup stores the null handle; the sprite set before does not stay in place.
    EXPECT_EQ(J::s_state[3].cursor.Load(), cHandleT<eSprite>());
    TearDownActions();
}

// Adds mouse actions to the input fixture, which already saves and restores the mouse state.
// Unlike the input actions, these are deleted by TearDown, so a test can create them in passing
// and needs no cleanup of its own.
class MouseActionsTest : public InputActionsTest
{
protected:
    gcDoMouseOp* Mouse(int32_t operation)
    {
        auto* action = New<gcDoMouseOp>();
        m_mouse.push_back(action);
        action->SetOperation(operation);
        return action;
    }
    void TearDown() override
    {
        // The actions go first, while the base fixture they were made from is still up.
        for (gcDoMouseOp* action : m_mouse)
            delete action;
        InputActionsTest::TearDown();
    }
    std::vector<gcDoMouseOp*> m_mouse;
};

// Each hide adds one and each show takes one away, with no floor at zero. Two hides and a show
// leave 1; a show from 0 gives -1, and the hide after it only comes back to 0.
TEST_F(MouseActionsTest, HidesAndShowsMoveACountThatNothingResets)
{
    gcDoMouseOp* hide = Mouse(gcDoMouseOp::kHideCursor);
    gcDoMouseOp* show = Mouse(gcDoMouseOp::kShowCursor);
    // A reference to the live count, so the checks below see each change without reading the state
    // again.
    int32_t& count = eInputMouse::s_state.hideCount;
    count = 0;
    EXPECT_EQ(hide->Evaluate(), 0.0f);
    hide->Evaluate();
    EXPECT_EQ(show->Evaluate(), 0.0f);
    EXPECT_EQ(count, 1) << "still hidden";
    count = 0;
    show->Evaluate();
    EXPECT_EQ(count, -1) << "a show on a visible cursor";
    hide->Evaluate();
    EXPECT_EQ(count, 0) << "the next hide leaves it visible";
    eInputMouse::s_state.Reset();
    hide->Evaluate();
    EXPECT_EQ(count, 1) << "a mouse reset keeps the count";
}

TEST_F(MouseActionsTest, TheDragBoxFollowsTheCursor)
{
    eInputMouse::s_state.x = 12;
    eInputMouse::s_state.y = -30;
    gcDoMouseOp* begin = Mouse(gcDoMouseOp::kBeginDrag);
    // Beginning a drag copies the cursor's position, the action's colour and its material into the
    // mouse state, and marks the drag as active.
    begin->Evaluate();
    const eInputMouse::eInputState& s = eInputMouse::s_state;
    EXPECT_TRUE(s.dragActive.Load());
    EXPECT_EQ(s.dragColor.GetARGB(), 0xFFFFFFFFu) << "opaque white by default";
    EXPECT_EQ(s.dragMaterial.Load(), cHandleT<eMaterial>()) << "no material by default";
    EXPECT_EQ(s.dragStart.x, 12.0f);
    EXPECT_EQ(s.dragStart.y, -30.0f);

    eInputMouse::s_state.x = -4;
    eInputMouse::s_state.y = 7;
    Mouse(gcDoMouseOp::kUpdateDrag)->Evaluate();
    // The update moves only the end corner; the start stays where the drag began.
    EXPECT_EQ(s.dragStart.x, 12.0f);
    EXPECT_EQ(s.dragEnd.x, -4.0f);
    EXPECT_EQ(s.dragEnd.y, 7.0f);
    Mouse(gcDoMouseOp::kEndDrag)->Evaluate();
    EXPECT_FALSE(s.dragActive.Load());

    eMaterial* material = Make<eMaterial>("box");
    begin->SetDragColor(0x80FF0000);
    begin->GetDragMaterial() = cHandleT<eMaterial>(material);
    begin->Evaluate();
    EXPECT_EQ(s.dragColor.GetARGB(), 0x80FF0000u);
    EXPECT_EQ(s.dragMaterial.Load(), cHandleT<eMaterial>(material));
    // The same action begins a second drag and takes the cursor's position of that moment, not the
    // 12 of its first run.
    EXPECT_EQ(s.dragStart.x, -4.0f);
}

TEST_F(MouseActionsTest, TheCursorSpriteIsSetClearedOrTheGames)
{
    eSprite* sprite = Make<eSpriteSimple>("cursor");
    gcDoMouseOp* set = Mouse(gcDoMouseOp::kSetCursor);
    set->GetCursor().GetHelper().m_explicit = cHandle(sprite);
    set->Evaluate();
    EXPECT_EQ(eInputMouse::s_state.cursor.Load(), cHandleT<eSprite>(sprite));
    // A reference that names nothing (as a new one does) clears it.
    Mouse(gcDoMouseOp::kSetCursor)->Evaluate();
    EXPECT_EQ(eInputMouse::s_state.cursor.Load(), cHandleT<eSprite>());
    // Without a game there is no game cursor either.
    ASSERT_EQ(gcGame::Get(), nullptr);
    // Puts the sprite back first, so that the null handle below can only come from the
    // default-cursor op.
    set->Evaluate();
    Mouse(gcDoMouseOp::kDefaultCursor)->Evaluate();
    EXPECT_EQ(eInputMouse::s_state.cursor.Load(), cHandleT<eSprite>());
    // An operation number that the action does not know still answers 0.0.
    EXPECT_EQ(Mouse(99)->Evaluate(), 0.0f);
}
} // namespace
