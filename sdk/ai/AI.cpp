#include "sdk/ai/AI.h"

#include "sdk/ai/AIHost.h"
#include "sdk/ai/AIWave.h"
#include "sdk/os/OSAlarm.h"
#include "sdk/os/OSInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Everything a frame touches. Frames run as interrupt-context code and every
// call below holds the interrupt lock; the state is never destroyed, since a
// frame may still run on the alarm thread while static destructors do.
struct State
{
    bool initialized = false;
    OSAlarm clock;
    AIHostFrameHook hook = nullptr;
    AIDCallback dmaCallback = nullptr;
    const void* buffer = nullptr;
    uint32_t length = 0;
    bool dmaEnabled = false;
    AIHostStats stats{};
    int captureFile = -1;
    uint32_t capturedBytes = 0;
    // Why capturing stopped on its own; empty while it has not.
    char captureError[256] = {};
};

State& S()
{
    static State* s_state = new State;
    return *s_state;
}

// The WAV data size field is 32 bits: capturing stops before it would overflow.
constexpr uint32_t kMaxCaptureBytes = 0xFFFFFFFFu - 64;

bool WriteAt(int file, const void* data, size_t size, off_t offset)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = pwrite(file, p, size, offset);
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

void CloseCapture()
{
    State& s = S();
    if (s.captureFile >= 0)
        close(s.captureFile);
    s.captureFile = -1;
    s.capturedBytes = 0;
}

// Capturing stops on its own: the file is closed and why is kept.
void StopCapture(const char* why)
{
    State& s = S();
    std::snprintf(s.captureError, sizeof s.captureError, "%s", why);
    CloseCapture();
}

// Appends the samples, then rewrites the header's sizes, so the header never
// counts more data than the file holds.
void Capture(const int16_t* samples, uint32_t count)
{
    State& s = S();
    if (s.captureFile < 0)
        return;
    const uint32_t bytes = count * 2;
    if (bytes > kMaxCaptureBytes - s.capturedBytes)
    {
        StopCapture("the file holds as much as a WAV file can");
        return;
    }
    uint8_t chunk[1024];
    uint32_t done = 0;
    while (done < count)
    {
        const uint32_t n = count - done < sizeof(chunk) / 2 ? count - done : sizeof(chunk) / 2;
        AIWaveStoreSamples(chunk, samples + done, n);
        if (!WriteAt(s.captureFile, chunk, n * 2, kAIWaveHeaderSize + s.capturedBytes + done * 2))
        {
            StopCapture(std::strerror(errno));
            return;
        }
        done += n;
    }
    s.capturedBytes += bytes;
    uint8_t header[kAIWaveHeaderSize];
    AIWaveHeader(header, 2, 32000, s.capturedBytes);
    if (!WriteAt(s.captureFile, header, sizeof(header), 0))
    {
        StopCapture(std::strerror(errno));
        return;
    }
    s.stats.capturedSamples += count / 2;
}

void Frame(OSAlarm*, OSContext*)
{
    State& s = S();
    ++s.stats.frames;
    if (s.hook)
        s.hook();
    if (!s.dmaEnabled)
        return;
    if (s.dmaCallback)
        s.dmaCallback();
    if (!s.buffer || s.length == 0)
        return;
    ++s.stats.playedFrames;
    s.stats.playedSamples += s.length / 4;
    // The largest magnitude is the larger of the largest sample and the
    // smallest one negated (a pair of plain minimum and maximum loops).
    const int16_t* played = static_cast<const int16_t*>(s.buffer);
    int16_t lowest = 0, highest = 0;
    for (uint32_t i = 0; i < s.length / 2; ++i)
    {
        lowest = std::min(lowest, played[i]);
        highest = std::max(highest, played[i]);
    }
    s.stats.peakSample = std::max({s.stats.peakSample, static_cast<uint32_t>(highest),
                                   static_cast<uint32_t>(-int32_t{lowest})});
    Capture(static_cast<const int16_t*>(s.buffer), s.length / 2);
}
} // namespace

void AIInit(uint8_t*)
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (s.initialized)
        return;
    s.initialized = true;
    OSCreateAlarm(&s.clock);
    OSSetPeriodicAlarm(&s.clock, OSGetTime(), kAIFrameTicks, &Frame);
}

AIDCallback AIRegisterDMACallback(AIDCallback callback)
{
    OSHostInterruptScope interrupts;
    AIDCallback old = S().dmaCallback;
    S().dmaCallback = callback;
    return old;
}

void AIInitDMA(const void* buffer, uint32_t length)
{
    OSHostInterruptScope interrupts;
    State& s = S();
    if (!buffer || length == 0 || length % 32 != 0 || reinterpret_cast<uintptr_t>(buffer) % 32 != 0)
    {
        ++s.stats.refusedDMA;
        return;
    }
    s.buffer = buffer;
    s.length = length;
}

void AIStartDMA()
{
    OSHostInterruptScope interrupts;
    S().dmaEnabled = true;
}

void AIStopDMA()
{
    OSHostInterruptScope interrupts;
    S().dmaEnabled = false;
}

uint32_t AIGetDMAEnableFlag()
{
    OSHostInterruptScope interrupts;
    return S().dmaEnabled ? 1 : 0;
}

const void* AIGetDMAStartAddr()
{
    OSHostInterruptScope interrupts;
    return S().buffer;
}

uint32_t AIGetDMALength()
{
    OSHostInterruptScope interrupts;
    return S().length;
}

uint32_t AIGetDSPSampleRate()
{
    return 0;
}

void AIHostSetFrameHook(AIHostFrameHook hook)
{
    OSHostInterruptScope interrupts;
    S().hook = hook;
}

bool AIHostSetCaptureFile(const char* path)
{
    OSHostInterruptScope interrupts;
    CloseCapture();
    S().captureError[0] = '\0';
    if (!path || !*path)
        return true;
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    uint8_t header[kAIWaveHeaderSize];
    AIWaveHeader(header, 2, 32000, 0);
    if (!WriteAt(file, header, sizeof(header), 0))
    {
        close(file);
        return false;
    }
    S().captureFile = file;
    return true;
}

std::string AIHostGetCaptureError()
{
    OSHostInterruptScope interrupts;
    return S().captureError;
}

AIHostStats AIHostGetStats()
{
    OSHostInterruptScope interrupts;
    return S().stats;
}

void AIHostClearPeak()
{
    OSHostInterruptScope interrupts;
    S().stats.peakSample = 0;
}

void AIHostReset()
{
    OSHostInterruptScope interrupts;
    State& s = S();
    OSCancelAlarm(&s.clock);
    CloseCapture();
    const AIHostFrameHook hook = s.hook;
    s = State{};
    s.hook = hook; // belongs to the voice library, which stays
}
