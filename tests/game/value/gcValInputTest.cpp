// The input values over the scripted remotes: the controller value's
// sources and its player-id state, its stored versions, and the keyboard
// and mouse values, which read resting records on this console.
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValKeyboardState.h"
#include "game/value/gcValMouseState.h"
#include "game/runtime/gcMap.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace gcValInputTestNs
{
using S = gcValControllerState;
using J = eInputJoystick;

// Reads controller, keyboard and mouse value nodes from their stored form and evaluates them
// against input records. A script played by ScriptedInput fills the controller records frame by
// frame, while some tests write the static records directly. Controller builds a node,
// EntityOfPlayer ties an entity to a player slot, and InFrame evaluates the node with that entity
// as the event's parameter. Player bindings and input records are static, so the fixture resets
// the bindings around each test, and tests that write records put them back.
class InputValueTest : public ValueFixture
{
protected:
    void SetUp() override
    {
        ValueFixture::SetUp();
        // The controller ids are static and outlive the test. They are copied here, set to -1 so
        // that no player starts with a controller, and copied back in TearDown.
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        std::fill(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId), -1);
        ClearPlayers();
    }
    void TearDown() override
    {
        // The players are reset while the entities their slots refer to still exist. The entities
        // are deleted only afterwards.
        ClearPlayers();
        input.Stop();
        for (gcEntity* entity : m_entities)
            delete entity;
        // This comes after ClearPlayers, so whatever the reset does to the ids does not outlast
        // the test.
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
        ValueFixture::TearDown();
    }
    static void ClearPlayers()
    {
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
    }
    // A controller value read from its stored form; the entity reference
    // takes the event's first parameter object unless primary says else.
    S* Controller(int source, int state, int button, const Body& index = nullptr, uint8_t primary = 1)
    {
        return Read<S>([=](W& w) {
            ValueWriter::ControllerState v;
            v.source = source;
            v.state = state;
            v.button = button;
            v.index = index;
            RefWriter::Entity entity;
            // A primary of 0 leaves the reference unset, which lets a test ask for source 1
            // without an entity.
            entity.primary = primary;
            v.entity = [entity](W& out) { RefWriter::EntityBlock(out, entity); };
            ValueWriter::ControllerStateNode(w, v);
        });
    }
    // Evaluates node in an event frame whose first parameter is object.
    static float InFrame(const gcValue& node, cBase* object)
    {
        gcEventStackData data;
        const gcEventParams params(object);
        // The frame is never used by name. It has to stay in scope while the node evaluates,
        // because that is how the node finds object.
        const gcEvent::gcStack frame(nullptr, params, data);
        return node.Evaluate();
    }
    // Links both ways: the slot gets a handle to the entity and the entity gets the slot number.
    // The fixture deletes the entity in TearDown, so a test must not delete it.
    gcEntity* EntityOfPlayer(int slot)
    {
        auto* entity = new (&pool) gcEntity();
        m_entities.push_back(entity);
        gcPlayer::s_players[slot].SetEntity(cHandleT<gcEntity>(entity));
        entity->SetPlayerIndex(slot);
        return entity;
    }

    ScriptedInput input;

private:
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
    std::vector<gcEntity*> m_entities;
};

