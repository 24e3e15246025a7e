#pragma once
// Console settings stand-in: the display settings the video code reads. The
// host (or a test) chooses them; they default to a 4:3 interlaced console.
#include <cstdint>

enum SCAspectRatio : uint8_t
{
    SC_ASPECT_RATIO_4x3 = 0,
    SC_ASPECT_RATIO_16x9 = 1,
};

// Non-zero when the console is set to progressive scan.
uint8_t SCGetProgressiveMode();
// SCAspectRatio.
uint8_t SCGetAspectRatio();

// Host control.
void SCHostSetProgressiveMode(uint8_t on);
void SCHostSetAspectRatio(uint8_t aspect);
