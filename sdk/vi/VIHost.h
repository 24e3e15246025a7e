#pragma once
// Host side of the video interface stand-in: the retrace clock's mode, the
// cable, and what the display shows.
#include "sdk/vi/VI.h"

#include <string>

enum class VIClockMode
{
    RealTime, // retraces follow the wall clock at about 59.94 Hz
    Manual,   // retraces happen only when stepped (or waited for); when the
              // time base is manual too, each retrace advances it by one
              // retrace period (1001/60000 s)
};

// Retraces a second (NTSC): 60 / 1.001.
constexpr double kVIRetracesPerSecond = 60000.0 / 1001.0;

// What the display scans out now (settings latched at the last retrace).
struct VIHostDisplay
{
    void* frameBuffer;
    bool black;
    bool dimming;
    const GXRenderModeObj* mode;
    uint32_t scanMode;
    uint32_t retraceCount;
    uint32_t flushes;       // VIFlush calls
    uint32_t framesShown;   // retraces at which a new frame buffer was latched
};

void VIHostSetClockMode(VIClockMode mode);
VIClockMode VIHostGetClockMode();

// Manual mode: lets n retraces happen now (callbacks included). In real-time
// mode this does nothing.
void VIHostStepRetrace(uint32_t n = 1);

// The cable: non-zero when it can carry progressive scan (default 0).
void VIHostSetDTVStatus(uint32_t status);

VIHostDisplay VIHostGetDisplay();

// Called at every retrace after the post-retrace callback; the host uses it to
// keep a manual time base in step with the retraces.
using VIRetraceHook = void (*)(uint32_t retraceCount, void* context);
void VIHostSetRetraceHook(VIRetraceHook hook, void* context);

// Shown frames (a new frame buffer latched at a retrace) to PNG files: every
// Nth, counting shown frames from 1, to DIR/frame-NNNNNN.png (NNNNNN the
// frame's number). DIR is made when missing; false when it cannot be, and
// capture is then off. A null or empty DIR turns capture off.
bool VIHostSetCapture(const char* dir, uint32_t every);
// Pictures written since capturing was last set (VIHostSetCapture).
uint32_t VIHostGetCapturedFrames();
// Why capturing stopped before it was asked to: the first picture that
// could not be written, and the reason ("cannot write DIR/frame-000003.png:
// No space left on device"). Nothing is captured after it. Empty while
// capturing goes on or was never asked for.
std::string VIHostGetCaptureError();

// Back to the state before VIInit; the clock mode, the cable and the hook stay.
void VIHostReset();
