#pragma once
// Audio interface of the console stand-in: the DMA that plays 16-bit stereo
// frames at 32 kHz to the speakers.
//
// Once AIInit has run, an audio frame happens every 5 ms of the time base
// (OSAlarm.h: on a host thread with the host clock, inside the call that
// moves a manual time base). In each frame the voice library mixes (AX.h),
// then, while the DMA is started, the registered DMA callback runs and the
// speakers play the buffer last given to AIInitDMA: the callback is where a
// caller hands over the frame it made (the voice library's own callback
// hands over the mixed voices; a callback registered in front of it, as a
// movie player's, calls the one it replaced and may hand over another
// buffer). Frames run as interrupt-context code (OSInterrupt.h).
//
// A DMA buffer holds native 16-bit samples, left and right interleaved.
#include <cstdint>

using AIDCallback = void (*)();

// Starts the frame clock (further calls change nothing). The stack is not used.
void AIInit(uint8_t* stack);
// Answers the callback it replaces.
AIDCallback AIRegisterDMACallback(AIDCallback callback);
// The buffer the speakers play from the next frame on: 32-byte aligned, a
// length that is a non-zero multiple of 32 bytes; anything else is ignored.
void AIInitDMA(const void* buffer, uint32_t length);
void AIStartDMA();
void AIStopDMA();
// Non-zero while the DMA runs.
uint32_t AIGetDMAEnableFlag();
const void* AIGetDMAStartAddr();
uint32_t AIGetDMALength();
// The DSP's rate setting: 0 for 32 kHz (the only rate here), 1 for 48 kHz.
uint32_t AIGetDSPSampleRate();
