/*
 * Streams a THP movie from disc, decodes its frames into three texture planes and mixes its sound
 * into the audio DMA. The calls run in order: init, open, set the buffer, preload, then a decode
 * per frame, with load stop before close. Disc reads fill a ring of frame buffers; each decode
 * empties one, queues its sound and starts the next read. The audio DMA callback plays the queued
 * sound, alone or over the buffer of another audio engine. One static control block is shared by
 * the caller, the disc callback and the DMA callback, so the fields that hand buffers over are
 * changed with interrupts off.
 */
#include "engine/platform/wii/eTHPSimple.h"

#include "sdk/ai/AI.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/thp/THP.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
// One entry of the read ring. FrameRead sets valid once the frame is in; StartNextRead then leaves
// the entry alone until THPSimpleDecode or THPSimpleLoadStop clears it.
struct ReadBuffer
{
    uint8_t* ptr;
    uint32_t size; // bytes of the frame read
    int32_t frameNumber;
    bool valid;
};

// Decoded sound waiting to be played. A sample is a left and right pair; as MixAudio plays, curPtr
// moves on and validSample falls, and 0 means the buffer is free for the next decode.
struct AudioBuffer
{
    int16_t* buffer;
    int16_t* curPtr;
    uint32_t validSample;
};

struct Header
{
    uint32_t version;
    uint32_t bufSize;
    uint32_t audioMaxSamples;
    uint32_t numFrames;
    uint32_t firstFrameSize;
    uint32_t compInfoOffset;
    uint32_t movieDataOffset;
};

struct SimpleControl
{
    DVDFileInfo fileInfo;
    Header header;
    uint32_t numComponents;
    uint8_t components[kTHPMaxComponents];
    THPVideoInfo video;
    THPAudioInfo audio;
    void* work;
    bool open;
    bool preload;
    bool audioPlaying;
    bool loop;
    bool hasAudio;
    // Place and size of the frame to read next. The size comes from the frame before it, so frames
    // have to be read in order.
    uint64_t nextOffset;
    uint32_t nextSize;
    bool readError;
    // True while a stream read is under way; at most one is, and it fills the entry at readIndex.
    bool reading;
    int readIndex;
    int decodeIndex;
    // Frames read since the start, not reset when the movie loops.
    uint32_t readFrames;
    float curVolume;
    float targetVolume;
    // Volume change per sample while rampSamples is above 0.
    float deltaVolume;
    uint32_t rampSamples;
    ReadBuffer ring[kTHPReadBuffers];
    uint32_t ringBytes;
    THPTextureSet textureSet;
    AudioBuffer audioBuffers[kTHPAudioBuffers];
    int audioWrite;
    int audioRead;
};

SimpleControl s_control;
bool s_initialized = false;
THPSimpleReadCallback s_readCallback = nullptr;
int s_audioSystem = 0;
AIDCallback s_prevDMACallback = nullptr;
// Used when mixing over another engine: the buffer it handed over last, and the one being mixed
// now.
const int16_t* s_lastAudioBuffer = nullptr;
const int16_t* s_curAudioBuffer = nullptr;
int s_outIndex = 0;
// While the DMA plays one of these, the callback fills the other.
alignas(32) int16_t s_outBuffers[2][kTHPMixSamples * 2];
// Receives the 64-byte file header, then the component information: 20 + 16 * 16 = 276 bytes, read
// as 288.
alignas(32) uint8_t s_workBuffer[320];
int32_t s_syncResult = 0;

constexpr uint32_t kOutBytes = sizeof s_outBuffers[0];
constexpr uint32_t kDecoderWork = 4096;

