/*
 * Synthesises a sine, encodes it to ADPCM and plays it as a looping voice, keeping the decoded
 * samples to compare with what is mixed. The constructor prepares the memory, the addresses and
 * the decoder header; Start hands them to a voice, and NextLeft steps the clock to collect the
 * output. When the constructor gets no memory, Start returns null.
 */
#include "tests/support/AdpcmToneVoice.h"

#include "core/cPlatformMalloc.h"
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSTime.h"
#include "tools/adpcm/DspAdpcm.h"

#include <cmath>
#include <cstring>

AdpcmToneVoice::AdpcmToneVoice(double hz, size_t count)
{
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * double(i) / 32000.0)));
    const AdpcmChannel channel = AdpcmEncode(pcm.data(), pcm.size());
    m_decoded = AdpcmDecode(channel, channel.data.data(), channel.data.size(), count);
    m_memory = cPlatformMalloc(channel.data.size() + 64, 32, false);
    if (!m_memory)
        return;
    std::memset(m_memory, 0, channel.data.size() + 64);
    std::memcpy(m_memory, channel.data.data(), channel.data.size());
    // Voice addresses count 4-bit nibbles, two to a byte, hence the doubling.
    m_start = 2 * OSCachedToPhysical(m_memory);
    // The end address is that of the last sample itself, not one past it. A DSP ADPCM frame has 2
    // header nibbles before its 14 samples, so for count 14 sample 13 lies at nibble 15.
    m_end = m_start + AdpcmNibbleOfSample(static_cast<uint32_t>(count - 1));
    for (int i = 0; i < 16; ++i)
        m_header.a[i / 2][i % 2] = static_cast<uint16_t>(channel.coefs[i]);
    m_header.pred_scale = channel.predScale;
    m_header.yn1 = static_cast<uint16_t>(channel.yn1);
    m_header.yn2 = static_cast<uint16_t>(channel.yn2);
}

AdpcmToneVoice::~AdpcmToneVoice()
{
    if (m_voice)
        AXFreeVoice(m_voice);
    if (m_memory)
        cPlatformFree(m_memory, false);
}

AXVPB* AdpcmToneVoice::Start(float ratio)
{
    if (!m_memory)
        return nullptr;
    m_voice = AXAcquireVoice(1, nullptr, 0);
    if (!m_voice)
        return nullptr;
    AXSetVoiceAdpcm(m_voice, &m_header);
    AXPBSRC src{};
    src.ratioHi = 1;
    AXSetVoiceSrc(m_voice, &src);
    AXSetVoiceSrcRatio(m_voice, ratio);
    AXSetVoiceType(m_voice, AX_PB_TYPE_NORMAL);
    AXSetVoiceLoopAddr(m_voice, m_start);
    AXSetVoiceEndAddr(m_voice, m_end);
    const AXPBADPCMLOOP loop{m_header.pred_scale, m_header.yn1, m_header.yn2};
    AXSetVoiceAdpcmLoop(m_voice, &loop);
    AXSetVoiceLoop(m_voice, 1);
    AXPBMIX mix{};
    mix.vL = AX_MIX_UNITY;
    AXSetVoiceMix(m_voice, &mix);
    AXSetVoiceCurrentAddr(m_voice, m_start);
    AXSetVoiceState(m_voice, AX_PB_STATE_RUN);
    return m_voice;
}

std::vector<int16_t> AdpcmToneVoice::NextLeft(int frames)
{
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * AX_FRAME_SAMPLES);
    for (int f = 0; f < frames; ++f)
    {
        // The clock moves first, so that the buffer read next belongs to the new frame.
        OSAdvanceTime(kAIFrameTicks);
        const auto* pcm = static_cast<const int16_t*>(AIGetDMAStartAddr());
        // Samples are interleaved in pairs, so a step of two keeps to one side.
        for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
            out.push_back(pcm[2 * i]);
    }
    return out;
}
