#pragma once
// Audio voices of the console stand-in (the DSP's voice library).
//
// A voice plays 4-bit DSP-ADPCM data from memory. Its addresses are 32-bit
// nibble addresses: twice the physical byte address of OSArena.h (so the
// high nibble of the byte at physical address p is nibble 2p, the low one
// 2p + 1). The data is a run of 8-byte frames: a header byte (predictor
// index in bits 4-6, scale in bits 0-3; its two nibbles are not samples)
// and 14 signed nibbles, high nibble first. A voice walks from its current
// address to its end address, which is the last nibble it plays; there it
// goes on at its loop address when it loops, and otherwise stops with its
// current address at the loop address. A normal voice starts the loop with
// the loop history (zero unless set), a stream voice keeps its history, so
// data refilled behind a looping stream voice plays on seamlessly.
//
// Each sample decodes as
//   nibble * 2^scale + ((1024 + c1 * h1 + c2 * h2) >> 11), clamped to 16 bits,
// with c1, c2 the coefficient pair of the frame's predictor index and h1, h2
// the two samples before it. A 16.16 ratio steps through the decoded samples
// and the output is the linear interpolation between the two samples around
// the position (every source type is played with linear interpolation).
//
// The mixer runs once an audio frame: every 5 ms of the time base (160 stereo
// samples at 32 kHz, the output rate), the library calls the registered frame
// callback, then mixes every running voice into the frame with its mix
// levels (and, for a voice routed to the remotes, into each remote's 6 kHz
// ring), then the audio-interface DMA callback of AI.h plays the frame
// (AX's own callback, unless another was registered in front of it). All of
// that runs as interrupt-context code (OSInterrupt.h), and every call here
// that changes a voice holds the interrupt lock, so the frame never sees a
// half-made change. A voice's state and current address are read without
// the lock (they are atomics).
//
// A voice whose address leaves the arenas is stopped, and counted
// (AXHostGetStats), instead of reading host memory it does not own. Only
// the main mix is heard: auxiliary sends, surround levels and effects are
// kept but not played.
#include <atomic>
#include <cstdint>

constexpr int32_t AX_MAX_VOICES = 96;
constexpr uint32_t AX_SAMPLE_RATE = 32000;
constexpr uint32_t AX_FRAME_SAMPLES = 160;      // stereo samples in one audio frame
constexpr uint32_t AX_FRAME_BYTES = AX_FRAME_SAMPLES * 4;
constexpr uint32_t AX_RMT_SAMPLE_RATE = 6000;   // the remote speakers' rate
constexpr uint32_t AX_RMT_FRAME_SAMPLES = 30;   // remote samples made in one audio frame
constexpr int32_t AX_RMT_CHANNELS = 4;
constexpr uint32_t AX_RMT_RING_SAMPLES = 1024;  // each remote's ring

// Voice states.
constexpr uint16_t AX_PB_STATE_STOP = 0;
constexpr uint16_t AX_PB_STATE_RUN = 1;
// Voice types.
constexpr uint16_t AX_PB_TYPE_NORMAL = 0;
constexpr uint16_t AX_PB_TYPE_STREAM = 1;
// Sample-rate conversion (the stand-in interpolates linearly for all).
constexpr uint32_t AX_SRC_TYPE_NONE = 0;
constexpr uint32_t AX_SRC_TYPE_LINEAR = 1;
// Unity level of the mix records (levels are 1.15 fixed point).
constexpr uint16_t AX_MIX_UNITY = 0x8000;

// The decoder record of a voice: eight predictor coefficient pairs (signed
// 4.11 values carried in u16), the gain (unused for ADPCM), the predictor
// and scale of the frame being played and the two history samples.
struct AXPBADPCM
{
    uint16_t a[8][2];
    uint16_t gain;
    uint16_t pred_scale;
    uint16_t yn1;
    uint16_t yn2;
};

// The history a normal voice starts its loop with.
struct AXPBADPCMLOOP
{
    uint16_t loop_pred_scale;
    uint16_t loop_yn1;
    uint16_t loop_yn2;
};

// Sample-rate conversion: the ratio (16.16), the position between the two
// samples around it (0.16) and the last samples.
struct AXPBSRC
{
    uint16_t ratioHi;
    uint16_t ratioLo;
    uint16_t currentAddressFrac;
    uint16_t last_samples[4];
};

