#pragma once
// Tests of the console audio: a manual time base from 0, the audio started
// with a pool that names its sample pool, samples encoded with the adpcm
// tool's library and read through their platform block, stream files on a
// temporary disc, and up to eight mixer channels, stopped afterwards.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "sdk/ai/AIHost.h"
#include "sdk/kpad/KPADHost.h"
#include "sdk/os/OSTime.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tools/adpcm/AudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

class AudioFixture : public ::testing::Test
{
protected:
    static constexpr int kChannels = 8;

    void SetUp() override
    {
        OSSetManualTime(true);
        OSSetTime(0);
        AIHostReset();
        KPADHostReset();
        eHomeButton::s_bHomeMenuShown = false;
        m_pool.SetValue(eAudio::GetAudioPoolId(), &m_audio);
        ASSERT_TRUE(eAudioPlatform::Initialize());
    }

    void TearDown() override
    {
        for (eAudioChannel& c : m_channels)
            Stop(c);
        eAudioPlatform::Uninitialize();
        for (eSoundData* data : m_samples)
            delete data;
        for (int i = 0; i < eAudioPlatform::kNumRemotes; ++i)
            eInputJoystickPlatform::SetSpeakerReady(i, false);
        eHomeButton::s_bHomeMenuShown = false;
        AIHostReset();
        KPADHostReset();
        OSSetManualTime(false);
    }

    static std::vector<int16_t> Tone(double hz, size_t count, double amplitude = 16000)
    {
        std::vector<int16_t> pcm(count);
        for (size_t i = 0; i < count; ++i)
            pcm[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 32000.0)));
        return pcm;
    }

    // The object file of a platform block, with a marker word after it.
    static ObjectFileWriter BlockFile(const std::vector<uint8_t>& block)
    {
        ObjectFileWriter w;
        w.Align4();
        w.Bytes(block.data(), block.size());
        w.U32(0xCAFEF00D);
        return w;
    }

    // A registered sound data object of the given length and channels.
    eSoundData* NewSoundData(cTimeValue length, int channels, bool loop, bool streamed, uint32_t guidLow = 0)
    {
        auto* data = new (&m_pool) eSoundData(nullptr);
        data->SetGUID(cGUID(1, guidLow ? guidLow : 0x1000 + static_cast<uint32_t>(m_samples.size())));
        data->m_length = length;
        data->m_nChannels = channels;
        data->m_bLoop = loop;
        data->m_bStreamed = streamed;
        cManager::Add(data);
        m_samples.push_back(data);
        return data;
    }

    // Reads a platform block (written as a file on the disc) into data.
    void ReadBlock(eSoundData* data, const std::vector<uint8_t>& block, cMemPool* pool)
    {
        const std::string name = "sample" + std::to_string(m_files++) + ".snd";
        m_disc.Write(name, BlockFile(block).Finish());
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        data->PlatformRead(file, pool);
        uint8_t marker[4] = {};
        file.ReadBytes(marker, 4);
        EXPECT_EQ(marker[0], 0xCA) << "the reader stops at the end of its block";
        file.Close(false);
    }

    // A sample held in memory: one channel per PCM run, all of one length.
    eSoundData* Sample(const std::vector<std::vector<int16_t>>& channels, bool loop)
    {
        std::vector<AdpcmChannel> encoded;
        for (const std::vector<int16_t>& pcm : channels)
            encoded.push_back(AdpcmEncode(pcm.data(), pcm.size()));
        const int ticks = static_cast<int>(channels[0].size() * 600 / 32000);
        eSoundData* data = NewSoundData(ticks, static_cast<int>(channels.size()), loop, false);
        ObjectFileWriter head;
        head.Align4();
        ReadBlock(data, BuildSoundDataBlock(static_cast<uint32_t>(head.Size()), encoded, false), &m_pool);
        EXPECT_NE(data->m_pPlatform, nullptr);
        return data;
    }

    // A streamed sound whose file (when given) is "Sounds/00000001<low>.str".
    eSoundData* Streamed(uint32_t guidLow, int channels, bool loop, const std::vector<uint8_t>* file = nullptr)
    {
        if (file)
        {
            char name[64];
            std::snprintf(name, sizeof name, "Sounds/%08X%08X.str", 1u, guidLow);
            m_disc.Write(name, *file);
        }
        return NewSoundData(600, channels, loop, true, guidLow);
    }

    // A stream file of raw data bytes (not necessarily sound) for one or two
    // channels; the data size field may claim more than the file holds.
    static std::vector<uint8_t> StreamFile(const std::vector<uint8_t>& data, int channels, int64_t declared = -1)
    {
        std::vector<uint8_t> out(4 + 40 * channels, 0);
        const uint32_t size = declared < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declared);
        out[0] = uint8_t(size >> 24);
        out[1] = uint8_t(size >> 16);
        out[2] = uint8_t(size >> 8);
        out[3] = uint8_t(size);
        AppendBytes(out, data.data(), data.size());
        return out;
    }

    // Controls that send a mono sample to the centre at full volume.
    static eSoundControls Centre(float volume = 1.0f)
    {
        eSoundControls c;
        c.m_fVolume = volume;
        c.m_matrix[0][0] = 0.0f;
        c.m_matrix[0][eSoundControls::kCenter] = 1.0f;
        return c;
    }

    eAudioChannel& Play(eSoundData* data, cTimeValue offset, const eSoundControls& controls, int remote = -1)
    {
        eAudioChannel& c = m_channels[m_next++ % kChannels];
        Stop(c);
        c.m_sampleData = data;
        c.m_pVoice = eAudio::PlayChannel(&c, offset, controls, remote);
        return c;
    }

    static void Stop(eAudioChannel& c)
    {
        if (c.m_pVoice)
            eAudio::StopChannel(&c);
        c.m_pVoice = nullptr;
    }

    static void Advance(double seconds)
    {
        OSAdvanceTime(static_cast<OSTime>(seconds * OS_TIMER_CLOCK));
    }

    // One mixer update, and the stream threads it started finish.
    static void Service()
    {
        eAudio::PlatformUpdate(cTimeValue(10));
        eAudio::PlatformWaitForStop();
    }

    static AXVPB* Voice(const eAudioChannel& c, int k = 0) { return c.m_pVoice->m_voices[k]; }

    TempDisc m_disc;
    cDynamicMemPool m_pool{"audio test", 1 << 20, 0};
    cDynamicMemPool m_audio{"audio samples", 8 << 20, 0};
    eAudioChannel m_channels[kChannels];
    std::vector<eSoundData*> m_samples;
    int m_next = 0;
    int m_files = 0;
};