// Rounds up to a multiple of 32, the unit of disc reads and cache lines: 33 becomes 64, and 64
// stays.
constexpr uint64_t Round32(uint64_t n) { return (n + 31) & ~uint64_t(31); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Scoped interrupts-off, as the console's code brackets shared state.
class InterruptsOff
{
public:
    InterruptsOff() : m_level(OSDisableInterrupts()) {}
    ~InterruptsOff() { OSRestoreInterrupts(m_level); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    bool m_level;
};

void ResetControl()
{
    SimpleControl& c = s_control;
    c.fileInfo.cb.state.store(DVD_STATE_END);
    c.fileInfo.cb.userData = nullptr;
    c.fileInfo.startAddr = 0;
    c.fileInfo.length = 0;
    c.fileInfo.callback = nullptr;
    c.fileInfo.hostFile = -1;
    c.header = {};
    c.numComponents = 0;
    std::memset(c.components, 0, sizeof c.components);
    c.video = {};
    c.audio = {};
    c.work = nullptr;
    c.open = c.preload = c.audioPlaying = c.loop = c.hasAudio = false;
    c.nextOffset = 0;
    c.nextSize = 0;
    c.readError = c.reading = false;
    c.readIndex = c.decodeIndex = 0;
    c.readFrames = 0;
    c.curVolume = c.targetVolume = c.deltaVolume = 0.0f;
    c.rampSamples = 0;
    std::memset(c.ring, 0, sizeof c.ring);
    c.ringBytes = 0;
    c.textureSet = {nullptr, nullptr, nullptr, -1};
    std::memset(c.audioBuffers, 0, sizeof c.audioBuffers);
    c.audioWrite = c.audioRead = 0;
}

// Blocks until the disc command ends, calling the read callback on each turn so the program can do
// other work meanwhile.
void WaitCommand()
{
    while (DVDGetCommandBlockStatus(&s_control.fileInfo.cb) != DVD_STATE_END)
    {
        if (s_readCallback)
            s_readCallback();
        std::this_thread::yield();
    }
}

void SyncReadDone(int32_t result, DVDFileInfo*)
{
    s_syncResult = result;
}

// Reads bytes (rounded up to 32) at offset and waits for them.
bool ReadSync(void* addr, uint32_t bytes, uint64_t offset)
{
    const uint64_t length = Round32(bytes);
    if (offset > INT32_MAX || length > INT32_MAX)
        return false;
    // Counts as a failure until SyncReadDone stores the real result.
    s_syncResult = -1;
    if (!DVDReadAsyncPrio(&s_control.fileInfo, addr, int32_t(length), int32_t(offset), SyncReadDone, 2))
        return false;
    WaitCommand();
    // The whole rounded length has to arrive; a shorter read is a failure.
    return s_syncResult == int32_t(length);
}

// Before reading the frame after the last one: back to the first when
// looping. Then whether the next frame fits the read buffers and the file.
bool PrepareNextFrame()
{
    SimpleControl& c = s_control;
    // With 100 frames, this rewinds when readFrames is 100, 200 and so on. At 0 the values set by
    // THPSimpleOpen or THPSimpleLoadStop already point to the first frame.
    if (c.readFrames > 0 && c.readFrames % c.header.numFrames == 0)
    {
        c.nextOffset = c.header.movieDataOffset;
        c.nextSize = c.header.firstFrameSize;
    }
    // A frame needs at least the 4 bytes that give the size of its successor.
    return c.nextSize >= 4 && c.nextSize <= c.header.bufSize &&
           c.nextOffset + c.nextSize <= uint64_t(c.fileInfo.length);
}

// The entry just filled holds frame readFrames; the next read follows it.
void FrameRead(ReadBuffer& entry)
{
    SimpleControl& c = s_control;
    entry.size = c.nextSize;
    // Keeps counting through loops: in a movie of 100 frames, the first frame of the second pass
    // is number 100.
    entry.frameNumber = static_cast<int32_t>(c.readFrames);
    entry.valid = true;
    ++c.readFrames;
    c.nextOffset += c.nextSize;
    // The first word of a frame is the size of the next one. It has to be taken now, before the
    // entry is decoded and reused.
    c.nextSize = U32(entry.ptr);
}

void DiscCallback(int32_t result, DVDFileInfo*);

// Starts the next stream read when its entry is free (interrupts off).
void StartNextRead()
{
    SimpleControl& c = s_control;
    ReadBuffer& entry = c.ring[c.readIndex];
    // An entry that is still valid means the ring is full; the decode that frees it calls here
    // again. A read error stops the stream until THPSimpleLoadStop clears it.
    if (c.reading || entry.valid || c.readError || !c.preload || !c.open)
        return;
    if (c.readFrames >= c.header.numFrames && !c.loop)
        return;
    if (!PrepareNextFrame())
    {
        c.readError = true;
        return;
    }
    // Set before the request, so a completion that comes at once clears it and is not overwritten
    // afterwards.
    c.reading = true;
    if (!DVDReadAsyncPrio(&c.fileInfo, entry.ptr, int32_t(Round32(c.nextSize)), int32_t(c.nextOffset), DiscCallback,
                          2))
    {
        c.reading = false;
        c.readError = true;
    }
}

void DiscCallback(int32_t result, DVDFileInfo*)
{
    SimpleControl& c = s_control;
    c.reading = false;
    // A cancelled read changes neither the ring nor the position; THPSimpleLoadStop resets both.
    if (result == DVD_RESULT_CANCELED)
        return;
    if (result < 0)
    {
        c.readError = true;
        return;
    }
    // Records the frame, moves to the next entry and chains the next read, so the ring keeps
    // filling without help from the caller.
    FrameRead(c.ring[c.readIndex]);
    c.readIndex = (c.readIndex + 1) % kTHPReadBuffers;
    StartNextRead();
}

// The player's own output: the next of its two buffers, made the DMA's.
int16_t* NextOutBuffer()
{
    s_outIndex ^= 1;
    int16_t* out = s_outBuffers[s_outIndex];
    AIInitDMA(out, kOutBytes);
    return out;
}

// The frame's component sizes, when they fit the frame; null otherwise.
const uint8_t* FrameData(const ReadBuffer& entry, uint32_t* sizes)
{
    const SimpleControl& c = s_control;
    // A frame starts with two words, then one size per component: with video and audio the data
    // begins at byte 16.
    const uint64_t head = 8 + 4 * uint64_t(c.numComponents);
    uint64_t total = head;
    for (uint32_t i = 0; i < c.numComponents; ++i)
    {
        sizes[i] = U32(entry.ptr + 8 + 4 * i);
        // The stored audio size is that of one track, and the frame holds them all one after
        // another.
        total += uint64_t(sizes[i]) * (c.components[i] == 1 ? c.audio.sndNumTracks : 1);
    }
    return head <= entry.size && total <= entry.size ? entry.ptr + head : nullptr;
}
} // namespace

// Gain for volumes 0 to 127, on a square curve where 32768 is full level: 127 gives 32768, and 64
// gives 8321, about a quarter.
const uint16_t VolumeTable[128] = {
#define V(i) static_cast<uint16_t>(32768u * (i) * (i) / (127u * 127u))
#define V8(i) V(i), V(i + 1), V(i + 2), V(i + 3), V(i + 4), V(i + 5), V(i + 6), V(i + 7)
    V8(0), V8(8), V8(16), V8(24), V8(32), V8(40), V8(48), V8(56),
    V8(64), V8(72), V8(80), V8(88), V8(96), V8(104), V8(112), V8(120),
#undef V8
#undef V
};

// Takes over the audio DMA callback. With audio system 0 the player drives the DMA itself,
// starting on silence; otherwise it mixes over an engine whose callback must already be
// registered. A failure undoes the steps taken before it.
bool THPSimpleInit(int audioSystem, THPSimpleReadCallback callback)
{
    if (s_initialized)
        return false;
    s_readCallback = callback;
    ResetControl();
    LCEnable();
    if (!THPInit())
    {
        LCDisable();
        return false;
    }
    {
        InterruptsOff off;
        s_audioSystem = audioSystem;
        s_outIndex = 0;
        s_lastAudioBuffer = s_curAudioBuffer = nullptr;
        s_prevDMACallback = AIRegisterDMACallback(THPAudioMixCallback);
        if (!s_prevDMACallback && audioSystem != 0)
        {
            AIRegisterDMACallback(nullptr);
            LCDisable();
            return false;
        }
        if (audioSystem == 0)
        {
            std::memset(s_outBuffers, 0, sizeof s_outBuffers);
            DCStoreRange(s_outBuffers, sizeof s_outBuffers);
            // The DMA starts on buffer 0 and s_outIndex is 0, so the first callback fills buffer
            // 1.
            AIInitDMA(s_outBuffers[0], kOutBytes);
            AIStartDMA();
        }
    }
    s_initialized = true;
    return true;
}

// Gives the DMA callback back to whoever held it before THPSimpleInit.
void THPSimpleQuit()
{
    if (!s_initialized)
        return;
    LCDisable();
    {
        InterruptsOff off;
        AIRegisterDMACallback(s_prevDMACallback);
        s_prevDMACallback = nullptr;
    }
    s_initialized = false;
}

// Opens the file, then reads and checks its header and component information. Later code divides
// by the frame count and sizes its buffers from these values, so they are tested here. On failure
// the file is closed and the control block reset.
bool THPSimpleOpen(const char* path)
{
    SimpleControl& c = s_control;
    if (!s_initialized || c.open || !path)
        return false;
    if (!DVDOpen(path, &c.fileInfo))
        return false;
    const uint64_t fileLength = c.fileInfo.length;
    const uint8_t* w = s_workBuffer;
    // Four bytes are compared, so the zero after the three letters has to match too.
    bool ok = ReadSync(s_workBuffer, 64, 0) && std::memcmp(w, "THP", 4) == 0;
    Header& h = c.header;
    if (ok)
    {
        h.version = U32(w + 4);
        h.bufSize = U32(w + 8);
        h.audioMaxSamples = U32(w + 12);
        h.numFrames = U32(w + 20);
        h.firstFrameSize = U32(w + 24);
        h.compInfoOffset = U32(w + 32);
        h.movieDataOffset = U32(w + 40);
        ok = h.version == kTHPVersion && h.bufSize > 0 && h.bufSize <= fileLength && h.numFrames > 0 &&
             h.firstFrameSize >= 4 && h.firstFrameSize <= h.bufSize &&
             uint64_t(h.movieDataOffset) + h.firstFrameSize <= fileLength && h.compInfoOffset % 4 == 0 &&
             uint64_t(h.compInfoOffset) + 20 <= fileLength;
    }
    // The component list and each component's information (at most 16 x 16
    // bytes after the 20 of the list).
    ok = ok && ReadSync(s_workBuffer, 20 + kTHPMaxComponents * 16, h.compInfoOffset);
    bool video = false;
    if (ok)
    {
        c.numComponents = U32(w);
        ok = c.numComponents >= 1 && c.numComponents <= kTHPMaxComponents;
        // The information starts after the 4-byte count and 16 type bytes. Video takes 12 bytes
        // and audio 16, so for video followed by audio they lie at 20 and 32. A second component
        // of the same type, or an unknown type, is refused.
        uint32_t at = 20;
        for (uint32_t i = 0; ok && i < c.numComponents; ++i)
        {
            c.components[i] = w[4 + i];
            if (c.components[i] == 0 && !video)
            {
                c.video = {U32(w + at), U32(w + at + 4), U32(w + at + 8)};
                video = true;
                at += 12;
            }
            else if (c.components[i] == 1 && !c.hasAudio)
            {
                c.audio = {U32(w + at), U32(w + at + 4), U32(w + at + 8), U32(w + at + 12)};
                c.hasAudio = true;
                at += 16;
            }
            else
                ok = false;
        }
        const THPVideoInfo& v = c.video;
        ok = ok && video && THPVideoSizeFits(v.xSize, v.ySize);
        const THPAudioInfo& a = c.audio;
        // A block of the largest frame cannot hold more samples than this.
        ok = ok && (!c.hasAudio || (a.sndChannels >= 1 && a.sndChannels <= 2 && a.sndNumTracks >= 1 &&
                                    h.audioMaxSamples > 0 && h.audioMaxSamples <= uint64_t(h.bufSize) / 8 * 14));
    }
    if (!ok)
    {
        DVDClose(&c.fileInfo);
        ResetControl();
        return false;
    }
    c.nextOffset = h.movieDataOffset;
    c.nextSize = h.firstFrameSize;
    c.readIndex = c.decodeIndex = 0;
    c.textureSet.frameNumber = -1;
    c.curVolume = c.targetVolume = 127.0f;
    c.open = true;
    return true;
}

// Refuses while frames are loaded, sound is playing or a read is under way, since the disc
// callback still uses the file and the buffers.
bool THPSimpleClose()
{
    SimpleControl& c = s_control;
    if (!c.open || c.preload || (c.hasAudio && c.audioPlaying) || c.reading)
        return false;
    c.open = false;
    DVDClose(&c.fileInfo);
    return true;
}

// Adds up the parts that THPSimpleSetBuffer cuts from the buffer, so the two must stay in step. At
// 640 x 480 the planes take 307200 + 2 * 76800 bytes, before the ring, the decoder's work area and
// the sound. Returns 0 when no movie is open or the sum is too large.
uint32_t THPSimpleCalcNeedMemory()
{
    const SimpleControl& c = s_control;
    if (!c.open)
        return 0;
    const uint64_t pixels = uint64_t(c.video.xSize) * c.video.ySize;
    uint64_t need = Round32(pixels) + 2 * Round32(pixels / 4) + kTHPReadBuffers * Round32(c.header.bufSize) +
                    kDecoderWork;
    if (c.hasAudio)
        need += kTHPAudioBuffers * Round32(uint64_t(c.header.audioMaxSamples) * 4);
    return need > UINT32_MAX - 64 ? 0 : static_cast<uint32_t>(need);
}

// Divides the caller's memory, which must hold THPSimpleCalcNeedMemory bytes and outlast playback.
// Each part is rounded to 32 bytes, so the parts are 32-byte aligned when the buffer is.
bool THPSimpleSetBuffer(uint8_t* buffer)
{
    SimpleControl& c = s_control;
    if (!c.open || c.preload || !buffer)
        return false;
    const uint64_t pixels = uint64_t(c.video.xSize) * c.video.ySize;
    uint8_t* p = buffer;
    auto take = [&p](uint64_t bytes) {
        uint8_t* at = p;
        p += Round32(bytes);
        return at;
    };
    c.textureSet.ytexture = take(pixels);
    c.textureSet.utexture = take(pixels / 4);
    c.textureSet.vtexture = take(pixels / 4);
    DCInvalidateRange(c.textureSet.ytexture, uint32_t(pixels));
    DCInvalidateRange(c.textureSet.utexture, uint32_t(pixels / 4));
    DCInvalidateRange(c.textureSet.vtexture, uint32_t(pixels / 4));
    c.ringBytes = static_cast<uint32_t>(Round32(c.header.bufSize));
    for (ReadBuffer& entry : c.ring)
        entry = {take(c.ringBytes), 0, -1, false};
    for (AudioBuffer& a : c.audioBuffers)
    {
        if (c.hasAudio)
            a.buffer = reinterpret_cast<int16_t*>(take(uint64_t(c.header.audioMaxSamples) * 4));
        a.curPtr = a.buffer;
        a.validSample = 0;
    }
    c.work = take(kDecoderWork);
    return true;
}

// Fills the ring with waiting reads before playback. No stream read starts here: the first
// successful decode frees an entry and sets the stream going.
bool THPSimplePreLoad(int loop)
{
    SimpleControl& c = s_control;
    if (!c.open || c.preload || !c.ring[0].ptr)
        return false;
    // A looping movie fills the whole ring, repeating its frames if it has fewer than that;
    // otherwise reading stops at the last frame.
    const uint32_t count = loop ? kTHPReadBuffers : std::min<uint32_t>(kTHPReadBuffers, c.header.numFrames);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!PrepareNextFrame() || !ReadSync(c.ring[i].ptr, c.nextSize, c.nextOffset))
            return false;
        FrameRead(c.ring[i]);
    }
    InterruptsOff off;
    // A full ring wraps to entry 0, the oldest frame and the first one decoded.
    c.readIndex = static_cast<int>(count % kTHPReadBuffers);
    c.loop = loop != 0;
    c.preload = true;
    return true;
}

