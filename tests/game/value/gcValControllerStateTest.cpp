// The game's input query over the controllers' records: each state of one
// controller, the selectors that read several, and numbers outside the
// records.
#include "game/value/gcValControllerState.h"

#include "engine/config/eConfigBase.h"
#include "game/entity/gcPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace gcValControllerStateTestNs
{
using S = gcValControllerState;
using J = eInputJoystick;

// Fills the static controller records by hand and checks what the controller state query makes of
// them, with no input device or script node involved. Evaluate takes a state, a button and a
// controller number, where negative numbers can select several controllers at once. Records and
// player bindings are shared by the whole process, so each test starts from cleared records with
// no player bound, and the bindings are put back afterwards.
class ControllerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::copy(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId),
                  std::begin(m_savedLocal));
        std::fill(std::begin(gcPlayer::s_nLocalControllerId), std::end(gcPlayer::s_nLocalControllerId), -1);
        Clear();
    }
    void TearDown() override
    {
        Clear();
        std::copy(std::begin(m_savedLocal), std::end(m_savedLocal), std::begin(gcPlayer::s_nLocalControllerId));
    }
    // The loop variable is a reference, so the shared records themselves are cleared. The rumble
    // test relies on rumbleTime being 0 here to see which records a pulse reached.
    static void Clear()
    {
        for (J::eInputState& s : J::s_state)
        {
            s.Reset();
            s.present = false;
            s.idleTime = 0;
            s.rumbleTime = 0;
        }
    }
    int32_t m_savedLocal[gcPlayer::kNumPlayers] = {};
};

TEST_F(ControllerStateTest, EachStateOfOneControllerReadsItsRecord)
{
    J::eInputState& s = J::s_state[2];
    eInput::eButtonState& a = s.buttons[J::kA];
    a.pressed = true;
    a.doublePressed = true;
    a.value = 0.5f;
    // Times are kept in units of 1/600 second and answered in seconds: 300 reads as 0.5, and the
    // idle time of 1200 below reads as 2.0.
    a.heldTime = 300;
    s.buttons[J::kB].released = true;
    s.lastPressedButton = J::kA;
    s.present = true;
    s.presenceChanged = true;
    s.batteryLow = true;
    s.idleTime = 1200;
    s.pointerEnabled = true;

    const struct
    {
        S::gcState state;
        J::eButton button;
        float want;
    } cases[] = {
        {S::kPressed, J::kA, 1.0f},        {S::kPressed, J::kB, 0.0f},          {S::kValue, J::kA, 0.5f},
        {S::kValueAlso, J::kA, 0.5f},      {S::kReleased, J::kB, 1.0f},         {S::kReleased, J::kA, 0.0f},
        {S::kDoublePressed, J::kA, 1.0f},  {S::kLastPressed, J::kA, 1.0f},      {S::kLastPressed, J::kB, 0.0f},
        {S::kHeldTime, J::kA, 0.5f},       {S::kIdleTime, J::kA, 2.0f},         {S::kPresent, J::kA, 1.0f},
        {S::kPresenceChanged, J::kA, 1.0f}, {S::kControllerId, J::kA, 2.0f},    {S::kBinding, J::kB, 15.0f},
        {S::kBatteryLow, J::kA, 1.0f},     {S::kPointerActive, J::kA, 1.0f},    {S::kPlayerId, J::kA, 0.0f},
        {static_cast<S::gcState>(99), J::kA, 0.0f},
    };
    // Controller 2 is the only record filled in. States that belong to the whole controller, such
    // as idle time or presence, take a button too but do not depend on it.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(S::Evaluate(c.state, c.button, 2), c.want) << c.state << " " << c.button;
    // The record is read, not a neighbour's.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, 1), 0.0f);
}

