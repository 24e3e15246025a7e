// Streamed sounds on the stream threads, on a temporary disc with a manual
// time base: the first fill, the end of data armed and played out, looping
// inside a half, start offsets, the stream channels, stopping, and files
// that are missing, empty or shorter than they say.
#include "tests/engine/platform/wii/AudioFixture.h"

#include "core/cFileHandle.h"
#include "sdk/ax/AX.h"
#include "sdk/dvd/DVD.h"
#include "sdk/mix/MIX.h"
#include "sdk/os/OSArena.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr uint32_t kHalf = eAudioPlatformStreamer::kHalfSize;

std::vector<uint8_t> Bytes(size_t size, uint32_t seed)
{
    return NoiseBytes(size, seed);
}

class eAudioPlatformStreamerTest : public AudioFixture
{
protected:
    static eAudioPlatformStreamer& Streamer(int i) { return *eAudioPlatform::GetStreamer(i); }

    // The ring of channel k of stream 0, from byte `from`, as a vector.
    static std::vector<uint8_t> Ring(int k, size_t from, size_t size)
    {
        const uint8_t* ring = Streamer(0).GetRing(k);
        return std::vector<uint8_t>(ring + from, ring + from + size);
    }

    static std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t size)
    {
        return std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(from),
                                    v.begin() + static_cast<ptrdiff_t>(from + size));
    }
};

TEST_F(eAudioPlatformStreamerTest, DataShorterThanAHalfFinishesInTheFirstFillAndIsArmedThere)
{
    const std::vector<uint8_t> data = Bytes(8000, 1); // 1000 frames: 0.4375 s
    const std::vector<uint8_t> file = StreamFile(data, 1);
    eAudioChannel& channel = Play(Streamed(2, 1, false, &file), 0, Centre());
    ASSERT_EQ(channel.m_pVoice, &eAudioPlatform::s_platformChannel[0]);
    EXPECT_FALSE(eAudio::HasChannelStarted(&channel));

    Service(); // the thread opens the file and fills the first half
    EXPECT_FALSE(eAudio::HasChannelStarted(&channel));
    EXPECT_EQ(Ring(0, 0, data.size()), data);
    EXPECT_EQ(Ring(0, data.size(), kHalf - data.size()), std::vector<uint8_t>(kHalf - data.size(), 0));

    const uint32_t reads = DVDHostGetReadCount();
    Service(); // the voices start; the data is all read, so the thread is not started again
    EXPECT_TRUE(eAudio::HasChannelStarted(&channel));
    EXPECT_EQ(DVDHostGetReadCount(), reads);
    AXVPB* voice = Voice(channel);
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_RUN);
    EXPECT_EQ(AXGetVoiceCurrentAddr(voice), Streamer(0).GetRingNibble(0));
    EXPECT_EQ(voice->type, AX_PB_TYPE_STREAM);
    EXPECT_EQ(voice->loop, 1);
    EXPECT_EQ(MIXGetPan(voice), 64) << "the pending controls apply at the start";

    Service(); // playing in the half that holds the end: armed
    EXPECT_EQ(voice->loop, 0);
    EXPECT_EQ(voice->loopAddress, eAudioPlatform::GetZeroBufferNibble());

    Advance(0.4);
    Service();
    EXPECT_TRUE(eAudio::IsChannelPlaying(&channel));
    Advance(0.1);
    Service();
    EXPECT_FALSE(eAudio::IsChannelPlaying(&channel));
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
    EXPECT_EQ(channel.m_pVoice->m_nFlags & eAudioPlatformChannel::kInUse, 0);
}