// Drops the loaded frames and queued sound and rewinds, so THPSimplePreLoad can start again with
// the same buffer. Sound has to be stopped first, because MixAudio reads the buffers reset here.
bool THPSimpleLoadStop()
{
    SimpleControl& c = s_control;
    if (!c.open || c.audioPlaying)
        return false;
    {
        InterruptsOff off;
        // Cleared before the cancel, so a read that completes anyway cannot start another from
        // DiscCallback.
        c.preload = false;
    }
    DVDCancel(&c.fileInfo.cb);
    // The ring must not be reset while the disc may still write to it or call back.
    THPSimpleWaitRead();
    InterruptsOff off;
    for (ReadBuffer& entry : c.ring)
        entry.valid = false;
    for (AudioBuffer& a : c.audioBuffers)
    {
        a.curPtr = a.buffer;
        a.validSample = 0;
    }
    c.nextOffset = c.header.movieDataOffset;
    c.nextSize = c.header.firstFrameSize;
    c.readFrames = 0;
    c.readIndex = c.decodeIndex = 0;
    c.audioWrite = c.audioRead = 0;
    c.readError = false;
    c.textureSet.frameNumber = -1;
    // A fade that was under way ends at its target.
    c.curVolume = c.targetVolume;
    c.rampSamples = 0;
    return true;
}

