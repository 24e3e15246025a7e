// Scripts arranging the screen and the players: split-screen layouts and
// full screen, one viewport's 3-D flag and projection, the fifth viewport
// shown in an offscreen texture, and the player slots' viewports, entities
// and controllers.
#include "engine/render/eCamera.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoPlayerAssignController.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoPlayerSetViewport.h"
#include "game/action/gcDoViewportSetConfig.h"
#include "game/value/gcValNumber.h"
#include "sdk/sc/SCHost.h"
#include "tests/game/ref/ReferenceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// Evaluates the viewport and player actions directly and checks both their answers and the global
// state they change. Each test builds actions through Action or Config, gives them constant
// operands with Set, calls Evaluate, then reads gcViewport's and gcPlayer's static state. Because
// that state outlives a test, SetUp brings it to a known start and TearDown puts it back, with the
// local controller ids and join parameters saved in between. The last test evaluates nothing: it
// walks the actions' references and records the nodes reached.
class ViewportPlayerActionsTest : public ReferenceFixture
{
protected:
    // The local controller ids and join parameters are copied before ResetControllers runs,
    // because the reset overwrites them and TearDown would otherwise restore cleared values. Full
    // screen goes off before the single layout is chosen, since leaving full screen can bring back
    // an earlier layout.
    void SetUp() override
    {
        ReferenceFixture::SetUp();
        SCHostReset(); // a 4:3 display on a 640 x 480 buffer
        gcViewport::SetFullscreen(false);
        gcViewport::SetConfiguration(gcViewport::kConfigSingle);
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        std::copy(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam),
                  std::begin(m_savedJoin));
        gcPlayer::ResetControllers(false);
    }
    // The actions go first, while the base fixture is still set up. The controller reset must come
    // before the saved arrays are copied back, or it would wipe the values just restored.
    void TearDown() override
    {
        for (gcAction* action : m_actions)
            delete action;
        gcViewport::SetFullscreen(false);
        gcViewport::SetConfiguration(gcViewport::kConfigSingle);
        gcPlayer::ResetControllers(false);
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
        std::copy(std::begin(m_savedJoin), std::end(m_savedJoin), std::begin(gcPlayer::s_fLocalJoinParam));
        SCHostReset();
        ReferenceFixture::TearDown();
    }

    // Creates an action and records it for deletion in TearDown, so a test must not delete the
    // result itself. The pointer stays valid until the test ends.
    template <class T>
    T* Action()
    {
        T* action = New<T>();
        m_actions.push_back(action);
        return action;
    }
    // The configuration number matters only to kSetConfiguration; the other operations are built
    // with the default 0.
    gcDoViewportSetConfig* Config(int32_t operation, int32_t configuration = 0)
    {
        auto* action = Action<gcDoViewportSetConfig>();
        action->SetOperation(operation);
        action->SetConfiguration(configuration);
        return action;
    }
    // Wraps the number in a constant value node created with the operand's own owner. Calling it
    // again on the same operand replaces the earlier value, which lets a test evaluate one action
    // with several inputs.
    void Set(gcDesiredValue& operand, float value)
    {
        operand.SetValue(cPoolNew<gcValNumber>(Pool(), operand.GetOwner(), value));
    }
    // Returns copies of the rectangles of the split viewports only, so a result taken before an
    // action can be compared with one taken after it. The fifth viewport is not included.
    static std::vector<eViewport> Rects()
    {
        std::vector<eViewport> out;
        for (int i = 0; i < gcViewport::kNumSplitViewports; ++i)
            out.push_back(gcViewport::Get(i)->GetCamera().GetCamera().GetViewport());
        return out;
    }
    // Unlike Rects, this covers all five viewports, so a comparison also notices a change to the
    // fifth.
    static std::vector<bool> Enabled()
    {
        std::vector<bool> out;
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
            out.push_back(gcViewport::Get(i)->IsEnabled());
        return out;
    }

private:
    // Owns every action made through Action until TearDown deletes them.
    std::vector<gcAction*> m_actions;
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
    float m_savedJoin[gcPlayer::kNumPlayers] = {};
};

