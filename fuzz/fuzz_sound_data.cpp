// Any bytes as the platform block of a sound data object: the first byte
// says whether the sound is streamed (bit 0); the rest is the object file
// whose first block is read. Whatever it holds, the reader answers without
// reading or writing out of bounds, and what it loads lies inside the
// sample memory it took.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundData.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/os/OSArena.h"

#include <cstdint>
#include <cstdlib>

namespace
{
cMemPool& Pool()
{
    static cDynamicMemPool* pool = [] {
        static cDynamicMemPool audio("fuzz samples", 4 << 20, 0);
        auto* map = new cDynamicMemPool("fuzz sounds", 64 * 1024, 0);
        map->SetValue(eAudio::GetAudioPoolId(), &audio);
        return map;
    }();
    return *pool;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (!FuzzWriteDiscFile("input.snd", data + 1, size - 1))
        return 0;
    cFile file;
    if (!file.Open("input.snd"))
        return 0;
    eSoundData sound;
    sound.m_bStreamed = (data[0] & 1) != 0;
    sound.PlatformRead(file, &Pool());
    if (const eSoundDataPlatform* p = sound.m_pPlatform)
    {
        for (int k = 0; k <= p->m_nLastChannel && !sound.m_bStreamed; ++k)
        {
            // The last nibble lies inside the channel's own buffer.
            const uint32_t start = OSCachedToPhysical(p->m_pSamples[k]);
            if (!p->m_pSamples[k] || p->m_startAddr[k] != 2 * start ||
                p->m_endAddr[k] - p->m_startAddr[k] >= 2 * p->m_nDataSize)
                std::abort();
        }
    }
    sound.PlatformFree();
    file.Close(false);
    return 0;
}
