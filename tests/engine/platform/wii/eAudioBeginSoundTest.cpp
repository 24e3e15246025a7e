// The mixer starts samples on the console's voices: the first free channel,
// the start offset wrapped at the pitched length, and no channel for a
// sample that cannot play.
#include "tests/engine/platform/wii/AudioFixture.h"

#include <climits>

namespace
{
class BeginSoundTest : public AudioFixture
{
protected:
    void TearDown() override
    {
        for (int i = 0; i < eAudio::s_nChannels; ++i)
            Stop(eAudio::s_channels[i]);
        AudioFixture::TearDown();
    }

    static eSoundControls Pitched(float semitones)
    {
        eSoundControls c = Centre();
        c.m_fPitch = semitones;
        return c;
    }
};

TEST(BeginSoundOffset, WrapsAtTheLengthThePitchPlays)
{
    struct Row
    {
        int offset;
        int length;
        float pitch;
        int expected;
    };
    const Row rows[] = {
        {700, 600, 12.0f, 100},   // 12 semitones halve the length exactly
        {-700, 600, 12.0f, -100}, // the remainder keeps the offset's sign
        {700, 600, -12.0f, 700},
        {700, 600, 0.0f, 100},
        {600, 600, 0.0f, 0},
        {700, 0, 0.0f, 700},          // no length: the offset stands
        {5, 600, 24.0f, 5},
        {700, 1, 24.0f, 700},         // a pitched length of 0 keeps the offset
        {700, 600, -96.0f, 700},      // 256 times as long
        {INT_MAX, INT_MAX, -96.0f, INT_MAX}, // beyond 32 bits, no overflow
        {INT_MIN, 7, 0.0f, INT_MIN % 7},
    };
    for (const Row& r : rows)
        EXPECT_EQ(static_cast<int>(eAudio::GetPitchedStart(r.offset, r.length, r.pitch)), r.expected)
            << r.offset << " " << r.length << " " << r.pitch;
}

TEST_F(BeginSoundTest, StartsOnTheFirstFreeChannelAtTheWrappedOffset)
{
    eSoundData* sample = Sample({Tone(440, 32000)}, false); // 600 ticks
    const int first = eAudio::BeginSound(sample, 700, Pitched(12), -1);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(eAudio::s_channels[0].m_sampleData.Get(), sample);

    // The same sample started directly at 100 ticks plays from the same place.
    eAudioChannel& direct = Play(sample, 100, Pitched(12));
    ASSERT_NE(direct.m_pVoice, nullptr);
    EXPECT_EQ(AXGetVoiceCurrentAddr(Voice(eAudio::s_channels[0])), AXGetVoiceCurrentAddr(Voice(direct)));

    EXPECT_EQ(eAudio::BeginSound(sample, 0, Centre(), -1), 1);
    Stop(eAudio::s_channels[0]);
    EXPECT_EQ(eAudio::BeginSound(sample, 0, Centre(), -1), 0) << "the scan starts at channel 0";
}

TEST_F(BeginSoundTest, NothingIsStolenAndNothingStartsWithoutASample)
{
    eSoundData* sample = Sample({Tone(440, 3200)}, false);
    eSoundData* empty = NewSoundData(0, 1, false, false);
    eSoundData* noRecord = NewSoundData(600, 1, false, false);
    eSoundData* gone = NewSoundData(600, 1, false, false);
    const cHandleT<eSoundData> dead(gone);
    std::erase(m_samples, gone);
    delete gone;

    struct Row
    {
        cHandleT<eSoundData> sample;
        const char* what;
    };
    const Row rows[] = {{empty, "length 0"}, {dead, "a dead handle"}, {noRecord, "no platform record"}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(eAudio::BeginSound(r.sample, 0, Centre(), -1), -1) << r.what;
        EXPECT_EQ(eAudio::s_channels[0].m_pVoice, nullptr) << r.what;
        // A channel whose voice was refused is left holding no sample.
        EXPECT_EQ(eAudio::s_channels[0].m_sampleData.Get(), nullptr) << r.what;
    }

    // Every channel busy: -1, and every channel keeps its sound.
    eAudioPlatformChannel busy;
    for (int i = 0; i < eAudio::s_nChannels; ++i)
    {
        eAudio::s_channels[i].m_sampleData = noRecord;
        eAudio::s_channels[i].m_pVoice = &busy;
    }
    EXPECT_EQ(eAudio::BeginSound(sample, 0, Centre(), -1), -1);
    for (int i = 0; i < eAudio::s_nChannels; ++i)
    {
        EXPECT_EQ(eAudio::s_channels[i].m_pVoice, &busy);
        EXPECT_EQ(eAudio::s_channels[i].m_sampleData.Get(), noRecord);
        eAudio::s_channels[i].m_pVoice = nullptr;
    }
    EXPECT_EQ(eAudio::BeginSound(sample, 0, Centre(), -1), 0);
}
} // namespace
