// The audio's hot paths: a second of output with 32 ADPCM voices playing
// (16 stereo samples; the counter is the real-time factor) beside a plain
// loop decoding, resampling and mixing the same voices, checked to make the
// very samples the speakers play ("vs_plain_loop_cpu": ours over the loop by
// the thread's CPU time; ours also runs the sound system's frame), one fill of a
// stereo stream (two 128 KB halves read from the disc and split), the
// mixer's frame with every group fading, a group's volume over three
// ancestors, a sample started behind 31 busy channels, and a sound effect
// read from its file, and 500 emitters playing two-level trees silently.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/audio/eSoundTrackInstance.h"
#include "engine/config/eConfigBase.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"
#include "math/mOCS.h"
#include "math/mVec3.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformChannel.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSTime.h"
#include "tools/adpcm/AudioFiles.h"
#include "tools/objectfile/AudioFiles.h"
#include "tests/engine/world/LevelFixture.h"
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "sdk/os/OSArena.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// A disc folder of its own for the benchmark's files.
class AudioBenchDisc
{
public:
    AudioBenchDisc()
    {
        char pattern[] = "/tmp/audio-bench-XXXXXX";
        if (mkdtemp(pattern))
            m_root = pattern;
        m_previous = DVDHostGetRoot();
        DVDHostSetRoot(m_root.c_str());
    }
    ~AudioBenchDisc()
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

    AudioBenchDisc disc;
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

// A sample of the encoded channels, read from its file on the bench's disc;
// null when the file cannot be opened.
eSoundData* LoadSample(Audio& audio, const std::string& fileName, const std::vector<AdpcmChannel>& encoded,
                       uint32_t low)
{
    std::vector<uint8_t> file = {0xFB, 0xBF, 0xFB, 0xBF, 0, 0, 0, 3};
    const std::vector<uint8_t> block = BuildSoundDataBlock(static_cast<uint32_t>(file.size()), encoded, false);
    AdpcmAppend(file, block.data(), block.size());
    file.resize(file.size() + 4, 0); // the file's trailer word
    const std::string name = audio.disc.Write(fileName, file);
    cFile in;
    if (!in.Open(name.c_str()))
        return nullptr;
    eSoundData* sound = audio.NewSound(low);
    sound->m_nChannels = static_cast<int32_t>(encoded.size());
    sound->PlatformRead(in, &audio.pool);
    in.Close(false);
    return sound;
}

// The engine configuration installed for one benchmark (an audio pool of
// the given size); the previous one is back when it ends.
struct AudioConfigScope
{
    explicit AudioConfigScope(int32_t poolSize) : previous(eConfigBase::s_pInstance)
    {
        config.m_nAudioMemPoolSize = poolSize;
        eConfigBase::s_pInstance = &config;
    }
    ~AudioConfigScope() { eConfigBase::s_pInstance = previous; }
    AudioConfigScope(const AudioConfigScope&) = delete;
    AudioConfigScope& operator=(const AudioConfigScope&) = delete;