// The television mix: left, right and surround levels of the main output
// and of the three auxiliary sends.
struct AXPBMIX
{
    uint16_t vL, vR, vS;
    uint16_t vAuxAL, vAuxAR, vAuxAS;
    uint16_t vAuxBL, vAuxBR, vAuxBS;
    uint16_t vAuxCL, vAuxCR, vAuxCS;
};

// The remote-speaker mix: main and auxiliary level for each remote.
struct AXPBRMTMIX
{
    uint16_t vMain0, vAux0;
    uint16_t vMain1, vAux1;
    uint16_t vMain2, vAux2;
    uint16_t vMain3, vAux3;
};

struct AXVPB;
using AXVoiceCallback = void (*)(AXVPB* voice);
using AXUserCallback = void (*)();

// A voice. The fields after index belong to the stand-in; callers use the
// calls below.
struct AXVPB
{
    uint32_t index;                         // 0 .. AX_MAX_VOICES - 1
    uint32_t priority;
    uint32_t userContext;
    AXVoiceCallback callback;
    bool acquired;

    std::atomic<uint16_t> state;            // AX_PB_STATE_*
    std::atomic<uint32_t> currentAddress;   // nibble address

    uint16_t type;
    uint16_t loop;
    uint32_t loopAddress;
    uint32_t endAddress;
    AXPBADPCM adpcm;
    AXPBADPCMLOOP adpcmLoop;
    uint32_t ratio;                         // 16.16
    uint32_t fraction;                      // 0.16
    uint32_t srcType;
    int16_t previous;                       // the two samples interpolated between
    int16_t current;
    AXPBMIX mix;
    uint16_t rmtOn;
    AXPBRMTMIX rmtMix;
    // The 8-byte frame being decoded, once its address was checked.
    uint32_t frameNibble;                   // nibble address of its first byte; ~0 none
    const uint8_t* frame;
};

void AXInit();
void AXQuit();
// 0 stereo/mono output (the only mode played), recorded.
void AXSetMode(uint32_t mode);
uint32_t AXGetMode();
// Called at the start of every audio frame; answers the one it replaces.
AXUserCallback AXRegisterCallback(AXUserCallback callback);

// A stopped voice with cleared settings; null when every voice is taken.
// The priority and callback are kept (voices are never taken away).
AXVPB* AXAcquireVoice(uint32_t priority, AXVoiceCallback callback, uint32_t userContext);
void AXFreeVoice(AXVPB* voice);

void AXSetVoiceState(AXVPB* voice, uint16_t state);
void AXSetVoiceType(AXVPB* voice, uint16_t type);
// Also sets the predictor and scale and the history the voice goes on with.
void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop);
// The decoder itself, for callers that decode data of their own (a movie's
// sound): the sample of a 4-bit nibble (0-15, two's complement) with the
// record's predictor and scale, whose history it moves on.
int16_t AXDecodeAdpcmSample(uint32_t nibble, AXPBADPCM& adpcm);
void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
void AXSetVoiceSrcType(AXVPB* voice, uint32_t type);
// The ratio as a float (0 up to 16; more plays at 16).
void AXSetVoiceSrcRatio(AXVPB* voice, float ratio);
void AXSetVoiceLoop(AXVPB* voice, uint16_t loop);
void AXSetVoiceLoopAddr(AXVPB* voice, uint32_t nibble);
void AXSetVoiceEndAddr(AXVPB* voice, uint32_t nibble);
void AXSetVoiceCurrentAddr(AXVPB* voice, uint32_t nibble);
void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix);
void AXSetVoiceRmtOn(AXVPB* voice, uint16_t on);
void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix);

inline uint16_t AXGetVoiceState(const AXVPB* voice) { return voice->state.load(std::memory_order_acquire); }
inline uint32_t AXGetVoiceCurrentAddr(const AXVPB* voice)
{
    return voice->currentAddress.load(std::memory_order_acquire);
}

// Copies up to count samples from the remote's 6 kHz ring, oldest first,
// without taking them; answers how many it copied.
int32_t AXRmtGetSamples(int32_t remote, int16_t* samples, int32_t count);
// Takes count samples (at most what each ring holds) from every remote's ring.
int32_t AXRmtAdvancePtr(int32_t count);
