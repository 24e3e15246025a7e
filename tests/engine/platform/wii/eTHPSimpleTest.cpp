/*
 * Plays a generated movie with a 1 kHz tone through the simple THP player and checks its sound:
 * mixing, volume, the captured output and the handover of the audio DMA callback. Setup follows
 * the order the player needs: initialise, open, ask for the memory size, give the buffer, preload,
 * start the audio. Decoding a frame fills the player's sound buffers, and the mix callback empties
 * them as audio time passes. The player is global state outside the fixture, so a test that shuts
 * it down has to initialise it again for the teardown.
 */
#include "engine/platform/wii/eTHPSimple.h"

#include "sdk/os/OSInterrupt.h"
#include "sdk/thp/THP.h"
#include "tests/engine/platform/wii/AudioFixture.h"
#include "tests/engine/platform/wii/MovieTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
using namespace movie_test;

// The player in front of the engine's audio with a movie of a 1 kHz tone
// open, preloaded and playing.
class eTHPSimpleTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // 32000 / 60 is 533 in whole numbers, so twelve movie frames carry 6396 samples, about 0.2
        // s.
        m_sound = movie_test::Tone(1000, 32000 / 60 * 12, 1);
        m_disc.Write("Movies/tone.thp", Movie(12, 64, 48, &m_sound, 60.0f));
        ASSERT_TRUE(THPSimpleInit(1, nullptr));
        ASSERT_TRUE(THPSimpleOpen("Movies/tone.thp"));
        const uint32_t need = THPSimpleCalcNeedMemory();
        ASSERT_GT(need, 0u);
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the need is
        // rounded up: 100 bytes would become 128.
        m_buffer.reset(static_cast<uint8_t*>(std::aligned_alloc(32, (need + 31) & ~31u)));
        ASSERT_TRUE(THPSimpleSetBuffer(m_buffer.get()));
        ASSERT_TRUE(THPSimplePreLoad(0));
        THPSimpleAudioStart();
    }

    void TearDown() override
    {
        // Undone in reverse: sound first, then loading, then the file and the player. m_buffer is
        // a member and is released only after all of this.
        THPSimpleAudioStop();
        THPSimpleLoadStop();
        THPSimpleClose();
        THPSimpleQuit();
        AudioFixture::TearDown();
    }

    // Memory from std::aligned_alloc must go back through std::free, not delete.
    struct Free
    {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    PcmSound m_sound;
    std::unique_ptr<uint8_t, Free> m_buffer;
};

// Energy of a frequency in the left channel of interleaved stereo samples.
double Energy(const int16_t* stereo, size_t frames, double hz)
{
    // Correlating with both cosine and sine makes the result independent of the tone's phase. A
    // sine of amplitude A gives about A / 2, so a limit of 2000 asks for an amplitude of about
    // 4000.
    double re = 0, im = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double phase = 2 * M_PI * hz * double(i) / 32000.0;
        re += stereo[i * 2] * std::cos(phase);
        im += stereo[i * 2] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / double(frames);
}

TEST_F(eTHPSimpleTest, MixAudioPassesTheMovieAtFullVolumeAndNothingAtZero)
{
    ASSERT_EQ(THPSimpleDecode(0), kTHPDecodeOK);
    const uint32_t samples = 32000 / 60;
    // What the first frame's sound decodes to.
    std::vector<int16_t> frame0(samples * 2);
    {
        // Encoded and decoded again instead of taken from m_sound, so the expected samples include
        // the codec's loss.
        const std::vector<uint8_t> block = EncodeMovieSound(m_sound.samples.data(), samples, 1);
        ASSERT_EQ(THPAudioDecode(frame0.data(), block.data(), uint32_t(block.size()), 1, samples), samples);
    }
    std::vector<int16_t> in(kTHPMixSamples * 2), out(kTHPMixSamples * 2);
    // The right channel sits near the top of the range, so that adding the movie can reach the
    // clamp at 32767.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>(i % 2 ? 30000 : -1000);

    const bool level = OSDisableInterrupts(); // no audio frame beside the test
    ASSERT_TRUE(THPSimpleSetVolume(127, 0));
    MixAudio(out.data(), nullptr, kTHPMixSamples);
    for (uint32_t i = 0; i < kTHPMixSamples * 2; ++i)
        ASSERT_EQ(out[i], frame0[i]) << i << ": gain 32768 >> 15 passes the sample";
    // The second mix goes on where the first stopped, hence the offset of kTHPMixSamples stereo
    // pairs into frame0.
    MixAudio(out.data(), in.data(), kTHPMixSamples);
    for (uint32_t i = 0; i < kTHPMixSamples * 2; ++i)
        ASSERT_EQ(out[i], std::clamp(in[i] + frame0[kTHPMixSamples * 2 + i], -32768, 32767)) << i;

    ASSERT_TRUE(THPSimpleSetVolume(0, 0));
    MixAudio(out.data(), in.data(), kTHPMixSamples);
    EXPECT_EQ(out, in) << "silent at volume 0";
    // Without input at volume 0: silence.
    MixAudio(out.data(), nullptr, kTHPMixSamples);
    EXPECT_EQ(out, std::vector<int16_t>(kTHPMixSamples * 2, 0));
    OSRestoreInterrupts(level);
}