bool THPSimpleIsReading()
{
    InterruptsOff off;
    return s_control.reading;
}

void THPSimpleWaitRead()
{
    while (THPSimpleIsReading())
    {
        if (s_readCallback)
            s_readCallback();
        std::this_thread::yield();
    }
}

void THPSimpleAudioStart()
{
    InterruptsOff off;
    s_control.audioPlaying = true;
}

void THPSimpleAudioStop()
{
    InterruptsOff off;
    s_control.audioPlaying = false;
}

// Decodes the oldest loaded frame: the picture into the texture set and the chosen track into a
// free audio buffer. The entry is released only at the end, so after a failed call the next one
// takes the same frame again.
int32_t THPSimpleDecode(int32_t audioTrack)
{
    SimpleControl& c = s_control;
    if (!c.open || !c.preload)
        return kTHPDecodeNoFrame;
    ReadBuffer* entry;
    {
        // Interrupts are off just for the look at valid. Once it is set the disc callback leaves
        // the entry alone, so the slow decoding can run with interrupts on.
        InterruptsOff off;
        entry = &c.ring[c.decodeIndex];
        if (!entry->valid)
            return kTHPDecodeNoFrame;
    }
    uint32_t sizes[kTHPMaxComponents];
    const uint8_t* data = FrameData(*entry, sizes);
    if (!data)
        return kTHPDecodeVideoFailed;
    for (uint32_t i = 0; i < c.numComponents; ++i)
    {
        if (c.components[i] == 0)
        {
            THPTextureSet& t = c.textureSet;
            if (!THPVideoDecode(data, sizes[i], c.video.xSize, c.video.ySize, t.ytexture, t.utexture, t.vtexture,
                                c.work))
                return kTHPDecodeVideoFailed;
            t.frameNumber = entry->frameNumber;
            data += sizes[i];
            continue;
        }
        if (audioTrack < 0 || uint32_t(audioTrack) >= c.audio.sndNumTracks)
            return kTHPDecodeBadTrack;
        AudioBuffer& a = c.audioBuffers[c.audioWrite];
        {
            InterruptsOff off;
            // Samples still waiting here mean all audio buffers are in use; the caller has to try
            // again after the mixer has emptied one.
            if (a.validSample != 0)
                return kTHPDecodeAudioFull;
        }
        // Tracks are stored one after another at equal size, so track 2 begins two sizes in.
        const uint32_t samples = THPAudioDecode(a.buffer, data + uint64_t(audioTrack) * sizes[i], sizes[i],
                                                c.audio.sndChannels, c.header.audioMaxSamples);
        if (samples == 0)
            return kTHPDecodeVideoFailed;
        {
            // The buffer becomes visible to the mixer through validSample, so it is set once the
            // samples are complete.
            InterruptsOff off;
            a.curPtr = a.buffer;
            a.validSample = samples;
            c.audioWrite = (c.audioWrite + 1) % kTHPAudioBuffers;
        }
        data += uint64_t(sizes[i]) * c.audio.sndNumTracks;
    }
    InterruptsOff off;
    // Releasing the entry and restarting the stream happen together, so the disc callback cannot
    // run between them.
    entry->valid = false;
    c.decodeIndex = (c.decodeIndex + 1) % kTHPReadBuffers;
    StartNextRead();
    return kTHPDecodeOK;
}

