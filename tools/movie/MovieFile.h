#pragma once
// Movie files (THP, version 0x00011000) as the movie player reads them, made
// from pictures and a sound.
//
// Layout, big-endian: the 48-byte header at 0, the component list at 48
// (the video component, then the sound when there is one), the frames from
// 96 on, each padded to 32 bytes. A frame: the size of the next frame (the
// last frame's points back at the first), the size of the previous frame,
// one size per component, the video as a baseline 4:2:0 JPEG (padded to 4
// bytes), then the sound block of the frame: the samples the frame lasts at
// 32 kHz, encoded as DSP-ADPCM with the adpcm tool's encoder.
#include "tools/adpcm/AudioFiles.h"
#include "tools/tpl/TplFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The frame rates a movie may have, in frames a second.
constexpr float kMinFps = 0.001f;
constexpr float kMaxFps = 1000.0f;

struct MovieSource
{
    std::vector<TplImage> frames; // all of one size: a multiple of 16 wide and 8 high, at most 1024
    const PcmSound* sound = nullptr; // 32 kHz, one or two channels; null for none
    float fps = 30.0f;             // kMinFps to kMaxFps
    int quality = 90; // JPEG quality
};

// The movie file; false, with error set, for frames or a sound it cannot take.
bool BuildMovie(const MovieSource& source, std::vector<uint8_t>* file, std::string* error);
// One picture as the JPEG of a movie frame.
bool EncodeMovieFrame(const TplImage& image, int quality, std::vector<uint8_t>* jpeg, std::string* error);
// The audio block of one frame's samples (interleaved, channels 1 or 2).
std::vector<uint8_t> EncodeMovieSound(const int16_t* samples, uint32_t count, uint32_t channels);

// movie pack: PPM pictures (and a WAV) into a movie file.
bool PackMovieFile(const std::string& target, const std::vector<std::string>& pictures, const std::string& wave,
                   float fps, std::string* error);