TEST_F(InputValueTest, AFreshNodeReadsAOfItsEntitysPlayer)
{
    ASSERT_TRUE(input.Start("0 2 connect remote\n100 2 press a\n"));
    S* node = Controller(1, S::kPressed, J::kA);
    ASSERT_NE(node, nullptr);
    gcEntity* hero = EntityOfPlayer(1);
    // Player 1 is given controller 2, so a node that took the player number for the controller
    // number would read the wrong remote.
    gcPlayer::SetController(1, 2);
    std::vector<float> pressed;
    // The limit of 20 frames makes a script that never delivers the press fail below instead of
    // looping forever. The node is sampled after each frame, so the last sample belongs to the
    // frame in which the press appeared.
    while (!J::GetButtonState(2, J::kA)->pressed && pressed.size() < 20)
    {
        ScriptedInput::Frame();
        pressed.push_back(InFrame(*node, hero));
    }
    ASSERT_EQ(pressed.back(), 1.0f);
    ScriptedInput::Frame();
    EXPECT_EQ(InFrame(*node, hero), 0.0f) << "held, not pressed again";
    S* held = Controller(1, S::kHeldTime, J::kA);
    // Only growth from one frame to the next is checked, so the test does not depend on the length
    // of a frame.
    const float before = InFrame(*held, hero);
    ScriptedInput::Frame();
    EXPECT_GT(InFrame(*held, hero), before);

    // An entity with no player, or a player not driven here: 0.
    auto* stray = new (&pool) gcEntity();
    // The stray entity is not in the fixture's list, so the test deletes it itself.
    EXPECT_EQ(InFrame(*node, stray), 0.0f);
    delete stray;
}

TEST_F(InputValueTest, SourcesChooseTheirController)
{
    ASSERT_TRUE(input.Start("0 0 connect remote\n0 3 connect remote\n100 0 press a\n100 3 press a\n"));
    // Both remotes press at the same script time, so waiting for controller 0 covers controller 3
    // as well. The sum over all controllers is then 2.
    while (!J::GetButtonState(0, J::kA)->pressed)
        ScriptedInput::Frame();
    // Source 0 before any controller is bound reads all four.
    EXPECT_EQ(Controller(0, S::kPressed, J::kA)->Evaluate(), 2.0f);
    // An unset entity reference reads as source 0.
    EXPECT_EQ(Controller(1, S::kPressed, J::kA, nullptr, 0)->Evaluate(), 2.0f);
    // Source 2 and 3.
    EXPECT_EQ(Controller(2, S::kPressed, J::kA, Num(3.7f))->Evaluate(), 1.0f);
    // The index 3.7 above is cut to 3, a pressed remote, and gives 1. Controller 1 was never
    // connected and gives 0.
    EXPECT_EQ(Controller(2, S::kPressed, J::kA, Num(1))->Evaluate(), 0.0f);
    // Source 3 gives one for each pressed remote, 2 in total.
    EXPECT_EQ(Controller(3, S::kPressed, J::kA)->Evaluate(), 2.0f);
    // State 10: the resolved number; source 5 without a dialog is source 0.
    EXPECT_EQ(Controller(5, S::kControllerId, J::kA)->Evaluate(), -1.0f);
    // Binding player 0 to controller 3 narrows source 0 from all four controllers to that one. The
    // controller id goes from -1 to 3 and the pressed sum from 2 to 1.
    gcPlayer::SetController(0, 3);
    EXPECT_EQ(Controller(5, S::kControllerId, J::kA)->Evaluate(), 3.0f);
    EXPECT_EQ(Controller(0, S::kPressed, J::kA)->Evaluate(), 1.0f);
    // Source 4: a local player's controller; outside 0-7 or not local, 0.
    gcPlayer::SetController(6, 0);
    EXPECT_EQ(Controller(4, S::kPressed, J::kA, Num(6))->Evaluate(), 1.0f);
    // Player number 8 is just past the last valid one and -1 just before the first. Both read 0
    // rather than being moved to the nearest player.
    EXPECT_EQ(Controller(4, S::kControllerId, J::kA, Num(8))->Evaluate(), 0.0f);
    EXPECT_EQ(Controller(4, S::kControllerId, J::kA, Num(-1))->Evaluate(), 0.0f);
    // During a full-screen streamed cinematic source 1 reads as source 0.
    cDynamicMemPool mapPool("InputMap", 1024 * 1024, 0);
    // The map lives in a pool of its own and is deleted before that pool goes out of scope.
    gcMap* map = cPoolNew<gcMap>(&mapPool);
    map->SetMapFlags(map->GetMapFlags() | 0x200000);
    gcEntity* other = EntityOfPlayer(2);
    gcPlayer::SetController(2, 1);
    // Player 2 has controller 1, so the 3 can come only from player 0's binding, which is what
    // source 0 reads.
    EXPECT_EQ(InFrame(*Controller(1, S::kControllerId, J::kA), other), 3.0f);
    // Deleting the map ends the override, and the same kind of node then gives the entity's own
    // controller again.
    delete map;
    EXPECT_EQ(InFrame(*Controller(1, S::kControllerId, J::kA), other), 1.0f);
}