// Returns the live set, which the next decode overwrites. A frameNumber of -1 means no picture has
// been decoded yet.
THPTextureSet* THPSimpleGetTextureSet()
{
    return &s_control.textureSet;
}

bool THPSimpleGetVideoInfo(THPVideoInfo* out)
{
    if (!s_control.open || !out)
        return false;
    *out = s_control.video;
    return true;
}

bool THPSimpleGetAudioInfo(THPAudioInfo* out)
{
    if (!s_control.open || !out)
        return false;
    *out = s_control.audio;
    return true;
}

uint32_t THPSimpleGetTotalFrame()
{
    return s_control.open ? s_control.header.numFrames : 0;
}

// Sets the volume at once for 0 milliseconds, or fades to it sample by sample. Both arguments are
// clamped, to 127 and to one minute.
bool THPSimpleSetVolume(int volume, int milliseconds)
{
    SimpleControl& c = s_control;
    if (!c.open || !c.hasAudio)
        return false;
    volume = std::clamp(volume, 0, 127);
    milliseconds = std::clamp(milliseconds, 0, 60000);
    InterruptsOff off;
    c.targetVolume = static_cast<float>(volume);
    if (milliseconds != 0)
    {
        // Samples per millisecond are 48 or 32 by the output rate: 100 milliseconds at 48 is 4800
        // samples, and a fade from 127 to 0 then changes about -0.026 per sample.
        c.rampSamples = uint32_t(milliseconds) * (AIGetDSPSampleRate() ? 48 : 32);
        c.deltaVolume = (c.targetVolume - c.curVolume) / static_cast<float>(c.rampSamples);
    }
    else
    {
        c.curVolume = c.targetVolume;
        c.rampSamples = 0;
    }
    return true;
}

