#pragma once
// Captured frames of the video interface stand-in: shown frames written as
// PNG pictures. Not for callers of the video library.
#include "sdk/gx/GXTypes.h"

#include <cstdint>

namespace vi
{
// Called at each retrace that latched a new frame buffer; `shown` counts
// those frames from 1. Writes every Nth one when capture is on.
void CaptureShownFrame(uint32_t shown, const void* frameBuffer, bool black, const GXRenderModeObj* mode);
} // namespace vi
