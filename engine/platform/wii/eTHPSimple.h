#pragma once
// The engine's streaming movie player over the console's THP decoder
// (sdk/thp). A movie file is read from the disc a frame at a time into a
// ring of ten read buffers; decoding takes the oldest frame read into one
// Y, U, V texture set and its sound into one of three audio buffers, which
// the audio DMA callback mixes over the engine's own output.
//
// The disc callback and the audio DMA callback are interrupt-context code;
// the ring and audio indices change only with interrupts disabled.
//
// Every size taken from the file is checked before use: a movie whose
// header, components or frame sizes do not fit is refused at open, and a
// frame that does not fit (or a failed read) stops the stream, so the movie
// ends when the frames read run out.
#include <cstdint>

struct THPVideoInfo
{
    uint32_t xSize;
    uint32_t ySize;
    uint32_t videoType;
};

struct THPAudioInfo
{
    uint32_t sndChannels;
    uint32_t sndFrequency;
    uint32_t sndNumSamples;
    uint32_t sndNumTracks;
};

// The planes a frame is decoded into and the number of that frame (-1
// before the first).
struct THPTextureSet
{
    uint8_t* ytexture;
    uint8_t* utexture;
    uint8_t* vtexture;
    int32_t frameNumber;
};

// The file's fixed layout.
constexpr uint32_t kTHPVersion = 0x00011000;
constexpr uint32_t kTHPHeaderSize = 48;
constexpr uint32_t kTHPMaxComponents = 16;
constexpr int kTHPReadBuffers = 10;
constexpr int kTHPAudioBuffers = 3;
// Stereo 16-bit samples mixed per audio frame.
constexpr uint32_t kTHPMixSamples = 160;

// THPSimpleDecode's answers.
enum : int32_t
{
    kTHPDecodeOK = 0,
    kTHPDecodeVideoFailed = 1,
    kTHPDecodeNoFrame = 2,
    kTHPDecodeAudioFull = 3,
    kTHPDecodeBadTrack = 4,
};

using THPSimpleReadCallback = void (*)();

// audioSystem 0: the player drives the DMA itself; 1: it sits in front of
// the engine's audio DMA callback (which must exist) and mixes into that
// output one frame later. callback runs while the player waits for a read.
bool THPSimpleInit(int audioSystem, THPSimpleReadCallback callback);
// Restores the audio DMA callback it replaced.
void THPSimpleQuit();

bool THPSimpleOpen(const char* path);
bool THPSimpleClose();
// The memory THPSimpleSetBuffer needs (0 when no movie is open).
uint32_t THPSimpleCalcNeedMemory();
// buffer: THPSimpleCalcNeedMemory bytes, 32-byte aligned.
bool THPSimpleSetBuffer(uint8_t* buffer);
bool THPSimplePreLoad(int loop);
bool THPSimpleLoadStop();
void THPSimpleAudioStart();
void THPSimpleAudioStop();
int32_t THPSimpleDecode(int32_t audioTrack);
// True while a read of the stream is in flight (a frame may still come).
bool THPSimpleIsReading();
// Waits, calling the read callback, until no read is in flight.
void THPSimpleWaitRead();

THPTextureSet* THPSimpleGetTextureSet();
bool THPSimpleGetVideoInfo(THPVideoInfo* out);
bool THPSimpleGetAudioInfo(THPAudioInfo* out);
uint32_t THPSimpleGetTotalFrame();
// volume 0-127, ramped over milliseconds (0-60,000); false without an open
// movie with sound.
bool THPSimpleSetVolume(int volume, int milliseconds);
// The current volume, its target and the ramp samples left.
float THPSimpleGetVolume();
float THPSimpleGetTargetVolume();
uint32_t THPSimpleGetRampSamples();

// Mixes samples stereo samples of the movie's sound over in (or over
// silence without in) into out.
void MixAudio(int16_t* out, const int16_t* in, uint32_t samples);
// The audio DMA callback of the player.
void THPAudioMixCallback();

// Gain of each volume, 1.15 fixed point: 32768 i^2 / 127^2.
extern const uint16_t VolumeTable[128];
