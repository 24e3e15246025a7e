#pragma once
// Captured pictures read back for the tests that look at their pixels.
#include <cstdint>
#include <string>
#include <vector>

// The RGB pixels of a PNG file, row by row, with its size; empty (and the
// size untouched) when it cannot be read.
std::vector<uint8_t> ReadPngRgb(const std::string& path, uint32_t* width, uint32_t* height);
