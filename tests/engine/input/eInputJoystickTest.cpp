// The controllers over the remote stand-in, frame by frame: connections and
// extensions, the console's virtual buttons, Classic Controller support, the
// controller count, a frame's many samples, auto-repeat ranges, the turn
// gesture, frozen frames, rumble, battery, Motion Plus, indices from data and
// the pointer cursors drawn by eInput::Draw.
#include "engine/input/eInputJoystick.h"

#include "core/cCommandLine.h"
#include "core/cManager.h"
#include "engine/input/eInput.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSprite.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/wpad/WPADHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
using J = eInputJoystick;

// Drives controller input from scripted remotes and a hand-moved clock, so an expected value can
// be tied to an exact frame. SetUp resets the host layers and shared statics and builds a
// configuration. A test then usually passes Start or Restart a script whose lines give a time in
// milliseconds, a channel and an action. Each Frame moves the clock and runs one update, after
// which the test reads button states through B, per-controller fields in s_state, or the host's
// call log through Logged. Globals that Clean resets must be set after it runs, so after Restart
// too.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clean();
        config.emplace();
        // Four lets channels 0 to 3 all be used. The test about surplus remotes lowers it to 2 on
        // its own.
        config->m_nMaxControllers = 4;
    }

    void TearDown() override
    {
        // Input is shut down while the configuration still exists. The second Clean keeps statics
        // changed by this test from reaching tests outside this fixture.
        Stop();
        config.reset();
        Clean();
    }

    static void Clean()
    {
        KPADHostReset();
        // With manual time the clock moves only when Frame advances it, so a script event falls on
        // the same frame in every run, however fast the machine is.
        OSSetManualTime(true);
        OSSetTime(0);
        // Starting from 0 lets tests compare absolute tick counts: after the first Frame s_curTime
        // is 20, after the 25th it is 500.
        eInput::s_curTime = 0;
        // Needed because the "noRumble" test leaves this at 0 and the nesting test moves it up and
        // down.
        J::s_nMasterRumbleEnabled = 1;
        J::s_bSimulatedPointerEnabled = false;
        // Only the cursor and the rumble time are reset here. The cursor handles matter because
        // the draw test points them at a sprite that is a local variable and is gone once the test
        // body ends.
        for (J::eInputState& s : J::s_state)
        {
            s.cursor = cHandleT<eSprite>();
            s.rumbleTime = 0;
        }
        eHomeButton::s_bHomeMenuShown = false;
        // Drops the "/noRumble" a test may have set. For the same reason a command line has to be
        // set after Clean, not before it.
        cSetCommandLine(nullptr);
    }

    // The script is loaded first so that its devices are in place when eInput::Initialize runs. A
    // failed ASSERT returns from this method only, not from the calling test; started then stays
    // false, and Stop will not uninitialize input that never came up.
    void Start(const std::string& script)
    {
        WPADScriptError error{};
        ASSERT_TRUE(WPADHostLoadScript(script.data(), script.size(), &error)) << error.line << ": " << error.message;
        ASSERT_TRUE(eInput::Initialize());
        started = true;
    }

    void Stop()
    {
        // The flag makes repeated calls harmless: a test may call Stop itself, then Restart or
        // TearDown calls it again, and Uninitialize still runs once for each successful start.
        if (started)
            eInput::Uninitialize();
        started = false;
    }

    // Back to a fresh start with another script.
    void Restart(const std::string& script)
    {
        // Input is shut down before the host layer beneath it is reset. The configuration is not
        // rebuilt, so a field that a test changed keeps its value in the next round.
        Stop();
        Clean();
        Start(script);
    }

    // A frame of 1/30 s: the time base moves on, then the input updates.
    static void Frame(bool readDevices = true)
    {
        // The clock moves before the update so that events due at the new time are seen in this
        // frame. One frame is 20 ticks, which makes 600 ticks a second: a script time of 100 ms is
        // reached on the third frame.
        OSAdvanceTime(OS_TIMER_CLOCK / 30);
        eInput::Update(20, readDevices, true);
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Takes plain numbers so that tests can loop over a range of buttons or step from one axis to
    // the next, as in kRemoteRawAccelX + 2. The dereference relies on GetButtonState returning a
    // non-null pointer even for bad indices, which a test below checks.
    static const eInput::eButtonState& B(int controller, int button)
    {
        return *J::GetButtonState(controller, static_cast<J::eButton>(button));
    }

    // Looks for an exact match of kind, channel and value anywhere in the recorded calls. It says
    // nothing about how often or in what order they came.
    static bool Logged(WPADHostCallKind kind, int32_t channel, uint32_t value)
    {
        const std::vector<WPADHostCall> calls = WPADHostGetCalls();
        return std::find(calls.begin(), calls.end(), WPADHostCall{kind, channel, value}) != calls.end();
    }

    // Held as an optional so that SetUp can build it after the first Clean and TearDown can
    // destroy it before the last one.
    std::optional<eConfigWii> config;
    bool started = false;
};

