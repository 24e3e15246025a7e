#pragma once
// A voice of the voice library playing a looping tone: the tone encoded with
// the adpcm tool, held in arena memory, its loop restarting the decoder's
// history as the encoder started it, heard on the left only at unity gain.
// The audio interface and the voice library must be running (AIInit,
// AXInit); the memory is freed with the object, after the voice is.
#include "sdk/ax/AX.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AdpcmToneVoice
{
public:
    // count samples of a sine of hz at 32 kHz (amplitude 8000); count is a
    // multiple of 14 (whole frames) so that the loop repeats exactly.
    AdpcmToneVoice(double hz, size_t count);
    ~AdpcmToneVoice();
    AdpcmToneVoice(const AdpcmToneVoice&) = delete;
    AdpcmToneVoice& operator=(const AdpcmToneVoice&) = delete;

    // The voice running at the ratio (input samples a output sample); null
    // when none could be had.
    AXVPB* Start(float ratio);
    // One loop of the tone as the decoder gives it back.
    const std::vector<int16_t>& Decoded() const { return m_decoded; }
    // The left side of the next audio frames the library mixes.
    static std::vector<int16_t> NextLeft(int frames);

private:
    void* m_memory = nullptr;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    AXPBADPCM m_header{};
    std::vector<int16_t> m_decoded;
    AXVPB* m_voice = nullptr;
};
