// Any bytes as a stream file: the first byte chooses stereo (bit 0), looping
// (bit 1) and a start offset (bits 2-4, half seconds); the rest is the
// ".str" file. The sound plays at four times its rate for a few seconds of
// manual time, so the stream thread opens the file, fills halves, wraps and
// ends, and is then stopped; nothing reads or writes out of bounds.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/os/OSTime.h"

#include <cstdint>
#include <cstdlib>

namespace
{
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
    eSoundControls controls;
    controls.m_fPitchRatio = 4.0f;
    eAudioChannel channel;
    channel.m_sampleData = sound;
    channel.m_pVoice = eAudio::PlayChannel(&channel, cTimeValue(300 * ((data[0] >> 2) & 7)), controls, -1);
    if (!channel.m_pVoice)
        std::abort(); // every stream channel is free between inputs
    for (int step = 0; step < 8; ++step)
    {
        eAudio::PlatformUpdate(cTimeValue(10));
        eAudio::PlatformWaitForStop();
        OSAdvanceTime(OS_TIMER_CLOCK / 2);
    }
    eAudio::StopChannel(&channel);
    eAudio::PlatformUpdate(cTimeValue(10));
    eAudio::PlatformWaitForStop();
    return 0;
}