TEST_F(ControllerTest, ABareRemoteReads255OnItsFirstFrameAndTheProbesCodeAfter)
{
    Start(""); // the script connects nothing: then the default remote is not there either
    Frame();
    EXPECT_FALSE(J::s_state[0].present);
    EXPECT_EQ(J::GetFirstPresentController(), -1);

    // Restart cannot be used here because it always loads a script. Its steps are done by hand,
    // and started is set by hand too, or the next Stop would leave input initialized.
    Stop();
    Clean();
    ASSERT_TRUE(eInput::Initialize()); // no script: channel 0 holds a bare remote
    started = true;
    Frame();
    EXPECT_TRUE(J::s_state[0].present);
    EXPECT_EQ(J::GetControllerExtension(0), 1) << "255: stored at the new connection";
    EXPECT_TRUE(J::s_state[0].presenceChanged);
    EXPECT_FALSE(J::s_state[1].present);
    EXPECT_TRUE(J::s_state[1].presenceChanged) << "reset assumed it present";
    EXPECT_TRUE(Logged(WPADHostCallKind::DataFormat, 0, WPAD_FORMAT_REMOTE));
    Frame();
    EXPECT_EQ(J::GetControllerExtension(0), 0) << "the probe's own code from the second frame";
    EXPECT_TRUE(J::s_state[0].presenceChanged) << "the one extension change";
    Frame();
    EXPECT_FALSE(J::s_state[0].presenceChanged);
    EXPECT_FALSE(J::s_state[1].presenceChanged);
    EXPECT_EQ(J::GetFirstPresentController(), 0);

    // The speaker was switched on, started and muted (sounds unmute it).
    EXPECT_TRUE(Logged(WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_ON));
    EXPECT_TRUE(Logged(WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_PLAY));
    EXPECT_TRUE(Logged(WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_MUTE));
    EXPECT_EQ(eInputJoystickPlatform::s_controllers[0].speakerReady, 1);
}

TEST_F(ControllerTest, ExtensionNumbers)
{
    const struct
    {
        const char* device;
        int extension;
    } cases[] = {
        {"remote", 0}, {"255", 1}, {"nunchuk", 2}, {"classic", 3}, {"mpls", 4}, {"mpls-nunchuk", 5},
        {"mpls-classic", 6}, {"252", 7}, {"251", 8}, {"3", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.device);
        Restart(std::string("0 0 connect ") + c.device + "\n");
        // Two frames are needed: on the first one a new connection still reads as 255, extension
        // number 1, and the device's own code shows from the second.
        Frames(2);
        EXPECT_EQ(J::GetControllerExtension(0), c.extension);
    }
    // An index past the four controllers answers 0, the same number as a bare remote, so 0 alone
    // does not prove that a controller is there.
    EXPECT_EQ(J::GetControllerExtension(7), 0);
}