    eConfigBase config;
    eConfigBase* const previous;
};

// A looping one-channel tone read from the bench's disc; null (and the
// benchmark skipped) when it cannot be loaded.
eSoundData* LoopingTone(Audio& audio, benchmark::State& state, const std::string& fileName, uint32_t low)
{
    eSoundData* sample = LoadSample(audio, fileName, {AdpcmEncode(Tone(440, 3200).data(), 3200)}, low);
    if (!sample)
    {
        state.SkipWithError("cannot load the sample");
        return nullptr;
    }
    sample->m_bLoop = true;
    return sample;
}

// A voice of the plain-loop peer: where its ADPCM data lies, its decoder
// record and loop, its position between two decoded samples, its gains.
struct MixLoopVoice
{
    const uint8_t* data; // the byte at nibble address `first` / 2
    uint32_t first;
    uint32_t address, end, loop;
    int16_t coefficients[8][2];
    uint16_t predScale, loopPredScale;
    int16_t history1, history2, loopHistory1, loopHistory2;
    uint32_t ratio, fraction;
    int32_t previous, current;
    int32_t gainLeft, gainRight;
};

// The voice's state as the voice library holds it between two frames.
MixLoopVoice MixLoopVoiceOf(const AXVPB& v)
{
    MixLoopVoice m{};
    m.first = v.loopAddress & ~15u;
    m.data = static_cast<const uint8_t*>(OSPhysicalToCached(m.first >> 1));
    m.address = v.currentAddress.load();
    m.end = v.endAddress;
    m.loop = v.loopAddress;
    for (int p = 0; p < 8; ++p)
        for (int c = 0; c < 2; ++c)
            m.coefficients[p][c] = static_cast<int16_t>(v.adpcm.a[p][c]);
    m.predScale = v.adpcm.pred_scale;
    m.history1 = static_cast<int16_t>(v.adpcm.yn1);
    m.history2 = static_cast<int16_t>(v.adpcm.yn2);
    m.loopPredScale = v.adpcmLoop.loop_pred_scale;
    m.loopHistory1 = static_cast<int16_t>(v.adpcmLoop.loop_yn1);
    m.loopHistory2 = static_cast<int16_t>(v.adpcmLoop.loop_yn2);
    m.ratio = v.ratio;
    m.fraction = v.fraction;
    m.previous = v.previous;
    m.current = v.current;
    m.gainLeft = v.mix.vL;
    m.gainRight = v.mix.vR;
    return m;
}

// The next sample of a looping voice: a frame's header byte sets the
// predictor and scale, each nibble is predicted from the two samples before
// it, and the end goes back to the loop with the loop's history.
int16_t MixLoopDecode(MixLoopVoice& v)
{
    if ((v.address & 15) < 2)
    {
        if (v.end == (v.address & ~15u) || v.end == (v.address & ~15u) + 1)
            return 0; // an end on a header: not in these sounds
        v.predScale = v.data[((v.address & ~15u) - v.first) >> 1];
        v.address = (v.address & ~15u) + 2;
    }
    const uint8_t byte = v.data[(v.address - v.first) >> 1];
    int32_t nibble = (v.address & 1) ? (byte & 15) : (byte >> 4);
    if (nibble >= 8)
        nibble -= 16;
    const int16_t* c = v.coefficients[(v.predScale >> 4) & 7];
    const int64_t predicted = (1024 + int64_t(c[0]) * v.history1 + int64_t(c[1]) * v.history2) >> 11;
    const auto sample =
        static_cast<int16_t>(std::clamp<int64_t>(nibble * (1 << (v.predScale & 15)) + predicted, -32768, 32767));
    v.history2 = v.history1;
    v.history1 = sample;
    if (v.address == v.end)
    {
        v.address = v.loop;
        v.predScale = v.loopPredScale;
        v.history1 = v.loopHistory1;
        v.history2 = v.loopHistory2;
    }
    else
    {
        ++v.address;
    }
    return sample;
}

// `frames` frames of 160 stereo samples from the voices: each read at its
// 16.16 ratio with linear interpolation between its two decoded samples,
// scaled by its 1.15 gains into 32-bit sums, which are held to 16 bits.
void MixLoopFrames(std::vector<MixLoopVoice>& voices, int frames, int16_t* out)
{
    constexpr uint32_t kSamples = 160;
    for (int f = 0; f < frames; ++f)
    {
        int32_t left[kSamples] = {}, right[kSamples] = {};
        for (MixLoopVoice& v : voices)
            for (uint32_t i = 0; i < kSamples; ++i)
            {
                const int32_t sample =
                    static_cast<int16_t>(v.previous + static_cast<int32_t>((int64_t(v.current - v.previous) *
                                                                             v.fraction) >> 16));
                left[i] += (sample * v.gainLeft) >> 15;
                right[i] += (sample * v.gainRight) >> 15;
                v.fraction += v.ratio;
                while (v.fraction >= 0x10000)
                {
                    v.fraction -= 0x10000;
                    v.previous = v.current;
                    v.current = MixLoopDecode(v);
                }
            }
        for (uint32_t i = 0; i < kSamples; ++i)
        {
            *out++ = static_cast<int16_t>(std::clamp(left[i], -32767, 32767));
            *out++ = static_cast<int16_t>(std::clamp(right[i], -32767, 32767));
        }
    }
}

// The stereo samples of a captured WAV file (empty when it cannot be read).
std::vector<int16_t> CapturedSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (file.size() < 44)
        return samples;
    for (size_t i = 44; i + 1 < file.size(); i += 2)
        samples.push_back(static_cast<int16_t>(file[i] | (file[i + 1] << 8)));
    return samples;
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
    eSoundData* sound = LoadSample(audio, "stereo.snd", encoded, 1);
    if (!sound)
    {
        state.SkipWithError("cannot open the sample");
        return;
    }
    sound->m_bLoop = true;
    sound->m_length = 600;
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

