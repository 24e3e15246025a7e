#pragma once
// The files the adpcm tool reads and writes: 16-bit PCM WAV files, stream
// files (".str") and the platform block of a sound-data object, which tests
// embed in object files.
//
// Stream file, big-endian: u32 data size, one 40-byte decoder record per
// channel, then the data: mono, the frames; stereo, left and right
// interleaved in 16-byte blocks (each channel padded with zero bytes to a
// multiple of 16).
#include "tools/adpcm/DspAdpcm.h"

#include <cstdint>
#include <string>
#include <vector>

struct PcmSound
{
    uint32_t rate = 32000;
    uint32_t channels = 1;
    std::vector<int16_t> samples; // interleaved
};

// A 16-bit PCM WAV of one or two channels; false, with error set, for any
// other file.
bool ReadWave(const std::vector<uint8_t>& file, PcmSound* sound, std::string* error);
std::vector<uint8_t> WriteWave(const PcmSound& sound);

// The stream file of one or two encoded channels.
std::vector<uint8_t> BuildStream(const std::vector<AdpcmChannel>& channels);
// The channels of a stream file, their count told by the file's size (the
// data size and one or two records); each channel's data holds its frames.
// False, with error set, when the sizes do not fit.
bool ParseStream(const std::vector<uint8_t>& file, std::vector<AdpcmChannel>* channels, std::string* error);
// Every frame of each channel decoded, interleaved.
PcmSound DecodeStream(const std::vector<AdpcmChannel>& channels);

// The platform block of a sound-data object that begins at byte offset
// `offset` of its file (a multiple of 4): version 1, with the samples held
// in memory, or, for a streamed sound, only the flag that platform data
// follows.
std::vector<uint8_t> BuildSoundDataBlock(uint32_t offset, const std::vector<AdpcmChannel>& channels, bool streamed);