TEST_F(ControllerTest, TheNunchuksStickAndTheNavigationButtons)
{
    const struct
    {
        float x, y;
        int rawX, rawY;
        int navigate; // -1 none
    } cases[] = {
        {-1, 0, 0, 127, J::kNavigateLeft},  {0, 0, 127, 127, -1},         {1, 0, 254, 127, J::kNavigateRight},
        {0, 1, 127, 254, J::kNavigateUp},   {0, -1, 127, 0, J::kNavigateDown}, {-0.5f, 0, 64, 127, J::kNavigateLeft},
    };
    // The raw byte runs from 0 at -1 through 127 at rest to 254 at 1. Half left gives 127 - 63.5 =
    // 63.5, stored as 64, and that is already enough to count as navigating left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Restart("0 0 connect nunchuk\n0 0 stick left " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        Frame();
        EXPECT_EQ(B(0, J::kLeftStickX).raw, c.rawX);
        EXPECT_EQ(B(0, J::kLeftStickY).raw, c.rawY);
        // Checks all four directions, not just the expected one, so a second direction set by
        // mistake fails too. With navigate at -1 no button matches and all four must be up.
        for (int b = J::kNavigateLeft; b <= J::kNavigateDown; ++b)
            EXPECT_EQ(B(0, b).pressed, b == c.navigate) << b;
    }
}

TEST_F(ControllerTest, OppositeDirectionsTogetherSetNeither)
{
    // Up is held along with the opposed pair to show that left and right cancel only each other
    // and leave the vertical direction working.
    Start("0 0 connect remote\n0 0 press left right up\n");
    Frame();
    EXPECT_TRUE(B(0, J::kPadLeft).pressed);
    EXPECT_TRUE(B(0, J::kPadRight).pressed);
    EXPECT_FALSE(B(0, J::kNavigateLeft).pressed);
    EXPECT_FALSE(B(0, J::kNavigateRight).pressed);
    EXPECT_TRUE(B(0, J::kNavigateUp).pressed);
    EXPECT_FALSE(B(0, J::kAnyButton).pressed) << "the pad is not among 10-21";
    EXPECT_EQ(J::s_state[0].lastPressedButton, J::kNavigateUp) << "the last press of the ranges, in their order";
}

TEST_F(ControllerTest, AClassicControllerIsReadOnlyWhenSupported)
{
    // The remote's A and the Classic Controller's B are both held.
    const char* script = "0 0 connect classic\n0 0 press a classic-b\n0 0 stick left -1 0\n0 0 trigger left 1\n";
    for (bool supported : {false, true})
    {
        SCOPED_TRACE(supported);
        Restart(script);
        // Set after Restart has already initialized input, so the setting has to be picked up by
        // the update itself. It must still come before the first Frame, which reads the
        // controller.
        config->m_bClassicControllerSupport = supported;
        Frame();
        EXPECT_EQ(B(0, J::kA).pressed, !supported) << "read as a plain remote";
        // The two held buttons tell the sources apart: A comes only from the remote and B only
        // from the Classic Controller, so exactly one of them is down in each round.
        EXPECT_EQ(B(0, J::kB).pressed, supported);
        EXPECT_EQ(B(0, J::kLeftStickX).raw, supported ? 0 : 127);
        EXPECT_EQ(B(0, J::kLeftTrigger).raw, supported ? 245 : 0);
        EXPECT_EQ(B(0, J::kShoulderLeft).pressed, supported) << "34 follows the left trigger";
        EXPECT_EQ(B(0, J::kNavigateLeft).pressed, supported);
        EXPECT_EQ(B(0, J::kRemoteRawAccelLength).value, 0.0f) << "a held Classic Controller leaves the remote's motion out";
    }
}

TEST_F(ControllerTest, RemotesBeyondTheCountAreSentAwayUnlessTheMenuIsShown)
{
    for (bool menu : {false, true})
    {
        SCOPED_TRACE(menu);
        // Restart would not do here: its Clean would clear the menu flag before input starts. The
        // steps are therefore spelled out, with the flag and the controller limit set between
        // Clean and Start.
        Stop();
        Clean();
        config->m_nMaxControllers = 2;
        eHomeButton::s_bHomeMenuShown = menu;
        Start("0 0 connect remote\n0 2 connect remote\n100 2 press a\n");
        // With a limit of 2, channel 2 is one too many. Four frames reach about 133 ms, past the
        // press at 100 ms, so the A button shows whether that remote is still being read.
        Frames(4);
        EXPECT_EQ(Logged(WPADHostCallKind::Disconnect, 2, 0), !menu);
        EXPECT_EQ(J::s_state[2].present, menu);
        EXPECT_EQ(B(2, J::kA).raw != 0, menu);
        EXPECT_TRUE(J::s_state[0].present);
        EXPECT_EQ(Logged(WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_ON), !menu) << "no speaker while the menu is shown";
    }
}

