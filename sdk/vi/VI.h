#pragma once
// Video interface stand-in: the render mode the display scans out, the frame
// buffer shown, the black screen, and the retrace clock.
//
// Settings made by VIConfigure, VISetNextFrameBuffer and VISetBlack are
// pending until VIFlush; flushed settings take effect at the next retrace.
// The retrace clock runs in one of two host-chosen modes (VIHost.h): real time
// (about 59.94 retraces a second, the default) or manual, where retraces happen
// only when the host steps them or a caller waits for one, so tests run frames
// without waiting on wall time.
//
// Threading: every call may come from any thread (the render thread flips
// while the main thread waits for retraces); calls are serialised. Retrace
// callbacks run on the thread that waits for (or steps, or asks after) the
// retrace, as interrupt-context code (holding the interrupt lock of
// OSInterrupt.h), with the library held, and may call it again.
#include "sdk/gx/GXTypes.h"

#include <cstdint>

enum VIScanMode : uint32_t
{
    VI_INTERLACE = 0,
    VI_NON_INTERLACE = 1,
    VI_PROGRESSIVE = 2,
};

using VIRetraceCallback = void (*)(uint32_t retraceCount);

void VIInit();
void VIConfigure(const GXRenderModeObj* mode);
void VIFlush();
void VISetNextFrameBuffer(void* frameBuffer);
void VISetBlack(bool black);
void VIEnableDimming(bool enable);

// Blocks until the next retrace has happened.
void VIWaitForRetrace();
uint32_t VIGetRetraceCount();
// Each returns the callback it replaces.
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb);

// Non-zero when the attached cable can carry a progressive signal.
uint32_t VIGetDTVStatus();
// Scan mode in force on the display (VIScanMode).
uint32_t VIGetScanMode();
// Frame buffer shown now / set to be shown from the next retrace.
void* VIGetCurrentFrameBuffer();
void* VIGetNextFrameBuffer();