TEST_F(ControllerStateTest, TheBatteryWarningHoldsInTheUpdateItsPeriodStarts)
{
    // The local config becomes the instance while it lives, so the earlier pointer is kept and put
    // back after the inner scope has destroyed it.
    eConfigBase* previous = eConfigBase::s_pInstance;
    {
        eConfigBase config; // the instance while it lives
        config.m_fLowBatteryWarningTime = 10.0f;
        // The period of 10 seconds is 6000 units, so a time of 6000 stands right at its start and
        // answers 1.0, while 5980 falls short and answers 0.0. With a period of 0 there is no
        // warning, even at time 0.
        J::s_state[0].lowBatteryWarningTime = 6000;
        EXPECT_FLOAT_EQ(S::Evaluate(S::kBatteryWarning, J::kA, 0), 1.0f);
        J::s_state[0].lowBatteryWarningTime = 5980;
        EXPECT_FLOAT_EQ(S::Evaluate(S::kBatteryWarning, J::kA, 0), 0.0f);
        config.m_fLowBatteryWarningTime = 0.0f;
        J::s_state[0].lowBatteryWarningTime = 0;
        EXPECT_FLOAT_EQ(S::Evaluate(S::kBatteryWarning, J::kA, 0), 0.0f);
    }
    eConfigBase::s_pInstance = previous;
}

TEST_F(ControllerStateTest, SelectorsSumOverTheControllersTheyName)
{
    J::s_state[0].buttons[J::kA].pressed = true;
    J::s_state[3].buttons[J::kA].pressed = true;
    // Most states add up over the controllers read, but idle time takes the smallest: 60 / 600 =
    // 0.1 against 1.0 for the others.
    J::s_state[1].idleTime = 60;
    J::s_state[0].idleTime = 600;
    J::s_state[2].idleTime = 600;
    J::s_state[3].idleTime = 600;

    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, S::kAllControllers), 2.0f);
    EXPECT_FLOAT_EQ(S::Evaluate(S::kIdleTime, J::kA, S::kAllControllers), 0.1f) << "the least idle time";
    EXPECT_FLOAT_EQ(S::Evaluate(S::kControllerId, J::kA, S::kAllControllers), 0.0f + 1.0f + 2.0f + 3.0f);

    // Players' local controllers: none bound reads nothing.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, S::kPlayerControllers), 0.0f);
    // With no controller to read, the smallest idle time must come out as 0.0 and not as some
    // large starting value.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kIdleTime, J::kA, S::kPlayerControllers), 0.0f);
    // Players 1 and 5 now name controllers 3 and 1. Only controller 3 has the button down, so the
    // sum is 1.0; the idle time is the smaller of 1.0 and 0.1.
    gcPlayer::s_nLocalControllerId[1] = 3;
    gcPlayer::s_nLocalControllerId[5] = 1;
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, S::kPlayerControllers), 1.0f);
    EXPECT_FLOAT_EQ(S::Evaluate(S::kIdleTime, J::kA, S::kPlayerControllers), 0.1f);
    // Any other negative selector reads none.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, -3), 0.0f);
}

TEST_F(ControllerStateTest, ARumblePulseLoadsEachControllerReadAndAnswersZero)
{
    // This state writes although it is asked for like a reading: it loads 200 units, a third of a
    // second, into the controller's rumble time and answers 0.0.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kRumblePulse, J::kA, 1), 0.0f);
    EXPECT_EQ(static_cast<int>(J::s_state[1].rumbleTime.Load()), 200);
    EXPECT_EQ(static_cast<int>(J::s_state[0].rumbleTime.Load()), 0);
    S::Evaluate(S::kRumblePulse, J::kA, S::kAllControllers);
    for (const J::eInputState& s : J::s_state)
        EXPECT_EQ(static_cast<int>(s.rumbleTime.Load()), 200);
}

TEST_F(ControllerStateTest, NumbersOutsideTheRecordsAnswerZero)
{
    // With each button of each record pressed, a read that slipped into a neighbouring record or
    // button would answer 1.0 instead of 0.0.
    for (J::eInputState& s : J::s_state)
        for (eInput::eButtonState& b : s.buttons)
            b.pressed = true;
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, J::kA, 4), 0.0f);
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, static_cast<J::eButton>(94), 0), 0.0f);
    EXPECT_FLOAT_EQ(S::Evaluate(S::kPressed, static_cast<J::eButton>(-1), 0), 0.0f);
    EXPECT_FLOAT_EQ(S::Evaluate(S::kRumblePulse, J::kA, 7), 0.0f);
    // The controller's number is answered as given, without a look at a record, so 7 comes back
    // even though the records end at 3.
    EXPECT_FLOAT_EQ(S::Evaluate(S::kControllerId, J::kA, 7), 7.0f);
}
} // namespace gcValControllerStateTestNs
