#include "sdk/ax/AX.h"

#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AXHost.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSInterrupt.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kNoFrame = 0xFFFFFFFFu;
constexpr uint32_t kMaxRatio = 0x00100000u; // 16.0

// What the mixer keeps of a voice beyond its public record.
struct VoiceState
{
    bool primed;      // previous and current hold the first two samples
    uint8_t pastEnd;  // samples asked for after a non-looping end (0 while playing)
    bool ended;       // the end nibble was played and the voice does not loop
};

struct State
{
    bool initialized = false;
    uint32_t mode = 0;
    AXUserCallback callback = nullptr;
    AXVPB voices[AX_MAX_VOICES];
    VoiceState extra[AX_MAX_VOICES];
    alignas(32) int16_t output[AX_FRAME_SAMPLES * 2];
    int32_t mixL[AX_FRAME_SAMPLES];
    int32_t mixR[AX_FRAME_SAMPLES];
    int32_t remote[AX_RMT_CHANNELS][AX_FRAME_SAMPLES];
    int16_t ring[AX_RMT_CHANNELS][AX_RMT_RING_SAMPLES];
    uint32_t ringRead = 0;  // counts of samples taken and made (every ring alike)
    uint32_t ringWrite = 0;
    AXHostStats stats{};
};

// Never destroyed: a frame may still run on the alarm thread while static
// destructors do. Everything below runs with the interrupt lock held.
State& S()
{
    static State* s_state = new State;
    return *s_state;
}

// The mixes saturate symmetrically, at full scale either way: a sum past the
// range plays as +-32767, so that no sample lies beyond what its opposite
// can reach (-32768 would be a magnitude of 32768).
int16_t Clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp(v, -32767, 32767));
}

void ClearVoice(AXVPB& v)
{
    const uint32_t index = v.index;
    v.priority = 0;
    v.userContext = 0;
    v.callback = nullptr;
    v.state.store(AX_PB_STATE_STOP, std::memory_order_release);
    v.currentAddress.store(0, std::memory_order_release);
    v.type = AX_PB_TYPE_NORMAL;
    v.loop = 0;
    v.loopAddress = v.endAddress = 0;
    v.adpcm = AXPBADPCM{};
    v.adpcmLoop = AXPBADPCMLOOP{};
    v.ratio = 0x10000;
    v.fraction = 0;
    v.srcType = AX_SRC_TYPE_LINEAR;
    v.previous = v.current = 0;
    v.mix = AXPBMIX{};
    v.rmtOn = 0;
    v.rmtMix = AXPBRMTMIX{};
    v.frameNibble = kNoFrame;
    v.frame = nullptr;
    v.index = index;
    S().extra[index] = VoiceState{};
}

void Stop(AXVPB& v)
{
    v.state.store(AX_PB_STATE_STOP, std::memory_order_release);
}

// The 8-byte frame that holds nibble address `nibble`; null (and the voice
// stopped and counted) when it lies outside the arenas.
const uint8_t* FrameOf(AXVPB& v, uint32_t nibble)
{
    const uint32_t base = nibble & ~15u;
    if (v.frameNibble == base)
        return v.frame;
    const uint32_t physical = base >> 1;
    if (!OSHostIsPhysicalRange(physical, 8))
    {
        Stop(v);
        ++S().stats.addressFaults;
        v.frameNibble = kNoFrame;
        return nullptr;
    }
    v.frameNibble = base;
    v.frame = static_cast<const uint8_t*>(OSPhysicalToCached(physical));
    return v.frame;
}

// The voice reached its end: on at the loop address, or stopping there.
void AtEnd(AXVPB& v, uint32_t& address)
{
    address = v.loopAddress;
    if (!v.loop)
    {
        S().extra[v.index].ended = true;
        return;
    }
    if (v.type != AX_PB_TYPE_STREAM)
    {
        v.adpcm.pred_scale = v.adpcmLoop.loop_pred_scale;
        v.adpcm.yn1 = v.adpcmLoop.loop_yn1;
        v.adpcm.yn2 = v.adpcmLoop.loop_yn2;
    }
}