TEST_F(ViewportPlayerActionsTest, EachConfigurationLaysOutTheSplitViewports)
{
    // The first `views` viewports must be enabled and the rest disabled, but all four rectangles
    // are checked whether or not their viewport is enabled.
    struct Case
    {
        int32_t config;
        int views;
        eViewport rects[4];
    };
    // Rectangles are x, y, width, height on the 640 x 480 buffer. In the two-view layouts,
    // viewports 2 and 3 repeat the rectangles of 0 and 1. In configuration 4 the large view takes
    // 427 columns, about two thirds of 640, and the remaining 213 hold three views of 480 / 3 =
    // 160 rows each.
    const Case cases[] = {
        {0, 1, {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}}},
        {1, 2, {{0, 0, 640, 240}, {0, 240, 640, 240}, {0, 0, 640, 240}, {0, 240, 640, 240}}},
        {2, 2, {{0, 0, 320, 480}, {320, 0, 320, 480}, {0, 0, 320, 480}, {320, 0, 320, 480}}},
        {3, 4, {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}}},
        {4, 4, {{0, 0, 427, 480}, {427, 0, 213, 160}, {427, 160, 213, 160}, {427, 320, 213, 160}}},
    };
    // Enabled beforehand so that a layout which switched the fifth viewport off would be caught
    // inside the loop.
    gcViewport::Get(4)->SetEnabled(true);
    // The order matters: the loop ends on configuration 4, which the out-of-range checks below
    // expect to find still in force.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Config(gcDoViewportSetConfig::kSetConfiguration, c.config)->Evaluate(), 1.0f);
        EXPECT_EQ(gcViewport::GetConfiguration(), c.config);
        const std::vector<eViewport> rects = Rects();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(rects[i] == c.rects[i]) << "configuration " << c.config << ", viewport " << i << ": "
                                                << rects[i].m_x << ", " << rects[i].m_y << ", " << rects[i].m_w
                                                << ", " << rects[i].m_h;
            EXPECT_EQ(gcViewport::Get(i)->IsEnabled(), i < c.views) << c.config << " " << i;
        }
        EXPECT_TRUE(gcViewport::Get(4)->IsEnabled()) << "the layouts leave the fifth viewport alone";
    }
    // A number outside the layouts leaves the layout as it is.
    for (int32_t config : {5, -1})
    {
        // Both snapshots are taken before the action is evaluated, since its answer of 1.0 does
        // not tell a rejected number from an accepted one.
        const std::vector<eViewport> before = Rects();
        const std::vector<bool> enabled = Enabled();
        EXPECT_EQ(Config(gcDoViewportSetConfig::kSetConfiguration, config)->Evaluate(), 1.0f);
        EXPECT_EQ(gcViewport::GetConfiguration(), gcViewport::kConfigOneAndThree);
        EXPECT_TRUE(Rects() == before);
        EXPECT_EQ(Enabled(), enabled);
    }
}

TEST_F(ViewportPlayerActionsTest, FullScreenOffRestoresTheLayoutFromBeforeItWentOn)
{
    Config(gcDoViewportSetConfig::kSetConfiguration, gcViewport::kConfigTwoSideBySide)->Evaluate();
    EXPECT_EQ(Config(gcDoViewportSetConfig::kFullscreenOn)->Evaluate(), 1.0f);
    EXPECT_TRUE(gcViewport::IsFullscreen());
    EXPECT_EQ(gcViewport::GetConfiguration(), gcViewport::kConfigSingle);
    // Changing the layout during full screen must not replace the remembered one: the sequence is
    // side by side, single, four quarters, and then side by side again once full screen goes off.
    Config(gcDoViewportSetConfig::kSetConfiguration, gcViewport::kConfigFourQuarters)->Evaluate();
    EXPECT_EQ(Config(gcDoViewportSetConfig::kFullscreenOff)->Evaluate(), 1.0f);
    EXPECT_FALSE(gcViewport::IsFullscreen());
    EXPECT_EQ(gcViewport::GetConfiguration(), gcViewport::kConfigTwoSideBySide);
    // Viewport 1 on and viewport 2 off together mean two views, which rules out both the single
    // layout and the four quarters.
    EXPECT_TRUE(gcViewport::Get(1)->IsEnabled());
    EXPECT_FALSE(gcViewport::Get(2)->IsEnabled());
}

