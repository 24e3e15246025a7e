// The console voices of the mixer: pitch, volume, pan and start offsets as
// the voices take them, samples that end or loop, the sample block reader,
// the sound mode, the capture of what plays, and the remote speakers.
#include "tests/engine/platform/wii/AudioFixture.h"

#include "engine/input/eInputJoystick.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSArena.h"
#include "sdk/mix/MIX.h"
#include "sdk/sc/SCHost.h"
#include "sdk/kpad/KPAD.h"
#include "sdk/wpad/WPADHost.h"

#include <filesystem>

namespace
{
class eAudioPlatformTest : public AudioFixture
{
};

TEST_F(eAudioPlatformTest, ControlsBecomeRatioLevelPanAndStartPosition)
{
    // Half a second at 32 kHz: 300 ticks.
    eSoundData* data = Sample({Tone(440, 16000)}, true);
    const uint32_t start = data->m_pPlatform->m_startAddr[0];
    struct Case
    {
        const char* name;
        float pitchRatio;
        float semitones;
        float volume;
        float left, right, centre; // row 0 of the speaker matrix
        int offset;                // ticks
        uint32_t ratio;            // 16.16
        int input;                 // tenths of a dB
        int pan;
        uint32_t nibble;           // the start, from the sample's first nibble
    };
    const Case cases[] = {
        {"centred", 1, 0, 1, 0, 0, 1, 0, 0x10000, 0, 64, 2},
        {"pitch scale 100", 100, 0, 1, 0, 0, 1, 0, 0x40000, 0, 64, 2},
        {"pitch scale 0", 0, 0, 1, 0, 0, 1, 0, 0x80, 0, 64, 2},
        {"an octave up", 1, 12, 1, 0, 0, 1, 0, 0x20000, 0, 64, 2},
        {"volume 0", 1, 0, 0, 0, 0, 1, 0, 0x10000, -960, 64, 2},
        {"half volume", 1, 0, 0.5f, 0, 0, 1, 0, 0x10000, -30, 64, 2},
        {"no gain above unity", 1, 0, 4, 0, 0, 1, 0, 0x10000, 0, 64, 2},
        {"hard left", 1, 0, 1, 1, 0, 0, 0, 0x10000, 0, 0, 2},
        {"hard right", 1, 0, 1, 0, 1, 0, 0, 0x10000, 0, 127, 2},
        {"whole lengths", 1, 0, 1, 0, 0, 1, 600, 0x10000, 0, 64, 2},
        {"whole pitched lengths", 1, 12, 1, 0, 0, 1, 300, 0x20000, 0, 64, 2},
        // 0.25 s: sample 8000 = frame 571, sample 6 of it.
        {"half way", 1, 0, 1, 0, 0, 1, 150, 0x10000, 0, 64, 16 * 571 + 6 + 2},
        {"before the start", 1, 0, 1, 0, 0, 1, -150, 0x10000, 0, 64, 2},
    };
    for (const Case& c : cases)
    {
        eSoundControls controls;
        controls.m_fPitchRatio = c.pitchRatio;
        controls.m_fPitch = c.semitones;
        controls.m_fVolume = c.volume;
        controls.m_matrix[0][eSoundControls::kFrontLeft] = c.left;
        controls.m_matrix[0][eSoundControls::kFrontRight] = c.right;
        controls.m_matrix[0][eSoundControls::kCenter] = c.centre;
        eAudioChannel& channel = Play(data, c.offset, controls);
        ASSERT_NE(channel.m_pVoice, nullptr) << c.name;
        AXVPB* voice = Voice(channel);
        EXPECT_EQ(voice->ratio, c.ratio) << c.name;
        EXPECT_EQ(MIXGetInput(voice), c.input) << c.name;
        EXPECT_EQ(MIXGetPan(voice), c.pan) << c.name;
        EXPECT_EQ(AXGetVoiceCurrentAddr(voice) - start, c.nibble) << c.name;
        EXPECT_TRUE(eAudio::HasChannelStarted(&channel)) << c.name;
        Stop(channel);
    }

    // A sample of no length starts at its beginning whatever the offset.
    data->m_length = 0;
    eAudioChannel& still = Play(data, 150, Centre());
    ASSERT_NE(still.m_pVoice, nullptr);
    EXPECT_EQ(AXGetVoiceCurrentAddr(Voice(still)) - start, 2u);
    Stop(still);

    // Updates change only what changed, and a stereo sample gets a voice a side.
    eSoundData* stereo = Sample({Tone(440, 3200), Tone(660, 3200)}, true);
    eSoundControls controls;
    controls.m_matrix[1][1] = 1.0f;
    eAudioChannel& channel = Play(stereo, 0, controls);
    ASSERT_NE(channel.m_pVoice, nullptr);
    EXPECT_EQ(MIXGetPan(Voice(channel, 0)), 0);
    EXPECT_EQ(MIXGetPan(Voice(channel, 1)), 127);
    controls.m_fPitch = 12;
    eAudio::UpdateChannel(&channel, controls);
    EXPECT_EQ(Voice(channel, 0)->ratio, 0x20000u);
    EXPECT_EQ(Voice(channel, 1)->ratio, 0x20000u);
    controls.m_fVolume = 0.1f;
    eAudio::UpdateChannel(&channel, controls);
    EXPECT_EQ(MIXGetInput(Voice(channel, 0)), -100);
}

// A sample held in memory started part way, inside a frame, decodes there
// as it would had it played from the start: the voice has that frame's
// predictor and scale and the two samples decoded before the start as its
// history.
TEST_F(eAudioPlatformTest, ASampleStartedPartWayDecodesAsFromItsStart)
{
    std::vector<int16_t> pcm = Tone(294, 16000, 3000);
    const std::vector<int16_t> other = Tone(370, 16000, 3000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(pcm[i] + other[i]);
    const AdpcmChannel encoded = AdpcmEncode(pcm.data(), pcm.size());
    eSoundData* data = Sample({pcm}, true);
    // 0.25 s: sample 8000 = frame 571, sample 6 of it; 0.1 s: sample 3200 =
    // frame 228, sample 8 of it.
    struct Case
    {
        int ticks;
        size_t frame, inFrame;
    };
    for (const Case c : {Case{150, 571, 6}, Case{60, 228, 8}})
    {
        SCOPED_TRACE(c.ticks);
        eAudioChannel& channel = Play(data, c.ticks, Centre());
        ASSERT_NE(channel.m_pVoice, nullptr);
        const AXPBADPCM& record = Voice(channel)->adpcm;
        const size_t before = c.frame * AdpcmChannel::kSamplesPerFrame + c.inFrame;
        const std::vector<int16_t> decoded =
            AdpcmDecode(encoded, encoded.data.data(), (c.frame + 1) * AdpcmChannel::kFrameBytes, before + 1);
        EXPECT_EQ(record.pred_scale, encoded.data[c.frame * AdpcmChannel::kFrameBytes]);
        EXPECT_EQ(static_cast<int16_t>(record.yn1), decoded[before - 1]);
        EXPECT_EQ(static_cast<int16_t>(record.yn2), decoded[before - 2]);
        Stop(channel);
    }
}

TEST_F(eAudioPlatformTest, SamplesEndThroughTheZeroBufferOrLoop)
{
    struct Case
    {
        bool loop;
        bool playing;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        eSoundData* data = Sample({Tone(440, 3200)}, c.loop); // 0.1 s
        eAudioChannel& channel = Play(data, 0, Centre());
        ASSERT_NE(channel.m_pVoice, nullptr);
        Advance(0.09);
        eAudio::UpdateChannel(&channel, Centre());
        EXPECT_TRUE(eAudio::IsChannelPlaying(&channel)) << c.loop;
        Advance(0.26);
        eAudio::UpdateChannel(&channel, Centre());
        EXPECT_EQ(eAudio::IsChannelPlaying(&channel), c.playing) << c.loop;
        EXPECT_TRUE(eAudio::HasChannelStarted(&channel));
        const uint32_t at = AXGetVoiceCurrentAddr(Voice(channel));
        if (c.loop)
        {
            EXPECT_GE(at, data->m_pPlatform->m_startAddr[0]);
            EXPECT_LE(at, data->m_pPlatform->m_endAddr[0]);
            EXPECT_EQ(AXGetVoiceState(Voice(channel)), AX_PB_STATE_RUN);
        }
        else
        {
            EXPECT_TRUE(eAudioPlatform::IsInZeroBuffer(at));
            EXPECT_EQ(AXGetVoiceState(Voice(channel)), AX_PB_STATE_STOP);
        }
        Stop(channel);
    }
    // Every channel in memory can be taken once; then none is left.
    eSoundData* data = Sample({Tone(440, 320)}, true);
    std::vector<eAudioChannel> all(eAudioPlatform::kNumPlatformChannels);
    int started = 0;
    for (eAudioChannel& c : all)
    {
        c.m_sampleData = data;
        c.m_pVoice = eAudio::PlayChannel(&c, 0, Centre(), -1);
        started += c.m_pVoice != nullptr;
    }
    EXPECT_EQ(started, eAudioPlatform::kNumPlatformChannels - eAudioPlatform::kDefaultStreamers);
    for (eAudioChannel& c : all)
        Stop(c);
}

TEST_F(eAudioPlatformTest, SampleBlocksLoadOnlyWhenTheyHoldTogether)
{
    const std::vector<int16_t> pcm = Tone(440, 700);
    const AdpcmChannel encoded = AdpcmEncode(pcm.data(), pcm.size());
    ObjectFileWriter head;
    head.Align4();
    const uint32_t at = static_cast<uint32_t>(head.Size());
    const std::vector<uint8_t> mono = BuildSoundDataBlock(at, {encoded}, false);
    const std::vector<uint8_t> stereo = BuildSoundDataBlock(at, {encoded, encoded}, false);

    // Bytes after the 12-byte block header: [12] platform data follows,
    // [13] data size, [17] last nibble, [21] stereo, [22] the first record.
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = mono;
        for (size_t i = 0; i < bytes.size(); ++i)
            b[offset + i] = bytes[i];
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> block;
        bool streamed;
        bool loads;
        int channels;
    };
    const Case cases[] = {
        {"mono", mono, false, true, 1},
        {"stereo", stereo, false, true, 2},
        {"streamed", BuildSoundDataBlock(at, {}, true), true, true, 0},
        {"version 0", patched(8, {0, 0, 0, 0}), false, false, 0},
        {"no platform data", patched(12, {0}), false, false, 0},
        {"data past the block", patched(13, {0, 0, 0x10, 0}), false, false, 0},
        {"end past the data", patched(17, {0, 0, 0x03, 0x20}), false, false, 0}, // 800 nibbles of 400 bytes
        {"no data", patched(13, {0, 0, 0, 0}), false, false, 0},
        {"stereo claimed, one channel stored", patched(21, {1}), false, false, 0},
    };
    for (const Case& c : cases)
    {
        eSoundData* data = NewSoundData(13, c.channels ? c.channels : 1, false, c.streamed);
        ReadBlock(data, c.block, &m_pool);
        ASSERT_EQ(data->m_pPlatform != nullptr, c.loads) << c.name;
        if (!c.loads || c.streamed)
            continue;
        const eSoundDataPlatform& p = *data->m_pPlatform;
        EXPECT_EQ(p.m_nLastChannel, c.channels - 1) << c.name;
        EXPECT_EQ(p.m_nDataSize, 400u) << c.name; // 50 frames
        for (int k = 0; k < c.channels; ++k)
        {
            EXPECT_EQ(p.m_startAddr[k], 2 * OSCachedToPhysical(p.m_pSamples[k])) << c.name;
            EXPECT_EQ(p.m_endAddr[k] - p.m_startAddr[k], AdpcmNibbleOfSample(699)) << c.name;
            EXPECT_EQ(0, std::memcmp(p.m_pSamples[k], encoded.data.data(), 400)) << c.name;
            EXPECT_EQ(static_cast<int16_t>(p.m_headers[k].a[3][1]), encoded.coefs[7]) << c.name;
            EXPECT_EQ(p.m_headers[k].pred_scale, encoded.predScale) << c.name;
            EXPECT_EQ(m_audio.GetAllocator()->Contains(p.m_pSamples[k]), true) << c.name;
        }
    }

    // Without an audio pool nothing loads, and a sample without platform
    // data does not play.
    cDynamicMemPool bare("no audio", 4096, 0);
    eSoundData* data = NewSoundData(13, 1, false, false);
    ReadBlock(data, mono, &bare);
    EXPECT_EQ(data->m_pPlatform, nullptr);
    EXPECT_EQ(Play(data, 0, Centre()).m_pVoice, nullptr);
}

TEST_F(eAudioPlatformTest, ConsoleSoundSettingChoosesTheMix)
{
    struct Case
    {
        uint8_t setting;
        uint32_t mode;
    };
    // A surround console gets the stereo mix: the stand-in has no surround output.
    const Case cases[] = {{SC_SOUND_MODE_MONO, MIX_SOUND_MODE_MONO},
                          {SC_SOUND_MODE_STEREO, MIX_SOUND_MODE_STEREO},
                          {SC_SOUND_MODE_SURROUND, MIX_SOUND_MODE_STEREO}};
    for (const Case& c : cases)
    {
        eAudioPlatform::Uninitialize();
        SCHostSetSoundMode(c.setting);
        ASSERT_TRUE(eAudioPlatform::Initialize());
        EXPECT_EQ(MIXGetSoundMode(), c.mode) << int(c.setting);
    }
    SCHostSetSoundMode(SC_SOUND_MODE_STEREO);
}

// Positive-going zero crossings of the left channel of a WAV's data.
int RisingCrossings(const std::vector<uint8_t>& wav)
{
    int crossings = 0;
    int16_t previous = 0;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4)
    {
        const auto left = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
        if (previous < 0 && left >= 0)
            ++crossings;
        previous = left;
    }
    return crossings;
}