TEST_F(ControllerTest, AllSamplesOfAFrameAverageAndTheNewestTenFeedTheTracker)
{
    Start("0 0 connect nunchuk\n");
    Frame();
    // The rising values 0 to 11 tell the two windows apart: all twelve average 66 / 12 = 5.5,
    // while the newest ten, 2 to 11, average 65 / 10 = 6.5. A speed of 1 in each sample sums to
    // 12.
    for (int i = 0; i < 12; ++i)
    {
        KPADStatus s{};
        s.acc = {static_cast<float>(i), -1.0f, 0.0f};
        s.accSpeed = 1.0f;
        s.nunchuk.acc = {0.0f, -1.0f, static_cast<float>(i)};
        KPADHostQueueSample(0, s);
    }
    Frame();
    const KPADStatus& kept = eInputJoystickPlatform::s_controllers[0].sample;
    EXPECT_NEAR(kept.acc.x, 5.5f, 1e-5f) << "all twelve in the average";
    EXPECT_EQ(kept.accSpeed, 12.0f) << "speeds are summed";
    // Engine axes (x, -z, -y): the newest ten, 2 to 11.
    EXPECT_NEAR(B(0, J::kRemoteRawAccelX).value, 6.5f, 1e-5f);
    // The remote's y of -1 becomes the engine's third axis with its sign turned, so +1. On the
    // next line the Nunchuk's z average of 6.5 becomes the engine's second axis as -6.5.
    EXPECT_EQ(B(0, J::kRemoteRawAccelX + 2).value, 1.0f);
    EXPECT_NEAR(B(0, J::kExtensionRawAccelX + 1).value, -6.5f, 1e-5f);
}

TEST_F(ControllerTest, RangeThirtyFourToThirtyNineRepeats)
{
    Start("0 0 connect remote\n0 0 press 1\n");
    std::vector<int> repeats34, presses18;
    // The press comes at tick 20, the first repeat 320 ticks later at 340, and further ones every
    // 40 ticks, or two frames. The 25th frame ends at 500. Button 1, held just as long, reports a
    // single press because its range does not repeat.
    for (int f = 0; f < 25; ++f)
    {
        Frame();
        const int t = static_cast<int>(eInput::s_curTime);
        if (B(0, J::kShoulderLeft).pressed)
            repeats34.push_back(t);
        if (B(0, J::k1).pressed)
            presses18.push_back(t);
    }
    EXPECT_EQ(repeats34, (std::vector<int>{20, 340, 380, 420, 460, 500}));
    EXPECT_EQ(presses18, (std::vector<int>{20}));

    // A dialog taking focus starts the repeat over.
    eInput::ResetUI();
    EXPECT_FALSE(B(0, J::kShoulderLeft).pressed);
    EXPECT_EQ(static_cast<int>(B(0, J::kShoulderLeft).heldTime), 0);
    std::vector<int> after;
    // The reset happened at tick 500, so the next repeat is due at 500 + 320 = 820. Seventeen
    // frames end at 840, before another one at 860 could be recorded.
    for (int f = 0; f < 17; ++f)
    {
        Frame();
        if (B(0, J::kShoulderLeft).pressed)
            after.push_back(static_cast<int>(eInput::s_curTime));
    }
    EXPECT_EQ(after, (std::vector<int>{820})) << "320 ticks after the reset, not after the press";
}