TEST_F(eAudioPlatformStreamerTest, LoopingDataWrapsInsideAHalf)
{
    // 160 KB a channel: the second fill takes the last 32 KB and then 96 KB
    // from the start again.
    const uint32_t size = 160 * 1024;
    for (int channels : {1, 2})
    {
        const std::vector<uint8_t> left = Bytes(size, 10);
        const std::vector<uint8_t> right = Bytes(size, 11);
        std::vector<uint8_t> data;
        if (channels == 1)
            data = left;
        else
            for (uint32_t at = 0; at < size; at += 16)
            {
                AppendBytes(data, left.data() + at, 16);
                AppendBytes(data, right.data() + at, 16);
            }
        const std::vector<uint8_t> file = StreamFile(data, channels);
        eAudioChannel& channel = Play(Streamed(20 + channels, channels, true, &file), 0, Centre());
        ASSERT_EQ(channel.m_pVoice, &eAudioPlatform::s_platformChannel[0]);
        Service();
        Service(); // the voices start and the second half fills
        for (int k = 0; k < channels; ++k)
        {
            const std::vector<uint8_t>& mine = k == 0 ? left : right;
            EXPECT_EQ(Ring(k, 0, kHalf), Slice(mine, 0, kHalf)) << channels;
            EXPECT_EQ(Ring(k, kHalf, size - kHalf), Slice(mine, kHalf, size - kHalf)) << channels;
            EXPECT_EQ(Ring(k, size, 2 * kHalf - size), Slice(mine, 0, 2 * kHalf - size)) << channels;
        }
        EXPECT_EQ(channel.m_pVoice->m_nVoiceCount, channels);
        EXPECT_TRUE(eAudio::IsChannelPlaying(&channel));
        Stop(channel);
        Service(); // the thread closes its file
    }
}

TEST_F(eAudioPlatformStreamerTest, AnOffsetPastTheDataWraps)
{
    const std::vector<uint8_t> data = Bytes(64 * 1024, 3);
    const std::vector<uint8_t> file = StreamFile(data, 1);
    // 5 s: sample 160000, nibble 16 * 11428 + 8 + 2, byte 91429 rounded down
    // to 32: 91424, which wraps to 25888.
    eAudioChannel& channel = Play(Streamed(4, 1, false, &file), 3000, Centre());
    ASSERT_NE(channel.m_pVoice, nullptr);
    Service();
    EXPECT_EQ(Ring(0, 0, data.size() - 25888), Slice(data, 25888, data.size() - 25888));
    EXPECT_EQ(Ring(0, data.size() - 25888, 64), std::vector<uint8_t>(64, 0));
}

// A stereo stream started at an offset starts there in both channels: the
// offset counts one channel's data, the file holds both. Each offset plays
// the first stream of a fresh platform: the ring is read from its start.
struct StereoOffset
{
    int ticks;
    uint32_t byte; // where each channel starts
};
class eAudioPlatformStreamerStereoOffset : public eAudioPlatformStreamerTest,
                                           public ::testing::WithParamInterface<StereoOffset>
{
};

TEST_P(eAudioPlatformStreamerStereoOffset, StartsBothChannelsThere)
{
    const StereoOffset c = GetParam();
    const uint32_t size = 64 * 1024;
    const std::vector<uint8_t> left = Bytes(size, 30);
    const std::vector<uint8_t> right = Bytes(size, 31);
    std::vector<uint8_t> data;
    for (uint32_t at = 0; at < size; at += 16)
    {
        AppendBytes(data, left.data() + at, 16);
        AppendBytes(data, right.data() + at, 16);
    }
    const std::vector<uint8_t> file = StreamFile(data, 2);
    eAudioChannel& channel = Play(Streamed(40 + c.ticks, 2, false, &file), c.ticks, Centre());
    ASSERT_EQ(channel.m_pVoice, &eAudioPlatform::s_platformChannel[0]);
    Service();
    EXPECT_EQ(Ring(0, 0, size - c.byte), Slice(left, c.byte, size - c.byte));
    EXPECT_EQ(Ring(1, 0, size - c.byte), Slice(right, c.byte, size - c.byte));
}

// 1 s: sample 32000 lies in frame 2285, whose 32-byte unit starts at byte
// 18272 (frame 2284). 5 s: byte 91424 of a channel, which wraps to 25888 of
// its 64 KB.
INSTANTIATE_TEST_SUITE_P(Offsets, eAudioPlatformStreamerStereoOffset,
                         ::testing::Values(StereoOffset{600, 18272}, StereoOffset{3000, 25888}));