// The next decoded sample of the voice (0 once it has ended or stopped).
int16_t DecodeNext(AXVPB& v)
{
    VoiceState& x = S().extra[v.index];
    if (x.ended || v.state.load(std::memory_order_relaxed) != AX_PB_STATE_RUN)
    {
        if (x.pastEnd < 255)
            ++x.pastEnd;
        return 0;
    }
    uint32_t a = v.currentAddress.load(std::memory_order_relaxed);
    // A frame is entered at its header, which gives the predictor and scale.
    // An end address on the header ends the voice before the frame.
    for (int step = 0; (a & 15) < 2; ++step)
    {
        const uint32_t base = a & ~15u;
        if (v.endAddress != base && v.endAddress != base + 1)
        {
            const uint8_t* frame = FrameOf(v, base);
            if (!frame)
                return 0;
            v.adpcm.pred_scale = frame[0];
            a = base + 2;
            break;
        }
        if (step > 0)
        {
            Stop(v); // its loop ends again at once
            return 0;
        }
        AtEnd(v, a);
        if (x.ended)
        {
            v.currentAddress.store(a, std::memory_order_release);
            ++x.pastEnd;
            return 0;
        }
    }
    const uint8_t* frame = FrameOf(v, a);
    if (!frame)
        return 0;
    const uint8_t byte = frame[(a & 15) >> 1];
    const int16_t sample = AXDecodeAdpcmSample((a & 1) ? (byte & 15) : (byte >> 4), v.adpcm);
    if (a == v.endAddress)
        AtEnd(v, a);
    else
        ++a;
    v.currentAddress.store(a, std::memory_order_release);
    return sample;
}

// A voice's decoder with its running state in locals, for the resampling
// loop: while the voice runs inside a frame already located, nibbles that
// are neither a header nor the end decode here, exactly as DecodeNext and
// AXDecodeAdpcmSample would; everything else goes through DecodeNext with
// the state stored first and read back after. The locals mirror the voice
// whenever no DecodeNext runs.
class InFrameDecoder
{
public:
    InFrameDecoder(AXVPB& v, const VoiceState& x) : m_v(v), m_x(x), m_end(v.endAddress) { Load(); }

    int16_t Next()
    {
        if (!m_running || (m_address & 15) < 2 || m_address == m_end || (m_address & ~15u) != m_frameNibble)
        {
            Store();
            const int16_t sample = DecodeNext(m_v);
            Load();
            return sample;
        }
        const uint8_t byte = m_frame[(m_address & 15) >> 1];
        int32_t value = static_cast<int32_t>((m_address & 1) ? (byte & 15) : (byte >> 4));
        if (value >= 8)
            value -= 16;
        const int64_t predicted = (1024 + int64_t(m_c1) * m_h1 + int64_t(m_c2) * m_h2) >> 11;
        const auto sample = static_cast<int16_t>(std::clamp<int64_t>(value * (1 << m_scale) + predicted, -32768, 32767));
        m_h2 = m_h1;
        m_h1 = sample;
        ++m_address;
        return sample;
    }

    // Whether the voice ran, not ended, when the locals were last read: while
    // it does, nothing but DecodeNext can stop it or end it.
    bool Running() const { return m_running; }

    // The voice's address and history as the locals hold them.
    void Store()
    {
        m_v.currentAddress.store(m_address, std::memory_order_release);
        m_v.adpcm.yn1 = static_cast<uint16_t>(m_h1);
        m_v.adpcm.yn2 = static_cast<uint16_t>(m_h2);
    }

private:
    void Load()
    {
        m_running = !m_x.ended && m_v.state.load(std::memory_order_relaxed) == AX_PB_STATE_RUN;
        m_address = m_v.currentAddress.load(std::memory_order_relaxed);
        m_frameNibble = m_v.frameNibble;
        m_frame = m_v.frame;
        const uint32_t predictor = (m_v.adpcm.pred_scale >> 4) & 7;
        m_scale = m_v.adpcm.pred_scale & 15;
        m_c1 = static_cast<int16_t>(m_v.adpcm.a[predictor][0]);
        m_c2 = static_cast<int16_t>(m_v.adpcm.a[predictor][1]);
        m_h1 = static_cast<int16_t>(m_v.adpcm.yn1);
        m_h2 = static_cast<int16_t>(m_v.adpcm.yn2);
    }