TEST_F(eTHPSimpleTest, VolumeIsClampedAndRampsAtMostSixtySeconds)
{
    EXPECT_TRUE(THPSimpleSetVolume(200, 0));
    EXPECT_EQ(THPSimpleGetVolume(), 127.0f);
    EXPECT_EQ(THPSimpleGetRampSamples(), 0u);
    // The ramp is cut from 70,000 to 60,000 ms. The target changes at once, while the current
    // volume is still 127 because no samples have been mixed since.
    EXPECT_TRUE(THPSimpleSetVolume(64, 70000));
    EXPECT_EQ(THPSimpleGetTargetVolume(), 64.0f);
    EXPECT_EQ(THPSimpleGetVolume(), 127.0f);
    EXPECT_EQ(THPSimpleGetRampSamples(), 60000u * 32u) << "60,000 ms at 32 kHz";
    EXPECT_TRUE(THPSimpleSetVolume(-5, 0));
    EXPECT_EQ(THPSimpleGetVolume(), 0.0f);
}

TEST_F(eTHPSimpleTest, TheCapturedSoundHoldsTheEngineAndTheMovie)
{
    const std::string folder = MakeTempFolder("movie-capture");
    const std::string path = folder + "/capture.wav";
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    eSoundData* data = Sample({Tone(440, 32000)}, true);
    ASSERT_NE(Play(data, 0, Centre()).m_pVoice, nullptr);
    // Each movie frame's sound is decoded once its buffer is free.
    int decoded = 0;
    // At most 200 ticks of 5 ms, one second in all, so a stalled player fails the count below
    // instead of hanging the test.
    for (int tick = 0; tick < 200 && decoded < 12; ++tick)
    {
        int32_t result = THPSimpleDecode(0);
        // No frame is ready but a read is under way: wait for it and try once more.
        if (result == kTHPDecodeNoFrame && THPSimpleIsReading())
        {
            THPSimpleWaitRead();
            result = THPSimpleDecode(0);
        }
        // A full audio queue is no error. The frame is not counted, and the next tick tries again
        // after Advance has let some sound play.
        ASSERT_TRUE(result == kTHPDecodeOK || result == kTHPDecodeAudioFull) << result;
        decoded += result == kTHPDecodeOK;
        Advance(0.005);
    }
    EXPECT_EQ(decoded, 12);
    Advance(0.05);
    // Ends the capture before the file is read back.
    AIHostSetCaptureFile(nullptr);

    const std::vector<uint8_t> wav = ReadHostFile(path);
    // 44 bytes of header, then 4 bytes per stereo pair. The window below ends at pair 1600 + 3200
    // = 4800, inside the 6400 required here.
    ASSERT_GT(wav.size(), 44u + 6400u * 4);
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    // 0.1 s in the middle, where both play.
    const int16_t* middle = samples.data() + 1600 * 2;
    // 3200 samples are 0.1 s, in which 440, 1000 and 3000 Hz all make whole cycles, so the tones
    // do not leak into each other's result. 3000 Hz is in neither source and shows the background
    // level.
    EXPECT_GT(Energy(middle, 3200, 440), 2000.0) << "the engine's voice";
    EXPECT_GT(Energy(middle, 3200, 1000), 2000.0) << "the movie's tone";
    EXPECT_LT(Energy(middle, 3200, 3000), 200.0);
    std::filesystem::remove_all(folder);
}

TEST_F(eTHPSimpleTest, QuitGivesTheEngineItsCallbackBack)
{
    // Registering returns the previous callback, so it is read by registering null and then put
    // back.
    const AIDCallback mine = AIRegisterDMACallback(nullptr);
    EXPECT_EQ(mine, &THPAudioMixCallback);
    AIRegisterDMACallback(mine);
    THPSimpleAudioStop();
    ASSERT_TRUE(THPSimpleLoadStop());
    ASSERT_TRUE(THPSimpleClose());
    THPSimpleQuit();
    const AIDCallback engine = AIRegisterDMACallback(nullptr);
    EXPECT_NE(engine, nullptr);
    EXPECT_NE(engine, &THPAudioMixCallback);
    AIRegisterDMACallback(engine);
    ASSERT_TRUE(THPSimpleInit(1, nullptr)); // TearDown's calls find nothing open
}
} // namespace