    // The peer: the same 32 voices, from the state the voice library holds
    // them in now, decoded, resampled and mixed by a plain loop. Before
    // timing, the second it makes must be the one the speakers play next
    // (captured; the speakers may be a frame or two behind the mixer).
    std::vector<MixLoopVoice> start;
    for (int i = 0; i < 16; ++i)
        for (const AXVPB* voice : audio.channels[i].m_pVoice->m_voices)
            if (voice)
                start.push_back(MixLoopVoiceOf(*voice));
    constexpr int kFrames = 200, kLag = 2;
    std::vector<int16_t> out(2 * 160 * kFrames);
    {
        std::vector<MixLoopVoice> voices = start;
        MixLoopFrames(voices, kFrames, out.data());
    }
    const std::string capture = audio.disc.Write("mix.wav", {});
    const std::string capturePath = std::string(DVDHostGetRoot()) + "/" + capture;
    if (!AIHostSetCaptureFile(capturePath.c_str()))
    {
        state.SkipWithError("cannot capture the output");
        return;
    }
    OSAdvanceTime(kAIFrameTicks * (kFrames + kLag));
    AIHostSetCaptureFile(nullptr);
    const std::vector<int16_t> played = CapturedSamples(capturePath);
    int lag = -1;
    for (int k = 0; k <= kLag && lag < 0; ++k)
        if (played.size() >= out.size() + size_t(2 * 160 * k) &&
            std::equal(out.begin(), out.end(), played.begin() + 2 * 160 * k))
            lag = k;
    if (lag < 0 || std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }))
    {
        state.SkipWithError("the plain loop's second differs from the mixer's (or is silent)");
        return;
    }
    state.counters["output_lag_frames"] = lag;
    const auto ours = [] { OSAdvanceTime(OS_TIMER_CLOCK); };
    const auto peer = [&] {
        std::vector<MixLoopVoice> voices = start;
        MixLoopFrames(voices, kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    };
    SetPeerRatio(state, "vs_plain_loop", ours, peer, 5);
    SetCpuPeerRatio(state, "vs_plain_loop_cpu", ours, peer, 5);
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

eSoundGroup* NewGroup(Audio& audio, uint32_t low, eSoundGroup* parent)
{
    auto* g = new (&audio.pool) eSoundGroup(nullptr);
    g->SetGUID(cGUID(0x5A0D, low));
    cManager::Add(g);
    if (parent)
    {
        g->m_parents.SetSize(1);
        g->m_parents[0] = parent;
    }
    return g;
}

// One mixer frame: the 32 idle 2-D slots, 64 claimed groups whose volume
// faders are fading, the cull and one listener.
void BM_AudioUpdateIdle(benchmark::State& state)
{
    Audio audio;
    if (!audio.Ready(state))
        return;
    std::vector<eSoundGroup*> groups;
    for (uint32_t i = 0; i < eAudio::kNumGroups; ++i)
    {
        groups.push_back(NewGroup(audio, 100 + i, nullptr));
        // Slow enough to fade through the whole run.
        eAudio::SetGroupVolume(groups.back(), 0.0f, 1 << 30);
    }
    if (!eAudio::GetGroup(groups.back()) || !eAudio::GetGroup(groups.back())->m_volumeFader.m_bFading)
    {
        state.SkipWithError("the groups are not fading");
        return;
    }
    const mOCS frame = mOCS::Identity();
    const mVec3 still(0.0f, 0.0f, 0.0f);
    for (auto _ : state)
        eAudio::Update(20, 1, &frame, &still);
    for (eSoundGroup* g : groups)
        delete g;
}
BENCHMARK(BM_AudioUpdateIdle)->Unit(benchmark::kMicrosecond);

// The volume of a group with three ancestors, walked afresh on every query.
void BM_GroupVolume3Deep(benchmark::State& state)
{
    Audio audio;
    if (!audio.Ready(state))
        return;
    eSoundGroup* top = NewGroup(audio, 1, nullptr);
    eSoundGroup* upper = NewGroup(audio, 2, top);
    eSoundGroup* lower = NewGroup(audio, 3, upper);
    eSoundGroup* leaf = NewGroup(audio, 4, lower);
    const eSoundGroupInstance* instance = eAudio::GetGroup(leaf);
    for (auto _ : state)
        benchmark::DoNotOptimize(instance->GetVolume());
    for (eSoundGroup* g : {leaf, lower, upper, top})
        delete g;
}
BENCHMARK(BM_GroupVolume3Deep);

// A sample started on the last free channel (31 busy before it), then
// stopped again.
void BM_BeginSoundScan(benchmark::State& state)
{
    Audio audio;
    if (!audio.Ready(state))
        return;
    const std::vector<int16_t> pcm = Tone(440, 3200);
    const std::vector<AdpcmChannel> encoded = {AdpcmEncode(pcm.data(), pcm.size())};
    eSoundData* sound = LoadSample(audio, "mono.snd", encoded, 3);
    if (!sound)
    {
        state.SkipWithError("cannot open the sample");
        return;
    }
    sound->m_length = 60;

    eAudioPlatformChannel busy;
    const int last = eAudio::s_nChannels - 1;
    for (int i = 0; i < last; ++i)
        eAudio::s_channels[i].m_pVoice = &busy;
    eSoundControls controls;
    controls.m_matrix[0][0] = 1.0f;
    bool scanned = true;
    for (auto _ : state)
    {
        const int channel = eAudio::BeginSound(sound, 1000, controls, -1);
        scanned = scanned && channel == last;
        eAudio::StopChannel(&eAudio::s_channels[last]);
        eAudio::s_channels[last].m_pVoice = nullptr;
    }
    for (int i = 0; i < last; ++i)
        eAudio::s_channels[i].m_pVoice = nullptr;
    if (!scanned)
        state.SkipWithError("the sample did not start on the last channel");
}
BENCHMARK(BM_BeginSoundScan);
} // namespace

