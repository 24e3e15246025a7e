// Any bytes as a stream file: the first byte chooses stereo (bit 0), looping
// (bit 1), a start offset (bits 2-4, half seconds) and fast-forwarding (bit
// 5); the rest is the ".str" file. The sound plays at four times its rate
// through eight updates of manual time, so the stream thread opens the file
// and fills the first halves and the voices start and end. Fast-forwarding
// moves the voices to the last bytes of the half they play after each
// update, as if the half had been played through: the other half is filled,
// the ring wraps and the stream ends without mixing seconds of sound. The stream is
// then stopped; nothing reads or writes out of bounds.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformChannel.h"
#include "engine/platform/wii/eAudioPlatformStreamer.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSTime.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Eight updates, 1/120 s of manual time apart: 67 ms, in which a sound
// played four times as fast goes through 4.7 KB of ADPCM data.
constexpr int kUpdates = 8;

eSoundData* Sound()
{
    static eSoundData* sound = [] {
        FuzzDiscFolder();
        OSSetManualTime(true);
        if (!eAudioPlatform::Initialize())
            std::abort();
        static cDynamicMemPool pool("fuzz stream", 16 * 1024, 0);
        auto* s = new (&pool) eSoundData(nullptr);
        s->SetGUID(cGUID(1, 2));
        s->m_bStreamed = true;
        s->m_length = 600;
        cManager::Add(s);
        return s;
    }();
    return sound;
}

// Moves each running voice of the channel to the last bytes of the half of
// its stream's ring that it plays.
void FastForward(const eAudioPlatformChannel* channel)
{
    for (int i = 0; i < eAudioPlatform::s_nStreamers; ++i)
    {
        eAudioPlatformStreamer& streamer = eAudioPlatform::s_streamers[i];
        if (streamer.m_pChannel != channel)
            continue;
        const bool enabled = OSDisableInterrupts();
        for (int k = 0; k < channel->m_nVoiceCount && k < 2; ++k)
        {
            AXVPB* voice = channel->m_voices[k];
            if (!voice || AXGetVoiceState(voice) != AX_PB_STATE_RUN)
                continue;
            const uint32_t ring = streamer.GetRingNibble(k);
            const uint32_t half = 2 * eAudioPlatformStreamer::kHalfSize; // nibbles
            const uint32_t at = AXGetVoiceCurrentAddr(voice);
            if (at < ring || at >= ring + 2 * half)
                continue;
            AXSetVoiceCurrentAddr(voice, (at < ring + half ? ring + half : ring + 2 * half) - 32);
        }
        OSRestoreInterrupts(enabled);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    eSoundData* sound = Sound();
    if (!FuzzWriteDiscFile("Sounds/0000000100000002.str", data + 1, size - 1))
        return 0;
    sound->m_nChannels = (data[0] & 1) ? 2 : 1;
    sound->m_bLoop = (data[0] & 2) != 0;
    const bool fastForward = (data[0] & 0x20) != 0;
    eSoundControls controls;
    controls.m_fPitchRatio = 4.0f;
    eAudioChannel channel;
    channel.m_sampleData = sound;
    channel.m_pVoice = eAudio::PlayChannel(&channel, cTimeValue(300 * ((data[0] >> 2) & 7)), controls, -1);
    if (!channel.m_pVoice)
        std::abort(); // every stream channel is free between inputs
    for (int update = 0; update < kUpdates; ++update)
    {
        eAudio::PlatformUpdate(cTimeValue(10));
        eAudio::PlatformWaitForStop();
        OSAdvanceTime(OS_TIMER_CLOCK / 120);
        if (fastForward)
            FastForward(channel.m_pVoice);
    }
    eAudio::StopChannel(&channel);
    eAudio::PlatformUpdate(cTimeValue(10));
    eAudio::PlatformWaitForStop();
    return 0;
}