// The viewport operand is truncated toward zero and must name 0-4; ops 4-7
// switch the 3-D flag and the projection of the viewport it names.
TEST_F(ViewportPlayerActionsTest, TheViewportOperandNamesOneOfTheFive)
{
    struct Case
    {
        float operand;
        int viewport; // -1: none
    };
    // Truncation takes 4.9 to 4 and -0.5 to 0, so both name a viewport, while 5.0 and -1.0 remain
    // out of range.
    const Case cases[] = {{4.9f, 4}, {-0.5f, 0}, {2.0f, 2}, {5.0f, -1}, {-1.0f, -1}};
    for (const Case& c : cases)
    {
        // Every flag starts on, so the one that goes off shows which viewport the operand named.
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
            gcViewport::Get(i)->SetEnabled3D(true);
        gcDoViewportSetConfig* off = Config(gcDoViewportSetConfig::kDisable3D);
        Set(off->GetViewport(), c.operand);
        EXPECT_EQ(off->Evaluate(), 1.0f);
        // For an operand that names no viewport the expected index is -1, which no i equals, so
        // all five flags must still be on.
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
            EXPECT_EQ(gcViewport::Get(i)->IsEnabled3D(), i != c.viewport) << c.operand << " " << i;
        gcDoViewportSetConfig* on = Config(gcDoViewportSetConfig::kEnable3D);
        Set(on->GetViewport(), c.operand);
        on->Evaluate();
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
            EXPECT_TRUE(gcViewport::Get(i)->IsEnabled3D()) << c.operand << " " << i;
    }
    // Projection: the camera of the viewport named turns orthographic and
    // back; the others stay as they were.
    const eCamera& camera = gcViewport::Get(1)->GetCamera().GetCamera();
    // Read from viewport 1's camera but compared with viewport 2's below, so the check relies on
    // both cameras starting with the same projection.
    const bool wasOrtho = camera.IsOrtho();
    gcDoViewportSetConfig* ortho = Config(gcDoViewportSetConfig::kOrthographic);
    Set(ortho->GetViewport(), 1.0f);
    ortho->Evaluate();
    EXPECT_TRUE(camera.IsOrtho());
    EXPECT_EQ(gcViewport::Get(2)->GetCamera().GetCamera().IsOrtho(), wasOrtho);
    gcDoViewportSetConfig* perspective = Config(gcDoViewportSetConfig::kPerspective);
    Set(perspective->GetViewport(), 1.0f);
    perspective->Evaluate();
    EXPECT_FALSE(camera.IsOrtho());
}

TEST_F(ViewportPlayerActionsTest, TheFifthViewportIsShownInAnOffscreenTextureAndHiddenAgain)
{
    eOffscreenTexture* texture = Make<eOffscreenTexture>("screen");
    // A live object of another sprite class, used below as a handle that resolves to something
    // other than an offscreen texture.
    eSprite* notATexture = Make<eSpriteSimple>("sprite");
    gcViewport* fifth = gcViewport::Get(4);

    gcDoViewportSetConfig* show = Config(gcDoViewportSetConfig::kShowInTexture);
    show->GetTextureHandle() = cHandleT<eOffscreenTexture>(texture);
    EXPECT_EQ(show->Evaluate(), 1.0f);
    EXPECT_TRUE(fifth->IsEnabled());
    // The texture holds a pointer to the fifth viewport's own draw camera, not to a copy.
    EXPECT_EQ(texture->m_pViewCamera, &fifth->GetCamera().GetDrawCamera());

    // Hiding needs the texture handle as well: it disables the viewport and also clears the camera
    // pointer held by that texture.
    gcDoViewportSetConfig* hide = Config(gcDoViewportSetConfig::kStopShowingInTexture);
    hide->GetTextureHandle() = cHandleT<eOffscreenTexture>(texture);
    EXPECT_EQ(hide->Evaluate(), 1.0f);
    EXPECT_FALSE(fifth->IsEnabled());
    EXPECT_EQ(texture->m_pViewCamera, nullptr);

    // A handle that names no offscreen texture: showing disables the fifth
    // viewport, hiding only disables it.
    for (cHandle handle : {cHandle(notATexture), cHandle(), Stale<eOffscreenTexture>()})
    {
        // Switched back on before each action, otherwise the viewport would already be off from
        // the previous step and the check would prove nothing.
        fifth->SetEnabled(true);
        show->GetTextureHandle() = cHandleT<eOffscreenTexture>(handle);
        EXPECT_EQ(show->Evaluate(), 1.0f);
        EXPECT_FALSE(fifth->IsEnabled());
        fifth->SetEnabled(true);
        hide->GetTextureHandle() = cHandleT<eOffscreenTexture>(handle);
        hide->Evaluate();
        EXPECT_FALSE(fifth->IsEnabled());
    }
    // None of the unusable handles gave the real texture a camera again.
    EXPECT_EQ(texture->m_pViewCamera, nullptr);
    // An operation number that the action does not know still answers 1.0.
    EXPECT_EQ(Config(99)->Evaluate(), 1.0f);
}