// One sound effect read from its block into a new effect: 16 sample tracks
// with their channel lists and 8 graph bindings, every reference naming a
// registered object.
void BM_SoundEffectRead(benchmark::State& state)
{
    AudioBenchDisc disc;
    cDynamicMemPool pool("effect bench", 4 << 20, 0);
    std::vector<cObject*> named;
    auto add = [&](cObject* object, uint32_t low) {
        object->SetGUID(cGUID(0x5FEC, low));
        object->AddFlags(cObject::kFlagLoaded);
        cManager::Add(object);
        named.push_back(object);
        return object->GetGUID();
    };
    AudioFiles::Effect stored;
    for (uint32_t i = 0; i < 16; ++i)
    {
        AudioFiles::DataTrack track;
        track.sample = add(new (&pool) eSoundDataMap(nullptr), 100 + i);
        track.flags = 0x36;
        track.headings = {45.0f, -45.0f};
        track.distances = {0.5f, 0.5f};
        stored.tracks.push_back({track, std::nullopt});
    }
    for (uint32_t i = 0; i < 8; ++i)
        stored.bindings.push_back({.trackMask = 1u << i, .graph = add(new (&pool) eSoundGraph(nullptr), 200 + i)});
    stored.defaults = {0.0f, 1.0f, 0.5f};
    stored.glideTimes = {30.0f, 30.0f, 30.0f};
    stored.group = add(new (&pool) eSoundGroup(nullptr), 300);
    ObjectFileWriter w;
    AudioFiles::EffectBlock(w, stored);
    const std::string name = disc.Write("effect.sfx", w.Finish());
    cFile file;
    if (!file.Open(name.c_str()))
    {
        state.SkipWithError("cannot open the effect");
        return;
    }
    const unsigned start = file.GetCurrentPos();
    bool read = true;
    for (auto _ : state)
    {
        file.SetCurrentPos(start);
        auto* effect = new (&pool) eSoundEffect(nullptr);
        read = effect->Read(file, &pool) && effect->m_tracks.GetSize() == 16 && read;
        delete effect;
    }
    file.Close(false);
    for (cObject* object : named)
        delete object;
    if (!read)
        state.SkipWithError("the effect did not read");
}
BENCHMARK(BM_SoundEffectRead)->Unit(benchmark::kMicrosecond);

