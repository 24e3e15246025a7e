// Controller scripts: every command parses into its event and drives the
// device state; bad lines are refused with their number; the fuzz target's
// seeds are written from here.
#include "sdk/wpad/WPAD.h"
#include "sdk/wpad/WPADScript.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
// Turns script text into events and plays them on a device state, then checks the state, the
// events or the refusal. Parse expects a valid script and fails the running test with the line and
// message if it is refused, so the tests of bad text call WPADParseScript themselves. Play runs
// the parsed events in order on a device that starts at rest. The fuzz seeds go through Parse as
// well before they are compared or written.
std::vector<WPADScriptEvent> Parse(const std::string& text)
{
    std::vector<WPADScriptEvent> events;
    WPADScriptError error{};
    EXPECT_TRUE(WPADParseScript(text.data(), text.size(), &events, &error)) << error.line << ": " << error.message;
    return events;
}

// The state of one channel after every event of the script.
WPADDeviceState Play(const std::string& text)
{
    // Every event lands in this one state whatever its channel, so a script given to Play should
    // keep to a single channel.
    WPADDeviceState state = WPADDeviceState::AtRest();
    for (const WPADScriptEvent& e : Parse(text))
        WPADApplyScriptEvent(e, &state);
    return state;
}

// Between them the seeds use every command the tests here play, along with a comment, a device
// given by number and a CR LF line end. A seed's place in the array gives its file name, so a new
// one belongs at the end; put in the middle, it would rename those after it.
const char* const kSeeds[] = {
    "# a remote, then a Nunchuk\n0 0 connect remote\n100 0 extension nunchuk\n150 0 press a c\n"
    "200 0 stick left -1 0.5\n300 0 release a\n400 0 disconnect\n",
    "0 1 connect classic\n10 1 press classic-a classic-zl\n20 1 stick right 0.25 -0.75\n"
    "30 1 trigger left 1\n40 1 trigger right 0.5\n",
    "0 2 connect mpls-nunchuk\n5 2 gyro speed 0.25 0 -0.5\n6 2 gyro direction 0 1 0 -1 0 0 0 0 1\n"
    "7 2 accel remote 0 -1 0.5\n8 2 accel nunchuk 1 0 0\n",
    "0 3 connect 252\n33 3 pointer 0.5 -0.5 1.5\n66 3 pointer off\n99 3 battery 1\r\n",
};
} // namespace

TEST(WPADScript, CommandsDriveTheDevice)
{
    // Lines may share a time, as those at 4, 6 and 9 do, and extra spaces between values or a
    // comment after them change nothing.
    WPADDeviceState s = Play("0 0 connect nunchuk\n"
                            "1 0 press a b c z home\n"
                            "2 0 release b\n"
                            "3 0 press classic-x classic-right\n"
                            "4 0 stick left -1 0.5\n"
                            "4 0 stick right 0.25 -0.25\n"
                            "5 0 trigger right 0.75\n"
                            "6 0 accel remote 0.5 -1 0\n"
                            "6 0 accel nunchuk 0 0 -2\n"
                            "7 0 gyro speed 0.25 -0.5 1\n"
                            "8 0 gyro direction 0 1 0  -1 0 0  0 0 1\n"
                            "9 0 pointer -0.5 0.25 2.5\n"
                            "9 0 battery 1   # low\n");
    EXPECT_TRUE(s.connected);
    EXPECT_EQ(s.device, WPAD_DEVICE_NUNCHUK);
    // B went down at time 1 and up at time 2; a release clears its own button and leaves the
    // others held.
    EXPECT_EQ(s.buttons, WPAD_BUTTON_A | WPAD_BUTTON_C | WPAD_BUTTON_Z | WPAD_BUTTON_HOME);
    // The classic buttons come from the same press command but are kept in a word of their own, so
    // the line at time 3 does not touch the buttons above.
    EXPECT_EQ(s.classicButtons, WPAD_CLASSIC_X | WPAD_CLASSIC_RIGHT);
    // The first index is the side, 0 for left and 1 for right, the second the axis. Exact
    // comparison is sound here: each value in the script is a sum of powers of two, which a float
    // holds without rounding.
    EXPECT_EQ(s.stick[0][0], -1.0f);
    EXPECT_EQ(s.stick[0][1], 0.5f);
    EXPECT_EQ(s.stick[1][0], 0.25f);
    EXPECT_EQ(s.stick[1][1], -0.25f);
    EXPECT_EQ(s.trigger[1], 0.75f);
    EXPECT_EQ(s.accel[0], 0.5f);
    EXPECT_EQ(s.nunchukAccel[2], -2.0f);
    EXPECT_EQ(s.gyroSpeed[2], 1.0f);
    // The nine values fill the matrix row by row: the second, 1, lands in [0][1] and the fourth,
    // -1, in [1][0].
    EXPECT_EQ(s.gyroDir[0][1], 1.0f);
    EXPECT_EQ(s.gyroDir[1][0], -1.0f);
    EXPECT_TRUE(s.pointerValid);
    EXPECT_EQ(s.pointer[0], -0.5f);
    EXPECT_EQ(s.distance, 2.5f);
    EXPECT_EQ(s.battery, 1);

    // A reconnection starts at rest; the pointer keeps its distance when
    // none is given; an extension change of a gone device is not reported.
    s = Play("0 0 connect remote\n1 0 press a\n2 0 pointer 0 0 3\n3 0 pointer off\n4 0 pointer 0.5 0.5\n");
    EXPECT_TRUE(s.pointerValid);
    EXPECT_EQ(s.distance, 3.0f);
    s = Play("0 0 connect remote\n1 0 press a\n2 0 connect classic\n");
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.device, WPAD_DEVICE_CLASSIC);
    // The second connect put back the rest values, among them -1 on this axis, and dropped the A
    // pressed before it.
    EXPECT_EQ(s.accel[1], -1.0f);
    std::vector<WPADScriptEvent> e = Parse("0 1 disconnect\n1 1 extension 7\n");
    WPADDeviceState gone = WPADDeviceState::AtRest();
    EXPECT_EQ(WPADApplyScriptEvent(e[0], &gone), WPADScriptChange::None);
    EXPECT_EQ(WPADApplyScriptEvent(e[1], &gone), WPADScriptChange::None);
    // None means there is nothing to report, not that nothing was stored: the device number is
    // kept although no remote is connected.
    EXPECT_EQ(gone.device, 7);
}