float THPSimpleGetVolume()
{
    InterruptsOff off;
    return s_control.curVolume;
}

float THPSimpleGetTargetVolume()
{
    InterruptsOff off;
    return s_control.targetVolume;
}

uint32_t THPSimpleGetRampSamples()
{
    InterruptsOff off;
    return s_control.rampSamples;
}

// Writes samples stereo pairs to out: the movie's sound at the current volume, added to in when
// there is one. Sound is taken across audio buffers as needed, so a request for 100 with 60 left
// takes 40 from the next one. What cannot be filled is in alone, or silence.
void MixAudio(int16_t* out, const int16_t* in, uint32_t samples)
{
    SimpleControl& c = s_control;
    if (c.open && c.audioPlaying && c.hasAudio)
    {
        while (samples > 0)
        {
            AudioBuffer& a = c.audioBuffers[c.audioRead];
            if (a.validSample == 0)
                break;
            const uint32_t n = std::min(samples, a.validSample);
            for (uint32_t s = 0; s < n; ++s)
            {
                // The fade advances with movie samples played, so it stands still while there is
                // no sound. After its last step the volume is set to the exact target, which
                // removes rounding drift.
                if (c.rampSamples > 0)
                {
                    c.curVolume += c.deltaVolume;
                    --c.rampSamples;
                }
                else
                    c.curVolume = c.targetVolume;
                const int32_t gain = VolumeTable[std::clamp(static_cast<int>(c.curVolume), 0, 127)];
                for (int side = 0; side < 2; ++side)
                {
                    // The shift undoes the table's scale, so a gain of 32768 leaves the sample
                    // unchanged. The product fits in 32 bits, and the sum with in is clamped
                    // below.
                    int32_t mixed = (a.curPtr[side] * gain) >> 15;
                    if (in)
                        mixed += in[side];
                    out[side] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
                }
                a.curPtr += 2;
                out += 2;
                if (in)
                    in += 2;
            }
            a.validSample -= n;
            samples -= n;
            // The buffer is free again from here, and THPSimpleDecode may refill it.
            if (a.validSample == 0)
                c.audioRead = (c.audioRead + 1) % kTHPAudioBuffers;
        }
    }
    // Reached with samples left when the movie is not playing or its queue has run dry.
    if (samples == 0)
        return;
    if (in)
        std::memmove(out, in, samples * 4);
    else
        std::memset(out, 0, samples * 4);
}

