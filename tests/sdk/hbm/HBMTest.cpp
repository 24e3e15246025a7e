// The HOME-button menu stand-in: it records its calls and plays the menu
// from the controller data given to HBMCalc.
#include "sdk/hbm/HBM.h"

#include "sdk/wpad/WPAD.h"

#include <gtest/gtest.h>

namespace
{
// Drives the menu one frame at a time and checks the choice it reports and the calls it logs.
// SetUp resets, creates and initialises in that order, so every log starts with Create and Init.
// Calc then plays one frame with the given buttons held on a single controller.
class HBMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HBMHostReset();
        HBMCreate(&m_info);
        HBMInit();
    }
    void TearDown() override { HBMHostReset(); }

    int32_t Calc(uint32_t hold)
    {
        KPADStatus kpad{};
        kpad.hold = hold;
        HBMControllerData data{};
        // Only the second controller is present; the other pointers stay null.
        data.pad[1].kpad = &kpad;
        return HBMCalc(&data);
    }

    HBMDataInfo m_info{};
};

TEST_F(HBMTest, AButtonChoosesWhenItGoesDownAfterTheMenuOpened)
{
    struct Case
    {
        uint32_t button;
        int32_t choice;
    };
    for (const Case& c : {Case{WPAD_BUTTON_1, 1}, Case{WPAD_BUTTON_2, 2}, Case{WPAD_BUTTON_HOME, 0},
                          Case{WPAD_BUTTON_B, 0}, Case{WPAD_BUTTON_A, -1}})
    {
        HBMInit();
        // A button already down on the first frame must not choose; it has to be released and
        // pressed again.
        EXPECT_EQ(Calc(c.button), HBM_SELECT_NULL) << "held as the menu opened";
        EXPECT_EQ(Calc(0), HBM_SELECT_NULL);
        EXPECT_EQ(Calc(c.button), c.choice) << c.button;
        EXPECT_EQ(HBMGetSelectBtnNum(), c.choice) << c.button;
    }
}

TEST_F(HBMTest, ABlackOutEndsWithTheRestartChoiceAndEveryCallIsRecorded)
{
    HBMStartBlackOut();
    int frames = 0;
    // The assertion also keeps a black-out that never ends from looping forever. The call that
    // returns the choice is not counted in frames, hence the one extra Calc in the log below.
    while (Calc(0) < 0)
        ASSERT_LE(++frames, HBM_BLACKOUT_FRAMES);
    EXPECT_EQ(frames, HBM_BLACKOUT_FRAMES);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_BTN2);

    size_t n = 0;
    const HBMHostCall* calls = HBMHostGetCalls(&n);
    ASSERT_GE(n, 3u);
    EXPECT_EQ(calls[0].id, HBMCallId::Create);
    EXPECT_EQ(calls[0].args[0], reinterpret_cast<uintptr_t>(&m_info));
    EXPECT_EQ(calls[1].id, HBMCallId::Init);
    EXPECT_EQ(calls[2].id, HBMCallId::StartBlackOut);
    EXPECT_EQ(HBMHostCountCalls(HBMCallId::Calc), size_t(HBM_BLACKOUT_FRAMES + 1));
    EXPECT_TRUE(HBMHostIsCreated());
    HBMDelete();
    EXPECT_FALSE(HBMHostIsCreated());
}
} // namespace
