// The speaker stream: packets go out while the remote is connected with its
// speaker on and playing, each recorded with its time; others are refused.
#include "tests/sdk/wpad/RemoteFixture.h"

#include "sdk/wpad/WPAD.h"

namespace
{
// Plays a short script on the fixture's manual time base and follows a speaker from off to
// streaming to gone. Packets are accepted once the remote is connected and its speaker has been
// told both ON and PLAY; accepted ones land in a host record that the test reads back.
class WPADSpeakerTest : public RemoteFixture
{
};

TEST_F(WPADSpeakerTest, PacketsGoOutWhileTheSpeakerIsOnAndPlaying)
{
    Start("0 0 connect remote\n100 0 disconnect\n");
    // One byte longer than the packet that is accepted, so the oversized send below still reads
    // inside the array.
    const uint8_t packet[21] = {1, 2, 3};
    EXPECT_FALSE(WPADCanSendStreamData(0));
    WPADControlSpeaker(0, WPAD_SPEAKER_ON, nullptr);
    EXPECT_FALSE(WPADCanSendStreamData(0)) << "on, not playing yet";
    EXPECT_EQ(WPADSendStreamData(0, packet, 20), WPAD_ERR_NO_DEVICE);
    WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr);
    WPADControlSpeaker(0, WPAD_SPEAKER_MUTE, nullptr);
    EXPECT_TRUE(WPADCanSendStreamData(0)) << "muting does not stop the stream";
    AdvanceMs(10);
    EXPECT_EQ(WPADSendStreamData(0, packet, 20), WPAD_ERR_OK);
    // While the stream runs, a bad size or a null packet answers busy and leaves no record.
    EXPECT_EQ(WPADSendStreamData(0, packet, 21), WPAD_ERR_BUSY);
    EXPECT_EQ(WPADSendStreamData(0, nullptr, 20), WPAD_ERR_BUSY);
    EXPECT_FALSE(WPADCanSendStreamData(1)) << "nothing on channel 1";
    EXPECT_EQ(WPADSendStreamData(7, packet, 20), WPAD_ERR_NO_DEVICE);

    const std::vector<WPADHostSpeakerPacket> sent = WPADHostGetSpeakerPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].time, OSMillisecondsToTicks(10));
    EXPECT_EQ(sent[0].size, 20);
    EXPECT_EQ(sent[0].data[2], 3);

    // Switched off, or gone: no more packets.
    WPADControlSpeaker(0, WPAD_SPEAKER_OFF, nullptr);
    EXPECT_FALSE(WPADCanSendStreamData(0));
    WPADControlSpeaker(0, WPAD_SPEAKER_ON, nullptr);
    WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr);
    EXPECT_TRUE(WPADCanSendStreamData(0));
    // The clock goes from 10 to 110 ms, past the disconnect at 100.
    AdvanceMs(100);
    EXPECT_FALSE(WPADCanSendStreamData(0));
    WPADHostClearSpeakerPackets();
    EXPECT_TRUE(WPADHostGetSpeakerPackets().empty());
}
} // namespace