// Runs when the DMA wants its next buffer. With an engine present, the engine's callback goes
// first and sets its own buffer; that address is read back, mixed with the movie and replaced by
// the player's buffer.
void THPAudioMixCallback()
{
    if (s_audioSystem == 0)
    {
        int16_t* out = NextOutBuffer();
        MixAudio(out, nullptr, kTHPMixSamples);
        DCStoreRange(out, kOutBytes);
        return;
    }
    // System 1 mixes the buffer the engine handed over one callback earlier; other engines'
    // buffers are mixed in the same callback.
    if (s_audioSystem == 1)
        s_curAudioBuffer = s_lastAudioBuffer;
    if (s_prevDMACallback)
        s_prevDMACallback();
    const auto* engine = static_cast<const int16_t*>(AIGetDMAStartAddr());
    if (engine == s_outBuffers[0] || engine == s_outBuffers[1])
        engine = nullptr; // the engine handed over nothing of its own
    if (s_audioSystem == 1)
        s_lastAudioBuffer = engine;
    else
        s_curAudioBuffer = engine;
    int16_t* out = NextOutBuffer();
    // Drops stale cache lines, so the CPU mixes what is in memory.
    if (s_curAudioBuffer)
        DCInvalidateRange(const_cast<int16_t*>(s_curAudioBuffer), kOutBytes);
    MixAudio(out, s_curAudioBuffer, kTHPMixSamples);
    // The DMA reads main memory, so the mixed samples have to leave the cache first.
    DCStoreRange(out, kOutBytes);
}