TEST_F(ControllerTest, HomeIsPressedOnTheFrameItGoesDown)
{
    Start("0 0 connect remote\n100 0 press home\n");
    std::vector<int> presses;
    for (int f = 1; f <= 6; ++f)
    {
        Frame();
        if (B(0, J::kHome).pressed)
            presses.push_back(f);
    }
    EXPECT_EQ(presses, (std::vector<int>{3})) << "100 ms is the third frame";
}

TEST_F(ControllerTest, TheTurnGesture)
{
    Start("0 0 connect nunchuk\n");
    Frame();
    // One sample a frame at the given stick angle (degrees, counter-clockwise
    // from right), or released.
    auto push = [](float degrees, bool held = true) {
        KPADStatus s{};
        s.nunchuk.stick = {held ? mCos(degrees) : 0.0f, held ? mSin(degrees) : 0.0f};
        KPADHostQueueSample(0, s);
        Frame();
        return B(0, J::kLeftStickCounterClockwise).pressed;
    };
    // A slow full turn counter-clockwise presses 23 once.
    int presses = 0;
    // The angle moves 10 degrees a frame. The press comes once 270 degrees have built up in one
    // direction, and the remaining 90 degrees of the circle are too few for a second one.
    for (int a = 0; a <= 360; a += 10)
        presses += push(static_cast<float>(a));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(B(0, J::kLeftStickClockwise).pressed);

    // Letting go drops the count at once.
    push(0.0f, false);
    EXPECT_EQ(J::s_state[0].turnAngle[0], 0.0f);

    // Turning back a little restarts the count.
    presses = 0;
    for (int a = 0; a <= 250; a += 10)
        presses += push(static_cast<float>(a));
    // Going from 250 back to 220 turns the count negative instead of merely lowering it. The push
    // on to 470 then covers 250 degrees from the turning point, so neither stretch reaches 270.
    for (int a = 240; a >= 220; a -= 10)
        presses += push(static_cast<float>(a));
    EXPECT_LT(J::s_state[0].turnAngle[0], 0.0f);
    for (int a = 230; a <= 470; a += 10)
        presses += push(static_cast<float>(a));
    EXPECT_EQ(presses, 0) << "250 + 250 degrees, but never 270 in one direction";
    EXPECT_GT(J::s_state[0].turnAngle[0], 200.0f);
}

TEST_F(ControllerTest, AFrozenFrameKeepsRawBytesMakesNoEdgesAndRestsTheSticks)
{
    Start("0 0 connect nunchuk\n0 0 press a\n0 0 stick left -1 0\n");
    Frames(2);
    ASSERT_EQ(B(0, J::kA).raw, 245);
    ASSERT_EQ(B(0, J::kLeftStickX).value, -1.0f);
    // Many frozen frames in a row are needed to catch slow drift: if the raw byte were processed
    // again each time, it would fall a little further from 245 with every pass.
    for (int f = 0; f < 30; ++f)
    {
        SCOPED_TRACE(f);
        Frame(false);
        EXPECT_EQ(B(0, J::kA).raw, 245) << "the dead zone is not taken twice";
        EXPECT_EQ(B(0, J::kA).value, 1.0f);
        EXPECT_FALSE(B(0, J::kA).pressed);
        EXPECT_FALSE(B(0, J::kA).released);
        EXPECT_EQ(static_cast<int>(B(0, J::kA).heldTime), 0);
        // The stick goes to its rest position while the button keeps its byte. Both devices are
        // still held in the script, so the first live frame brings the stick back to -1 without a
        // new press of A.
        EXPECT_EQ(B(0, J::kLeftStickX).raw, 128);
        EXPECT_EQ(B(0, J::kLeftStickX).value, 0.0f);
        EXPECT_FALSE(B(0, J::kConfirm).pressed);
    }
    Frame();
    EXPECT_FALSE(B(0, J::kA).pressed) << "still held: no new press";
    EXPECT_EQ(B(0, J::kLeftStickX).value, -1.0f);
}

