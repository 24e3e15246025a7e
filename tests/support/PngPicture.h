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

// The frame numbers (frame-NNNNNN.png) of a capture folder's entirely black
// pictures (no channel above 16, the video's black) shown between its first
// picture that is not black and its last one, in the order they were shown:
// the black pictures of start-up, loading and shut-down are left out. False
// when a picture cannot be read or the folder holds no picture that shows
// something.
bool BlackPicturesWhileShowing(const std::string& folder, std::vector<uint32_t>* black);