// A stream of sound started part way decodes there as it would had it
// played from the start: each voice starts at its frame with the history
// that decoding the channel's data before it leaves (two notes a channel, so
// the frames use predictors that carry any other history on for seconds).
TEST_F(eAudioPlatformStreamerTest, AStreamStartedPartWayDecodesAsFromItsStart)
{
    const auto notes = [](double a, double b) {
        std::vector<int16_t> pcm(3 * 32000);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(3000.0 * (std::sin(2 * M_PI * a * double(i) / 32000.0) +
                                                                 std::sin(2 * M_PI * b * double(i) / 32000.0))));
        return pcm;
    };
    const std::vector<int16_t> pcm[2] = {notes(196, 247), notes(294, 370)};
    std::vector<AdpcmChannel> encoded;
    for (const std::vector<int16_t>& side : pcm)
        encoded.push_back(AdpcmEncode(side.data(), side.size()));
    struct Case
    {
        int channels;
        int ticks;
        uint32_t byte; // where each channel starts
    };
    // 1 s: byte 18272 of a channel (see the offsets above); 2.5 s: sample
    // 80000, nibble 16 * 5714 + 4 + 2, byte 45715 rounded down to 45696.
    const Case cases[] = {{1, 0, 0}, {1, 1500, 45696}, {2, 600, 18272}, {2, 1500, 45696}};
    uint32_t guid = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels from tick " << c.ticks);
        const std::vector<AdpcmChannel> channels(encoded.begin(), encoded.begin() + c.channels);
        const std::vector<uint8_t> file = BuildStream(channels);
        eAudioChannel& channel = Play(Streamed(guid++, c.channels, true, &file), c.ticks, Centre());
        ASSERT_EQ(channel.m_pVoice, &eAudioPlatform::s_platformChannel[0]);
        Service();
        Service(); // the voices start
        ASSERT_TRUE(eAudio::HasChannelStarted(&channel));
        for (int k = 0; k < c.channels; ++k)
        {
            const AdpcmChannel& mine = channels[size_t(k)];
            EXPECT_EQ(Ring(k, 0, 64), Slice(mine.data, c.byte, 64)) << "side " << k;
            const size_t before = c.byte / AdpcmChannel::kFrameBytes * AdpcmChannel::kSamplesPerFrame;
            int16_t h1 = mine.yn1, h2 = mine.yn2;
            if (before > 0)
            {
                const std::vector<int16_t> decoded = AdpcmDecode(mine, mine.data.data(), c.byte, before);
                ASSERT_EQ(decoded.size(), before);
                h1 = decoded[before - 1];
                h2 = decoded[before - 2];
            }
            const AXPBADPCM& record = Voice(channel, k)->adpcm;
            EXPECT_EQ(static_cast<int16_t>(record.yn1), h1) << "side " << k;
            EXPECT_EQ(static_cast<int16_t>(record.yn2), h2) << "side " << k;
            EXPECT_EQ(record.a[2][0], static_cast<uint16_t>(mine.coefs[4])) << "the channel's own predictors";
        }
        Stop(channel);
        Service(); // the thread closes its file
    }
}

TEST_F(eAudioPlatformStreamerTest, StreamsTakeTheStreamChannelsInOrderAndAFifthIsRefused)
{
    for (uint32_t i = 0; i < 4; ++i)
    {
        eAudioChannel& channel = Play(Streamed(100 + i, 1, true), 0, Centre());
        EXPECT_EQ(channel.m_pVoice, &eAudioPlatform::s_platformChannel[i]) << i;
    }
    EXPECT_EQ(Play(Streamed(104, 1, true), 0, Centre()).m_pVoice, nullptr);
    // A sample held in memory never takes a stream channel.
    eAudioChannel& memory = Play(Sample({Tone(440, 320)}, true), 0, Centre());
    EXPECT_EQ(memory.m_pVoice, &eAudioPlatform::s_platformChannel[4]);
}

TEST_F(eAudioPlatformStreamerTest, StoppingClosesTheFile)
{
    const std::vector<uint8_t> file = StreamFile(Bytes(300 * 1024, 5), 1);
    eAudioChannel& channel = Play(Streamed(6, 1, true, &file), 0, Centre());
    Service();
    Service();
    EXPECT_NE(cFileHandle::s_pOpenFileList, nullptr);
    Stop(channel);
    EXPECT_EQ(AXGetVoiceState(eAudioPlatform::s_platformChannel[0].m_voices[0]), AX_PB_STATE_STOP);
    Service();
    EXPECT_EQ(cFileHandle::s_pOpenFileList, nullptr);
    // The channel is free for the next stream.
    EXPECT_EQ(Play(Streamed(7, 1, true), 0, Centre()).m_pVoice, &eAudioPlatform::s_platformChannel[0]);
}

