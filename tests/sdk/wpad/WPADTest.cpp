// The remote stand-in's channels: the default remote, scripted connections,
// reports delivered from inside the next call on the calling thread, the
// record of calls, battery and the game's own disconnect.
#include "sdk/wpad/WPAD.h"
#include "tests/sdk/wpad/RemoteFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Heard
{
    char kind; // 'c' connection, 'e' extension, 's' speaker
    int32_t channel;
    int32_t result;
    std::thread::id thread;

    bool operator==(const Heard& o) const { return kind == o.kind && channel == o.channel && result == o.result; }
};

std::vector<Heard> g_heard;

void OnConnect(int32_t channel, int32_t result)
{
    g_heard.push_back({'c', channel, result, std::this_thread::get_id()});
}

void OnExtension(int32_t channel, int32_t device)
{
    g_heard.push_back({'e', channel, device, std::this_thread::get_id()});
}

void OnSpeaker(int32_t channel, int32_t result)
{
    g_heard.push_back({'s', channel, result, std::this_thread::get_id()});
}

// A callback that starts a speaker command: its report waits for the next call.
void OnConnectStartSpeaker(int32_t channel, int32_t result)
{
    OnConnect(channel, result);
    WPADControlSpeaker(channel, WPAD_SPEAKER_ON, &OnSpeaker);
}

class WPADTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        g_heard.clear();
    }

    static int32_t Probe(int32_t channel, uint32_t* device = nullptr) { return WPADProbe(channel, device); }
};

TEST_F(WPADTest, WithoutAScriptChannelZeroHoldsABareRemote)
{
    KPADInit();
    uint32_t device = 99;
    EXPECT_EQ(Probe(0, &device), WPAD_ERR_OK);
    EXPECT_EQ(device, WPAD_DEVICE_REMOTE);
    for (int32_t channel : {1, 2, 3, -1, 4})
        EXPECT_EQ(Probe(channel), WPAD_ERR_NO_DEVICE) << channel;
    WPADInfo info{};
    ASSERT_EQ(WPADGetInfo(0, &info), WPAD_ERR_OK);
    EXPECT_EQ(info.battery, 4);
    EXPECT_EQ(info.lowBattery, 0);
    EXPECT_EQ(WPADGetInfo(1, &info), WPAD_ERR_NO_DEVICE);
}

TEST_F(WPADTest, TheScriptConnectsInTimeBaseMilliseconds)
{
    Start("0 1 connect classic\n100 1 extension mpls-classic\n100 2 connect nunchuk\n250 1 battery 1\n"
          "300 1 disconnect\n");
    EXPECT_EQ(Probe(0), WPAD_ERR_NO_DEVICE) << "with a script, channel 0 starts empty";
    uint32_t device = 0;
    EXPECT_EQ(Probe(1, &device), WPAD_ERR_OK);
    EXPECT_EQ(device, WPAD_DEVICE_CLASSIC);
    AdvanceMs(99);
    EXPECT_EQ(Probe(2), WPAD_ERR_NO_DEVICE);
    AdvanceMs(1);
    EXPECT_EQ(Probe(2), WPAD_ERR_OK);
    EXPECT_EQ(Probe(1, &device), WPAD_ERR_OK);
    EXPECT_EQ(device, WPAD_DEVICE_MPLS_CLASSIC);
    AdvanceMs(150);
    WPADInfo info{};
    ASSERT_EQ(WPADGetInfo(1, &info), WPAD_ERR_OK);
    EXPECT_NE(info.lowBattery, 0);
    AdvanceMs(50);
    EXPECT_EQ(Probe(1), WPAD_ERR_NO_DEVICE);

    // Loading a script while the library runs starts it at once.
    const std::string again = "0 3 connect remote\n";
    ASSERT_TRUE(WPADHostLoadScript(again.data(), again.size(), nullptr));
    EXPECT_EQ(Probe(3), WPAD_ERR_OK);
    EXPECT_EQ(Probe(2), WPAD_ERR_NO_DEVICE);
}

// A held clock: the lines at time 0 play when the library starts, the rest
// as the host moves the clock, whatever the time base does.
TEST_F(WPADTest, AHeldScriptMovesOnlyAsTheHostMovesItsClock)
{
    WPADHostHoldScript();
    WPADHostAdvanceScript(OSMillisecondsToTicks(500)); // before the start: not counted
    Start("0 0 connect remote\n100 1 connect nunchuk\n200 1 disconnect\n");
    EXPECT_EQ(Probe(0), WPAD_ERR_OK);
    AdvanceMs(5000);
    EXPECT_EQ(Probe(1), WPAD_ERR_NO_DEVICE) << "the time base does not move a held clock";
    WPADHostAdvanceScript(OSMillisecondsToTicks(99));
    EXPECT_EQ(Probe(1), WPAD_ERR_NO_DEVICE);
    WPADHostAdvanceScript(OSMillisecondsToTicks(1));
    EXPECT_EQ(Probe(1), WPAD_ERR_OK);
    KPADStatus samples[16];
    const int32_t n = KPADRead(1, samples, 16);
    EXPECT_GT(n, 0) << "the samples follow the held clock";
    AdvanceMs(5000);
    EXPECT_EQ(Probe(1), WPAD_ERR_OK);
    WPADHostAdvanceScript(OSMillisecondsToTicks(100));
    EXPECT_EQ(Probe(1), WPAD_ERR_NO_DEVICE);

    // Reset lets the clock go with the time base again.
    KPADHostReset();
    Start("0 0 connect remote\n100 1 connect nunchuk\n");
    WPADHostAdvanceScript(OSMillisecondsToTicks(100));
    EXPECT_EQ(Probe(1), WPAD_ERR_NO_DEVICE);
    AdvanceMs(100);
    EXPECT_EQ(Probe(1), WPAD_ERR_OK);
}