TEST_F(ViewportPlayerActionsTest, SetViewportNeedsAPlayerAndAViewportInRangeAndAnswersZero)
{
    struct Case
    {
        float player;
        float viewport;
        int slot; // the slot changed; -1: none
    };
    // Slots run from 0 to 7 and viewports from 0 to 4, both after truncation. So {3.0, 4.9} gives
    // slot 3 viewport 4 and {7.5, 2.0} gives slot 7 viewport 2, while 8 is one past the last slot
    // and 5 one past the last viewport.
    const Case cases[] = {{8.0f, 1.0f, -1}, {-1.0f, 1.0f, -1}, {3.0f, 5.0f, -1}, {3.0f, -1.0f, -1},
                          {3.0f, 4.9f, 3},  {7.5f, 2.0f, 7}};
    for (const Case& c : cases)
    {
        // All slots are set to -1 first, so a write to the wrong slot shows up as well as a
        // missing one.
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_players[i].SetViewport(-1);
        auto* action = Action<gcDoPlayerSetViewport>();
        Set(action->GetPlayer(), c.player);
        Set(action->GetViewport(), c.viewport);
        // The answer is 0.0 for accepted and rejected operands alike, so only the slots tell them
        // apart.
        EXPECT_EQ(action->Evaluate(), 0.0f);
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            EXPECT_EQ(gcPlayer::s_players[i].GetViewport(), i == c.slot ? static_cast<int>(c.viewport) : -1)
                << c.player << " " << c.viewport << " slot " << i;
    }
}

TEST_F(ViewportPlayerActionsTest, SetEntityBindsOrUnbindsButNotOnAClient)
{
    gcEntity* hero = Make<gcEntity>("hero");
    auto* action = Action<gcDoPlayerSetEntity>();
    Set(action->GetPlayer(), 2.0f);
    // In explicit mode the reference resolves to the handle stored in m_explicit, so the test can
    // choose the entity directly.
    action->GetEntity().GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    action->GetEntity().GetHelper().m_explicit = cHandle(hero);

    // With the client flag set the action refuses and leaves the slot empty, although its player
    // and entity are both usable.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    EXPECT_EQ(action->Evaluate(), 0.0f);
    EXPECT_EQ(gcPlayer::s_players[2].GetEntityObject(), nullptr);
    // The flags are global, so they must be cleared before the same action can succeed below.
    gcNetGame::s_nFlags = 0;

    EXPECT_EQ(action->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_players[2].GetEntityObject(), hero);
    // The binding runs both ways: the slot knows its entity and the entity knows its player.
    EXPECT_EQ(hero->GetPlayer(), &gcPlayer::s_players[2]);

    // Player 8 is outside the slots and answers 0.0, unlike an unresolved entity with a valid
    // player, which answers 1.0 below.
    Set(action->GetPlayer(), 8.0f);
    EXPECT_EQ(action->Evaluate(), 0.0f);
    Set(action->GetPlayer(), 2.0f);
    // A reference that resolves to nothing unbinds the player's entity.
    action->GetEntity().GetHelper().m_explicit = Stale<gcEntity>();
    EXPECT_EQ(action->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_players[2].GetEntityObject(), nullptr);
}