TEST_F(ControllerTest, RumblePulses)
{
    Start("0 0 connect remote\n");
    Frames(2);
    WPADHostClearCalls();
    std::vector<uint32_t> motor;
    for (int f = 0; f < 6; ++f)
    {
        J::s_state[0].rumbleStrength += 0.5f;
        Frame();
        motor.push_back(WPADHostGetMotor(0));
    }
    EXPECT_EQ(motor, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1})) << "every second update, never every third";
    J::StopRumble(-1);
    EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_STOP);

    // A requested rumble time is full strength while it lasts.
    J::s_state[0].rumbleTime = 40;
    motor.clear();
    for (int f = 0; f < 3; ++f)
    {
        Frame();
        motor.push_back(WPADHostGetMotor(0));
    }
    EXPECT_EQ(motor, (std::vector<uint32_t>{1, 1, 0}));

    // Disables nest: two need two enables.
    J::SetMasterRumbleEnabled(false);
    J::SetMasterRumbleEnabled(false);
    J::SetMasterRumbleEnabled(true);
    // Strength is given again before each of these frames, so a still motor shows the effect of
    // the nested disables and not a lack of requested rumble.
    J::s_state[0].rumbleStrength = 1.0f;
    Frame();
    EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_STOP);
    J::SetMasterRumbleEnabled(true);
    J::s_state[0].rumbleStrength = 1.0f;
    Frame();
    EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_RUMBLE);
    J::SetRumbleEnabled(0, false);
    EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_STOP) << "the player's setting stops it";

    // "noRumble" on the command line: the motors never start.
    Restart("0 0 connect remote\n");
    // Restart clears the command line, so it is set afterwards. Input is then stopped and
    // initialized again without Clean, which keeps both the loaded script and the new command line
    // for Initialize to see.
    cSetCommandLine("/noRumble");
    Stop();
    ASSERT_TRUE(eInput::Initialize());
    started = true;
    EXPECT_EQ(J::s_nMasterRumbleEnabled, 0);
    for (int f = 0; f < 4; ++f)
    {
        J::s_state[0].rumbleStrength = 1.0f;
        Frame();
    }
    EXPECT_FALSE(Logged(WPADHostCallKind::Motor, 0, WPAD_MOTOR_RUMBLE));
}

TEST_F(ControllerTest, ALowBatteryStartsAWarningPeriod)
{
    Start("0 0 connect remote\n0 0 battery 1\n0 1 connect remote\n");
    Frame();
    EXPECT_TRUE(J::s_state[0].batteryLow);
    // At 600 ticks a second the warning period is 300 seconds, and the check interval of 72000
    // ticks is 120 seconds. Both lose 20 ticks on the second frame.
    EXPECT_EQ(static_cast<int>(J::s_state[0].lowBatteryWarningTime), 300 * 600);
    EXPECT_FALSE(J::s_state[1].batteryLow);
    Frame();
    EXPECT_EQ(static_cast<int>(J::s_state[0].lowBatteryWarningTime), 300 * 600 - 20);
    EXPECT_EQ(static_cast<int>(J::s_state[0].batteryCheckTime), 72000 - 20);

    Restart("0 0 connect remote\n0 0 battery 0\n");
    config->m_fLowBatteryWarningTime = 0.0f; // checking off
    Frame();
    EXPECT_FALSE(J::s_state[0].batteryLow);
}

