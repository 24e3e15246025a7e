// The audio's hot paths: a second of output with 32 ADPCM voices playing
// (16 stereo samples; the counter is the real-time factor), one fill of a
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

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A voice of the float-loop peer: its encoded channel, its rate and its
// gains into the two sides.
struct MixPeerVoice
{
    const AdpcmChannel* channel;
    float ratio;
    float left;
    float right;
};

// A second of 32 kHz stereo from the voices: each decoded whole (its
// looping sample), read at its ratio with linear interpolation, scaled into
// both sides; the sums are rounded and held to 16 bits.
void MixPeerOneSecond(const std::vector<MixPeerVoice>& voices, std::vector<int16_t>& out)
{
    constexpr size_t kFrames = 32000;
    std::vector<float> left(kFrames, 0.0f), right(kFrames, 0.0f);
    for (const MixPeerVoice& v : voices)
    {
        const std::vector<int16_t> pcm =
            AdpcmDecode(*v.channel, v.channel->data.data(), v.channel->data.size(), v.channel->samples);
        if (pcm.size() < 2)
            continue;
        const double length = double(pcm.size());
        double position = 0.0;
        for (size_t i = 0; i < kFrames; ++i)
        {
            const size_t a = size_t(position);
            const size_t b = a + 1 < pcm.size() ? a + 1 : 0;
            const float t = float(position - double(a));
            const float sample = float(pcm[a]) + (float(pcm[b]) - float(pcm[a])) * t;
            left[i] += sample * v.left;
            right[i] += sample * v.right;
            position += v.ratio;
            if (position >= length)
                position -= length;
        }
    }
    out.resize(2 * kFrames);
    for (size_t i = 0; i < kFrames; ++i)
    {
        out[2 * i] = static_cast<int16_t>(std::lround(std::clamp(left[i], -32768.0f, 32767.0f)));
        out[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(right[i], -32768.0f, 32767.0f)));
    }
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

    // The peer: the same 32 voices (their channels' data, ratios and gains as
    // the voice library holds them) decoded with the adpcm tool's decoder
    // and mixed in a plain float loop into a second of 16-bit stereo.
    std::vector<MixPeerVoice> peers;
    for (int i = 0; i < 16; ++i)
        for (int side = 0; side < 2; ++side)
        {
            const AXVPB* voice = audio.channels[i].m_pVoice->m_voices[side];
            if (!voice)
                continue;
            peers.push_back({&encoded[size_t(side)], float(voice->ratio) / 65536.0f, float(voice->mix.vL) / 32768.0f,
                             float(voice->mix.vR) / 32768.0f});
        }
    std::vector<int16_t> out;
    SetPeerRatio(state, "peer_ratio", [] { OSAdvanceTime(OS_TIMER_CLOCK); },
                 [&] { MixPeerOneSecond(peers, out); }, 5);
    benchmark::DoNotOptimize(out.data());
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