TEST_F(ViewportPlayerActionsTest, AssignControllerBindsResetsAndSetsJoinParameters)
{
    auto* assign = Action<gcDoPlayerAssignController>();
    // The next evaluation sets no operation, so it depends on kAssignNew being the default.
    ASSERT_EQ(assign->GetOperation(), gcDoPlayerAssignController::kAssignNew);
    EXPECT_EQ(assign->Evaluate(), -1.0f) << "no controller asks to play";

    // Builds a fresh action for each call with all three inputs set, so no operand carries over
    // from an earlier step.
    auto op = [&](int32_t operation, float player, float argument) {
        auto* action = Action<gcDoPlayerAssignController>();
        action->SetOperation(operation);
        Set(action->GetPlayer(), player);
        Set(action->GetArgument(), argument);
        return action;
    };
    EXPECT_EQ(op(gcDoPlayerAssignController::kSetJoinParam, 5.0f, 0.75f)->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[5], 0.75f);
    // The whole array is copied so that the out-of-range players can be shown to change no entry,
    // not just to leave slot 5 alone.
    const std::vector<float> join(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam));
    for (float player : {8.0f, -1.0f})
    {
        EXPECT_EQ(op(gcDoPlayerAssignController::kSetJoinParam, player, 9.0f)->Evaluate(), 1.0f);
        EXPECT_EQ(std::vector<float>(std::begin(gcPlayer::s_fLocalJoinParam), std::end(gcPlayer::s_fLocalJoinParam)),
                  join);
    }

    EXPECT_EQ(op(gcDoPlayerAssignController::kSetController, 0.0f, 2.0f)->Evaluate(), 1.0f);
    // Player 3.9 truncates to slot 3. Binding it also updates the static local controller id of
    // that slot, checked below.
    EXPECT_EQ(op(gcDoPlayerAssignController::kSetController, 3.9f, 1.0f)->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), 2);
    EXPECT_EQ(gcPlayer::s_players[3].GetController(), 1);
    EXPECT_EQ(gcPlayer::s_nLocalControllerId[3], 1);
    EXPECT_EQ(op(gcDoPlayerAssignController::kSetController, 8.0f, 3.0f)->Evaluate(), 1.0f);

    // Slot 0 keeps controller 2 while slot 3 falls back to -1. The join parameters are cleared
    // too, so the 0.75 set for slot 5 becomes 0.
    EXPECT_EQ(op(gcDoPlayerAssignController::kResetKeepFirst, 0.0f, 0.0f)->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), 2);
    EXPECT_EQ(gcPlayer::s_players[3].GetController(), -1);
    EXPECT_EQ(gcPlayer::s_fLocalJoinParam[5], 0.0f);
    EXPECT_EQ(op(gcDoPlayerAssignController::kResetAll, 0.0f, 0.0f)->Evaluate(), 1.0f);
    EXPECT_EQ(gcPlayer::s_players[0].GetController(), -1);

    // kNone answers 0.0, whereas an unknown operation such as 42 answers 1.0.
    EXPECT_EQ(op(gcDoPlayerAssignController::kNone, 0.0f, 0.0f)->Evaluate(), 0.0f);
    EXPECT_EQ(op(42, 0.0f, 0.0f)->Evaluate(), 1.0f);
}
} // namespace

namespace
{
// Callback for VisitReferences. The user pointer must be the address of a vector of cBase
// pointers, and nodes are appended in the order the walk reaches them.
void Collect(cBase*, cBase* node, void* user)
{
    static_cast<std::vector<cBase*>*>(user)->push_back(node);
}

// What each action's walk reaches: the assign-controller action reports
// only itself; the others their operands and references.
TEST_F(ViewportPlayerActionsTest, TheWalksReachTheOperandsAndReferencesTheyOwn)
{
    auto* assign = Action<gcDoPlayerAssignController>();
    Set(assign->GetPlayer(), 1.0f);
    Set(assign->GetArgument(), 2.0f);
    std::vector<cBase*> seen;
    assign->VisitReferences(0x40001, nullptr, &Collect, &seen, 0);
    // Both operands hold values here, yet the walk must report the action alone.
    EXPECT_EQ(seen, std::vector<cBase*>{assign});

    auto* entity = Action<gcDoPlayerSetEntity>();
    Set(entity->GetPlayer(), 1.0f);
    seen.clear();
    entity->VisitReferences(0x40001, nullptr, &Collect, &seen, 0);
    // Searched for rather than compared as a full list, so the check holds whatever else the walk
    // reports and in whatever order.
    EXPECT_NE(std::find(seen.begin(), seen.end(), entity->GetPlayer().GetValue()), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &entity->GetEntity()), seen.end());

    eOffscreenTexture* texture = Make<eOffscreenTexture>("screen");
    gcDoViewportSetConfig* config = Config(gcDoViewportSetConfig::kShowInTexture);
    Set(config->GetViewport(), 1.0f);
    config->GetTextureHandle() = cHandleT<eOffscreenTexture>(texture);
    seen.clear();
    config->VisitReferences(0x40001, nullptr, &Collect, &seen, 0);
    // The exact list fixes the order as well: the action itself, then the texture behind its
    // handle, then the viewport operand's value.
    EXPECT_EQ(seen, (std::vector<cBase*>{config, texture, config->GetViewport().GetValue()}));
}
} // namespace
