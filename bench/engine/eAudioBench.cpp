// The audio's hot paths: a second of output with 32 ADPCM voices playing
// (16 stereo samples; the counter is the real-time factor), and one fill of
// a stereo stream (two 128 KB halves read from the disc and split).
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "sdk/ai/AIHost.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSTime.h"
#include "tools/adpcm/AudioFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
// A disc folder of its own for the benchmark's files.
class BenchDisc
{
public:
    BenchDisc()
    {
        char pattern[] = "/tmp/audio-bench-XXXXXX";
        if (mkdtemp(pattern))
            m_root = pattern;
        m_previous = DVDHostGetRoot();
        DVDHostSetRoot(m_root.c_str());
    }
    ~BenchDisc()
    {
        DVDHostSetRoot(m_previous.c_str());
        std::filesystem::remove_all(m_root);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(m_root) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return name;
    }

private:
    std::string m_root;
    std::string m_previous;
};

// The audio started on a disc of its own, with a pool that names its sample pool.
struct Audio
{
    Audio()
    {
        OSSetManualTime(true);
        OSSetTime(0);
        AIHostReset();
        pool.SetValue(eAudio::GetAudioPoolId(), &samples);
        started = eAudioPlatform::Initialize();
    }
    ~Audio()
    {
        for (eAudioChannel& c : channels)
            if (c.m_pVoice)
                eAudio::StopChannel(&c);
        eAudioPlatform::Uninitialize();
        for (eSoundData* s : sounds)
            delete s;
        AIHostReset();
        OSSetManualTime(false);
    }
    eSoundData* NewSound(uint32_t low)
    {
        auto* s = new (&pool) eSoundData(nullptr);
        s->SetGUID(cGUID(1, low));
        cManager::Add(s);
        sounds.push_back(s);
        return s;
    }

    // False (and the benchmark skipped) when the audio did not start.
    bool Ready(benchmark::State& state) const
    {
        if (!started)
            state.SkipWithError("audio did not start");
        return started;
    }

    BenchDisc disc;
    cDynamicMemPool pool{"audio bench", 1 << 20, 0};
    cDynamicMemPool samples{"audio bench samples", 8 << 20, 0};
    std::vector<eSoundData*> sounds;
    eAudioChannel channels[16];
    bool started = false;
};

std::vector<int16_t> Tone(double hz, size_t count)
{
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * hz * double(i) / 32000.0)));
    return pcm;
}

void BM_Mix32AdpcmVoicesForOneSecond(benchmark::State& state)
{
    Audio audio;
    if (!audio.Ready(state))
        return;
    const std::vector<int16_t> left = Tone(440, 32000);
    const std::vector<int16_t> right = Tone(554, 32000);
    std::vector<AdpcmChannel> encoded = {AdpcmEncode(left.data(), left.size()),
                                         AdpcmEncode(right.data(), right.size())};
    std::vector<uint8_t> file = {0xFB, 0xBF, 0xFB, 0xBF, 0, 0, 0, 3};
    const std::vector<uint8_t> block = BuildSoundDataBlock(static_cast<uint32_t>(file.size()), encoded, false);
    AdpcmAppend(file, block.data(), block.size());
    file.resize(file.size() + 4, 0); // the file's trailer word
    const std::string name = audio.disc.Write("stereo.snd", file);
    eSoundData* sound = audio.NewSound(1);
    sound->m_nChannels = 2;
    sound->m_bLoop = true;
    sound->m_length = 600;
    cFile in;
    if (!in.Open(name.c_str()))
    {
        state.SkipWithError("cannot open the sample");
        return;
    }
    sound->PlatformRead(in, &audio.pool);
    in.Close(false);
    eSoundControls controls;
    controls.m_matrix[1][1] = 1.0f;
    for (int i = 0; i < 16; ++i)
    {
        controls.m_fPitch = float(i % 7) * 0.5f; // each voice at its own rate
        audio.channels[i].m_sampleData = sound;
        audio.channels[i].m_pVoice = eAudio::PlayChannel(&audio.channels[i], 37 * i, controls, -1);
        if (!audio.channels[i].m_pVoice)
        {
            state.SkipWithError("no channel");
            return;
        }
    }
    for (auto _ : state)
        OSAdvanceTime(OS_TIMER_CLOCK); // one second: 200 audio frames
    state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32AdpcmVoicesForOneSecond)->Unit(benchmark::kMillisecond);

void BM_StereoStreamFill(benchmark::State& state)
{
    Audio audio;
    if (!audio.Ready(state))
        return;
    // 1 MB of looping stereo data (any bytes: the fill does not decode).
    std::vector<uint8_t> file(4 + 80 + (1 << 20));
    file[1] = 0x10; // data size 0x00100000
    std::mt19937 random(7);
    for (size_t i = 84; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(random());
    audio.disc.Write("Sounds/0000000100000002.str", file);
    eSoundData* sound = audio.NewSound(2);
    sound->m_nChannels = 2;
    sound->m_bLoop = true;
    sound->m_bStreamed = true;
    audio.channels[0].m_sampleData = sound;
    audio.channels[0].m_pVoice = eAudio::PlayChannel(&audio.channels[0], 0, eSoundControls(), -1);
    eAudio::PlatformUpdate(10); // opens the file and fills the first half
    eAudio::PlatformWaitForStop();
    eAudioPlatformStreamer* streamer = eAudioPlatform::GetStreamer(0);
    for (auto _ : state)
        streamer->Run(); // the next fill, on this thread while the stream's own is idle
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * eAudioPlatformStreamer::kHalfSize);
}
BENCHMARK(BM_StereoStreamFill)->Unit(benchmark::kMicrosecond);
} // namespace
