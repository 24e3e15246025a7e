// Any bytes as a movie file: the player opens it, lays out its buffers from
// the sizes it declares, preloads and decodes every frame it can read, then
// stops. Every size is checked against the file and the buffers first.
#include "engine/platform/wii/eTHPSimple.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/dvd/DVD.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("Movies/input.thp", data, size))
        return 0;
    if (!THPSimpleInit(0, nullptr))
        return 0;
    if (THPSimpleOpen("Movies/input.thp"))
    {
        const uint32_t need = THPSimpleCalcNeedMemory();
        // Larger layouts are valid but not worth a fuzzer's memory.
        void* buffer = need > 0 && need <= (64u << 20) ? std::aligned_alloc(32, (need + 31) & ~31u) : nullptr;
        if (buffer && THPSimpleSetBuffer(static_cast<uint8_t*>(buffer)) && THPSimplePreLoad(0))
        {
            THPSimpleAudioStart();
            int16_t out[kTHPMixSamples * 2];
            for (int frame = 0; frame < 64; ++frame)
            {
                int32_t result = THPSimpleDecode(0);
                if (result == kTHPDecodeNoFrame && THPSimpleIsReading())
                {
                    THPSimpleWaitRead();
                    result = THPSimpleDecode(0);
                }
                MixAudio(out, nullptr, kTHPMixSamples);
                MixAudio(out, nullptr, kTHPMixSamples);
                if (result != kTHPDecodeOK && result != kTHPDecodeAudioFull)
                    break;
            }
            THPSimpleAudioStop();
        }
        THPSimpleLoadStop();
        THPSimpleClose();
        std::free(buffer);
    }
    THPSimpleQuit();
    DVDHostFlush();
    return 0;
}