    AXVPB& m_v;
    const VoiceState& m_x;
    const uint32_t m_end;
    bool m_running;
    uint32_t m_address;
    uint32_t m_frameNibble;
    const uint8_t* m_frame;
    int32_t m_scale, m_c1, m_c2, m_h1, m_h2;
};

// Renders one frame of the voice at the output rate into out. The two
// samples, the position and the decoder's state are kept in locals and
// stored back at the end.
void Render(AXVPB& v, int16_t* out)
{
    VoiceState& x = S().extra[v.index];
    if (!x.primed)
    {
        v.previous = DecodeNext(v);
        v.current = DecodeNext(v);
        x.primed = true;
    }
    int16_t previous = v.previous;
    int16_t current = v.current;
    uint32_t fraction = v.fraction;
    const uint32_t ratio = v.ratio;
    InFrameDecoder decoder(v, x);
    for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
    {
        if (!decoder.Running() && v.state.load(std::memory_order_relaxed) != AX_PB_STATE_RUN)
        {
            std::fill(out + i, out + AX_FRAME_SAMPLES, int16_t(0));
            break;
        }
        const int32_t p = previous;
        out[i] = static_cast<int16_t>(p + static_cast<int32_t>((int64_t(current - p) * fraction) >> 16));
        fraction += ratio;
        while (fraction >= 0x10000)
        {
            fraction -= 0x10000;
            previous = current;
            current = decoder.Next();
        }
        // The last sample has been played once the one before the position
        // lies past the end.
        if (!decoder.Running() && x.ended && x.pastEnd >= 2)
            Stop(v);
    }
    decoder.Store();
    v.previous = previous;
    v.current = current;
    v.fraction = fraction;
}

void PushRemoteFrame()
{
    State& s = S();
    if (s.ringWrite - s.ringRead + AX_RMT_FRAME_SAMPLES > AX_RMT_RING_SAMPLES)
        return; // the rings are full: they keep what they hold
    for (int r = 0; r < AX_RMT_CHANNELS; ++r)
    {
        for (uint32_t j = 0; j < AX_RMT_FRAME_SAMPLES; ++j)
        {
            // Each remote sample is the mean of the 5 or 6 output samples it covers.
            const uint32_t from = j * AX_FRAME_SAMPLES / AX_RMT_FRAME_SAMPLES;
            const uint32_t to = (j + 1) * AX_FRAME_SAMPLES / AX_RMT_FRAME_SAMPLES;
            int32_t sum = 0;
            for (uint32_t i = from; i < to; ++i)
                sum += s.remote[r][i];
            s.ring[r][(s.ringWrite + j) % AX_RMT_RING_SAMPLES] = Clamp16(sum / static_cast<int32_t>(to - from));
        }
    }
    s.ringWrite += AX_RMT_FRAME_SAMPLES;
}

void MixFrame()
{
    State& s = S();
    if (!s.initialized)
        return;
    if (s.callback)
        s.callback();
    std::memset(s.mixL, 0, sizeof(s.mixL));
    std::memset(s.mixR, 0, sizeof(s.mixR));
    std::memset(s.remote, 0, sizeof(s.remote));
    int16_t samples[AX_FRAME_SAMPLES];
    OSHostBeginDeviceRead();
    for (AXVPB& v : s.voices)
    {
        if (!v.acquired || v.state.load(std::memory_order_relaxed) != AX_PB_STATE_RUN)
            continue;
        Render(v, samples);
        const int32_t gainL = v.mix.vL;
        const int32_t gainR = v.mix.vR;
        if (gainL | gainR)
        {
            for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
            {
                s.mixL[i] += (samples[i] * gainL) >> 15;
                s.mixR[i] += (samples[i] * gainR) >> 15;
            }
        }
        if (v.rmtOn)
        {
            const uint16_t main[AX_RMT_CHANNELS] = {v.rmtMix.vMain0, v.rmtMix.vMain1, v.rmtMix.vMain2,
                                                    v.rmtMix.vMain3};
            for (int r = 0; r < AX_RMT_CHANNELS; ++r)
            {
                const int32_t gain = main[r];
                if (gain == 0)
                    continue;
                for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
                    s.remote[r][i] += (samples[i] * gain) >> 15;
            }
        }
    }
    OSHostEndDeviceRead();
    for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
    {
        s.output[2 * i] = Clamp16(s.mixL[i]);
        s.output[2 * i + 1] = Clamp16(s.mixR[i]);
    }
    PushRemoteFrame();
    ++s.stats.frames;
}

