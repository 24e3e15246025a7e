#pragma once
// The mixing library of the console stand-in: per-voice levels and pans that
// it turns into the voices' television mix (AX.h).
//
// Levels are in tenths of a decibel (-960 and below is silence, 0 unity);
// pans run from 0 (left) to 127 (right), 64 the middle. MIXUpdateSettings,
// which callers run from the audio-frame callback, pushes every changed
// channel to its voice: the level is input + fader, and in stereo the pan
// follows a constant-power law (left cos, right sin of an angle that runs
// over a quarter turn, 0 to 64 over its first half and 64 to 127 over its
// second, so the middle, 64, is 3 dB down on each side alike). In mono every
// voice goes to both sides at that middle level whatever its pan. Auxiliary
// sends, span and the channel mode are kept but not heard.
#include "sdk/ax/AX.h"

#include <cstdint>

constexpr uint32_t MIX_SOUND_MODE_MONO = 0;
constexpr uint32_t MIX_SOUND_MODE_STEREO = 1;

constexpr int MIX_LEVEL_SILENT = -960;

// Forgets every channel; the sound mode stays as set.
void MIXInit();
void MIXQuit();
void MIXSetSoundMode(uint32_t mode);
uint32_t MIXGetSoundMode();

// The voice's settings from now on, pushed at the next update.
void MIXInitChannel(AXVPB* voice, uint32_t mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                    int fader);
// The library stops driving the voice's mix.
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, int input);
void MIXSetPan(AXVPB* voice, int pan);
void MIXSetFader(AXVPB* voice, int fader);
// MIX_LEVEL_SILENT, and pan 64, for a voice the library does not drive.
int MIXGetInput(const AXVPB* voice);
int MIXGetPan(const AXVPB* voice);
int MIXGetFader(const AXVPB* voice);

void MIXUpdateSettings();
