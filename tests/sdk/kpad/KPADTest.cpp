// Reading the remote stand-in: 200 samples a second of time-base time,
// newest first and each as the script had the remote at its time; exact
// queued samples; the pointer switch; settings and the calibration.
#include "tests/sdk/wpad/RemoteFixture.h"

namespace
{
// Reads the remote through KPADRead while the test moves time by hand. Start loads a script of
// timed events, AdvanceMs makes samples fall due every 5 ms, and a read hands them over once,
// newest at index 0. The later tests set a channel's state through the library and look at it
// through KPADHostGetChannel.
class KPADTest : public RemoteFixture
{
protected:
    KPADStatus samples[32];
};

TEST_F(KPADTest, SamplesFallDueTwoHundredASecondAndComeNewestFirst)
{
    Start("0 0 connect remote\n"
          "12 0 accel remote 2 0 0\n"
          "12 0 press a\n");
    AdvanceMs(20);
    ASSERT_EQ(KPADRead(0, samples, 32), 4); // at 5, 10, 15 and 20 ms
    // The events at 12 ms fall between the samples at 10 and 15 ms, so only the two newest, at
    // indices 0 and 1, show them.
    const float x[] = {2.0f, 2.0f, 0.0f, 0.0f};
    const uint32_t hold[] = {WPAD_BUTTON_A, WPAD_BUTTON_A, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(samples[i].acc.x, x[i]) << i;
        EXPECT_EQ(samples[i].hold, hold[i]) << i;
        EXPECT_EQ(samples[i].error, WPAD_ERR_OK);
        EXPECT_EQ(samples[i].device, WPAD_DEVICE_REMOTE);
    }
    EXPECT_EQ(samples[3].acc.y, -1.0f) << "lying flat at rest";
    // At 10 ms the vector is (0, -1, 0), at 15 ms (2, 0, 0): 2 - 1 = 1. From 15 to 20 ms the
    // length stays 2, which gives 0.
    EXPECT_EQ(samples[1].accSpeed, 1.0f) << "the length grew from 1 to 2 g";
    EXPECT_EQ(samples[0].accSpeed, 0.0f);

    EXPECT_EQ(KPADRead(0, samples, 32), 0) << "nothing new fell due";
    AdvanceMs(13);
    EXPECT_EQ(KPADRead(0, samples, 32), 2); // 25 and 30 ms

    // Never more than the caller's buffer: the newest ones.
    AdvanceMs(102); // 135 ms: 21 fell due
    // The samples from 35 to 135 ms are 21; the five oldest are dropped, not kept for the next
    // read.
    EXPECT_EQ(KPADRead(0, samples, 16), 16);
    EXPECT_EQ(KPADRead(0, samples, 16), 0);
    EXPECT_EQ(KPADRead(1, samples, 16), 0) << "an empty channel";
    EXPECT_EQ(KPADRead(9, samples, 16), 0);
}

TEST_F(KPADTest, QueuedSamplesComeInsteadOfTheRemotesOwn)
{
    Start("");
    for (uint32_t i = 0; i < 12; ++i)
    {
        KPADStatus s{};
        s.hold = i;
        s.error = static_cast<int8_t>(i == 11 ? WPAD_ERR_BUSY : WPAD_ERR_OK);
        KPADHostQueueSample(2, s);
    }
    AdvanceMs(100);
    // Twelve samples are queued but only the newest five fit, so hold runs from 11 down to 7 and
    // the other seven are lost.
    ASSERT_EQ(KPADRead(2, samples, 5), 5) << "queued samples come even without a remote";
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(samples[i].hold, 11 - i);
    EXPECT_EQ(samples[0].error, WPAD_ERR_BUSY);
    EXPECT_EQ(KPADRead(2, samples, 5), 0) << "the queue is used up, and no remote is connected";
}

TEST_F(KPADTest, ThePointerIsValidOnlyWhileSwitchedOn)
{
    Start("0 0 connect remote\n0 0 pointer 0.5 -0.25 2\n");
    AdvanceMs(5);
    ASSERT_EQ(KPADRead(0, samples, 32), 1);
    EXPECT_NE(samples[0].dpdValid, 0);
    EXPECT_EQ(samples[0].pos.x, 0.5f);
    EXPECT_EQ(samples[0].pos.y, -0.25f);
    EXPECT_EQ(samples[0].dist, 2.0f);
    KPADDisableDPD(0);
    AdvanceMs(5);
    ASSERT_EQ(KPADRead(0, samples, 32), 1);
    EXPECT_EQ(samples[0].dpdValid, 0);
    EXPECT_EQ(samples[0].dist, 0.0f);
    // A switched-off pointer reports distance 0, and the speed is the change from the sample
    // before: 0 - 2 = -2.
    EXPECT_EQ(samples[0].distSpeed, -2.0f);
    EXPECT_FALSE(KPADHostGetChannel(0).dpdEnabled);
}

TEST_F(KPADTest, SettingsAreKept)
{
    KPADInit();
    KPADSetPosParam(1, 0.1f, 0.2f);
    KPADSetDistParam(1, 0.3f, 0.4f);
    KPADEnableAimingMode(1);
    KPADEnableMpls(1, 5);
    const KPADDirection base = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    KPADSetMplsDirReviseBase(1, &base);
    KPADEnableMplsAccRevise(1);
    KPADSetMplsAccReviseParam(1, 0.5f, 0.6f);
    KPADSetPosParam(8, 1.0f, 1.0f); // no such channel
    // Had the call for channel 8 landed on this channel, posParam[1] would be 1.0 here.
    const KPADHostChannel c = KPADHostGetChannel(1);
    EXPECT_EQ(c.posParam[1], 0.2f);
    EXPECT_EQ(c.distParam[0], 0.3f);
    EXPECT_TRUE(c.aimingMode);
    EXPECT_EQ(c.mplsMode, 5);
    EXPECT_EQ(c.dirReviseBase.X.y, 1.0f);
    EXPECT_TRUE(c.accRevise);
    EXPECT_EQ(c.accReviseParam[1], 0.6f);
    KPADDisableMpls(1);
    EXPECT_EQ(KPADHostGetChannel(1).mplsMode, 0);
    int work = 0;
    KPADSetMplsWorkarea(&work);
    EXPECT_EQ(KPADHostGetMplsWorkarea(), &work);
    // The library holds the address of a local variable, so it must be cleared before the test
    // returns.
    KPADSetMplsWorkarea(nullptr);
}

TEST_F(KPADTest, ACalibrationEndsAfterItsWorkCalls)
{
    KPADInit();
    KPADHostSetCalibrationCalls(3);
    // Zero means both "finished" and "not running", so the calibrating flag is needed to tell the
    // state.
    EXPECT_EQ(KPADWorkMplsCalibration(0), 0.0f) << "none runs";
    KPADStartMplsCalibration(0);
    EXPECT_GT(KPADWorkMplsCalibration(0), 0.0f);
    EXPECT_GT(KPADWorkMplsCalibration(0), 0.0f);
    EXPECT_TRUE(KPADHostGetChannel(0).calibrating);
    // With three calls configured, the first two return more than zero and the third ends the
    // calibration.
    EXPECT_EQ(KPADWorkMplsCalibration(0), 0.0f);
    EXPECT_FALSE(KPADHostGetChannel(0).calibrating);
    KPADStartMplsCalibration(0);
    KPADStopMplsCalibration(0);
    // Stopping ends it at once, with no work calls made.
    EXPECT_EQ(KPADWorkMplsCalibration(0), 0.0f);
}
} // namespace