void DMACallback()
{
    AIInitDMA(S().output, AX_FRAME_BYTES);
}

AXVPB* Checked(AXVPB* voice)
{
    return voice && voice->index < AX_MAX_VOICES && &S().voices[voice->index] == voice ? voice : nullptr;
}

// One setting of a voice, changed with the interrupt lock held.
template <class T>
void Set(AXVPB* voice, T AXVPB::*field, const T& value)
{
    OSHostInterruptScope interrupts;
    if (AXVPB* v = Checked(voice))
        v->*field = value;
}

// One record of a voice, copied from the caller's (nothing for null).
template <class T>
void SetFrom(AXVPB* voice, T AXVPB::*field, const T* value)
{
    if (value)
        Set(voice, field, *value);
}
} // namespace

int16_t AXDecodeAdpcmSample(uint32_t nibble, AXPBADPCM& adpcm)
{
    int32_t value = static_cast<int32_t>(nibble & 15);
    if (value >= 8)
        value -= 16;
    const uint32_t predictor = (adpcm.pred_scale >> 4) & 7;
    const int32_t scale = adpcm.pred_scale & 15;
    const int32_t c1 = static_cast<int16_t>(adpcm.a[predictor][0]);
    const int32_t c2 = static_cast<int16_t>(adpcm.a[predictor][1]);
    const int32_t h1 = static_cast<int16_t>(adpcm.yn1);
    const int32_t h2 = static_cast<int16_t>(adpcm.yn2);
    // Coefficients from data may be any 16-bit values: the sum needs 64 bits.
    const int64_t predicted = (1024 + int64_t(c1) * h1 + int64_t(c2) * h2) >> 11;
    const auto sample = static_cast<int16_t>(std::clamp<int64_t>(value * (1 << scale) + predicted, -32768, 32767));
    adpcm.yn2 = adpcm.yn1;
    adpcm.yn1 = static_cast<uint16_t>(sample);
    return sample;
}

void AXInit()
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (s.initialized)
        return;
    for (uint32_t i = 0; i < AX_MAX_VOICES; ++i)
    {
        s.voices[i].index = i;
        ClearVoice(s.voices[i]);
        s.voices[i].acquired = false;
    }
    std::memset(s.output, 0, sizeof(s.output));
    s.ringRead = s.ringWrite = 0;
    s.stats = AXHostStats{};
    s.callback = nullptr;
    s.initialized = true;
    AIInit(nullptr);
    AIHostSetFrameHook(&MixFrame);
    AIRegisterDMACallback(&DMACallback);
    AIInitDMA(s.output, AX_FRAME_BYTES);
    AIStartDMA();
}

void AXQuit()
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (!s.initialized)
        return;
    AIStopDMA();
    AIRegisterDMACallback(nullptr);
    AIHostSetFrameHook(nullptr);
    for (AXVPB& v : s.voices)
    {
        ClearVoice(v);
        v.acquired = false;
    }
    s.callback = nullptr;
    s.initialized = false;
}

void AXSetMode(uint32_t mode)
{
    OSHostInterruptScope interrupts;
    S().mode = mode;
}

uint32_t AXGetMode()
{
    OSHostInterruptScope interrupts;
    return S().mode;
}

AXUserCallback AXRegisterCallback(AXUserCallback callback)
{
    OSHostInterruptScope interrupts;
    AXUserCallback old = S().callback;
    S().callback = callback;
    return old;
}

AXVPB* AXAcquireVoice(uint32_t priority, AXVoiceCallback callback, uint32_t userContext)
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (!s.initialized)
        return nullptr;
    for (AXVPB& v : s.voices)
    {
        if (v.acquired)
            continue;
        ClearVoice(v);
        v.acquired = true;
        v.priority = priority;
        v.callback = callback;
        v.userContext = userContext;
        return &v;
    }
    return nullptr;
}