TEST(WPADScript, EventsKeepTheirTimeChannelAndLine)
{
    const std::vector<WPADScriptEvent> e = Parse("\n# comment\n  250\t3 connect mpls-classic\n250 1 disconnect");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].timeMs, 250);
    EXPECT_EQ(e[0].channel, 3);
    EXPECT_EQ(e[0].line, 3u);
    EXPECT_EQ(e[0].device, WPAD_DEVICE_MPLS_CLASSIC);
    EXPECT_EQ(e[1].line, 4u);
    EXPECT_EQ(e[1].op, WPADScriptOp::Disconnect);
}

TEST(WPADScript, BadLinesAreRefusedByNumber)
{
    struct Case
    {
        // A std::string and not a char pointer, because the last case holds a zero byte that would
        // cut a C string short.
        std::string text;
        uint32_t line;
        // Part of the expected message; the check searches for it, so the rest of the wording may
        // change.
        const char* message;
    };
    // Several cases sit just past a limit: channel 4 after 3, device 256 after the largest byte.
    // 1e39 is beyond the largest float, about 3.4e38, and so is no number at all, while 2000 is a
    // number but out of range. The long press line has 17 words, all of them good, and is refused
    // for their count.
    const Case cases[] = {
        {"0 0 connect remote\n10 0 press q\n", 2, "unknown button \"q\""},
        {"0 0 jump\n", 1, "unknown command \"jump\""},
        {"0 4 connect remote\n", 1, "4 is out of range"},
        {"-1 0 connect remote\n", 1, "-1 is out of range"},
        {"1000000000001 0 disconnect\n", 1, "out of range"},
        {"x 0 connect remote\n", 1, "\"x\" is not a whole number"},
        {"0 0\n", 1, "TIME CHANNEL COMMAND"},
        {"5 0 disconnect\n4 0 disconnect\n", 2, "earlier than the line before"},
        {"0 0 connect toaster\n", 1, "unknown device"},
        {"0 0 connect 256\n", 1, "out of range"},
        {"0 0 stick left 1.5 0\n", 1, "1.5 is out of range"},
        {"0 0 stick up 0 0\n", 1, "not one of the choices"},
        {"0 0 stick left 0\n", 1, "wrong number of values"},
        {"0 0 trigger right -0.1\n", 1, "out of range"},
        {"0 0 accel remote 0 nan 0\n", 1, "\"nan\" is not a number"},
        {"0 0 accel remote 0 1e39 0\n", 1, "is not a number"},
        {"0 0 accel remote 0 2000 0\n", 1, "out of range"},
        {"0 0 gyro spin 1 2 3\n", 1, "speed or direction"},
        {"0 0 gyro direction 1 0 0 0 1 0 0 0\n", 1, "wrong number of values"},
        {"0 0 pointer 0.5\n", 1, "wrong number of values"},
        {"0 0 battery 5\n", 1, "5 is out of range"},
        {"0 0 release\n", 1, "wrong number of values"},
        {"0 0 press a b c z a b c z a b c z a b\n", 1, "too many words"},
        {"0 0 press a\n1 0 press \0b\n"s, 2, "zero byte"},
    };
    for (const Case& c : cases)
    {
        // One event is put in beforehand, so that a parser which cleared the list or added to it
        // before failing would change the size.
        std::vector<WPADScriptEvent> events(1);
        WPADScriptError error{};
        EXPECT_FALSE(WPADParseScript(c.text.data(), c.text.size(), &events, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(std::string(error.message).find(c.message), std::string::npos) << c.text << " -> " << error.message;
        EXPECT_EQ(events.size(), 1u) << "a refused script leaves the events alone";
    }

    // The text as a whole: over the size limit, with line 0.
    std::vector<WPADScriptEvent> events;
    WPADScriptError error{};
    // The size alone must decide: the text is far shorter than the size given, so a parser that
    // read first would run past its end.
    EXPECT_FALSE(WPADParseScript("", kWPADScriptMaxBytes + 1, &events, &error));
    EXPECT_EQ(error.line, 0u);
}

TEST(WPADScript, FuzzSeeds)
{
    const std::filesystem::path dir = FuzzCorpusRoot() / "fuzz_input_script";
    if (FuzzCorpusRoot().empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    int i = 0;
    for (const char* seed : kSeeds)
    {
        const std::string text(seed);
        Parse(text); // every seed is a valid script
        CheckOrWriteSeed(dir / ("script" + std::to_string(i++)), std::vector<uint8_t>(text.begin(), text.end()));
    }
}
