// Levels and pans turned into a voice's mix at the update: the level law, the
// constant-power pan, mono, the fader, and released channels.
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/mix/MIX.h"
#include "sdk/os/OSTime.h"

#include <gtest/gtest.h>

namespace
{
TEST(MIX, LevelsAndPansBecomeTheVoicesMix)
{
    OSSetManualTime(true);
    AXInit();
    MIXInit();
    AXVPB* v = AXAcquireVoice(1, nullptr, 0);
    ASSERT_NE(v, nullptr);
    struct Case
    {
        uint32_t mode;
        int input;
        int fader;
        int pan;
        uint16_t left;
        uint16_t right;
    };
    const Case cases[] = {
        {MIX_SOUND_MODE_STEREO, 0, 0, 0, 32768, 0},       // unity, hard left
        {MIX_SOUND_MODE_STEREO, 0, 0, 127, 0, 32768},     // hard right
        {MIX_SOUND_MODE_STEREO, -60, 0, 0, 16423, 0},     // -6 dB: 10^(-0.3)
        {MIX_SOUND_MODE_STEREO, -30, -30, 0, 16423, 0},   // the fader adds
        {MIX_SOUND_MODE_STEREO, 60, 0, 0, 65381, 0},      // +6 dB
        {MIX_SOUND_MODE_STEREO, -960, 0, 0, 0, 0},        // silence
        {MIX_SOUND_MODE_STEREO, 0, 0, 200, 0, 32768},     // pans beyond the range hold at the ends
        {MIX_SOUND_MODE_MONO, 0, 0, 0, 23170, 23170},     // mono: both sides, 3 dB down
        {MIX_SOUND_MODE_MONO, 0, 0, 127, 23170, 23170},
    };
    for (const Case& c : cases)
    {
        MIXSetSoundMode(c.mode);
        MIXInitChannel(v, 0, c.input, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, c.pan, 127, c.fader);
        EXPECT_EQ(MIXGetInput(v), c.input);
        EXPECT_EQ(MIXGetPan(v), c.pan);
        MIXUpdateSettings();
        EXPECT_EQ(v->mix.vL, c.left) << c.input << " " << c.pan;
        EXPECT_EQ(v->mix.vR, c.right) << c.input << " " << c.pan;
    }
    // The centre of the constant-power law.
    MIXSetSoundMode(MIX_SOUND_MODE_STEREO);
    MIXSetPan(v, 64);
    MIXSetInput(v, 0);
    MIXSetFader(v, 0);
    MIXUpdateSettings();
    EXPECT_EQ(v->mix.vL, 23170); // an eighth of a turn: both sides alike
    EXPECT_EQ(v->mix.vR, 23170);


    // A released channel is no longer driven.
    MIXReleaseChannel(v);
    EXPECT_EQ(MIXGetInput(v), MIX_LEVEL_SILENT);
    const AXPBMIX silent{};
    AXSetVoiceMix(v, &silent);
    MIXSetInput(v, 0);
    MIXUpdateSettings();
    EXPECT_EQ(v->mix.vL, 0);
    AXQuit();
    AIHostReset();
    OSSetManualTime(false);
}
} // namespace
