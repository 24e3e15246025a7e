#pragma once
// Captured pictures read back for the tests that look at their pixels.
#include <cstdint>
#include <string>
#include <vector>

// The last (by name) PNG file of a capture folder: its name and RGB pixels;
// both empty when the folder holds none or the picture is not width x
// height.
struct CapturedFrame
{
    std::string name;
    std::vector<uint8_t> rgb;
};
CapturedFrame LastCapturedFrame(const std::string& folder, uint32_t width, uint32_t height);

// The RGB pixels of a PNG file, row by row, with its size; empty (and the
// size untouched) when it cannot be read.
std::vector<uint8_t> ReadPngRgb(const std::string& path, uint32_t* width, uint32_t* height);