TEST_F(eAudioPlatformStreamerTest, MissingEmptyAndShortFilesEnd)
{
    const std::vector<uint8_t> data = Bytes(8000, 8);
    const std::vector<uint8_t> empty = StreamFile({}, 1);
    const std::vector<uint8_t> shorter = StreamFile(data, 1, 100000);
    const std::vector<uint8_t> header = StreamFile({}, 2);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* file;
        int channels;
        bool loop;
        bool starts;
        double seconds; // how long it plays
    };
    const Case cases[] = {
        {"missing", nullptr, 1, true, false, 0},
        {"records cut off", &empty, 2, false, false, 0}, // one record for a stereo sound
        {"empty", &empty, 1, false, true, 0},
        {"empty and looping", &header, 2, true, true, 0},
        {"shorter than it says", &shorter, 1, false, true, 0.4375},
    };
    uint32_t guid = 200;
    for (const Case& c : cases)
    {
        eAudioChannel& channel = Play(Streamed(guid++, c.channels, c.loop, c.file), 0, Centre());
        ASSERT_NE(channel.m_pVoice, nullptr) << c.name;
        Service();
        Service();
        EXPECT_EQ(eAudio::HasChannelStarted(&channel), c.starts) << c.name;
        if (c.starts)
        {
            Service(); // armed
            if (c.seconds > 0)
            {
                Advance(c.seconds - 0.05);
                Service();
                EXPECT_TRUE(eAudio::IsChannelPlaying(&channel)) << c.name;
                EXPECT_EQ(Ring(0, data.size(), 64), std::vector<uint8_t>(64, 0)) << c.name;
            }
            Advance(0.1);
            Service();
        }
        EXPECT_FALSE(eAudio::IsChannelPlaying(&channel)) << c.name;
        EXPECT_EQ(channel.m_pVoice->m_nFlags & eAudioPlatformChannel::kInUse, 0) << c.name;
        Stop(channel);
        Service();
    }
}
} // namespace

namespace
{
// With the host clock the frames mix on the alarm thread while this thread
// updates channels and streams; the stream threads fill halves meanwhile.
TEST_F(eAudioPlatformStreamerTest, MixesOnTheHostClockWhileTheMainThreadUpdates)
{
    eAudioPlatform::Uninitialize();
    OSSetManualTime(false);
    ASSERT_TRUE(eAudioPlatform::Initialize());
    const std::vector<uint8_t> file = StreamFile(Bytes(40 * 1024, 9), 2);
    eAudioChannel& stream = Play(Streamed(30, 2, true, &file), 0, Centre());
    eSoundData* data = Sample({Tone(440, 3200)}, true);
    eSoundControls controls = Centre();
    controls.m_fPitchRatio = 4.0f; // the stream's data wraps every 0.08 s
    eAudioChannel& sample = Play(data, 0, controls);
    ASSERT_NE(stream.m_pVoice, nullptr);
    ASSERT_NE(sample.m_pVoice, nullptr);
    const uint32_t before = AIHostGetStats().frames;
    // At least 150 ms, and on a loaded machine until ten frames were mixed
    // and the streamer's thread has started the stream (at most five
    // seconds).
    const auto start = std::chrono::steady_clock::now();
    const auto enough = [&] {
        const auto now = std::chrono::steady_clock::now();
        return (now - start >= std::chrono::milliseconds(150) && AIHostGetStats().frames - before >= 10u &&
                eAudio::HasChannelStarted(&stream)) ||
               now - start >= std::chrono::seconds(5);
    };
    for (int i = 0; !enough(); ++i)
    {
        controls.m_fVolume = 0.5f + 0.5f * float(i % 2);
        eAudio::UpdateChannel(&stream, controls);
        eAudio::UpdateChannel(&sample, controls);
        eAudio::PlatformUpdate(cTimeValue(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(AIHostGetStats().frames - before, 10u);
    EXPECT_TRUE(eAudio::HasChannelStarted(&stream));
    EXPECT_TRUE(eAudio::IsChannelPlaying(&stream));
    EXPECT_TRUE(eAudio::IsChannelPlaying(&sample));
}
} // namespace