TEST_F(eAudioPlatformTest, OneSecondOf440HzCapturesAsOneSecondOf440Hz)
{
    const std::string folder = MakeTempFolder("capture");
    const std::string path = folder + "/capture.wav";
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    eSoundData* data = Sample({Tone(440, 32000)}, true);
    ASSERT_NE(Play(data, 0, Centre()).m_pVoice, nullptr);
    Advance(1.0);
    AIHostSetCaptureFile(nullptr);

    const std::vector<uint8_t> wav = ReadHostFile(path);
    ASSERT_EQ(wav.size(), 44u + 32000u * 4u);
    EXPECT_EQ(wav[40] | wav[41] << 8 | wav[42] << 16, 32000 * 4) << "the header counts every frame";
    EXPECT_NEAR(RisingCrossings(wav), 440, 1);
    // A centred sound (pan 63) is on both sides, about 3 dB down: peaks near
    // 16000 / sqrt(2).
    int peak[2] = {0, 0};
    for (size_t at = 44; at + 4 <= wav.size(); at += 2)
    {
        const auto sample = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
        int& p = peak[(at / 2) % 2];
        p = std::max(p, std::abs(int(sample)));
    }
    EXPECT_NEAR(peak[0], 11314, 150);
    EXPECT_NEAR(peak[1], 11314, 150);
    std::filesystem::remove_all(folder);
}