TEST_F(ControllerTest, MotionPlusCalibratesThenFeedsTheTracker)
{
    Start("0 0 connect remote\n100 0 extension mpls\n100 0 gyro speed 0.25 0 0\n");
    // These two frames end at about 67 ms, before the script attaches Motion Plus at 100 ms, so
    // the mode is chosen while the remote is still bare.
    Frames(2);
    J::EnableMpls(0, true);
    EXPECT_EQ(KPADHostGetChannel(0).mplsMode, 4) << "a bare remote";
    KPADHostSetCalibrationCalls(3);
    J::Calibrate(0);
    EXPECT_TRUE(J::IsControllerCalibrating(0));
    Frame(); // 100 ms: Motion Plus reports
    EXPECT_EQ(J::GetControllerExtension(0), 4);
    // Calibration needs three work calls: the frame before this line and these two. The rate is
    // still 0 on the third and first appears one frame later, as 0.25 turns x 360 = 90 degrees a
    // second with its sign turned.
    Frames(2);
    EXPECT_FALSE(J::IsControllerCalibrating(0)) << "three work calls";
    EXPECT_EQ(B(0, J::kPitchRate).value, 0.0f) << "no rates while calibrating";
    Frame();
    EXPECT_EQ(B(0, J::kPitchRate).value, -90.0f) << "a quarter turn a second about the remote's X";
    EXPECT_EQ(B(0, J::kHeading).value, 0.0f);

    J::EnableMplsAttitudeCorrection(0, true, 0.5f);
    EXPECT_TRUE(KPADHostGetChannel(0).dirRevise);
    EXPECT_EQ(KPADHostGetChannel(0).dirReviseBase.X.x, 1.0f) << "the direction base of the last sample";
    J::EnableMplsZeroPlay(0, true, 90.0f);
    // The caller's 90 degrees reach the library as a fraction of a turn: 90 / 360 = 0.25.
    EXPECT_EQ(KPADHostGetChannel(0).zeroPlayParam, 0.25f);
    J::EnableMpls(0, false);
    J::EnableMplsPointerCorrection(0, true, 1.0f);
    EXPECT_FALSE(KPADHostGetChannel(0).dpdRevise) << "only while Motion Plus is on";
}

TEST_F(ControllerTest, IndicesFromDataAnswerAReleasedStateOrDoNothing)
{
    Start("0 0 connect remote\n0 0 press a\n");
    Frame();
    const struct
    {
        int controller;
        int button;
    } cases[] = {{4, 0}, {-1, J::kA}, {0, 94}, {0, -5}, {1000000, 1000000}};
    for (const auto& c : cases)
    {
        // The pointer is never null, so callers holding indices read from data can use the result
        // without checking it. The A button is held on controller 0, so the released answers are
        // not simply the state of an idle remote.
        const eInput::eButtonState* b = J::GetButtonState(c.controller, static_cast<J::eButton>(c.button));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->raw, 0);
        EXPECT_EQ(b->value, 0.0f);
        EXPECT_FALSE(b->pressed);
    }
    EXPECT_TRUE(B(0, J::kA).pressed);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(9)), 0);
    // -1 is left out of this list because it is not just a bad index everywhere: StopRumble(-1),
    // for one, stops the motor of controller 0.
    for (int bad : {-2, 4, 100})
    {
        J::EnablePointer(bad, true);
        J::SetRumbleEnabled(bad, false);
        J::Calibrate(bad);
        J::EnableMpls(bad, true);
        J::ZeroMainAccelPosVel(bad);
        EXPECT_FALSE(J::IsControllerCalibrating(bad));
        EXPECT_FALSE(J::PlatformControllerPresent(bad));
    }
    J::StopRumble(4);
    Frame();
}

TEST_F(ControllerTest, IdleTimeOfTheQuietestController)
{
    Start("0 0 connect remote\n0 1 connect remote\n");
    Frames(10); // the remotes come to rest
    for (int f = 0; f < 4; ++f)
    {
        // Controller 1 keeps changing.
        KPADStatus s{};
        // The sign flips on each frame, so the reading differs from the one before. A steady
        // value, however large, would let controller 1 count as idle as well.
        s.acc = {0.0f, -1.0f, f % 2 ? 0.5f : -0.5f};
        KPADHostQueueSample(1, s);
        Frame();
    }
    EXPECT_GT(static_cast<int>(J::GetIdleTime(0)), 0);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(1)), 0);
    // -1 asks for no single controller. It answers 0 even though controller 0 has been idle for a
    // while, so one active controller is enough to hold it down.
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(-1)), 0);
    eInput::ResetIdleTime();
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(0)), 0);
}

// A cursor that records how it is drawn.
class CursorSprite : public eSprite
{
public:
    struct Call
    {
        mOCS frame;
        bool size, offset;
        float opacity;
        uint32_t flags;
    };
    void Draw(eDrawContext&, const eCamera&, const mOCS& frame, const mVec2* size, const mVec2* offset, float opacity,
              uint32_t flags) override
    {
        // The frame is copied, but for size and offset only whether they were given is kept, since
        // the vectors they point to need not outlive the call.
        calls.push_back({frame, size != nullptr, offset != nullptr, opacity, flags});
    }
    void RefTextures(eDrawContext&, bool) override {}
    void AssignCopy(const cBase*) override {}
    std::vector<Call> calls;
};

