#pragma once
// Host side of the audio interface: the frame clock's hook for the voice
// library, the capture of what the speakers play to a WAV file, and counts.
#include "sdk/ai/AI.h"

#include <cstdint>
#include <string>

// 5 ms of the time base: 160 stereo samples at 32 kHz.
constexpr int64_t kAIFrameTicks = 60750000 / 200;

// The voice library's mixer, run at the start of every frame (AXInit sets it).
using AIHostFrameHook = void (*)();
void AIHostSetFrameHook(AIHostFrameHook hook);

// Played frames go to a WAV file from now on (32 kHz, stereo, 16-bit): the
// file is made at once, and its header stays valid as it grows (a stopped
// process leaves a file a player reads). Null or "" stops capturing. False
// (nothing captured) when the file cannot be made.
bool AIHostSetCaptureFile(const char* path);
// Why capturing stopped before it was asked to: a write to the file failed
// (the system's reason), or the file holds as much as a WAV file can. The
// file is closed then, its header valid for what it holds. Empty while
// capturing goes on or was never asked for.
std::string AIHostGetCaptureError();

struct AIHostStats
{
    uint32_t frames;          // frames the clock ran
    uint32_t playedFrames;    // frames in which the speakers played a buffer
    uint64_t playedSamples;   // stereo samples played
    uint32_t peakSample;      // the largest magnitude of a sample played (either side) since the peak was cleared
    uint64_t capturedSamples; // stereo samples written to the capture file
    uint32_t refusedDMA;      // AIInitDMA calls with a buffer it does not take
};
AIHostStats AIHostGetStats();
// The peak starts again from 0 (what plays from now on).
void AIHostClearPeak();

// Stops the clock and the DMA, forgets the callbacks, the buffer and the
// counts, and closes the capture file (the state before AIInit).
void AIHostReset();
