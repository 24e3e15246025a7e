#pragma once
// A temporary host folder of its own is the disc of a fuzz target: it is
// made and becomes the disc root on first use, and is removed at exit.
#include <cstddef>
#include <cstdint>

class cFile;

// The folder ("." when none could be made).
const char* FuzzDiscFolder();
// Writes size bytes as the disc file name (a path below the disc root, its
// folders made as needed); false when it cannot be written.
bool FuzzWriteDiscFile(const char* name, const uint8_t* data, size_t size);
// Writes size bytes as the disc file "input.bin" and opens it as an object
// file; false when it cannot be written or opened.
bool FuzzOpenDiscFile(cFile& file, const uint8_t* data, size_t size);