void AXFreeVoice(AXVPB* voice)
{
    OSHostInterruptScope interrupts;
    if (AXVPB* v = Checked(voice))
    {
        ClearVoice(*v);
        v->acquired = false;
    }
}

void AXSetVoiceState(AXVPB* voice, uint16_t state)
{
    OSHostInterruptScope interrupts;
    if (AXVPB* v = Checked(voice))
    {
        const uint16_t next = state == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
        if (next == AX_PB_STATE_RUN && v->state.load(std::memory_order_relaxed) != AX_PB_STATE_RUN)
            ++S().stats.voicesStarted;
        v->state.store(next, std::memory_order_release);
    }
}

void AXSetVoiceType(AXVPB* voice, uint16_t type)
{
    Set(voice, &AXVPB::type, type);
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm)
{
    SetFrom(voice, &AXVPB::adpcm, adpcm);
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop)
{
    SetFrom(voice, &AXVPB::adpcmLoop, loop);
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src)
{
    OSHostInterruptScope interrupts;
    AXVPB* v = Checked(voice);
    if (!v || !src)
        return;
    v->ratio = std::min(uint32_t(src->ratioHi) << 16 | src->ratioLo, kMaxRatio);
    v->fraction = src->currentAddressFrac;
    v->previous = static_cast<int16_t>(src->last_samples[0]);
    v->current = static_cast<int16_t>(src->last_samples[1]);
    S().extra[v->index].primed = false;
}

void AXSetVoiceSrcType(AXVPB* voice, uint32_t type)
{
    Set(voice, &AXVPB::srcType, type);
}

void AXSetVoiceSrcRatio(AXVPB* voice, float ratio)
{
    OSHostInterruptScope interrupts;
    AXVPB* v = Checked(voice);
    if (!v)
        return;
    // NaN and negative ratios hold the voice still.
    const float fixed = ratio * 65536.0f;
    v->ratio = fixed >= float(kMaxRatio) ? kMaxRatio : fixed > 0.0f ? static_cast<uint32_t>(fixed) : 0u;
}

void AXSetVoiceLoop(AXVPB* voice, uint16_t loop)
{
    Set(voice, &AXVPB::loop, loop);
}

void AXSetVoiceLoopAddr(AXVPB* voice, uint32_t nibble)
{
    Set(voice, &AXVPB::loopAddress, nibble);
}

void AXSetVoiceEndAddr(AXVPB* voice, uint32_t nibble)
{
    Set(voice, &AXVPB::endAddress, nibble);
}

void AXSetVoiceCurrentAddr(AXVPB* voice, uint32_t nibble)
{
    OSHostInterruptScope interrupts;
    AXVPB* v = Checked(voice);
    if (!v)
        return;
    v->currentAddress.store(nibble, std::memory_order_release);
    VoiceState& x = S().extra[v->index];
    x.ended = false;
    x.pastEnd = 0;
}

void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix)
{
    SetFrom(voice, &AXVPB::mix, mix);
}

void AXSetVoiceRmtOn(AXVPB* voice, uint16_t on)
{
    Set(voice, &AXVPB::rmtOn, on);
}

void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix)
{
    SetFrom(voice, &AXVPB::rmtMix, mix);
}

int32_t AXRmtGetSamples(int32_t remote, int16_t* samples, int32_t count)
{
    OSHostInterruptScope interrupts;
    const State& s = S();
    if (remote < 0 || remote >= AX_RMT_CHANNELS || !samples || count <= 0)
        return 0;
    const uint32_t n = std::min(static_cast<uint32_t>(count), s.ringWrite - s.ringRead);
    for (uint32_t i = 0; i < n; ++i)
        samples[i] = s.ring[remote][(s.ringRead + i) % AX_RMT_RING_SAMPLES];
    return static_cast<int32_t>(n);
}

int32_t AXRmtAdvancePtr(int32_t count)
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (count <= 0)
        return 0;
    const uint32_t n = std::min(static_cast<uint32_t>(count), s.ringWrite - s.ringRead);
    s.ringRead += n;
    return static_cast<int32_t>(n);
}

AXHostStats AXHostGetStats()
{
    OSHostInterruptScope interrupts;
    return S().stats;
}