// 500 emitters, each playing an effect whose two tracks are a sample track
// and a track nesting an effect of two sample tracks, all looping: one
// frame's update and cull of all of them with the listener out of range, so
// every leaf plays on silently. The time is per frame; the counter is the
// time per emitter.
void BM_EmitterUpdateCull500(benchmark::State& state)
{
    constexpr int kEmitters = 500;
    AudioConfigScope scope(4 << 20); // room for the trees
    {
        Audio audio;
        if (!audio.Ready(state))
            return;
        eSoundData* sample = LoopingTone(audio, state, "loop.snd", 900);
        if (!sample)
            return;
        const auto effect = [&](uint32_t low, eSoundTrack* second) {
            auto* e = new (&audio.pool) eSoundEffect(nullptr);
            e->SetGUID(cGUID(0xBE, low));
            cManager::Add(e);
            e->m_ePlayMode = eSoundEffect::kAll;
            e->m_flags = eSoundEffect::kFlagLoop;
            auto* first = new (&audio.pool) eSoundTrackData(nullptr);
            first->m_sample = sample;
            e->m_tracks.SetSize(2);
            e->m_tracks.Set(0, first);
            e->m_tracks.Set(1, second);
            return e;
        };
        auto* leaf = new (&audio.pool) eSoundTrackData(nullptr);
        leaf->m_sample = sample;
        eSoundEffect* inner = effect(1, leaf);
        auto* nest = new (&audio.pool) eSoundTrackEffect(nullptr);
        nest->m_effect = inner;
        eSoundEffect* outer = effect(2, nest);

        cDynamicMemPool emitters("bench emitters", 1 << 20, 0);
        std::vector<eSound*> sounds;
        for (int i = 0; i < kEmitters; ++i)
        {
            eSound* sound = new (&emitters) eSound(nullptr);
            if (!sound)
                break;
            sound->PlaySoundEffect(outer, 0, -1, -1);
            sounds.push_back(sound);
        }
        mOCS far = mOCS::Identity();
        far.position = mVec3(1000.0f, 0.0f, 0.0f);
        const mVec3 still(0.0f, 0.0f, 0.0f);
        bool playing = static_cast<int>(sounds.size()) == kEmitters;
        for (auto _ : state)
        {
            for (eSound* sound : sounds)
                sound->Update(20);
            eSound::Cull(1, &far, &still);
        }
        for (eSound* sound : sounds)
            playing = playing && sound->IsPlaying() && sound->m_root.m_pFirstChild;
        state.counters["per_emitter"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * kEmitters,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        for (eSound* sound : sounds)
            delete sound;
        delete outer;
        delete inner;
        if (!playing)
            state.SkipWithError("the emitters did not all play their trees");
    }
}
BENCHMARK(BM_EmitterUpdateCull500)->Unit(benchmark::kMicrosecond);

// The panning of one mono and one stereo leaf against four listeners: the
// per-listener gains of every sample channel (ns per leaf).
void BM_CalcPanning(benchmark::State& state)
{
    eSound emitter(nullptr);
    const eSoundTrackDataInstance leaf(&emitter, &emitter.m_root, 0, nullptr);
    const float distances[4] = {3.0f, 12.0f, 27.5f, 44.0f};
    const float headings[4] = {10.0f, -75.0f, 150.0f, -170.0f};
    float matrix[3][eSoundControls::kNumOutputs] = {};
    for (auto _ : state)
    {
        for (int channel = 0; channel < 3; ++channel) // the mono leaf's channel, then the stereo pair
            for (int i = 0; i < 4; ++i)
                leaf.CalcPanning(distances[i], headings[i] + 30.0f * static_cast<float>(channel), 5.0f, 50.0f,
                                 eSoundTrackData::kRoutePanned, -0.25f, 0.5f, eSoundEnum::kLogarithmic,
                                 matrix[channel]);
        benchmark::DoNotOptimize(matrix);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CalcPanning);

// One audio frame of a busy level: 500 emitters in two box rooms play an
// effect with four graphs (time, random, a parameter and the doppler speed
// drive volume, pitch, pan and volume) in a group three deep under the root;
// 32 of them stand among four listeners and sound, the rest are out of range
// and play on silently. The rooms are parted by a wall with a door and hold
// two more walls; the occlusion test casts its rays against them, and an
// occluded emitter takes the filter of its room's DSP list. Each room has
// room data of its own (a reverb and a filter, and a looping ambience), so
// the listeners hold two room instances on two buses. The time is per
// frame: the emitters' updates and eAudio::Update. Counters: the voices
// sounding at the end (the console keeps the first four of its 32 channels
// for streams, so at most 28 in-memory voices play) and the near emitters
// found occluded.
void BM_AudioFrame(benchmark::State& state)
{
    constexpr int kEmitters = 500;
    constexpr int kAudible = 32;
    AudioConfigScope scope(8 << 20);
    {
        Audio audio;
        if (!audio.Ready(state))
            return;
        eSoundData* sample = LoopingTone(audio, state, "frame.snd", 950);
        if (!sample)
            return;
        sample->m_length = 60;
        // The walls' physics runs before the rooms are made.
        LevelWalls walls;
        LevelFixture level;
        eRoom* roomA = level.MakeRoom({-40, -40, -10}, {0, 40, 10});
        eRoom* roomB = level.MakeRoom({0, -40, -10}, {40, 40, 10});
        level.MakeRoomSet({roomA, roomB})->AddToWorld(&level.world);
        walls.MakeWall({-0.5f, -40, -10}, {0.5f, 20, 10}); // the parting wall; the door is at y 20-40
        walls.MakeWall({-12, 5, -10}, {-1, 6, 10});
        walls.MakeWall({1, -6, -10}, {12, -5, 10});
        if (!walls.Ok())
        {
            state.SkipWithError("the walls did not stand");
            return;
        }

        std::vector<cObject*> named;
        const auto add = [&](cObject* object) {
            object->SetGUID(cGUID(0xAF, 0x100 + static_cast<uint32_t>(named.size())));
            object->AddFlags(cObject::kFlagLoaded);
            cManager::Add(object);
            named.push_back(object);
            return object;
        };
        eSoundGroup* top = NewGroup(audio, 960, nullptr);
        eSoundGroup* upper = NewGroup(audio, 961, top);
        eSoundGroup* lower = NewGroup(audio, 962, upper);
        eSoundGroup* leafGroup = NewGroup(audio, 963, lower);

        auto* effect = static_cast<eSoundEffect*>(add(new (&audio.pool) eSoundEffect(nullptr)));
        effect->m_ePlayMode = eSoundEffect::kAll;
        effect->m_flags = eSoundEffect::kFlagLoop;
        effect->m_group = leafGroup;
        effect->m_parameterDefaults.SetSize(1);
        effect->m_parameterDefaults[0] = 0.5f;
        auto* track = new (&audio.pool) eSoundTrackData(nullptr);
        track->m_sample = sample;
        effect->m_tracks.SetSize(1);
        effect->m_tracks.Set(0, track);
        const struct
        {
            eSoundGraph::eInput input;
            eSoundGraph::eOutput output;
        } bindings[] = {{eSoundGraph::kInputTime, eSoundGraph::kOutputVolume},
                        {eSoundGraph::kInputRandom, eSoundGraph::kOutputPitch},
                        {eSoundGraph::kInputParameter0, eSoundGraph::kOutputPan},
                        {eSoundGraph::kInputDoppler, eSoundGraph::kOutputVolume}};
        effect->m_graphConfigs.SetSize(4);
        for (int i = 0; i < 4; ++i)
        {
            auto* curve = static_cast<eDataGraphObject*>(add(new (&audio.pool) eDataGraphObject(nullptr)));
            curve->m_graph.m_xValues.SetSize(3);
            curve->m_graph.m_values.SetSize(3);
            for (int k = 0; k < 3; ++k)
            {
                curve->m_graph.m_xValues[k] = 0.5f * static_cast<float>(k);
                curve->m_graph.m_values[k] = 1.0f - 0.1f * static_cast<float>(k);
            }
            auto* graph = static_cast<eSoundGraph*>(add(new (&audio.pool) eSoundGraph(nullptr)));
            graph->m_eInput = bindings[i].input;
            graph->m_eOutput = bindings[i].output;
            graph->m_curve = curve;
            auto* binding = new (&audio.pool) eSoundGraphConfig(nullptr);
            binding->m_graph = graph;
            effect->m_graphConfigs.Set(i, binding);
        }

        auto* ambience = static_cast<eSoundEffect*>(add(new (&audio.pool) eSoundEffect(nullptr)));
        ambience->m_ePlayMode = eSoundEffect::kAll;
        ambience->m_flags = eSoundEffect::kFlagLoop | eSoundEffect::kFlag2D;
        auto* ambienceTrack = new (&audio.pool) eSoundTrackData(nullptr);
        ambienceTrack->m_sample = sample;
        ambience->m_tracks.SetSize(1);
        ambience->m_tracks.Set(0, ambienceTrack);
        for (eRoom* room : {roomA, roomB})
        {
            auto* reverb = static_cast<eSoundDSP*>(add(new (&audio.pool) eSoundDSPReverb(nullptr)));
            auto* filter = static_cast<eSoundDSPFilter*>(add(new (&audio.pool) eSoundDSPFilter(nullptr)));
            filter->m_fParam3 = room == roomA ? 800.0f : 1200.0f;
            auto* data = new (&level.map.pool) eRoomData(room);
            data->m_dsps.SetSize(2);
            data->m_dsps[0] = reverb;
            data->m_dsps[1] = filter;
            data->m_ambient = ambience;
            room->m_roomData.Set(data);
        }
        eAudio::s_pWorld = &level.world;
        eSound::s_nOcclusionBitmask = 1;

        cDynamicMemPool emitters("frame emitters", 1 << 20, 0);
        std::vector<eSound*> sounds;
        for (int i = 0; i < kEmitters; ++i)
        {
            eSound* sound = new (&emitters) eSound(nullptr);
            if (!sound)
                break;
            sound->m_frame.position = i < kAudible ? mVec3(-31.0f + 2.0f * static_cast<float>(i), 5.0f * static_cast<float>(i % 4) - 7.0f, 0.0f)
                                                   : mVec3(1000.0f + static_cast<float>(i), 0.0f, 0.0f);
            sound->PlaySoundEffect(effect, 0, -1, -1);
            sounds.push_back(sound);
        }
        mOCS listeners[4];
        const mVec3 places[4] = {{-20, 0, 0}, {-5, 10, 0}, {5, -10, 0}, {20, 0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            listeners[i] = mOCS::Identity();
            listeners[i].position = places[i];
        }
        const mVec3 velocities[4] = {{1, 0, 0}, {0, 0, 0}, {0, -2, 0}, {0, 0, 0}};
        for (int i = 0; i < 5; ++i) // the listeners settle into their rooms
        {
            for (eSound* sound : sounds)
                sound->Update(10);
            eAudio::Update(10, 4, listeners, velocities);
        }
        bool playing = static_cast<int>(sounds.size()) == kEmitters;
        for (auto _ : state)
        {
            for (eSound* sound : sounds)
                sound->Update(10);
            eAudio::Update(10, 4, listeners, velocities);
        }
        int voices = 0;
        for (int i = 0; i < eAudio::s_nChannels; ++i)
            voices += eAudio::s_channels[i].m_pVoice != nullptr;
        int occluded = 0;
        for (int i = 0; i < kAudible && i < static_cast<int>(sounds.size()); ++i)
            occluded += (sounds[static_cast<size_t>(i)]->m_nFlags & eSound::kOccluded) != 0;
        state.counters["voices"] = voices;
        state.counters["occluded"] = occluded;
        for (eSound* sound : sounds)
            playing = playing && sound->IsPlaying();
        for (eSound* sound : sounds)
            delete sound;
        eAudio::Update(10, 4, listeners, velocities); // the listeners let go of the rooms
        eAudio::s_pWorld = nullptr;
        eSound::s_nOcclusionBitmask = 0;
        eAudio::Update(10, 4, listeners, velocities);
        eAudio::StopAllSounds(false); // the ambience released as the listeners left
        delete effect;
        delete ambience;
        for (eSoundGroup* g : {leafGroup, lower, upper, top})
            delete g;
        for (cObject* object : named)
            if (object != effect && object != ambience)
                delete object;
        if (!playing)
            state.SkipWithError("the emitters did not all play");
        else if (voices == 0)
            state.SkipWithError("nothing sounded");
    }
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMicrosecond);