TEST_F(InputValueTest, ThePlayerIdStateNamesThePeerThatOwnsThePlayer)
{
    gcEntity* local = EntityOfPlayer(1);
    gcEntity* remote = EntityOfPlayer(3);
    // Slots 0-2 are bound here; a peer's request takes slot 3.
    for (int slot = 0; slot < 3; ++slot)
        gcPlayer::SetController(slot, slot);
    // The 5 passed here is the number the state must give back for slot 3. The check after it
    // makes sure that the slot has no controller on this console.
    ASSERT_TRUE(gcPlayer::AssignClientPlayerId(0x55, 5, 0.0f));
    ASSERT_FALSE(gcPlayer::s_players[3].HasLocalController());
    // A player driven here gives -1, and so do a number outside the slots, a source without a
    // player and a missing entity. Only slot 3 gives 5.
    EXPECT_EQ(InFrame(*Controller(1, S::kPlayerId, J::kA), local), -1.0f);
    EXPECT_EQ(InFrame(*Controller(1, S::kPlayerId, J::kA), remote), 5.0f);
    EXPECT_EQ(Controller(4, S::kPlayerId, J::kA, Num(3))->Evaluate(), 5.0f);
    EXPECT_EQ(Controller(4, S::kPlayerId, J::kA, Num(1))->Evaluate(), -1.0f);
    EXPECT_EQ(Controller(4, S::kPlayerId, J::kA, Num(9))->Evaluate(), -1.0f);
    EXPECT_EQ(Controller(0, S::kPlayerId, J::kA)->Evaluate(), -1.0f);
    EXPECT_EQ(InFrame(*Controller(1, S::kPlayerId, J::kA), nullptr), -1.0f);

    EXPECT_EQ(S::GetEntityControllerId(local), 1);
    // No entity gives 0, while an entity without a player gives -1, so callers can tell the two
    // apart.
    EXPECT_EQ(S::GetEntityControllerId(nullptr), 0);
    auto* stray = new (&pool) gcEntity();
    EXPECT_EQ(S::GetEntityControllerId(stray), -1);
    delete stray;
}

TEST_F(InputValueTest, AVersionTwoNodeKeepsSourceOneAndNumbersOutsideTheRecordsReadNothing)
{
    // Neither a source nor an index is set on the record, yet the node must come back with source
    // 1 and an empty index.
    S* old = Read<S>([](W& w) {
        ValueWriter::ControllerState v;
        v.version = 2;
        v.state = S::kValue;
        v.button = J::kB;
        v.entity = [](W& out) { RefWriter::EntityBlock(out, RefWriter::Entity{}); };
        ValueWriter::ControllerStateNode(w, v);
    });
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetSource(), 1);
    EXPECT_EQ(old->GetState(), S::kValue);
    EXPECT_EQ(old->GetButton(), J::kB);
    EXPECT_EQ(old->GetIndex().GetValue(), nullptr);
    // A version 4 record is refused, so no node comes back at all.
    EXPECT_EQ(Read<S>([](W& w) {
                  ValueWriter::ControllerState v;
                  v.version = 4;
                  ValueWriter::ControllerStateNode(w, v);
              }),
              nullptr);

    // With every button marked as pressed, a 0 below cannot come from a resting button. It shows
    // that the number itself was turned away.
    for (J::eInputState& s : J::s_state)
        for (eInput::eButtonState& b : s.buttons)
            b.pressed = true;
    EXPECT_EQ(Controller(2, S::kPressed, 200, Num(0))->Evaluate(), 0.0f);
    EXPECT_EQ(Controller(2, S::kBinding, -5, Num(0))->Evaluate(), 0.0f);
    EXPECT_EQ(Controller(2, S::kPressed, J::kA, Num(9))->Evaluate(), 0.0f);
    EXPECT_EQ(Controller(2, S::kRumblePulse, J::kA, Num(9))->Evaluate(), 0.0f);
    // This state gives back the resolved number without needing a record, so 9 comes through
    // although there is no such controller.
    EXPECT_EQ(Controller(2, S::kControllerId, J::kA, Num(9))->Evaluate(), 9.0f);
    EXPECT_EQ(gcValKeyboardState::Evaluate(gcValKeyboardState::kPressed, static_cast<eInputKeyboard::eKey>(300)),
              0.0f);
    EXPECT_EQ(gcValKeyboardState::Evaluate(gcValKeyboardState::kPresent, static_cast<eInputKeyboard::eKey>(-1)),
              0.0f);
    EXPECT_EQ(Read<gcValMouseState>([](W& w) { ValueWriter::MouseStateNode(w, 0, 7); })->Evaluate(), 0.0f);
    // The records are static, so the buttons are released again for later tests.
    for (J::eInputState& s : J::s_state)
        for (eInput::eButtonState& b : s.buttons)
            b.pressed = false;
}