TEST_F(ControllerTest, DrawPutsEachPointerCursorAtItsScreenPosition)
{
    Start("0 0 connect remote\n0 0 pointer 0.5 -0.5 1\n0 1 connect remote\n0 1 pointer -1 1\n0 2 connect remote\n");
    CursorSprite sprite;
    ASSERT_TRUE(cManager::Add(&sprite));
    J::EnablePointer(0, true);
    J::EnablePointer(1, true);
    Frame();
    // The first update takes the pointer to its scripted place and counts as a move. The script
    // then holds it there, so the next frame reports none.
    EXPECT_TRUE(J::s_state[0].pointerMoved);
    EXPECT_EQ(B(0, J::kPointerValid).value, 1.0f);
    EXPECT_FALSE(eInput::WillDraw()) << "no cursors yet";

    J::s_state[0].cursor = cHandleT<eSprite>(&sprite);
    J::s_state[1].cursor = cHandleT<eSprite>(&sprite);
    J::s_state[2].cursor = cHandleT<eSprite>(&sprite); // pointer off: not drawn
    Frame();
    EXPECT_FALSE(J::s_state[0].pointerMoved);
    EXPECT_TRUE(eInput::WillDraw());

    eDrawContext context;
    // The sprite double never looks at the camera.
    alignas(64) unsigned char cameraStorage[1024] = {};
    const eCamera& camera = *reinterpret_cast<const eCamera*>(cameraStorage);
    eInput::Draw(context, camera);
    // Three controllers carry the cursor, but only the two with an enabled pointer are drawn. Both
    // use the same sprite, so its calls are told apart by order, controller 0 first; the ASSERT
    // also guards the indexing below.
    ASSERT_EQ(sprite.calls.size(), 2u);
    // Half extents 320 x 240; the pointer's Y points down, the screen's up.
    const mVec3 expected[] = {mVec3(160.0f, 0.0f, 120.0f), mVec3(-320.0f, 0.0f, -240.0f)};
    for (int i = 0; i < 2; ++i)
    {
        const CursorSprite::Call& c = sprite.calls[i];
        EXPECT_EQ(c.frame.position, expected[i]) << i;
        EXPECT_TRUE(c.frame.basis.right == mVec3(1, 0, 0) && c.frame.basis.up == mVec3(0, 0, 1));
        EXPECT_FALSE(c.size);
        EXPECT_FALSE(c.offset);
        EXPECT_EQ(c.opacity, 1.0f);
        EXPECT_EQ(c.flags, 0u);
    }

    // The stick-driven pointer moves by the configured speed each frame.
    J::EnablePointer(1, false);
    J::s_state[0].cursor = cHandleT<eSprite>();
    J::s_state[2].cursor = cHandleT<eSprite>();
    // Each remaining controller lacks one of the two things needed: controller 0 has its pointer
    // on but no cursor, controller 1 has a cursor but its pointer is off.
    EXPECT_FALSE(eInput::WillDraw());
    Restart("0 0 connect classic\n0 0 stick right 1 0\n");
    config->m_bClassicControllerSupport = true;
    J::EnablePointer(0, true);
    J::s_bSimulatedPointerEnabled = true;
    Frames(2);
    // One step is about 0.1188, a little under 0.12 because raw 254 falls just short of full
    // deflection. Two frames add up to about 0.2376, which is about 76.05 in screen units at a
    // half width of 320.
    const float step = 0.12f * (101.0f / 102.0f); // raw 254 past the stick dead zone
    EXPECT_FLOAT_EQ(B(0, J::kPointerX).value, step + step);
    EXPECT_FLOAT_EQ(B(0, J::kPointerScreenX).value, (step + step) * 320.0f);
}
} // namespace