TEST_F(WPADTest, ReportsComeFromInsideTheNextCallOnTheCallingThread)
{
    Start("0 0 connect remote\n50 1 connect remote\n60 1 extension nunchuk\n70 1 disconnect\n");
    // A callback installed on a connected channel hears of the remote, from
    // the next call on.
    KPADSetConnectCallback(0, &OnConnect);
    EXPECT_TRUE(g_heard.empty());
    KPADSetConnectCallback(1, &OnConnect);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0], (Heard{'c', 0, WPAD_ERR_OK, {}}));
    EXPECT_EQ(g_heard[0].thread, std::this_thread::get_id());
    WPADSetExtensionCallback(1, &OnExtension);
    EXPECT_EQ(g_heard.size(), 1u);

    AdvanceMs(80); // connection, extension and disconnection of channel 1 fall due together
    EXPECT_EQ(g_heard.size(), 1u) << "time passing alone calls nothing";
    Probe(3);
    const std::vector<Heard> expected = {
        {'c', 0, WPAD_ERR_OK, {}},
        {'c', 1, WPAD_ERR_OK, {}},
        {'e', 1, WPAD_DEVICE_NUNCHUK, {}},
        {'c', 1, WPAD_ERR_NO_DEVICE, {}},
    };
    EXPECT_EQ(g_heard, expected);
    for (const Heard& h : g_heard)
        EXPECT_EQ(h.thread, std::this_thread::get_id());
}

TEST_F(WPADTest, AReportRaisedInsideACallbackWaitsForTheNextCall)
{
    Start("0 0 connect remote\n0 1 connect remote\n");
    KPADSetConnectCallback(0, &OnConnectStartSpeaker);
    Probe(0);
    ASSERT_EQ(g_heard.size(), 1u);
    Probe(0);
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1], (Heard{'s', 0, WPAD_ERR_OK, {}}));
    // Speaker commands on an empty channel report the error.
    WPADControlSpeaker(2, WPAD_SPEAKER_ON, &OnSpeaker);
    Probe(0);
    EXPECT_EQ(g_heard.back(), (Heard{'s', 2, WPAD_ERR_NO_DEVICE, {}}));
}

TEST_F(WPADTest, CallsThatReachTheRemotesAreRecorded)
{
    KPADInit();
    WPADControlMotor(0, WPAD_MOTOR_RUMBLE);
    EXPECT_EQ(WPADHostGetMotor(0), WPAD_MOTOR_RUMBLE);
    WPADControlMotor(0, WPAD_MOTOR_STOP);
    WPADControlSpeaker(1, WPAD_SPEAKER_PLAY, nullptr);
    EXPECT_EQ(WPADSetDataFormat(0, WPAD_FORMAT_NUNCHUK_POINTER), WPAD_ERR_OK);
    EXPECT_EQ(WPADGetDataFormat(0), WPAD_FORMAT_NUNCHUK_POINTER);
    WPADShutdown();
    WPADDisconnect(3);
    WPADControlMotor(7, WPAD_MOTOR_RUMBLE); // no such channel: not recorded
    const std::vector<WPADHostCall> expected = {
        {WPADHostCallKind::Motor, 0, WPAD_MOTOR_RUMBLE},
        {WPADHostCallKind::Motor, 0, WPAD_MOTOR_STOP},
        {WPADHostCallKind::Speaker, 1, WPAD_SPEAKER_PLAY},
        {WPADHostCallKind::DataFormat, 0, WPAD_FORMAT_NUNCHUK_POINTER},
        {WPADHostCallKind::Shutdown, -1, 0},
        {WPADHostCallKind::Disconnect, 3, 0},
    };
    EXPECT_EQ(WPADHostGetCalls(), expected);
    WPADHostClearCalls();
    EXPECT_TRUE(WPADHostGetCalls().empty());
}

TEST_F(WPADTest, TheGameCanDisconnectARemoteAndTheScriptConnectItAgain)
{
    Start("0 2 connect nunchuk\n10 2 press a\n100 2 connect remote\n");
    KPADSetConnectCallback(2, &OnConnect);
    Probe(2);
    g_heard.clear();
    WPADDisconnect(2);
    EXPECT_EQ(Probe(2), WPAD_ERR_NO_DEVICE);
    EXPECT_EQ(g_heard, (std::vector<Heard>{{'c', 2, WPAD_ERR_NO_DEVICE, {}}}));
    // No samples while it is gone, even of the time before.
    AdvanceMs(50);
    KPADStatus samples[16];
    EXPECT_EQ(KPADRead(2, samples, 16), 0);
    AdvanceMs(50);
    EXPECT_EQ(Probe(2), WPAD_ERR_OK);
    EXPECT_EQ(g_heard.back(), (Heard{'c', 2, WPAD_ERR_OK, {}}));
}
} // namespace