// The engine leaves an unsupported keyboard and mouse alone: their records
// rest, and their present flags keep the start-up value.
TEST_F(InputValueTest, KeyboardAndMouseReadTheirRestingRecords)
{
    ASSERT_TRUE(input.Start(""));
    ScriptedInput::Frames(2);
    using K = gcValKeyboardState;
    using M = gcValMouseState;
    for (int state = 0; state <= 17; ++state)
    {
        // The present flags are read from the records instead of being assumed, so the test holds
        // whichever value they started with.
        const float keyboardPresent = eInputKeyboard::s_state.present ? 1.0f : 0.0f;
        const float mousePresent = eInputMouse::s_state.present ? 1.0f : 0.0f;
        EXPECT_EQ(Read<K>([&](W& w) { ValueWriter::KeyboardStateNode(w, state, eInputKeyboard::kSpace); })->Evaluate(),
                  state == K::kPresent ? keyboardPresent : 0.0f)
            << state;
        // At rest two mouse states may differ from 0: the empty drag box reads 1, and the present
        // state follows its flag. The keyboard's constant serves here for both classes.
        EXPECT_EQ(Read<M>([&](W& w) { ValueWriter::MouseStateNode(w, state, 1); })->Evaluate(),
                  state == M::kDragEmpty ? 1.0f : state == K::kPresent ? mousePresent : 0.0f)
            << state;
    }
    // The records as written: a key pressed, the cursor moved, a drag box.
    eInputKeyboard::s_state.keys[eInputKeyboard::kSpace].pressed = true;
    // A negative position shows that the sign survives the way to the result.
    eInputMouse::s_state.x = -12;
    eInputMouse::s_state.hideCount = 1;
    EXPECT_EQ(Read<K>([](W& w) { ValueWriter::KeyboardStateNode(w, K::kPressed, eInputKeyboard::kSpace); })->Evaluate(),
              1.0f);
    EXPECT_EQ(Read<M>([](W& w) { ValueWriter::MouseStateNode(w, M::kCursorX, 1); })->Evaluate(), -12.0f);
    EXPECT_EQ(Read<M>([](W& w) { ValueWriter::MouseStateNode(w, M::kHidden, 1); })->Evaluate(), 1.0f);
    // These records are static too and go back to rest before the test ends.
    eInputKeyboard::s_state.keys[eInputKeyboard::kSpace].pressed = false;
    eInputMouse::s_state.x = 0;
    eInputMouse::s_state.hideCount = 0;
    EXPECT_EQ(Read<K>([](W& w) { ValueWriter::KeyboardStateNode(w, 0, 72, 2); }), nullptr) << "version 1 only";
}
} // namespace gcValInputTestNs