// With the time base following the clock, the remote-speaker alarm runs on
// the alarm thread and reads each remote's speaker-ready byte and whether
// the HOME-button menu is shown, while this thread resets the controllers'
// records (the connected remote's speaker comes on again) and the menu
// comes and goes: every read and write of both is whole (ThreadSanitizer
// checks the accesses).
TEST_F(eAudioPlatformTest, ControllerResetsAndTheMenuRaceTheSpeakerAlarm)
{
    OSSetManualTime(false);
    KPADInit();
    const OSTime until = OSGetTime() + OSMillisecondsToTicks(60);
    for (int resets = 0; resets < 10 || OSGetTime() < until; ++resets)
    {
        eHomeButton::s_bHomeMenuShown = (resets & 1) != 0;
        ASSERT_TRUE(eInputJoystick::PlatformInitialize());
    }
    eHomeButton::s_bHomeMenuShown = false;
    eInputJoystick::PlatformUninitialize();
    OSSetManualTime(true);
}

TEST_F(eAudioPlatformTest, RemoteSpeakersGetAPacketEvery667msExceptUnderTheHomeMenu)
{
    KPADInit(); // a bare remote on channel 0
    WPADControlSpeaker(0, WPAD_SPEAKER_ON, nullptr);
    WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr);
    eInputJoystickPlatform::SetSpeakerReady(0, true);
    WPADHostClearCalls();

    // Stereo does not play on a remote; mono does, and unmutes the speaker.
    eSoundData* stereo = Sample({Tone(440, 3200), Tone(440, 3200)}, true);
    EXPECT_EQ(Play(stereo, 0, Centre(), 0).m_pVoice, nullptr);
    eSoundData* data = Sample({Tone(440, 32000)}, true);
    eAudioChannel& channel = Play(data, 0, Centre(), 0);
    ASSERT_NE(channel.m_pVoice, nullptr);
    EXPECT_EQ(WPADHostGetCalls().back(), (WPADHostCall{WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_UNMUTE}));
    EXPECT_EQ(Voice(channel)->rmtOn, 1);
    EXPECT_EQ(Voice(channel)->mix.vL, 0) << "nothing on the television";

    Advance(0.1);
    std::vector<WPADHostSpeakerPacket> packets = WPADHostGetSpeakerPackets();
    ASSERT_GE(packets.size(), 13u);
    for (size_t i = 0; i < packets.size(); ++i)
    {
        EXPECT_EQ(packets[i].channel, 0);
        EXPECT_EQ(packets[i].size, 20);
        if (i > 0)
        {
            EXPECT_EQ(packets[i].time - packets[i - 1].time, OSNanosecondsToTicks(6666667)) << i;
        }
    }
    int nonZero = 0;
    for (uint8_t b : packets.back().data)
        nonZero += b != 0;
    EXPECT_GT(nonZero, 0) << "the tone is encoded";

    // Under the HOME-button menu nothing is sent and the ring is not taken from.
    eHomeButton::s_bHomeMenuShown = true;
    WPADHostClearSpeakerPackets();
    Advance(0.05);
    EXPECT_TRUE(WPADHostGetSpeakerPackets().empty());
    int16_t samples[40];
    EXPECT_EQ(AXRmtGetSamples(0, samples, 40), 40);
    eHomeButton::s_bHomeMenuShown = false;
    Advance(0.05);
    EXPECT_FALSE(WPADHostGetSpeakerPackets().empty());

    // Stopping mutes the speaker; the channel's voice, used again, plays on
    // the television only.
    const eAudioPlatformChannel* remoteChannel = channel.m_pVoice;
    Stop(channel);
    EXPECT_EQ(WPADHostGetCalls().back(), (WPADHostCall{WPADHostCallKind::Speaker, 0, WPAD_SPEAKER_MUTE}));
    eAudioChannel& tv = Play(data, 0, Centre());
    ASSERT_EQ(tv.m_pVoice, remoteChannel);
    EXPECT_EQ(Voice(tv)->rmtOn, 0);
}
} // namespace
